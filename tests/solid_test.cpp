// The solid's measurements, its printable mesh and model files, the
// measurement page, [E] and the measure/export/render commands.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cli.h"
#include "measure/export_dialog.h"
#include "measure/measure_page.h"
#include "platform/display/screen_model.h"
#include "platform/services/platform.h"
#include "shading/shading.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "state/globals.h"
#include "tests/anim_session.h"
#include "tests/harness.h"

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

// ---- fixtures: profiles with known solids ------------------------------------

// An open band r = 30 from height 0 to 50: a cylinder closed by two discs.
const std::vector<Vertex> kCylinder = {{30, 0, 1}, {30, 50, 0}};
// A cone with its apex on the axis at height 40, base disc of radius 30.
const std::vector<Vertex> kCone = {{0, 40, 1}, {30, 0, 0}};
// A closed square ring: radius 20..40, height 0..10.
const std::vector<Vertex> kRing = {{20, 0, 1}, {40, 0, 1}, {40, 10, 1}, {20, 10, 1}, {20, 0, 0}};
// Two cones meeting at a point of the axis (the profile touches the axis).
const std::vector<Vertex> kDiabolo = {{20, 0, 1}, {0, 10, 1}, {20, 20, 0}};
// A vase cut into two pieces, the lower one a cup standing on the axis.
const std::vector<Vertex> kTwoPieces = {{0, -60, 1}, {40, -60, 1}, {40, -20, 0},
                                        {30, 0, 1},  {40, 50, 1},  {20, 100, 0}};

// ---- reading model files back ------------------------------------------------

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

struct Model {
    std::vector<std::vector<Triangle>> shells;  // one for STL
    std::vector<Point> normals;                 // STL only
};

float floatAt(const std::string& bytes, std::size_t at) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[at + i]);
    return std::bit_cast<float>(bits);
}

Model readStl(const std::string& bytes) {
    Model m;
    m.shells.resize(1);
    if (bytes.size() < 84) return m;
    const uint32_t count = std::bit_cast<uint32_t>(std::array<char, 4>{bytes[80], bytes[81], bytes[82], bytes[83]});
    for (uint32_t t = 0; t < count && 84 + 50 * (t + 1) <= bytes.size(); ++t) {
        const std::size_t at = 84 + 50 * t;
        m.normals.push_back({floatAt(bytes, at), floatAt(bytes, at + 4), floatAt(bytes, at + 8)});
        Triangle tri;
        for (int v = 0; v < 3; ++v)
            for (int c = 0; c < 3; ++c) tri[v][c] = floatAt(bytes, at + 12 + 12 * v + 4 * c);
        m.shells[0].push_back(tri);
    }
    return m;
}

Model readObj(const std::string& text) {
    Model m;
    std::vector<Point> vertices;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            Point p;
            for (double& c : p) {
                std::string w;
                words >> w;
                std::from_chars(w.data(), w.data() + w.size(), c);
            }
            vertices.push_back(p);
        } else if (kind == "o") {
            m.shells.emplace_back();
        } else if (kind == "f") {
            Triangle tri;
            for (Point& p : tri) {
                std::size_t index = 0;
                words >> index;
                p = vertices.at(index - 1);
            }
            m.shells.back().push_back(tri);
        }
    }
    return m;
}

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point& u, const Point& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
double dot(const Point& u, const Point& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

double signedVolume(const std::vector<Triangle>& shell) {
    double sum = 0;
    for (const Triangle& t : shell) sum += dot(t[0], cross(t[1], t[2]));
    return sum / 6;
}

// Every edge of the shell is used by exactly two triangles, once in each
// direction, and no triangle has zero area.
::testing::AssertionResult closedAndOriented(const std::vector<Triangle>& shell) {
    std::map<std::pair<Point, Point>, int> edges;
    for (const Triangle& t : shell) {
        if (dot(cross(minus(t[1], t[0]), minus(t[2], t[0])), cross(minus(t[1], t[0]), minus(t[2], t[0]))) == 0)
            return ::testing::AssertionFailure() << "a triangle of zero area";
        for (int i = 0; i < 3; ++i) ++edges[{t[i], t[(i + 1) % 3]}];
    }
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            return ::testing::AssertionFailure() << "an edge used " << count << " times this way and "
                                                 << (reverse == edges.end() ? 0 : reverse->second) << " the other";
    }
    return ::testing::AssertionSuccess();
}

