// The solid cut open: capacity and firing, the cut faces, the half model and
// its commands.

#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cli.h"
#include "solid/cutaway.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "tests/anim_session.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = std::numbers::pi;

Profile profileOf(const std::vector<Vertex>& vertices) {
    Profile p;
    p.pointCount = static_cast<float>(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        p.vertexX[i + 1] = vertices[i].x;
        p.vertexY[i + 1] = vertices[i].y;
        p.linkFlag[i + 1] = vertices[i].link;
    }
    return p;
}

std::string figureText(const std::vector<Vertex>& vertices) {
    std::string text = std::to_string(vertices.size()) + "\r\n";
    for (const Vertex& v : vertices) {
        char line[64];
        std::snprintf(line, sizeof line, "%g,%g,%g\r\n", v.x, v.y, v.link);
        text += line;
    }
    return text;
}

// A cup drawn as one line: bottom from the axis out, then the wall up.
const std::vector<Vertex> kCup = {{0, 0, 1}, {30, 0, 1}, {30, 50, 0}};
// A funnel-shaped cone standing on its apex.
const std::vector<Vertex> kFunnel = {{0, 0, 1}, {30, 40, 0}};
// A bowl with a wall 5 thick: out along the bottom, up the outside, over the
// rim, down the inside and in to the axis.
const std::vector<Vertex> kBowl = {{0, 0, 1}, {50, 0, 1}, {50, 60, 1}, {45, 60, 1}, {45, 5, 1}, {0, 5, 0}};
// A closed square ring off the axis.
const std::vector<Vertex> kRing = {{20, 0, 1}, {40, 0, 1}, {40, 10, 1}, {20, 10, 1}, {20, 0, 0}};
// Two cones meeting at a point of the axis.
const std::vector<Vertex> kDiabolo = {{20, 0, 1}, {0, 10, 1}, {20, 20, 0}};

