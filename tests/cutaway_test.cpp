// The solid cut open: capacity and firing, the cut faces, the half model and
// its commands.

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cli.h"
#include "core/program.h"
#include "measure/cutaway_page.h"
#include "platform/display/screen_model.h"
#include "platform/services/platform.h"
#include "shading/shading.h"
#include "solid/cutaway.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "solid/slices.h"
#include "tests/anim_session.h"
#include "tests/harness.h"
#include "tests/mesh_fans.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = std::numbers::pi;

// A cup drawn as one line: bottom from the axis out, then the wall up.
const std::vector<Vertex> kCup = {{0, 0, 1}, {30, 0, 1}, {30, 50, 0}};
// A funnel-shaped cone standing on its apex.
const std::vector<Vertex> kFunnel = {{0, 0, 1}, {30, 40, 0}};
// A bowl with a wall 5 thick: out along the bottom, up the outside, over the
// rim, down the inside and in to the axis.
const std::vector<Vertex> kBowl = {{0, 0, 1}, {50, 0, 1}, {50, 60, 1}, {45, 60, 1}, {45, 5, 1}, {0, 5, 0}};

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
        {"the bowl drawn closed",
         {{0, 0, 1}, {50, 0, 1}, {50, 60, 1}, {45, 60, 1}, {45, 5, 1}, {0, 5, 1}, {0, 0, 0}},
         true,
         kPi * 45 * 45 * 55,
         4},
        // Water fills under the shoulder up to the narrow neck.
        {"vase with a neck", {{0, 0, 1}, {40, 0, 1}, {40, 30, 1}, {10, 50, 0}}, true, kPi * (1600 * 30 + 14000), 4},
        // Refused: no end on the axis, or none below the rim.
        {"ring", kRing, false, 0, 0},
        {"open band", {{30, 0, 1}, {30, 50, 0}}, false, 0, 0},
        {"cone on its base (the apex is the rim)", {{0, 40, 1}, {30, 0, 0}}, false, 0, 0},
        {"flat disc", {{0, 0, 1}, {30, 0, 0}}, false, 0, 0},
        {"crossing the axis", {{-10, 0, 1}, {0, 0, 1}, {30, 50, 0}}, false, 0, 0},
        // Refused: no opening. The top on the axis closes the solid; a flat
        // top or an inner surface lies over the water.
        {"ball", {{0, -30, 1}, {21, -21, 1}, {30, 0, 1}, {21, 21, 1}, {0, 30, 0}}, false, 0, 0},
        {"cone with its base drawn", {{0, 0, 1}, {30, 0, 1}, {0, 40, 0}}, false, 0, 0},
        {"double cone", {{0, 0, 1}, {30, 20, 1}, {0, 40, 0}}, false, 0, 0},
        {"line on the axis", {{0, 0, 1}, {0, 50, 0}}, false, 0, 0},
        {"cylinder outline", {{0, 0, 1}, {30, 0, 1}, {30, 50, 1}, {0, 50, 0}}, false, 0, 0},
        {"spool",
         {{0, 0, 1}, {30, 0, 1}, {30, 5, 1}, {10, 5, 1}, {10, 45, 1}, {30, 45, 1}, {30, 50, 1}, {0, 50, 0}},
         false,
         0,
         0},
        // A closed can whose lid dips to the axis: only the funnel on top
        // holds water, pi 15² 10 / 3.
        {"can with a funnel lid", {{0, 0, 1}, {30, 0, 1}, {30, 50, 1}, {15, 60, 1}, {0, 50, 0}}, true, kPi * 750, 4},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        ASSERT_EQ(m.pieces.size(), 1u) << c.name;
        const VesselCapacity v = vesselCapacity(m.pieces[0]);
        EXPECT_EQ(v.holds, c.holds) << c.name;
        EXPECT_EQ(v.why == NoCapacity::None, c.holds) << c.name;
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
        EXPECT_NEAR(firedCapacity(cone.capacity, s), kPi * r * r * firedLength(40, s) / 3, 1e-9 * cone.capacity) << s;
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
        const auto faces = cutFaces(measureSolid(profileOf(c.profile)));
        ASSERT_EQ(faces.size(), c.areas.size()) << c.name;
        for (std::size_t i = 0; i < faces.size(); ++i) EXPECT_DOUBLE_EQ(loopArea(faces[i].loop), c.areas[i]) << c.name;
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
    mesh_fans::Links links;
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
            return ::testing::AssertionFailure()
                   << "edge " << edge.first << "-" << edge.second << " used " << count << " times this way";
    }
    if (const auto vertex = mesh_fans::splitFan(links))
        return ::testing::AssertionFailure() << "vertex " << *vertex << " joins more than one fan";
    return ::testing::AssertionSuccess();
}