// ---- a scratch directory -----------------------------------------------------

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rokuro-solid-XXXXXX";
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
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The command line run in this process: status, stdout, stderr.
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
        int status = runSolidCommand(static_cast<int>(argv.size()), argv.data());
        Outcome o{status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
        return o;
    }

    fs::path dir_;
};

std::string figureText(const std::vector<Vertex>& vertices) {
    std::string text = std::to_string(vertices.size()) + "\r\n";
    for (const Vertex& v : vertices) {
        char line[64];
        std::snprintf(line, sizeof line, "%g,%g,%g\r\n", v.x, v.y, v.link);
        text += line;
    }
    return text;
}

}  // namespace

// ---- measurement ---------------------------------------------------------------

TEST(MeasureSolid, MatchesTheClosedForms) {
    const double ringLateral = 2 * kPi * 40 * 10 + 2 * kPi * 20 * 10 + 2 * kPi * (40 * 40 - 20 * 20);
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        double volume, lateral, discs, height, radius;
        bool closed;
    } cases[] = {
        {"cylinder", kCylinder, kPi * 900 * 50, 2 * kPi * 30 * 50, 2 * kPi * 900, 50, 30, false},
        {"cone", kCone, kPi * 900 * 40 / 3, kPi * 30 * 50, kPi * 900, 40, 30, false},
        // Pappus: 2 pi times the centroid's radius (30) times the area (200).
        {"ring", kRing, 2 * kPi * 30 * 200, ringLateral, 0, 10, 40, true},
        {"ring run the other way", {{20, 0, 1}, {20, 10, 1}, {40, 10, 1}, {40, 0, 1}, {20, 0, 0}},
         2 * kPi * 30 * 200, ringLateral, 0, 10, 40, true},
        {"cone right of the axis", {{0, 40, 1}, {-30, 0, 0}}, kPi * 900 * 40 / 3, kPi * 30 * 50, kPi * 900, 40, 30,
         false},
        {"segment on the axis", {{0, 0, 1}, {0, 50, 1}, {30, 50, 1}, {30, 0, 1}, {0, 0, 0}}, kPi * 900 * 50,
         2 * kPi * 30 * 50 + 2 * kPi * 900, 0, 50, 30, true},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        ASSERT_EQ(m.pieces.size(), 1u) << c.name;
        const SolidPiece& p = m.pieces[0];
        EXPECT_NEAR(p.volume, c.volume, 1e-9 * c.volume) << c.name;
        EXPECT_NEAR(p.lateralArea, c.lateral, 1e-9 * c.lateral) << c.name;
        EXPECT_NEAR(p.discArea, c.discs, 1e-9 * c.lateral) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_EQ(p.greatestRadius, c.radius) << c.name;
        EXPECT_EQ(p.closed, c.closed) << c.name;
        EXPECT_EQ(m.volume, p.volume) << c.name;
    }
}

TEST(MeasureSolid, AHemispherePolylineConvergesToTwoThirdsPiRCubed) {
    const double r = 100, exact = 2.0 / 3 * kPi * r * r * r;
    double previousError = exact;
    for (int n : {8, 40, 200}) {  // at most 500 vertices
        std::vector<Vertex> arc;
        for (int i = 0; i <= n; ++i) {
            const double t = kPi / 2 * i / n;
            arc.push_back({static_cast<float>(r * std::sin(t)), static_cast<float>(r * std::cos(t)), 1});
        }
        const double v = measureSolid(profileOf(arc)).volume;
        const double error = exact - v;
        EXPECT_GT(error, 0) << n;  // the inscribed polyline lies inside
        EXPECT_LT(error, previousError / 8) << n;
        previousError = error;
    }
    EXPECT_LT(previousError / exact, 1e-4);
}