double loopArea(const std::vector<MeridianPoint>& loop) {
    double twice = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const MeridianPoint &a = loop[i], &b = loop[(i + 1) % loop.size()];
        twice += a.r * b.y - b.r * a.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

// ---- capacity ------------------------------------------------------------------

TEST(VesselCapacity, IsTheWaterUpToTheRim) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        bool holds;
        double capacity;
        int rimVertex;
    } cases[] = {
        {"cylinder cup", kCup, true, kPi * 900 * 50, 3},
        {"funnel", kFunnel, true, kPi * 900 * 40 / 3, 2},
        {"the same cup drawn right of the axis", {{0, 0, 1}, {-30, 0, 1}, {-30, 50, 0}}, true, kPi * 900 * 50, 3},
        {"the same cup drawn from the rim down", {{30, 50, 1}, {30, 0, 1}, {0, 0, 0}}, true, kPi * 900 * 50, 1},
        // The inside of the wall, not the outside: 45 wide, 55 deep.
        {"bowl with a wall", kBowl, true, kPi * 45 * 45 * 55, 4},
        {"the bowl drawn closed", {{0, 0, 1}, {50, 0, 1}, {50, 60, 1}, {45, 60, 1}, {45, 5, 1}, {0, 5, 1}, {0, 0, 0}},
         true, kPi * 45 * 45 * 55, 4},
        // Water fills under the shoulder up to the narrow neck.
        {"vase with a neck", {{0, 0, 1}, {40, 0, 1}, {40, 30, 1}, {10, 50, 0}}, true, kPi * (1600 * 30 + 14000), 4},
        // Refused: no end on the axis, or none below the rim.
        {"ring", kRing, false, 0, 0},
        {"open band", {{30, 0, 1}, {30, 50, 0}}, false, 0, 0},
        {"cone on its base (the apex is the rim)", {{0, 40, 1}, {30, 0, 0}}, false, 0, 0},
        {"flat disc", {{0, 0, 1}, {30, 0, 0}}, false, 0, 0},
        {"crossing the axis", {{-10, 0, 1}, {0, 0, 1}, {30, 50, 0}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        ASSERT_EQ(m.pieces.size(), 1u) << c.name;
        const VesselCapacity v = vesselCapacity(m.pieces[0]);
        EXPECT_EQ(v.holds, c.holds) << c.name;
        EXPECT_NEAR(v.capacity, c.capacity, 1e-9 * c.capacity) << c.name;
        if (c.holds) {
            EXPECT_EQ(v.rimVertex, c.rimVertex) << c.name;
        }
    }
}

TEST(VesselCapacity, FiringShrinksEveryLength) {
    const VesselCapacity cup = vesselCapacity(measureSolid(profileOf(kCup)).pieces[0]);
    const VesselCapacity cone = vesselCapacity(measureSolid(profileOf(kFunnel)).pieces[0]);
    for (double s : {kMinShrinkage, kStartShrinkage, kMaxShrinkage}) {
        const double r = firedLength(30, s);
        EXPECT_NEAR(firedCapacity(cup.capacity, s), kPi * r * r * firedLength(50, s), 1e-9 * cup.capacity) << s;
        EXPECT_NEAR(firedCapacity(cone.capacity, s), kPi * r * r * firedLength(40, s) / 3, 1e-9 * cone.capacity)
            << s;
    }
    EXPECT_EQ(firedLength(80, 0.125), 70);
    EXPECT_EQ(firedCapacity(1000, 0.2), 512);
}

// ---- cut faces -------------------------------------------------------------------

TEST(CutFaces, AreThePiecesRegionsSplitWhereTheyTouchTheAxis) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        std::vector<double> areas;
    } cases[] = {
        {"cup: its whole inside", kCup, {1500}},
        {"bowl: the wall only", kBowl, {50 * 60 - 45 * 55}},
        {"ring", kRing, {200}},
        {"two cones touching", kDiabolo, {100, 100}},
        {"flat disc: none", {{0, 0, 1}, {30, 0, 0}}, {}},
        {"crossing: none", {{-10, 0, 1}, {30, 50, 0}}, {}},
    };
    for (const Case& c : cases) {
        const auto loops = cutFaceLoops(measureSolid(profileOf(c.profile)));
        ASSERT_EQ(loops.size(), c.areas.size()) << c.name;
        for (std::size_t i = 0; i < loops.size(); ++i) EXPECT_DOUBLE_EQ(loopArea(loops[i]), c.areas[i]) << c.name;
    }
}

// ---- the half model ----------------------------------------------------------------

namespace {

using Edge = std::pair<uint32_t, uint32_t>;

// Closed and oriented: every edge used once in each direction; no triangle
// of zero area. Vertex-manifold: the triangles round every vertex form one
// fan closing on itself.
::testing::AssertionResult closedOrientedManifold(const SolidMesh& mesh) {
    std::map<Edge, int> edges;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> links;  // vertex -> (next corner -> the one after)
    for (const auto& t : mesh.triangles) {
        const std::array<double, 3> n = triangleNormal(mesh, t);
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) return ::testing::AssertionFailure() << "a triangle of zero area";
        for (int i = 0; i < 3; ++i) {
            ++edges[{t[i], t[(i + 1) % 3]}];
            if (!links[t[i]].emplace(t[(i + 1) % 3], t[(i + 2) % 3]).second)
                return ::testing::AssertionFailure() << "vertex " << t[i] << " has two fans through one edge";
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            return ::testing::AssertionFailure() << "edge " << edge.first << "-" << edge.second << " used " << count
                                                 << " times this way";
    }
    for (const auto& [vertex, link] : links) {
        std::size_t walked = 0;
        uint32_t at = link.begin()->first;
        do {
            at = link.at(at);
            ++walked;
        } while (at != link.begin()->first && walked <= link.size());
        if (walked != link.size())
            return ::testing::AssertionFailure() << "vertex " << vertex << " joins more than one fan";
    }
    return ::testing::AssertionSuccess();
}

// admesh's figures for an STL file: label -> number.
std::map<std::string, long> admeshFigures(const std::string& stl, std::string& report) {
    char pattern[] = "/tmp/rokuro-half-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    const fs::path file = fs::path(pattern) / "half.stl";
    std::ofstream(file, std::ios::binary) << stl;
    std::FILE* pipe = popen(("admesh " + file.string() + " 2>&1").c_str(), "r");
    if (pipe) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, n);
        if (pclose(pipe) != 0) report = "admesh failed (tools/deps.sh installs it):\n" + report;
    }
    fs::remove_all(pattern);
    std::map<std::string, long> figures;
    for (const char* label : {"Number of parts", "Total disconnected facets", "Degenerate facets", "Backwards edges",
                              "Normals fixed", "Facets reversed", "Edges fixed"}) {
        std::size_t at = report.find(label);
        if (at == std::string::npos) continue;
        at = report.find(':', at);
        figures[label] = std::strtol(report.c_str() + at + 1, nullptr, 10);
    }
    return figures;
}

}  // namespace