// admesh's figures for an STL file: label -> number.
std::map<std::string, long> admeshFigures(const std::string& stl, std::string& report) {
    const harness::AdmeshReport run = harness::admesh(stl);
    report = run.ok ? run.text : "admesh failed (tools/deps.sh installs it):\n" + run.text;
    std::map<std::string, long> figures;
    for (const char* label : {"Number of parts", "Total disconnected facets", "Degenerate facets", "Backwards edges",
                              "Normals fixed", "Facets reversed", "Edges fixed"}) {
        const long figure = run.figure(label);
        if (figure >= 0) figures[label] = figure;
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
        // A closed loop touching the axis at one point only: one apex, which
        // both cut faces share.
        {"teardrop on the axis", {{0, 0, 1}, {20, 10, 1}, {10, 30, 1}, {0, 0, 0}}, 36, 1},
        {"cylinder with points along its wall", {{0, 0, 1}, {30, 0, 1}, {30, 25, 1}, {30, 50, 1}, {0, 50, 0}}, 18, 1},
        {"cup and band as two pieces",
         {{0, 0, 1}, {30, 0, 1}, {30, 50, 0}, {60, 0, 1}, {80, 0, 1}, {80, 10, 0}},
         180,
         2},
        // An odd count: the half turn ends at the middle of the facet
        // opposite the first vertex, so that the half is half of the 7-step
        // model.
        {"cup at 7 steps", kCup, 7, 1},
        {"bowl at 3 steps", kBowl, 3, 1},
        // Profiles crossing themselves: a shell for each region they enclose.
        {"wall through the disc", kWallThroughDisc, 36, 2},
        {"bow-tie", kBowTie, 36, 2},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        const SolidMesh half = buildHalfSolidMesh(m, c.steps, 0.5);
        EXPECT_EQ(half.shellStarts.size(), c.shells) << c.name;
        EXPECT_TRUE(closedOrientedManifold(half)) << c.name;
        const double v = facetedVolume(m.volume, c.steps) / 8 / 2;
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
        // At an odd count the far face lies across a facet, cos(pi / N) of
        // the radius out.
        const double far = c.steps % 2 ? std::cos(kPi / c.steps) : 1;
        for (const CutFace& face : cutFaces(m)) faces += (1 + far) * loopArea(face.loop) * 0.25;
        EXPECT_EQ(lowest, 0) << c.name;
        EXPECT_NEAR(onBed, faces, 1e-9 * faces) << c.name;
        double top = -1e9;
        for (const SolidPiece& p : m.pieces)
            for (const MeridianPoint& q : p.points) top = std::max(top, q.y * 0.5);
        EXPECT_EQ(highestY, top) << c.name;
    }
    EXPECT_TRUE(buildHalfSolidMesh(measureSolid(profileOf({{0, 0, 1}, {30, 0, 0}})), 180, 1).triangles.empty());
}