TEST(MeasureSolid, PiecesAreTheRunsOfLinkedSegments) {
    // Vertex 3 stands alone; a link flag of 2 cuts as 0 does; the crossing
    // piece is refused and left out of the totals.
    const Profile p = profileOf({{30, 0, 1}, {30, 50, 0}, {10, 70, 0}, {0, 40, 1}, {30, 0, 2},
                                 {10, -50, 1}, {-10, -60, 0}});
    const SolidMeasure m = measureSolid(p);
    ASSERT_EQ(m.pieces.size(), 3u);
    EXPECT_EQ(m.pieces[0].firstVertex, 1);
    EXPECT_EQ(m.pieces[0].lastVertex, 2);
    EXPECT_EQ(m.pieces[1].firstVertex, 4);
    EXPECT_EQ(m.pieces[1].lastVertex, 5);
    EXPECT_TRUE(m.pieces[2].crossesAxis);
    EXPECT_EQ(m.pieces[2].volume, 0);
    EXPECT_TRUE(m.anyCrossesAxis);
    EXPECT_DOUBLE_EQ(m.volume, kPi * 900 * 50 + kPi * 900 * 40 / 3);
    EXPECT_EQ(m.height, 50);  // the refused piece's heights do not count
    EXPECT_TRUE(measureSolid(profileOf({{30, 0, 0}})).pieces.empty());
    EXPECT_TRUE(measureSolid(profileOf({{30, 0, 0}, {30, 50, 0}})).pieces.empty());
}

TEST(FacetedVolume, IsTheVolumeOfTheInscribedPrismatoids) {
    EXPECT_NEAR(facetedVolume(1, 4), 2 / kPi, 1e-15);
    EXPECT_NEAR(facetedVolume(1, 3600), 1, 1e-6);
    EXPECT_EQ(stepsForAngle(2), 180);
    EXPECT_EQ(stepsForAngle(0.25f), 1440);
    EXPECT_EQ(stepsForAngle(20), 18);
}

// ---- the mesh --------------------------------------------------------------------

TEST(SolidMesh, EveryShellIsClosedOrientedAndHasTheFacetedVolume) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        int steps;
        std::size_t shells, triangles;
    } cases[] = {
        {"cylinder", kCylinder, 180, 1, 180 * 4},  // side band and two disc fans
        {"cone", kCone, 7, 1, 7 * 2},
        {"ring", kRing, 36, 1, 36 * 8},
        {"touching the axis", kDiabolo, 30, 1, 30 * 4},
        {"two pieces", kTwoPieces, 24, 2, 24 * 4 + 24 * 6},
        {"a flat disc has no shell", {{0, 0, 1}, {30, 0, 0}}, 12, 0, 0},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        const SolidMesh mesh = buildSolidMesh(m, c.steps, 1);
        EXPECT_EQ(mesh.shellStarts.size(), c.shells) << c.name;
        EXPECT_EQ(mesh.triangles.size(), c.triangles) << c.name;
        EXPECT_NEAR(meshVolume(mesh), facetedVolume(m.volume, c.steps), 1e-9 * m.volume) << c.name;

        const Model obj = readObj(objText(mesh, c.name));
        ASSERT_EQ(obj.shells.size(), c.shells) << c.name;
        for (std::size_t s = 0; s < c.shells; ++s) {
            EXPECT_TRUE(closedAndOriented(obj.shells[s])) << c.name << " shell " << s;
            // Outward: a closed, consistently oriented shell encloses a
            // positive volume only when its triangles face out.
            const double v = facetedVolume(m.pieces[s].volume, c.steps);
            EXPECT_NEAR(signedVolume(obj.shells[s]), v, 1e-9 * v) << c.name << " shell " << s;
        }
    }
}

TEST(SolidMesh, TheLastStepClosesExactlyOntoTheFirstAndApexesLieOnTheAxis) {
    const SolidMesh mesh = buildSolidMesh(measureSolid(profileOf(kCone)), 1440, 1);
    // One apex, one ring of the base (no second copy of its first vertex at
    // the full turn) and the base disc's centre.
    ASSERT_EQ(mesh.vertices.size(), 1u + 1440 + 1);
    EXPECT_EQ(mesh.vertices[0], (std::array<double, 3>{0, 0, 40}));
    EXPECT_EQ(mesh.vertices[1], (std::array<double, 3>{30, 0, 0}));
    EXPECT_EQ(mesh.vertices[1441], (std::array<double, 3>{0, 0, 0}));
    for (std::size_t i = 1; i <= 1440; ++i)
        EXPECT_NEAR(std::hypot(mesh.vertices[i][0], mesh.vertices[i][1]), 30, 1e-12);
}