TEST(HalfModel, IsClosedOrientedManifoldAndHalfTheFacetedSolid) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        int steps;
        std::size_t shells;
    } cases[] = {
        {"cup", kCup, 180, 1},
        {"funnel", kFunnel, 36, 1},
        {"bowl with a wall", kBowl, 180, 1},
        {"ring", kRing, 1440, 1},
        {"two cones touching the axis", kDiabolo, 24, 2},
        {"cylinder with points along its wall", {{0, 0, 1}, {30, 0, 1}, {30, 25, 1}, {30, 50, 1}, {0, 50, 0}}, 18, 1},
        {"cup and band as two pieces", {{0, 0, 1}, {30, 0, 1}, {30, 50, 0}, {60, 0, 1}, {80, 0, 1}, {80, 10, 0}}, 180,
         2},
        // An odd count: the half turn takes 4 steps, as 8 would.
        {"cup at 7 steps", kCup, 7, 1},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        const SolidMesh half = buildHalfSolidMesh(m, c.steps, 0.5);
        EXPECT_EQ(half.shellStarts.size(), c.shells) << c.name;
        EXPECT_TRUE(closedOrientedManifold(half)) << c.name;
        const int fullSteps = (c.steps + 1) / 2 * 2;
        const double v = facetedVolume(m.volume, fullSteps) / 8 / 2;
        EXPECT_NEAR(meshVolume(half), v, 1e-9 * v) << c.name;

        // Lying on the cut: nothing below z = 0, and the facets on it are
        // both cut faces, the heights along y.
        double onBed = 0, lowest = 0, highestY = -1e9;
        for (const auto& t : half.triangles) {
            const auto &a = half.vertices[t[0]], &b = half.vertices[t[1]], &d = half.vertices[t[2]];
            lowest = std::min({lowest, a[2], b[2], d[2]});
            highestY = std::max({highestY, a[1], b[1], d[1]});
            if (a[2] == 0 && b[2] == 0 && d[2] == 0) {
                EXPECT_EQ(triangleNormal(half, t)[2], -1) << c.name;
                onBed += std::fabs((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0])) / 2;
            }
        }
        double faces = 0;
        for (const auto& loop : cutFaceLoops(m)) faces += 2 * loopArea(loop) * 0.25;
        EXPECT_EQ(lowest, 0) << c.name;
        EXPECT_NEAR(onBed, faces, 1e-9 * faces) << c.name;
        double top = -1e9;
        for (const SolidPiece& p : m.pieces)
            for (const MeridianPoint& q : p.points) top = std::max(top, q.y * 0.5);
        EXPECT_EQ(highestY, top) << c.name;
    }
    EXPECT_TRUE(buildHalfSolidMesh(measureSolid(profileOf({{0, 0, 1}, {30, 0, 0}})), 180, 1).triangles.empty());
}