TEST(HalfModel, AHoleInAFaceIsBridgedIntoItsEndFaces) {
    // The wall crosses itself so that a small triangle near (2, 14) is wound
    // round once each way: a hole in the region, touching nothing.
    const SolidMeasure m =
        measureSolid(profileOf({{9, 16, 1}, {16, 4, 1}, {5, 6, 1}, {2, 15, 1}, {1, 14, 1}, {17, 10, 0}}));
    const std::vector<CutFace> faces = cutFaces(m);
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].holes.size(), 1u);
    const double area = loopArea(faces[0].loop) - loopArea(faces[0].holes[0]);
    EXPECT_NEAR(pappus(m.pieces[0]).area, area, 1e-9 * area);
    for (int steps : {12, 13}) {
        const SolidMesh whole = buildSolidMesh(m, steps, 1), half = buildHalfSolidMesh(m, steps, 1);
        EXPECT_TRUE(closedOrientedManifold(whole)) << steps;
        EXPECT_TRUE(closedOrientedManifold(half)) << steps;
        const double v = facetedVolume(m.volume, steps);
        EXPECT_NEAR(meshVolume(whole), v, 1e-9 * v) << steps;
        EXPECT_NEAR(meshVolume(half), v / 2, 1e-9 * v) << steps;
    }
}