TEST(ModelFiles, StlIsBinaryWithTheRightSizeNormalsAndVolume) {
    for (const auto& shape : {kCylinder, kRing, kDiabolo, kTwoPieces}) {
        const SolidMeasure m = measureSolid(profileOf(shape));
        const SolidMesh mesh = buildSolidMesh(m, 180, 1);
        const std::string bytes = stlBytes(mesh, "solid test");
        ASSERT_EQ(bytes.size(), 84 + 50 * mesh.triangles.size());
        EXPECT_NE(bytes.substr(0, 5), "solid");
        const Model stl = readStl(bytes);
        ASSERT_EQ(stl.shells[0].size(), mesh.triangles.size());
        // Single precision: the volume within the rounding of the coordinates.
        const double v = facetedVolume(m.volume, 180);
        EXPECT_NEAR(signedVolume(stl.shells[0]), v, 1e-6 * v);
        for (std::size_t i = 0; i < stl.normals.size(); ++i) {
            const Triangle& t = stl.shells[0][i];
            Point n = cross(minus(t[1], t[0]), minus(t[2], t[0]));
            const double length = std::sqrt(dot(n, n));
            ASSERT_GT(length, 0);
            EXPECT_NEAR(dot(stl.normals[i], stl.normals[i]), 1, 1e-6);
            ASSERT_GT(dot(stl.normals[i], n) / length, 0.9999) << i;
        }
    }
    // A coordinate beyond single precision gives no file.
    EXPECT_TRUE(stlBytes(buildSolidMesh(measureSolid(profileOf(kCone)), 12, 1e38), "").empty());
}