TEST(HalfModel, AdmeshFindsOnePartPerShellAndNothingToMend) {
    for (const auto& [shape, parts] : std::vector<std::pair<std::vector<Vertex>, long>>{
             {kCup, 1}, {kBowl, 1}, {kRing, 1}, {kDiabolo, 2}}) {
        const SolidMesh half = buildHalfSolidMesh(measureSolid(profileOf(shape)), 180, 1);
        std::string report;
        std::map<std::string, long> figures = admeshFigures(stlBytes(half, "half"), report);
        ASSERT_EQ(figures.size(), 7u) << report;
        EXPECT_EQ(figures["Number of parts"], parts) << report;
        for (const char* zero : {"Total disconnected facets", "Degenerate facets", "Backwards edges", "Normals fixed",
                                 "Facets reversed", "Edges fixed"})
            EXPECT_EQ(figures[zero], 0) << zero << "\n" << report;
    }
}

// ---- the commands --------------------------------------------------------------------

namespace {

class CutawayCommand : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rokuro-cutaway-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(dir_ / name, std::ios::binary) << contents;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    struct Outcome {
        int status;
        std::string out, err;
    };
    Outcome command(std::vector<std::string> args) const {
        args.insert(args.begin(), "rokuro");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = runSolidCommand(static_cast<int>(argv.size()), argv.data());
        return {status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
    }

    fs::path dir_;
};

// The STL's signed volume, in single precision's coordinates.
double stlVolume(const std::string& bytes) {
    auto at = [&](std::size_t i) {
        uint32_t bits = 0;
        for (int k = 3; k >= 0; --k) bits = bits << 8 | static_cast<unsigned char>(bytes[i + k]);
        return static_cast<double>(std::bit_cast<float>(bits));
    };
    double sum = 0;
    for (std::size_t t = 84; t + 50 <= bytes.size(); t += 50) {
        double p[3][3];
        for (int v = 0; v < 3; ++v)
            for (int c = 0; c < 3; ++c) p[v][c] = at(t + 12 + 12 * v + 4 * c);
        sum += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) + p[0][1] * (p[1][2] * p[2][0] - p[1][0] * p[2][2]) +
               p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
    }
    return sum / 6;
}

}  // namespace

TEST_F(CutawayCommand, ExportHalfWritesTheHalfModel) {
    write("bowl.qzt", figureText(kBowl));
    Outcome o = command({"export", path("bowl.qzt"), path("bowl.stl"), "--half"});
    ASSERT_EQ(o.status, 0) << o.err;
    const SolidMeasure m = measureSolid(profileOf(kBowl));
    const SolidMesh half = buildHalfSolidMesh(m, 180, 1);
    const std::string stl = read("bowl.stl");
    EXPECT_EQ(stl, stlBytes(half, "bowl.qzt, 180 steps, 1 mm per dot, half on its cut"));
    const double v = facetedVolume(m.volume, 180) / 2;
    EXPECT_NEAR(stlVolume(stl), v, 1e-6 * v);

    o = command({"export", path("bowl.qzt"), path("bowl.obj"), "--half", "--steps", "12"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(read("bowl.obj").find("o piece1\n"), std::string::npos);

    write("flat.qzt", figureText({{0, 0, 1}, {30, 0, 0}}));
    o = command({"export", path("flat.qzt"), path("flat.stl"), "--half"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no piece encloses a volume"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(path("flat.stl")));
}

TEST_F(CutawayCommand, MeasureJsonGivesTheCapacityWhereThereIsOne) {
    // The cup, then a band as a second piece: only the cup holds water.
    write("two.qzt", figureText({{0, 0, 1}, {30, 0, 1}, {30, 50, 0}, {60, 0, 1}, {80, 0, 1}, {80, 10, 0}}));
    const Outcome o = command({"measure", path("two.qzt"), "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::size_t at = o.out.find("\"capacity_cm3\": ");
    ASSERT_NE(at, std::string::npos) << o.out;
    EXPECT_DOUBLE_EQ(std::strtod(o.out.c_str() + at + 16, nullptr), kPi * 900 * 50 / 1000);
    EXPECT_LT(at, o.out.find("\"piece\": 2"));
    EXPECT_EQ(o.out.find("\"capacity_cm3\"", at + 1), std::string::npos) << o.out;
}