TEST(HalfModel, RandomTangledProfilesGiveClosedModelsOfWhatTheyEnclose) {
    // Open and closed pieces of random grid points, crossing themselves and
    // running along the axis every way.
    unsigned seed = 7;
    auto next = [&] { return static_cast<float>((seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff) / 0x7fff * 20; };
    int checked = 0;
    for (int round = 0; round < 600; ++round) {
        std::vector<Vertex> profile;
        const int n = 3 + round % 8;
        for (int i = 0; i < n; ++i) profile.push_back({std::round(next()), std::round(next()), 1});
        if (round % 2) {
            profile.back().link = 0;
        } else {
            profile.push_back({profile[0].x, profile[0].y, 0});
        }
        const SolidMeasure m = measureSolid(profileOf(profile));
        if (m.pieces.empty() || m.pieces[0].volume == 0) continue;
        ++checked;
        const SolidMesh whole = buildSolidMesh(m, 12, 1), half = buildHalfSolidMesh(m, 12, 1);
        const double v = facetedVolume(m.volume, 12);
        EXPECT_TRUE(closedOrientedManifold(whole)) << round;
        EXPECT_NEAR(meshVolume(whole), v, 1e-9 * v) << round;
        EXPECT_NEAR(meshVolume(half), v / 2, 1e-9 * v) << round;
        EXPECT_TRUE(closedOrientedManifold(half)) << round;
    }
    EXPECT_GT(checked, 400);
}

TEST(HalfModel, AdmeshFindsOnePartPerShellAndNothingToMend) {
    for (const auto& [shape, parts] : std::vector<std::pair<std::vector<Vertex>, long>>{
             {kCup, 1}, {kBowl, 1}, {kRing, 1}, {kDiabolo, 2}, {kWallThroughDisc, 2}, {kBowTie, 2}}) {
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

using CutawayCommand = Scratch;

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

    // A cup and a band: one shell each, named by its piece.
    write("two.qzt", figureText({{0, 0, 1}, {30, 0, 1}, {30, 50, 0}, {60, 0, 1}, {80, 0, 1}, {80, 10, 0}}));
    o = command({"export", path("two.qzt"), path("two.obj"), "--half", "--steps", "12"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string obj = read("two.obj");
    EXPECT_LT(obj.find("o piece1\n"), obj.find("o piece2\n")) << obj.substr(0, 200);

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
    // The band holds nothing: null, never 0 and never its volume.
    const std::size_t band = o.out.find("\"capacity_cm3\"", at + 1);
    EXPECT_EQ(o.out.compare(band, 20, "\"capacity_cm3\": null"), 0) << o.out;
    EXPECT_GT(band, o.out.find("\"piece\": 2"));
}

TEST_F(CutawayCommand, RenderCutawayDrawsThePagesPicture) {
    write("bowl.qzt", figureText(kBowl));
    const Outcome o = command({"render", path("bowl.qzt"), path("bowl.png"), "--cutaway", "--step", "5"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("bowl.png").substr(1, 3), "PNG");
    harness::Plane rendered = harness::currentPlane();

    state::resetGlobals();
    setProfile(kBowl);
    state::shadingStepIndex = 7;
    const OperationRun shown = runOperation(cutawayPage, "key b\n");
    ASSERT_TRUE(shown.returned);
    harness::Plane page = shown.plane;
    // The same picture; the page adds its title box and buttons.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if (y <= 16 || y >= 384) page.dots[y * 640 + x] = rendered.at(x, y);
    EXPECT_TRUE(harness::planeMatches(page, rendered, "render-cutaway"));

    const Outcome both = command({"render", path("bowl.qzt"), path("x.png"), "--cutaway", "--mesh"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("exclude each other"), std::string::npos) << both.err;
}

// ---- the page ------------------------------------------------------------------------

namespace {

// A cup of radius 50 and depth 100 drawn with three clicks: (0, -100),
// (50, -100), (50, 0).
const char* const kDrawCup = "click 320 300\nclick 270 300\nclick 270 200\n";

using harness::trimmed;

// The plane of the page for a profile, on the start settings.
harness::Plane pagePlane(const std::vector<Vertex>& profile) {
    state::resetGlobals();
    setProfile(profile);
    const OperationRun page = runOperation(cutawayPage, "key b\n");
    EXPECT_TRUE(page.returned);
    return page.plane;
}

// The back half of the shaded solid alone, as the shaded display draws it,
// moved as the page fits it to its room.
harness::Plane backHalfPlane(const std::vector<Vertex>& profile) {
    state::resetGlobals();
    setProfile(profile);
    harness::InProcess session;
    clearScreen();
    ShadingScene scene = prepareShading();
    scene.view = cutawayFit(measureSolid(state::profile)).view;
    paintShadedSweep(scene, 90, 180 - scene.stepAngle);
    return session.plane();
}

// Even-odd inside test of a dot against polygons given in profile
// coordinates (x left of the axis), as the cut plane shows them at 1:1,
// (320 - 0.98 x, 183.4 - 0.98 y), then moved by `view`. Dots within 1.5 of
// an edge are "near".
enum class Where { Inside, Outside, Near };
Where where(const std::vector<std::vector<std::array<double, 2>>>& polygons, const ShadingView& view, int px, int py) {
    bool inside = false;
    for (const auto& poly : polygons) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto &p = poly[i], &q = poly[(i + 1) % poly.size()];
            const double ax = view.x(320 - 0.98 * p[0]), ay = view.y(183.4 - 0.98 * p[1]);
            const double bx = view.x(320 - 0.98 * q[0]), by = view.y(183.4 - 0.98 * q[1]);
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
            if (std::hypot(px - ax - t * dx, py - ay - t * dy) < 1.5) return Where::Near;
            if ((ay > py) != (by > py) && px < ax + (py - ay) * dx / dy) inside = !inside;
        }
    }
    return inside ? Where::Inside : Where::Outside;
}

// Faces as polygons: each loop and its mirror.
std::vector<std::vector<std::array<double, 2>>> withMirror(
    const std::vector<std::vector<std::array<double, 2>>>& loops) {
    std::vector<std::vector<std::array<double, 2>>> all = loops;
    for (auto loop : loops) {
        for (auto& p : loop) p[0] = -p[0];
        all.push_back(loop);
    }
    return all;
}

}  // namespace

TEST(CutawayPage, FillsTheCutFacesAndLeavesTheRestAsTheBackHalf) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        std::vector<std::vector<std::array<double, 2>>> faces;  // in profile coordinates
        std::size_t insideAtLeast;
    } cases[] = {
        // The wall in section; the inside of the bowl shows its back wall.
        {"bowl",
         {{0, -100, 1}, {80, -100, 1}, {100, 40, 1}, {90, 40, 1}, {70, -90, 1}, {0, -90, 0}},
         {{{0, -100}, {80, -100}, {100, 40}, {90, 40}, {70, -90}, {0, -90}}},
         2000},
        // Two faces apart, the hole between them open.
        {"ring",
         {{60, 0, 1}, {100, 0, 1}, {100, 30, 1}, {60, 30, 1}, {60, 0, 0}},
         {{{60, 0}, {100, 0}, {100, 30}, {60, 30}}},
         1500},
        // A bowl drawn as two pieces, outside and inside: the even-odd rule
        // leaves the wall between them.
        {"bowl as two pieces",
         {{0, -100, 1}, {80, -100, 1}, {100, 40, 0}, {0, -90, 1}, {70, -90, 1}, {90, 40, 0}},
         {{{0, -100}, {80, -100}, {100, 40}, {0, 40}}, {{0, -90}, {70, -90}, {90, 40}, {0, 40}}},
         1000},
        {"flat disc: no face", {{0, 0, 1}, {120, 0, 0}}, {}, 0},
    };
    for (const Case& c : cases) {
        const harness::Plane page = pagePlane(c.profile), back = backHalfPlane(c.profile);
        const ShadingView view = cutawayFit(measureSolid(state::profile)).view;
        const auto faces = withMirror(c.faces);
        std::size_t inside = 0, wrong = 0;
        // Between the title box and the buttons.
        for (int y = 17; y < 384; ++y) {
            for (int x = 0; x < 640; ++x) {
                const Where w = where(faces, view, x, y);
                if (w == Where::Inside) {
                    ++inside;
                    wrong += page.at(x, y) != 6;
                } else if (w == Where::Outside) {
                    wrong += page.at(x, y) != back.at(x, y);
                }
            }
        }
        EXPECT_GE(inside, c.insideAtLeast) << c.name;
        EXPECT_EQ(wrong, 0u) << c.name;
        if (wrong) harness::planeMatches(page, back, std::string("cutaway-") + c.name);
    }
    // Only the back half: nothing of the disc nearer than the axis, which
    // would be drawn below its centre line's height on the screen.
    const harness::Plane disc = pagePlane({{0, 0, 1}, {120, 0, 0}});
    const int below = static_cast<int>(std::ceil(cutawayFit(measureSolid(state::profile)).view.y(183.4f))) + 2;
    for (int y = below; y < 384; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(disc.at(x, y), 0) << x << "," << y;
}

// The picture takes the largest scale at which it fits between the notes
// (rows 1 to 3) and the numbers (row 20 on), says it, and draws nothing
// over a text row: a 3 cm cup is enlarged, a figure up to the sheet's top
// edge kept within the room.
TEST(CutawayPage, FitsItsPictureToItsRoom) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        const char* scale;
    } cases[] = {
        {"3 cm cup", {{0, -15, 1}, {15, -15, 1}, {15, 15, 0}}, "縮尺 4：1"},
        {"up to the top edge", {{0, -110, 1}, {100, -110, 1}, {70, 50, 1}, {20, 119, 0}}, "縮尺 1：1"},
        {"wide bowl", {{0, -20, 1}, {300, -20, 1}, {310, 40, 0}}, "縮尺 1：1"},
        {"tall vase", {{0, -119, 1}, {60, -119, 1}, {30, 0, 1}, {50, 119, 0}}, "縮尺 1：1"},
    };
    for (const Case& c : cases) {
        harness::InProcess session;
        session.run([&] {
            startUp();
            setProfile(c.profile);
            cutawayPage();
        });
        EXPECT_NE(session.row(1).find(c.scale), std::string::npos) << c.name << ": " << session.row(1);
        // Nothing of the picture on rows 2..3 or 20..24 (they hold text only).
        int top = 400, bottom = -1;
        for (int y = 17; y < 384; ++y)
            for (int x = 0; x < 640; ++x)
                if (session.dot(x, y) != 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(top, 48) << c.name;
        EXPECT_LE(bottom, 303) << c.name;
    }
    // The cup: larger than at 1:1, where it is some 30 dots high.
    state::resetGlobals();
    setProfile({{0, -15, 1}, {15, -15, 1}, {15, 15, 0}});
    const ShadingView v = cutawayFit(measureSolid(state::profile)).view;
    EXPECT_FLOAT_EQ(v.scale, 4.0f);
}

TEST(CutawayPage, OpensWithEachKeyAndLeavesTheDrawingAsItWas) {
    const struct Case {
        const char* open;
        const char* back;
    } cases[] = {
        {"key s", "key b"},
        {"key S", "key B"},
        {"key ﾄ", "key ｺ"},
        // The shrinkage and other keys, the right button and clicks beside the
        // buttons change nothing outside the page; a click on [B] returns.
        {"key s", "key Up\nkey Down\nkey Down\nkey x\nkey Enter\nrclick 60 390\nclick 300 300\nclick 60 390"},
    };
    for (const Case& c : cases) {
        harness::RunResult run = harness::runPageAndBack(kDrawCup, c.open, c.back);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> page = run.textFile("page.txt");
        ASSERT_EQ(page.size(), 25u) << c.open;
        EXPECT_EQ(trimmed(page[0]).find(" 立体の断面"), 0u) << c.open;
        EXPECT_EQ(trimmed(page[24]), "描画画面に戻る[B] 半分の立体を保存[E] 収縮率 12.5% 上げる[↑] 下げる[↓]");
        EXPECT_EQ(run.globals("before.json"), run.globals("after.json")) << c.open;
        EXPECT_TRUE(harness::planeMatches(run.plane, run.planeFile("before"), "cutaway-back")) << c.open;
    }
}

TEST(CutawayPage, ShowsCapacityAndTheFiredFiguresAsTheShrinkageChanges) {
    // Up 0.5 %, then down to the floor of 0 %, then up to the top of 20 %;
    // the arrows as keys and as the buttons' clicks.
    std::string script = std::string(kDrawCup) + "key s\ntext start.txt\nkey Up\ntext up.txt\n";
    for (int i = 0; i < 30; ++i) script += "click 530 390\n";
    script += "text floor.txt\n";
    for (int i = 0; i < 45; ++i) script += "key Up\n";
    script += "text top.txt\nclick 530 390\ntext less.txt\nkey b\n";
    harness::RunResult run = harness::runHeadless(script);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const struct Case {
        const char* file;
        const char* row;
        const char* percent;
    } cases[] = {
        // Volume (closed by the disc at the rim) and capacity pi 50^2 100 =
        // 785.40 cm^3; fired (1 - s)^3 of it, height and diameter (1 - s).
        {"start.txt", "   1    785.40        8.75          8.75    785.40      526.16", "12.5%"},
        {"up.txt", "   1    785.40        8.70          8.70    785.40      517.19", "13.0%"},
        {"floor.txt", "   1    785.40       10.00         10.00    785.40      785.40", " 0.0%"},
        {"top.txt", "   1    785.40        8.00          8.00    785.40      402.12", "20.0%"},
        {"less.txt", "   1    785.40        8.05          8.05    785.40      409.71", "19.5%"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> page = run.textFile(c.file);
        ASSERT_EQ(page.size(), 25u) << c.file;
        EXPECT_EQ(trimmed(page[21]), c.row) << c.file;
        EXPECT_NE(page[24].find(std::string("収縮率 ") + c.percent), std::string::npos) << c.file << page[24];
    }
}

TEST(CutawayPage, SaysWhyAPieceHoldsNothingAndMarksOneCrossingItself) {
    const struct Case {
        const char* name;
        std::vector<Vertex> figure;
        const char* row;     // the piece's row
        const char* legend;  // the last piece row
    } cases[] = {
        {"ball",
         {{0, -30, 1}, {21, -21, 1}, {30, 0, 1}, {21, 21, 1}, {0, 30, 0}},
         "   1     95.00        5.25          5.25  容量なし：いちばん高い所が軸の上",
         ""},
        {"cylinder outline",
         {{0, 0, 1}, {30, 0, 1}, {30, 50, 1}, {0, 50, 0}},
         "   1    141.37        4.38          5.25  容量なし：水の上をふさぐ面がある",
         ""},
        // 1500 pi cm³, what the two triangles enclose.
        {"bow-tie", kBowTie, "   1   4712.39*       8.75         35.00  容量なし：軸上にふちより低い端がない",
         "      * 自己交差：囲まれた部分で求めています"},
    };
    for (const Case& c : cases) {
        harness::RunOptions options;
        options.files["fig.qzt"] = figureText(c.figure);
        const harness::RunResult run =
            harness::runHeadless("key r\ntype 3\nkey Enter\nidle 1\nkey s\ntext page.txt\nkey b\n", options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> page = run.textFile("page.txt");
        ASSERT_EQ(page.size(), 25u) << c.name;
        EXPECT_EQ(trimmed(page[21]), c.row) << c.name;
        EXPECT_EQ(trimmed(page[23]), c.legend) << c.name;
    }
}

TEST(CutawayPage, ExportWritesTheHalfModelAndComesBackToThePage) {
    harness::RunOptions options;
    options.files["cross.qzt"] = figureText({{30, 0, 1}, {-30, 10, 0}});
    const struct Case {
        const char* keys;
        const char* file;   // "" when none is written
        const char* row23;  // the message shown, or ""
    } cases[] = {
        {"key s\nkey e\ntype half\nkey Enter", "half.STL", ""},
        {"key s\nclick 200 390\ntype HALF2\nkey Enter", "HALF2.STL", ""},
        // Enter alone gives up; a figure crossing the axis is refused before
        // any name is asked for (cell 3 of the browser is the file).
        {"key s\nkey ｲ\nkey Enter", "", ""},
        {"key r\ntype 3\nkey Enter\nidle 1\nkey s\nkey e", "", "軸の反対側に点があるので、立体のファイルは作れません"},
    };
    for (const Case& c : cases) {
        harness::RunResult run = harness::runHeadless(
            std::string(kDrawCup) + c.keys + "\nidle 1\ntext during.txt\nkey x\nidle 1\ntext page.txt\nkey b\n",
            options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(trimmed(run.textFile("during.txt").at(22)), c.row23) << c.keys;
        // Back on the page, then on the drawing screen.
        EXPECT_EQ(run.textFile("page.txt").at(0).find(" 立体の断面"), 0u) << c.keys;
        EXPECT_EQ(run.row(1).find(" 立体の断面"), std::string::npos) << c.keys;
        std::size_t stl = 0;
        for (const auto& e : fs::directory_iterator(run.dir)) stl += e.path().extension() == ".STL";
        EXPECT_EQ(stl, *c.file ? 1u : 0u) << c.keys;
        if (!*c.file) continue;
        Profile cup = profileOf({{0, -100, 1}, {50, -100, 1}, {50, 0, 1}});
        const SolidMesh half = buildHalfSolidMesh(measureSolid(cup), 180, 1);
        EXPECT_EQ(run.file(c.file), stlBytes(half, std::string(c.file) + ", 180 steps, 1 mm per dot, half on its cut"))
            << c.keys;
    }
}

TEST(CutawayPage, FarOffFigureDataIsDrawnAndRefusedWithoutFault) {
    // Vertices near the end of single precision: the faces project far off
    // the screen (or to no finite point), the capacity overflows, and the half
    // model at 10 mm per dot does not fit an STL file.
    const std::vector<Vertex> huge = {{0, -3e38f, 1}, {3e38f, -3e38f, 1}, {3e38f, 3e38f, 1}, {0, 1e38f, 0}};
    EXPECT_EQ(pagePlane(huge).at(0, 0), 5);  // the page drew its title box and returned
    EXPECT_EQ(pagePlane({{0, 0, 1}, {1e20f, 0, 1}, {1e20f, 1e20f, 0}}).at(0, 0), 5);
    const SolidMeasure m = measureSolid(profileOf(huge));
    EXPECT_TRUE(vesselCapacity(m.pieces[0]).holds);
    EXPECT_TRUE(stlBytes(buildHalfSolidMesh(m, 18, 10), "huge").empty());
}