TEST(ModelFiles, AdmeshFindsNoHoleAndNoBadFacet) {
    char pattern[] = "/tmp/rokuro-admesh-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // The profile touching the axis midway sweeps two solids meeting in a
    // point: two parts for admesh, which joins facets only along edges.
    const std::pair<std::vector<Vertex>, long> cases[] = {
        {kCylinder, 1}, {kCone, 1}, {kRing, 1}, {kDiabolo, 2}, {kTwoPieces, 2}};
    for (const auto& [shape, parts] : cases) {
        const SolidMesh mesh = buildSolidMesh(measureSolid(profileOf(shape)), 180, 1);
        const fs::path file = dir / "model.stl";
        std::ofstream(file, std::ios::binary) << stlBytes(mesh, "admesh");
        std::FILE* pipe = popen(("admesh " + file.string() + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string report;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, n);
        ASSERT_EQ(pclose(pipe), 0) << "admesh (tools/deps.sh installs it):\n" << report;
        auto figure = [&](const std::string& label) {
            std::size_t at = report.find(label);
            if (at == std::string::npos) return -1L;
            at = report.find(':', at);
            return std::strtol(report.c_str() + at + 1, nullptr, 10);
        };
        EXPECT_EQ(figure("Total disconnected facets"), 0) << report;
        EXPECT_EQ(figure("Degenerate facets"), 0) << report;
        EXPECT_EQ(figure("Backwards edges"), 0) << report;
        EXPECT_EQ(figure("Normals fixed"), 0) << report;
        EXPECT_EQ(figure("Facets reversed"), 0) << report;
        EXPECT_EQ(figure("Number of parts"), parts) << report;
    }
    fs::remove_all(dir);
}

// ---- the commands ------------------------------------------------------------------

using SolidCommand = Scratch;

TEST_F(SolidCommand, ExportWritesAPrintableStlOrObj) {
    write("vase.qzt", figureText(kTwoPieces));
    Outcome o = command({"export", path("vase.qzt"), path("vase.stl")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const SolidMeasure m = measureSolid(profileOf(kTwoPieces));
    // The default is the shaded display's start step, 2 degrees.
    EXPECT_EQ(read("vase.stl").size(), 84 + 50 * (180 * 4 + 180 * 6u));

    o = command({"export", path("vase.qzt"), path("VASE.OBJ"), "--steps", "12", "--scale", "0.5"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Model obj = readObj(read("VASE.OBJ"));
    ASSERT_EQ(obj.shells.size(), 2u);
    const double v = facetedVolume(m.volume, 12) / 8;
    EXPECT_NEAR(signedVolume(obj.shells[0]) + signedVolume(obj.shells[1]), v, 1e-9 * v);
    EXPECT_EQ(names(), (std::vector<std::string>{"VASE.OBJ", "vase.qzt", "vase.stl"}));
}

TEST_F(SolidCommand, BadInputGetsOneLineAndLeavesNoFile) {
    write("vase.qzt", figureText(kTwoPieces));
    write("cross.qzt", figureText({{30, 0, 1}, {-30, 10, 0}}));
    write("flat.qzt", figureText({{0, 0, 1}, {30, 0, 0}}));
    write("many.qzt", "600\r\n");
    write("short.qzt", "3\r\n1,2,1\r\n");
    fs::create_directory(dir_ / "sub");
    const struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"export", path("none.qzt"), path("out.stl")}, 1, "cannot read"},
        {{"export", path("many.qzt"), path("out.stl")}, 1, "more than 500 points"},
        {{"measure", path("short.qzt")}, 1, "ends early"},
        {{"export", path("cross.qzt"), path("out.stl")}, 1, "both sides of the axis"},
        {{"export", path("flat.qzt"), path("out.stl")}, 1, "no piece encloses a volume"},
        {{"export", path("vase.qzt"), path("nodir/out.stl")}, 1, "cannot write"},
        {{"export", path("vase.qzt"), path("sub")}, 2, "must end in .stl or .obj"},
        {{"export", path("vase.qzt"), path("out.stl"), "--steps", "2"}, 2, "--steps"},
        {{"export", path("vase.qzt"), path("out.stl"), "--steps", "12x"}, 2, "--steps"},
        {{"export", path("vase.qzt"), path("out.stl"), "--scale", "-1"}, 2, "--scale"},
        {{"export", path("vase.qzt"), path("out.stl"), "--scale"}, 2, "needs a value"},
        {{"export", path("vase.qzt")}, 2, "usage"},
        {{"measure", path("vase.qzt"), "--jsn"}, 2, "unknown option --jsn"},
        {{"render", path("vase.qzt"), path("out.png"), "--step", "7"}, 2, "--step"},
        {{"render", path("vase.qzt"), path("out.png"), "--contrast", "high"}, 2, "--contrast"},
        {{"render", path("vase.qzt"), path("out.png"), "--mesh", "--shaded"}, 2, "exclude"},
        {{"render", path("many.qzt"), path("out.png")}, 1, "more than 500"},
        {{"render", path("vase.qzt"), path("sub")}, 2, "must end in .png"},
    };
    for (const Case& c : cases) {
        const Outcome o = command(c.args);
        EXPECT_EQ(o.status, c.status) << c.args[0] << " " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(names(), (std::vector<std::string>{"cross.qzt", "flat.qzt", "many.qzt", "short.qzt", "sub",
                                                     "vase.qzt"}))
            << o.err;
    }
    EXPECT_EQ(command({"window"}).status, kNoSubcommand);
    EXPECT_EQ(command({}).status, kNoSubcommand);
}

TEST_F(SolidCommand, MeasurePrintsThePageOrJson) {
    write("cyl.qzt", figureText(kCylinder));
    Outcome o = command({"measure", path("cyl.qzt")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("    1    2     5.00     3.00      94.25      56.55     141.37        141.34\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find(" 合計"), std::string::npos);

    o = command({"measure", path("cyl.qzt"), "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::size_t at = o.out.find("\"volume_cm3\": ");
    ASSERT_NE(at, std::string::npos) << o.out;
    EXPECT_DOUBLE_EQ(std::strtod(o.out.c_str() + at + 14, nullptr), kPi * 900 * 50 / 1000);

    write("cross.qzt", figureText({{30, 0, 1}, {-30, 10, 0}}));
    o = command({"measure", path("cross.qzt"), "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"crossesAxis\": true, \"message\": \"軸の反対側に点があります\""), std::string::npos)
        << o.out;
}

TEST_F(SolidCommand, RenderDrawsWhatTheShadedDisplayShows) {
    write("vase.qzt", figureText(kTwoPieces));
    Outcome o = command({"render", path("vase.qzt"), path("vase.png"), "--step", "10", "--contrast", "weak"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("vase.png").substr(1, 3), "PNG");
    const harness::Plane rendered{std::vector<uint8_t>(&screenModel().plane[0][0], &screenModel().plane[0][0] + 256000)};

    // The display itself, on the same settings, returning at once with [B].
    setProfile(kTwoPieces);
    state::shadingStepIndex = 10;
    state::strongContrast = 0;
    harness::Plane shown;
    {
        harness::InProcess session("key b\n");
        mouseReset();
        ASSERT_EQ(session.run(shadedSolidDisplay), -1);
        shown = session.plane();
    }
    // Only the return button differs.
    for (int y = 384; y < 400; ++y)
        for (int x = 0; x <= 135; ++x) shown.dots[y * 640 + x] = rendered.at(x, y);
    EXPECT_TRUE(harness::planeMatches(shown, rendered, "render-shaded"));

    o = command({"render", path("vase.qzt"), path("mesh.png"), "--mesh"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(screenModel().plane[0][0], 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"mesh.png", "vase.png", "vase.qzt"}));
}

// ---- in the program ------------------------------------------------------------------

namespace {

// Four clicks draw a cylinder of radius 50 and height 100 standing on the
// axis at both ends (profile (0, -100), (50, -100), (50, 0), (0, 0)).
const char* const kDrawCylinder = "click 320 300\nclick 270 300\nclick 270 200\nclick 320 200\n";
const char* const kCylinderRow = "    1    4    10.00     5.00     471.24       0.00     785.40        785.24";

std::string trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

}  // namespace

TEST(MeasurementPage, OpensWithEachKeyAndLeavesTheDrawingAsItWas) {
    const struct Case {
        const char* open;
        const char* back;
    } cases[] = {
        {"key i", "key b"}, {"key I", "key B"}, {"key ﾆ", "key ｺ"},
        // Other keys, the right button and clicks beside the button do nothing.
        {"key i", "key x\nkey Enter\nrclick 60 390\nclick 200 390\nclick 60 390"},
    };
    for (const Case& c : cases) {
        // The grid off and on again redraws the screen as a return from any
        // command does (the cursor's white dots in the markers go).
        harness::RunResult run = harness::runHeadless(std::string(kDrawCylinder) +
                                                      "key g\nkey g\nstate before.json\nplane before\n" + c.open +
                                                      "\ntext page.txt\n" + c.back + "\nidle 1\nstate after.json\n");
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> page = run.textFile("page.txt");
        ASSERT_EQ(page.size(), 25u) << c.open;
        EXPECT_EQ(trimmed(page[0]), " 立体の大きさ");
        EXPECT_EQ(trimmed(page[6]), kCylinderRow) << c.open;
        EXPECT_EQ(trimmed(page[7]), "");
        EXPECT_EQ(page[19].find(" 合計"), 0u);
        EXPECT_EQ(trimmed(page[22]), "多面体の体積：回転の刻み 2°（1周 180 段）の平らな面で囲んだ立体の体積");
        EXPECT_EQ(trimmed(page[24]), "描画画面に戻る[B]");
        // Every global the same; the directory's DOS alias may change as other
        // tests come and go in /tmp.
        auto globals = [&](const std::string& name) {
            std::string json = run.file(name);
            return json.substr(0, json.find("\"currentDirectory\""));
        };
        EXPECT_EQ(globals("before.json"), globals("after.json")) << c.open;
        EXPECT_TRUE(harness::planeMatches(run.plane, run.planeFile("before"), "measure-back")) << c.open;
    }
}

TEST(MeasurementPage, ShowsTheCrossingPieceInWords) {
    harness::RunOptions options;
    options.files["cross.qzt"] = figureText({{30, 0, 1}, {-30, 10, 0}, {0, 40, 1}, {30, 0, 0}});
    // Cell 3 is the file (2 is [親Dir]).
    harness::RunResult run =
        harness::runHeadless("key r\ntype 3\nkey Enter\nidle 1\nkey i\ntext page.txt\nkey b\nidle 1\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::vector<std::string> page = run.textFile("page.txt");
    ASSERT_EQ(page.size(), 25u);
    EXPECT_EQ(trimmed(page[6]), "    1    2    軸の反対側に点があります");
    EXPECT_EQ(trimmed(page[7]).substr(0, 10), "    2    2");
    EXPECT_EQ(trimmed(page[23]), "軸の反対側に点がある部分は立体にならないので、合計に含みません。");
}

TEST(SolidExport, WritesNameStlAndKeepsTheDataName) {
    const struct Case {
        const char* keys;
        const char* file;
        const char* dataName;
    } cases[] = {
        {"key e\ntype cup\nkey Enter", "cup.STL", ""},
        {"key ｲ\ntype ABCDEFGHIJ\nkey Enter", "ABCDEFGH.STL", ""},
        // With a data name the save dialog's question comes first.
        {"key w\ntype vase\nkey Enter\nkey E\ntype y\nkey Enter", "vase.STL", "vase"},
        {"key w\ntype vase\nkey Enter\nkey E\ntype n\nkey Enter\ntype jar\nkey Enter", "jar.STL", "vase"},
    };
    for (const Case& c : cases) {
        harness::RunResult run = harness::runHeadless(std::string(kDrawCylinder) + c.keys + "\nidle 1\n");
        ASSERT_EQ(run.status, 0) << run.stderrText;
        // Two disc fans and the side band at the start step of 2 degrees.
        EXPECT_EQ(run.file(c.file).size(), 84 + 50 * 180 * 4u) << c.keys;
        EXPECT_EQ(readStl(run.file(c.file)).shells[0].size(), 720u);
        EXPECT_EQ(run.state.text("dataName"), c.dataName) << c.keys;
        EXPECT_EQ(run.state.number("pointCount"), 4);
    }
}

TEST(SolidExport, RefusalsAndFileErrorsAreShownAndTheProgramGoesOn) {
    harness::RunOptions options;
    options.files["cross.qzt"] = figureText({{30, 0, 1}, {-30, 10, 0}});
    options.files["flat.qzt"] = figureText({{0, 0, 1}, {30, 0, 0}});
    const struct Case {
        const char* keys;
        const char* message;
        bool askedName;
    } cases[] = {
        {"key e\ntype a/b\nkey Enter", "ファイル名が不適切です(ERR=64)", true},
        {"key e\ntype Q:CUP\nkey Enter", "ディスクが準備されていません(ERR=71)", true},
        // Cells: 2 [親Dir], 3 CROSS, 4 FLAT. No name is asked for in vain.
        {"key r\ntype 3\nkey Enter\nidle 1\nkey e", "軸の反対側に点があるので、立体のファイルは作れません", false},
        {"key r\ntype 4\nkey Enter\nidle 1\nkey e", "中身のある立体がないので、立体のファイルは作れません", false},
    };
    for (const Case& c : cases) {
        harness::RunResult run = harness::runHeadless(
            std::string(kDrawCylinder) + c.keys + "\nidle 1\ntext error.txt\nkey x\nclick 300 300\nidle 1\n", options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> screen = run.textFile("error.txt");
        ASSERT_EQ(screen.size(), 25u);
        EXPECT_EQ(trimmed(screen[22]), c.message) << c.keys;
        EXPECT_EQ(screen[2].find("データ名を入れて") == 0, c.askedName) << c.keys;
        for (const auto& e : fs::directory_iterator(run.dir))
            EXPECT_NE(e.path().extension(), ".STL") << c.keys;
        // The drawing goes on: the click after the message adds a vertex.
        EXPECT_GE(run.state.number("pointCount"), 3) << c.keys;
    }
}
