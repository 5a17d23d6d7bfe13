// The solid's measurements, its printable mesh and model files, the
// measurement page, [E] and the measure/export/render commands.

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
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
#include "solid/slices.h"
#include "state/globals.h"
#include "tests/anim_session.h"
#include "tests/harness.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = std::numbers::pi;

// ---- fixtures: profiles with known solids ------------------------------------

// A closed triangle with one corner on the axis: a ring pinched to a point.
const std::vector<Vertex> kPinchedRing = {{0, 0, 1}, {20, 10, 1}, {20, -10, 1}, {0, 0, 0}};
// A vase cut into two pieces, the lower one a cup standing on the axis.
const std::vector<Vertex> kTwoPieces = {{0, -60, 1}, {40, -60, 1}, {40, -20, 0}, {30, 0, 1}, {40, 50, 1}, {20, 100, 0}};

// ---- reading model files back ------------------------------------------------

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

// Both readers fill this. readStl puts all its triangles into shells[0] and keeps the file's
// normals at the same indices, so normals[i] belongs to shells[0][i]. readObj opens a shell for
// each "o" line and leaves normals empty.
struct Model {
    std::vector<std::vector<Triangle>> shells;  // one for STL
    std::vector<Point> normals;                 // STL only
};

// Builds the float from the highest byte down, so the bytes are read as little-endian whatever the
// host's order: 00 00 80 3F becomes 0x3F800000, which is 1.0. The cast to unsigned char matters
// because a negative char would otherwise be sign-extended and overwrite the bits already shifted
// in. The caller must make sure that at + 3 lies within the string.
float floatAt(const std::string& bytes, std::size_t at) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[at + i]);
    return std::bit_cast<float>(bits);
}

// A binary STL is an 80-byte header, a four-byte triangle count and 50 bytes per triangle, hence
// the offsets 80 and 84. Input too short for the count still gives one empty shell, so callers may
// index shells[0] without asking first.
Model readStl(const std::string& bytes) {
    Model m;
    m.shells.resize(1);
    if (bytes.size() < 84) return m;
    const uint32_t count = std::bit_cast<uint32_t>(std::array<char, 4>{bytes[80], bytes[81], bytes[82], bytes[83]});
    // The second condition stops at the last whole record when the count promises more triangles
    // than the bytes hold. Such a file then shows up as a wrong number of triangles in the test
    // instead of a read past the end.
    for (uint32_t t = 0; t < count && 84 + 50 * (t + 1) <= bytes.size(); ++t) {
        const std::size_t at = 84 + 50 * t;
        m.normals.push_back({floatAt(bytes, at), floatAt(bytes, at + 4), floatAt(bytes, at + 8)});
        Triangle tri;
        // The normal takes the first 12 bytes of a record and the corners follow at 12 bytes each.
        // The last coordinate (v = 2, c = 2) starts at 12 + 24 + 8 = 44 and ends at 48; the
        // record's two remaining bytes are skipped.
        for (int v = 0; v < 3; ++v)
            for (int c = 0; c < 3; ++c) tri[v][c] = floatAt(bytes, at + 12 + 12 * v + 4 * c);
        m.shells[0].push_back(tri);
    }
    return m;
}

// Understands just the "v", "o" and "f" lines and passes over the others. The vertex list runs on
// across objects because OBJ numbers vertices through the whole file. Faces must be three bare
// indices, and an "o" line has to come before the first face, since the face is added to the last
// shell.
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
                // from_chars does not depend on the locale and gives the nearest double, so
                // coordinates written with enough digits come back bit for bit. The tolerances of
                // 1e-9 on the volumes read back rest on that.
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
                // Indices count from 1. An index that could not be read is 0, and 0 - 1 wraps to
                // the largest size_t, so at() throws just as it does for an index beyond the
                // vertices read so far.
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

// Adds up the signed tetrahedra between the origin and each triangle: t0 · (t1 × t2) is six times
// one tetrahedron's volume, so the corners (1,0,0), (0,1,0), (0,0,1) give 1/6. For a closed shell
// the parts outside it cancel, wherever the origin lies. The sign is positive when the corners run
// counterclockwise seen from outside.
double signedVolume(const std::vector<Triangle>& shell) {
    double sum = 0;
    for (const Triangle& t : shell) sum += dot(t[0], cross(t[1], t[2]));
    return sum / 6;
}

// Every edge of the shell is used by exactly two triangles, once in each
// direction, and no triangle has zero area.
::testing::AssertionResult closedAndOriented(const std::vector<Triangle>& shell) {
    // The key is a directed edge given by its coordinates, compared exactly. Two triangles
    // therefore count as neighbours only if their shared corners are the same numbers; a gap of
    // one rounding step is reported as an open edge.
    std::map<std::pair<Point, Point>, int> edges;
    for (const Triangle& t : shell) {
        // The squared length of the cross product is zero when two corners coincide or all three
        // lie on a line. There is no tolerance: a very thin triangle passes as long as the product
        // does not come out as exactly 0.
        if (dot(cross(minus(t[1], t[0]), minus(t[2], t[0])), cross(minus(t[1], t[0]), minus(t[2], t[0]))) == 0)
            return ::testing::AssertionFailure() << "a triangle of zero area";
        // A triangle adds the edges 0→1, 1→2 and 2→0. A neighbour wound the same way round runs
        // along the shared edge in the opposite direction, which is why the loop below looks up
        // the reversed key.
        for (int i = 0; i < 3; ++i) ++edges[{t[i], t[(i + 1) % 3]}];
    }
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        // A count above 1 means that two triangles run along the edge in the same direction, so
        // one is flipped or a third sheet meets there. A missing reverse is a hole. The test
        // against end() has to stand before reverse->second is read.
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            return ::testing::AssertionFailure() << "an edge used " << count << " times this way and "
                                                 << (reverse == edges.end() ? 0 : reverse->second) << " the other";
    }
    return ::testing::AssertionSuccess();
}

// Around every vertex its triangles form a single fan: the edges opposite
// it chain into one loop. Two cones sharing an apex (a bow-tie) give two.
::testing::AssertionResult verticesManifold(const SolidMesh& mesh) {
    std::map<uint32_t, std::map<uint32_t, uint32_t>> links;  // vertex -> next corner -> the one after
    for (const auto& t : mesh.triangles)
        for (int i = 0; i < 3; ++i) links[t[i]][t[(i + 1) % 3]] = t[(i + 2) % 3];
    for (const auto& [vertex, link] : links) {
        const uint32_t start = link.begin()->first;
        uint32_t at = start;
        std::size_t fan = 0;
        do {
            auto next = link.find(at);
            if (next == link.end()) return ::testing::AssertionFailure() << "vertex " << vertex << " has an open fan";
            at = next->second;
            ++fan;
        } while (at != start && fan <= link.size());
        if (fan != link.size())
            return ::testing::AssertionFailure()
                   << "vertex " << vertex << ": " << link.size() << " triangles, but one fan of " << fan;
    }
    return ::testing::AssertionSuccess();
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
        {"ring run the other way",
         {{20, 0, 1}, {20, 10, 1}, {40, 10, 1}, {40, 0, 1}, {20, 0, 0}},
         2 * kPi * 30 * 200,
         ringLateral,
         0,
         10,
         40,
         true},
        {"cone right of the axis",
         {{0, 40, 1}, {-30, 0, 0}},
         kPi * 900 * 40 / 3,
         kPi * 30 * 50,
         kPi * 900,
         40,
         30,
         false},
        {"segment on the axis",
         {{0, 0, 1}, {0, 50, 1}, {30, 50, 1}, {30, 0, 1}, {0, 0, 0}},
         kPi * 900 * 50,
         2 * kPi * 30 * 50 + 2 * kPi * 900,
         0,
         50,
         30,
         true},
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

TEST(MeasureSolid, TheWholeSurfaceCountsEveryFlatSurfaceOnce) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        double flat;       // the total surface less the swept surface off the flat parts
        double sweptFlat;  // the flat parts of the swept surface
    } cases[] = {
        // Both discs at height 0: only the ring between radius 10 and 20 is
        // surface (the 9.42 cm², where the discs add up to 15.71).
        {"open washer", {{10, 0, 1}, {10, 10, 1}, {20, 10, 1}, {20, 0, 0}}, kPi * 300, kPi * 300},
        {"cylinder", kCylinder, 2 * kPi * 900, 0},
        {"ring", kRing, 0, 2 * kPi * 1200},
        // A flat lip running back over the start disc: a cylinder of radius
        // 10, its bottom the disc within the lip.
        {"cylinder with a flat lip over its disc",
         {{30, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 0}},
         kPi * 100,
         kPi * 100},
    };
    for (const Case& c : cases) {
        const SolidPiece p = measureSolid(profileOf(c.profile)).pieces.at(0);
        double sloped = 0;
        for (std::size_t i = 0; i + 1 < p.points.size(); ++i) {
            const MeridianPoint &a = p.points[i], &b = p.points[i + 1];
            if (a.y != b.y) sloped += kPi * (a.r + b.r) * std::hypot(b.r - a.r, b.y - a.y);
        }
        EXPECT_NEAR(p.totalSurface, sloped + c.flat + c.sweptFlat, 1e-9 * p.totalSurface) << c.name;
    }
    // A flat disc has no solid: its swept surface.
    const SolidPiece disc = measureSolid(profileOf({{0, 0, 1}, {30, 0, 0}})).pieces.at(0);
    EXPECT_EQ(disc.totalSurface, disc.lateralArea);
}

TEST(MeasureSolid, AClosingDiscThroughTheWallIsNoticed) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        bool cuts;
    } cases[] = {
        {"wall down through the start disc", {{30, 0, 1}, {30, 20, 1}, {10, 20, 1}, {10, -10, 1}, {20, -10, 0}}, true},
        {"wall through the end disc", {{20, -10, 1}, {10, -10, 1}, {10, 20, 1}, {30, 20, 1}, {30, 0, 0}}, true},
        {"through a vertex in the disc's plane",
         {{30, 0, 1}, {30, 20, 1}, {10, 20, 1}, {10, 0, 1}, {10, -10, 1}, {20, -10, 0}},
         true},
        {"along the plane inside the disc and through",
         {{30, 0, 1}, {30, 20, 1}, {15, 20, 1}, {15, 0, 1}, {10, 0, 1}, {10, -10, 0}},
         true},
        {"touching the plane and turning back", {{30, 0, 1}, {30, 20, 1}, {10, 20, 1}, {10, 0, 1}, {5, 20, 0}}, false},
        {"passing beside the disc", {{10, 0, 1}, {10, 20, 1}, {30, 20, 1}, {30, -10, 1}, {20, -10, 0}}, false},
        {"open washer", {{10, 0, 1}, {10, 10, 1}, {20, 10, 1}, {20, 0, 0}}, false},
        {"cylinder", kCylinder, false},
        {"two pieces", kTwoPieces, false},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        EXPECT_EQ(m.pieces.at(0).discCutsWall, c.cuts) << c.name;
    }
}

TEST(MeasureSolid, AProfileCrossingItselfIsTheRegionItEncloses) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        bool crossing;
        double volume;           // what a printer fills
        double area, centroidR;  // Pappus: the filled area and its centroid's radius
    } cases[] = {
        // Two triangles of 2500 with centroids at radius 550/3 and 350/3.
        {"bow-tie", kBowTie, true, 2 * kPi * 2500 * (550.0 / 3 + 350.0 / 3), 5000, 150},
        // An L of radii 10..20 over 0..10 and 5..20 over -5..0, and the
        // square of radius 5 over 0..5 it touches at (5, 0).
        {"wall through the disc", kWallThroughDisc, true, kPi * (300 * 10 + 375 * 5 + 25 * 5), 100 + 75 + 25,
         (100 * 15 + 75 * 12.5 + 25 * 2.5) / 200.0},
        {"cylinder", kCylinder, false, kPi * 900 * 50, 1500, 15},
        {"open washer", {{10, 0, 1}, {10, 10, 1}, {20, 10, 1}, {20, 0, 0}}, false, kPi * 300 * 10, 100, 15},
        {"touching the axis", kDiabolo, false, 2 * kPi * 400 * 10 / 3, 200, 20.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        ASSERT_EQ(m.pieces.size(), 1u);
        const SolidPiece& p = m.pieces[0];
        EXPECT_EQ(p.selfCrossing, c.crossing);
        EXPECT_NEAR(p.volume, c.volume, 1e-9 * c.volume);
        const PappusFigures f = pappus(p);
        EXPECT_NEAR(f.area, c.area, 1e-9 * c.area);
        EXPECT_NEAR(f.centroidR, c.centroidR, 1e-9 * c.centroidR);
        EXPECT_NEAR(f.volume, c.volume, 1e-9 * c.volume);
        // The slices sum to it too.
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells})
            EXPECT_NEAR(sliceSum(m, method, SamplePoint::Mid, 256).volume, c.volume, 1e-3 * c.volume);
        // The model encloses what the numbers say, closed and manifold.
        const SolidMesh mesh = buildSolidMesh(m, 36, 1);
        EXPECT_NEAR(meshVolume(mesh), facetedVolume(c.volume, 36), 1e-9 * c.volume);
        EXPECT_TRUE(verticesManifold(mesh));
        for (const auto& shell : readObj(objText(mesh, c.name)).shells) EXPECT_TRUE(closedAndOriented(shell));
        const harness::AdmeshReport report = harness::admesh(stlBytes(mesh, "admesh"));
        ASSERT_TRUE(report.ok) << report.text;
        for (const char* zero : {"Total disconnected facets", "Degenerate facets", "Backwards edges", "Normals fixed",
                                 "Facets reversed", "Edges fixed"})
            EXPECT_EQ(report.figure(zero), 0) << zero << "\n" << report.text;
    }
    // The bow-tie's whole surface: its four drawn edges, each piece of them
    // once: the slopes of length 50 sqrt 2 from radius 100 or 200 to 150,
    // the sides at radius 100 and 200.
    const SolidPiece bow = measureSolid(profileOf(kBowTie)).pieces[0];
    const double slope = 50 * std::sqrt(2.0);
    const double whole = 2 * kPi * (250 + 350) * slope + 2 * kPi * 100 * 100 + 2 * kPi * 200 * 100;
    EXPECT_NEAR(bow.totalSurface, whole, 1e-9 * whole);
    EXPECT_NEAR(bow.lateralArea, whole, 1e-9 * whole);
}

TEST(MeasureSolid, PiecesMeetingApexToApexAreMarked) {
    // A cone standing on its base with its apex at (0, 30), and a funnel
    // standing on that apex, drawn as two pieces.
    const SolidMeasure m = measureSolid(profileOf({{30, 0, 1}, {0, 30, 0}, {0, 30, 1}, {30, 60, 0}}));
    ASSERT_EQ(m.pieces.size(), 2u);
    EXPECT_EQ(m.pieces[0].pointContacts, std::vector<double>{30});
    EXPECT_EQ(m.pieces[1].pointContacts, std::vector<double>{30});
    // A cylinder on a cylinder meets in a disc, not a point.
    const SolidMeasure stacked = measureSolid(
        profileOf({{0, 0, 1}, {30, 0, 1}, {30, 30, 1}, {0, 30, 0}, {0, 30, 1}, {30, 30, 1}, {30, 60, 1}, {0, 60, 0}}));
    EXPECT_TRUE(stacked.pieces[0].pointContacts.empty());
    EXPECT_TRUE(stacked.pieces[1].pointContacts.empty());
}

TEST(MeasureSolid, AHemispherePolylineConvergesToTwoThirdsPiRCubed) {
    // The arc runs from the pole on the axis to the equator at radius 100, where a closing disc
    // completes the hemisphere. The first bound is the exact volume itself, so the coarsest
    // polyline must come within an eighth of it.
    const double r = 100, exact = 2.0 / 3 * kPi * r * r * r;
    double previousError = exact;
    for (int n : {8, 40, 200}) {  // at most 500 vertices
        std::vector<Vertex> arc;
        for (int i = 0; i <= n; ++i) {
            // For n = 8 this gives nine vertices from (0, 100) to about (100, 0). The last one
            // also carries link flag 1, although there is no further vertex to link to; the piece
            // simply ends there.
            const double t = kPi / 2 * i / n;
            arc.push_back({static_cast<float>(r * std::sin(t)), static_cast<float>(r * std::cos(t)), 1});
        }
        const double v = measureSolid(profileOf(arc)).volume;
        const double error = exact - v;
        EXPECT_GT(error, 0) << n;  // the inscribed polyline lies inside
        // Each n is five times the one before. The error of an inscribed polyline falls with the
        // square of the segment length, so by about 25 times per round; asking for 8 leaves room
        // for the coarse start.
        EXPECT_LT(error, previousError / 8) << n;
        previousError = error;
    }
    EXPECT_LT(previousError / exact, 1e-4);
}

TEST(MeasureSolid, PiecesAreTheRunsOfLinkedSegments) {
    // Vertex 3 stands alone; a link flag of 2 cuts as 0 does; the crossing
    // piece is refused and left out of the totals.
    const Profile p =
        profileOf({{30, 0, 1}, {30, 50, 0}, {10, 70, 0}, {0, 40, 1}, {30, 0, 2}, {10, -50, 1}, {-10, -60, 0}});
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
    // With n steps each circle becomes a regular n-gon, which covers n · sin(2π/n) / 2π of it. For
    // n = 4 that is a square with 2r² of the circle's πr², hence 2/π. For 3600 steps the loss is
    // about 5e-7, within the margin on the next line.
    EXPECT_NEAR(facetedVolume(1, 4), 2 / kPi, 1e-15);
    EXPECT_NEAR(facetedVolume(1, 3600), 1, 1e-6);
    // The number of steps is the full turn divided by the angle: 360 / 2 = 180 and 360 / 0.25 =
    // 1440.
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
        // A band between two rings takes two triangles per step; a band or disc that ends in a
        // point on the axis takes one. The cylinder thus has 2 + 1 + 1 = 4 per step. Of the two
        // pieces, the cup has 1 for its floor, 2 for its wall and 1 for its closing disc, and the
        // upper one has two bands and two discs, which makes 6.
        std::size_t shells, triangles;
    } cases[] = {
        {"cylinder", kCylinder, 180, 1, 180 * 4},  // side band and two disc fans
        {"cone", kCone, 7, 1, 7 * 2},
        {"ring", kRing, 36, 1, 36 * 8},
        {"touching the axis", kDiabolo, 30, 1, 30 * 4},
        {"closed, touching the axis", kPinchedRing, 30, 1, 30 * 4},
        // The discs' overlap is no sheet: four bands round the ring.
        {"open washer", {{10, 0, 1}, {10, 10, 1}, {20, 10, 1}, {20, 0, 0}}, 24, 1, 24 * 8},
        {"two pieces", kTwoPieces, 24, 2, 24 * 4 + 24 * 6},
        {"a flat disc has no shell", {{0, 0, 1}, {30, 0, 0}}, 12, 0, 0},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        const SolidMesh mesh = buildSolidMesh(m, c.steps, 1);
        EXPECT_EQ(mesh.shellStarts.size(), c.shells) << c.name;
        EXPECT_EQ(mesh.triangles.size(), c.triangles) << c.name;
        // For the flat disc both volumes and the margin are 0, so the mesh's volume has to be
        // exactly 0 there.
        EXPECT_NEAR(meshVolume(mesh), facetedVolume(m.volume, c.steps), 1e-9 * m.volume) << c.name;
        EXPECT_TRUE(verticesManifold(mesh)) << c.name;

        // From here on the checks go through the text of the OBJ file, so they cover the writing
        // of numbers and indices as well as the mesh. verticesManifold above needs the mesh
        // itself, because coordinates alone cannot tell two apexes at one point apart.
        const Model obj = readObj(objText(mesh, c.name));
        ASSERT_EQ(obj.shells.size(), c.shells) << c.name;
        // s counts shells but also indexes the pieces. The two agree here because no case has a
        // piece without a shell in front of one that has a shell.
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
    // The profile's height becomes z, and the radius is turned in the xy plane starting along +x.
    // The cone's apex at height 40 is therefore (0, 0, 40), and the first base vertex, at angle 0,
    // is exactly (30, 0, 0).
    EXPECT_EQ(mesh.vertices[0], (std::array<double, 3>{0, 0, 40}));
    EXPECT_EQ(mesh.vertices[1], (std::array<double, 3>{30, 0, 0}));
    EXPECT_EQ(mesh.vertices[1441], (std::array<double, 3>{0, 0, 0}));
    for (std::size_t i = 1; i <= 1440; ++i)
        EXPECT_NEAR(std::hypot(mesh.vertices[i][0], mesh.vertices[i][1]), 30, 1e-12);
}

TEST(SolidMesh, WhereThePieceTouchesTheAxisTwoSolidsMeetInAPoint) {
    const struct Case {
        const char* name;
        std::vector<Vertex> profile;
        std::vector<double> contacts;
    } cases[] = {
        {"diabolo", kDiabolo, {10}},
        {"pinched ring", kPinchedRing, {0}},
        {"cone", kCone, {}},
        {"cup standing on the axis", {{0, -60, 1}, {40, -60, 1}, {40, -20, 0}}, {}},
        {"two cones and a cylinder",
         {{20, 0, 1}, {0, 10, 1}, {20, 20, 1}, {0, 30, 1}, {20, 40, 1}, {20, 50, 0}},
         {10, 30}},
    };
    for (const Case& c : cases) {
        const SolidMeasure m = measureSolid(profileOf(c.profile));
        ASSERT_EQ(m.pieces.size(), 1u) << c.name;
        EXPECT_EQ(m.pieces[0].pointContacts, c.contacts) << c.name;
        // Each cone has its own apex there.
        const SolidMesh mesh = buildSolidMesh(m, 24, 1);
        EXPECT_TRUE(verticesManifold(mesh)) << c.name;
        for (double y : c.contacts)
            EXPECT_EQ(std::count(mesh.vertices.begin(), mesh.vertices.end(), std::array<double, 3>{0, 0, y}), 2)
                << c.name;
    }
}

TEST(SolidMesh, ARadiusWithinTheToleranceOfTheFiguresSizeIsOnTheAxis) {
    // A cup whose bottom vertex lies a rounding error off the axis, on
    // either side: the same numbers and mesh as on the axis.
    const SolidMeasure exact = measureSolid(profileOf({{0, -150, 1}, {50, -150, 1}, {50, 0, 1}, {0, 0, 0}}));
    const SolidMesh exactMesh = buildSolidMesh(exact, 180, 1);
    // The second value lies on the other side of the axis from the 50 mm wall. Without the
    // tolerance the piece would count as crossing the axis and be refused, so the assertion below
    // has to come before its numbers are compared.
    for (float x : {1.83697e-14f, -1.83697e-14f, 1e-7f}) {
        const SolidMeasure near = measureSolid(profileOf({{x, -150, 1}, {50, -150, 1}, {50, 0, 1}, {0, 0, 0}}));
        ASSERT_FALSE(near.anyCrossesAxis) << x;
        // The radius has to be exactly 0, not merely small. The exact comparisons below depend on
        // it: once the point is on the axis, the same input leads to the same volume, areas and
        // vertices.
        EXPECT_EQ(near.pieces[0].points[0].r, 0) << x;
        EXPECT_EQ(near.volume, exact.volume) << x;
        EXPECT_EQ(near.lateralArea, exact.lateralArea) << x;
        EXPECT_EQ(near.totalSurface, exact.totalSurface) << x;
        const SolidMesh mesh = buildSolidMesh(near, 180, 1);
        EXPECT_EQ(mesh.vertices, exactMesh.vertices) << x;
        EXPECT_EQ(modelFit(mesh, ModelPrecision::Single), ModelFit::Fits) << x;
    }
    // The tolerance goes with the figure: the same radius in a figure a
    // thousand times smaller is a ring.
    const SolidMeasure small = measureSolid(profileOf({{1e-7f, -0.15f, 1}, {0.05f, -0.15f, 1}, {0.05f, 0, 0}}));
    // Here 1e-7 is about 7e-7 of the figure's 0.15 mm height, whereas above it was about 7e-10 of
    // 150 mm. The tolerance must lie between these two ratios. The radius is kept as the float it
    // was read as, widened to double.
    EXPECT_EQ(small.pieces[0].points[0].r, static_cast<double>(1e-7f));
}

TEST(ModelFiles, OnlyModelsThatSurviveTheFilesNumbersFit) {
    const SolidMeasure cone = measureSolid(profileOf(kCone));
    // Except at 1e38, where 40 · 1e38 is beyond a float's 3.4e38, the coordinates themselves would
    // fit the format that is refused. At 1e15 they reach just 4e16, and at 1e-30 they are still
    // ordinary floats. modelFit therefore has to judge what is computed from the coordinates, not
    // just the coordinates.
    const struct Case {
        double scale;
        // twice is the expected answer for ModelPrecision::Double, as double is a keyword.
        ModelFit single, twice;
    } cases[] = {
        {1, ModelFit::Fits, ModelFit::Fits},
        {1e15, ModelFit::Overflows, ModelFit::Fits},  // areas beyond single precision
        {1e38, ModelFit::Overflows, ModelFit::Fits},
        {1e160, ModelFit::Overflows, ModelFit::Overflows},
        {1e-30, ModelFit::Collapses, ModelFit::Fits},
        {1e-300, ModelFit::Collapses, ModelFit::Collapses},
    };
    for (const Case& c : cases) {
        const SolidMesh mesh = buildSolidMesh(cone, 36, c.scale);
        EXPECT_EQ(modelFit(mesh, ModelPrecision::Single), c.single) << c.scale;
        EXPECT_EQ(modelFit(mesh, ModelPrecision::Double), c.twice) << c.scale;
    }
    // Two rings at one height a float's rounding apart: their band has no
    // area in single precision.
    const SolidMesh thin =
        buildSolidMesh(measureSolid(profileOf({{100, 0, 1}, {100.00001f, 0, 1}, {100.00001f, 10, 0}})), 36, 1);
    // Floats near 100 are 2^-17, about 7.6e-6, apart, and 100.00001f is the next one above 100. In
    // double precision the band between the two rings is that wide and keeps an area.
    EXPECT_EQ(modelFit(thin, ModelPrecision::Single), ModelFit::Collapses);
    EXPECT_EQ(modelFit(thin, ModelPrecision::Double), ModelFit::Fits);
}

TEST(ModelFiles, ObjObjectsCarryThePagesPieceNumbers) {
    // Piece 1 is a flat disc without a shell, piece 2 a cylinder.
    const SolidMesh mesh =
        buildSolidMesh(measureSolid(profileOf({{0, 0, 1}, {30, 0, 0}, {30, 10, 1}, {30, 50, 0}})), 12, 1);
    const std::string obj = objText(mesh, "pieces");
    // The number in the object's name is the piece's, not the shell's: the file's first object is
    // piece2. The line breaks in the search text make sure the name matches as a whole line.
    EXPECT_NE(obj.find("\no piece2\n"), std::string::npos) << obj.substr(0, 200);
    EXPECT_EQ(obj.find("o piece1"), std::string::npos);
}

TEST(ModelFiles, StlIsBinaryWithTheRightSizeNormalsAndVolume) {
    for (const auto& shape : {kCylinder, kRing, kDiabolo, kTwoPieces}) {
        const SolidMeasure m = measureSolid(profileOf(shape));
        const SolidMesh mesh = buildSolidMesh(m, 180, 1);
        const std::string bytes = stlBytes(mesh, "solid test");
        // For the cylinder at 180 steps this is 84 + 50 · 720 = 36084 bytes.
        ASSERT_EQ(bytes.size(), 84 + 50 * mesh.triangles.size());
        // Readers commonly take a file that begins with "solid" for the text form of STL. The
        // title passed in begins with that very word, so the writer has to keep it away from the
        // front of the header.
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
            // Shows that rounding to single precision has flattened no triangle, and keeps the
            // division below from being one by zero.
            ASSERT_GT(length, 0);
            EXPECT_NEAR(dot(stl.normals[i], stl.normals[i]), 1, 1e-6);
            // The left side is the cosine between the stored normal and the one that follows from
            // the corner order. Above 0.9999 they are less than one degree apart, and a normal
            // pointing inwards would give a value near -1.
            ASSERT_GT(dot(stl.normals[i], n) / length, 0.9999) << i;
        }
    }
    // A coordinate beyond single precision gives no file.
    EXPECT_TRUE(stlBytes(buildSolidMesh(measureSolid(profileOf(kCone)), 12, 1e38), "").empty());
}

TEST(ModelFiles, AdmeshFindsNoHoleAndNoBadFacet) {
    // The profile touching the axis midway sweeps two solids meeting in a
    // point: two parts for admesh, which joins facets only along edges.
    // A vertex a rounding error off the axis is on it: no ring of slivers.
    const std::pair<std::vector<Vertex>, long> cases[] = {
        {kCylinder, 1},
        {kCone, 1},
        {kRing, 1},
        {kDiabolo, 2},
        {kTwoPieces, 2},
        {kPinchedRing, 1},
        {{{1.83697e-14f, -150, 1}, {50, -150, 1}, {50, 0, 1}, {0, 0, 0}}, 1}};
    for (const auto& [shape, parts] : cases) {
        const SolidMesh mesh = buildSolidMesh(measureSolid(profileOf(shape)), 180, 1);
        const harness::AdmeshReport report = harness::admesh(stlBytes(mesh, "admesh"));
        ASSERT_TRUE(report.ok) << "admesh (tools/deps.sh installs it):\n" << report.text;
        EXPECT_EQ(report.figure("Total disconnected facets"), 0) << report.text;
        EXPECT_EQ(report.figure("Degenerate facets"), 0) << report.text;
        EXPECT_EQ(report.figure("Backwards edges"), 0) << report.text;
        EXPECT_EQ(report.figure("Normals fixed"), 0) << report.text;
        EXPECT_EQ(report.figure("Facets reversed"), 0) << report.text;
        EXPECT_EQ(report.figure("Number of parts"), parts) << report.text;
    }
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

    // The ending is recognised in capitals too, and the file keeps the name exactly as given.
    o = command({"export", path("vase.qzt"), path("VASE.OBJ"), "--steps", "12", "--scale", "0.5"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Model obj = readObj(read("VASE.OBJ"));
    ASSERT_EQ(obj.shells.size(), 2u);
    // Halving the lengths divides the volume by 2³ = 8. The two shells are compared as a sum
    // because m.volume is the total over both pieces.
    const double v = facetedVolume(m.volume, 12) / 8;
    EXPECT_NEAR(signedVolume(obj.shells[0]) + signedVolume(obj.shells[1]), v, 1e-9 * v);
    // The list of names is exact, so a temporary file left in the directory would fail the test.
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
        EXPECT_EQ(names(),
                  (std::vector<std::string>{"cross.qzt", "flat.qzt", "many.qzt", "short.qzt", "sub", "vase.qzt"}))
            << o.err;
    }
    EXPECT_EQ(command({}).status, kNoSubcommand);
    EXPECT_EQ(command({"--last"}).status, kNoSubcommand);
}

TEST_F(SolidCommand, ExportRefusesAModelTheFilesNumbersCannotHold) {
    write("vase.qzt", figureText(kTwoPieces));
    write("huge.qzt", figureText({{0, 4e30f, 1}, {3e30f, 0, 0}}));
    const struct Case {
        const char* figure;
        const char* out;
        const char* scale;
        const char* says;
    } cases[] = {
        {"vase.qzt", "out.obj", "1e308", "overflows an OBJ file's double precision (about 16 digits, triangle areas"},
        {"vase.qzt", "out.stl", "1e-300",
         "collapses in an STL file's single precision (about 7 digits, triangle areas"},
        {"vase.qzt", "out.obj", "1e-300", "collapses in an OBJ file's double precision"},
        {"vase.qzt", "out.stl", "1e20", "overflows an STL file's single precision"},
        {"huge.qzt", "out.stl", "1", "overflows an STL file's single precision"},
    };
    for (const Case& c : cases) {
        const Outcome o = command({"export", path(c.figure), path(c.out), "--scale", c.scale});
        EXPECT_EQ(o.status, 1) << c.scale;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("at --scale " + std::string(c.scale)), std::string::npos) << o.err;
        EXPECT_EQ(names(), (std::vector<std::string>{"huge.qzt", "vase.qzt"})) << o.err;
    }
    // Double precision holds the huge figure.
    const Outcome o = command({"export", path("huge.qzt"), path("huge.obj")});
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(SolidCommand, ExportSaysWhereSolidsMeetInAPoint) {
    write("diabolo.qzt", figureText(kDiabolo));
    Outcome o = command({"export", path("diabolo.qzt"), path("d.stl"), "--scale", "2"});
    ASSERT_EQ(o.status, 0) << o.err;
    // The height in the note is that of the exported model: the contact lies at 10 mm in the
    // figure and --scale is 2. The note goes to the error stream while the status stays 0, because
    // the file is written all the same.
    EXPECT_EQ(o.err,
              "rokuro: note: piece 1: two solids meet in a point of the axis at height 20 mm; a slicer sees an empty "
              "layer there\n");
    write("cone.qzt", figureText(kCone));
    o = command({"export", path("cone.qzt"), path("c.stl")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
}

TEST_F(SolidCommand, MeasurePrintsThePageOrJson) {
    write("cyl.qzt", figureText(kCylinder));
    Outcome o = command({"measure", path("cyl.qzt")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("    1    2     5.00     3.00    94.25    56.55   150.80   141.37       141.34\n"),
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

    // The marks and the whole surface: an open washer under two cones
    // meeting in a point at height 3 cm.
    write("marks.qzt",
          figureText({{10, 0, 1}, {10, 10, 1}, {20, 10, 1}, {20, 0, 0}, {20, 20, 1}, {0, 30, 1}, {20, 40, 0}}));
    o = command({"measure", path("marks.qzt"), "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"discCutsWall\": false, \"pointContacts_cm\": [], "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"discCutsWall\": false, \"pointContacts_cm\": [3], "), std::string::npos) << o.out;
    const std::size_t surface = o.out.find("\"totalSurface_cm2\": ");
    ASSERT_NE(surface, std::string::npos) << o.out;
    EXPECT_NEAR(std::strtod(o.out.c_str() + surface + 20, nullptr), kPi * 12, 1e-12) << o.out;

    // The bow-tie: marked, its filled volume 4712.39 cm³ (1500 pi), no
    // capacity, and no exact multiple of pi from the drawn corners.
    write("bow.qzt", figureText(kBowTie));
    o = command({"measure", path("bow.qzt"), "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"selfCrossing\": true, \"selfCrossingNote\": \"自己交差：囲まれた部分で求めています\""),
              std::string::npos)
        << o.out;
    const std::size_t volume = o.out.find("\"volume_cm3\": ");
    ASSERT_NE(volume, std::string::npos) << o.out;
    EXPECT_NEAR(std::strtod(o.out.c_str() + volume + 14, nullptr), 1500 * kPi, 1e-9) << o.out;
    EXPECT_NE(o.out.find("\"capacity_cm3\": null"), std::string::npos) << o.out;
    o = command({"slices", path("bow.qzt"), "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"exactPi\": null"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"selfCrossing\": true}"), std::string::npos) << o.out;
}

TEST_F(SolidCommand, RenderDrawsWhatTheShadedDisplayShows) {
    write("vase.qzt", figureText(kTwoPieces));
    Outcome o = command({"render", path("vase.qzt"), path("vase.png"), "--step", "10", "--contrast", "weak"});
    ASSERT_EQ(o.status, 0) << o.err;
    // A PNG file starts with one non-ASCII byte, and the letters "PNG" follow it, so the
    // comparison begins at offset 1.
    EXPECT_EQ(read("vase.png").substr(1, 3), "PNG");
    // Has to be taken before the display runs below, which draws its own picture.
    const harness::Plane rendered = harness::currentPlane();

    // The display itself, on the same settings, returning at once with [B].
    setProfile(kTwoPieces);
    // These two globals correspond to --step 10 and --contrast weak in the command above. If one
    // side changes without the other, the two pictures differ.
    state::shadingStepIndex = 10;
    state::strongContrast = 0;
    const OperationRun display = runOperation(shadedSolidDisplay, "key b\n");
    ASSERT_TRUE(display.returned);
    // A copy, because the button's area is overwritten before the comparison: rows 384 to 399 and
    // columns 0 to 135 get the rendered picture's dots. Any difference elsewhere still counts.
    harness::Plane shown = display.plane;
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

// The cylinder drawn with clicks has four points and both ends on the axis. Its top and bottom are
// thus part of the swept surface (100π + 50π = 471.24 cm²), and the column of closing discs is
// 0.00.
const char* const kCylinderRow = "    1    4    10.00     5.00   471.24     0.00   471.24   785.40       785.24";

using harness::trimmed;

}  // namespace

TEST(MeasurementPage, OpensWithEachKeyAndLeavesTheDrawingAsItWas) {
    const struct Case {
        const char* open;
        const char* back;
    } cases[] = {
        {"key i", "key b"},
        {"key I", "key B"},
        {"key ﾆ", "key ｺ"},
        // Other keys, the right button and clicks beside the button do nothing.
        {"key i", "key x\nkey Enter\nrclick 60 390\nclick 200 390\nclick 60 390"},
    };
    for (const Case& c : cases) {
        harness::RunResult run = harness::runPageAndBack(kDrawCylinder, c.open, c.back);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> page = run.textFile("page.txt");
        ASSERT_EQ(page.size(), 25u) << c.open;
        EXPECT_EQ(trimmed(page[0]), " 立体の大きさ");
        EXPECT_EQ(trimmed(page[6]), kCylinderRow) << c.open;
        EXPECT_EQ(trimmed(page[7]), "");
        EXPECT_EQ(page[19].find(" 合計"), 0u);
        EXPECT_EQ(trimmed(page[22]), "多面体の体積：回転の刻み 2°（1周 180 段）の平らな面で囲んだ立体の体積");
        EXPECT_EQ(trimmed(page[24]), "描画画面に戻る[B]");
        // Every global the same but the directory.
        EXPECT_EQ(run.globals("before.json"), run.globals("after.json")) << c.open;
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
    // The refused piece keeps its number and its points, and the words stand in place of its
    // values. The cone after it still gets a row as piece 2, so one bad piece does not hide the
    // others.
    EXPECT_EQ(trimmed(page[6]), "    1    2    軸の反対側に点があります");
    EXPECT_EQ(trimmed(page[7]).substr(0, 10), "    2    2");
    EXPECT_EQ(trimmed(page[18]), "      軸の反対側に点がある部分は立体にならないので、合計に含みません。");
}

TEST(MeasurementPage, NumbersKeepABlankBetweenThemAndThreeDigitsWhenSmall) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},
        {785.398, "785.40"},
        {1, "1.00"},
        {0.5, "0.500"},
        {0.0212, "0.0212"},
        {0.09996, "0.1000"},
        {0.000123, "0.000123"},
        {0.00001234, "1.23e-05"},
        {99999.994, "99999.99"},
        {99999.999, "100000.0"},
        {123456.789, "123456.8"},
        {2100000, "2100000"},
        {6.283e10, "6.28e+10"},
        {1e100, "1.0e+100"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(measureNumber(value), text) << value;
}

TEST_F(SolidCommand, NoTwoNumbersTouchOnThePageOrInMeasure) {
    // Radius 10^5 cm and more, and a 3 x 3 mm cylinder.
    const std::vector<Vertex> figure = {{1e6f, 0, 1}, {1e6f, 2e6f, 0}, {1.5f, 0, 1}, {1.5f, 3, 0}};
    write("big.qzt", figureText(figure));
    const Outcome o = command({"measure", path("big.qzt")});
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<std::string> rows;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 5u);
    harness::RunOptions options;
    options.files["big.qzt"] = figureText(figure);
    options.extraArgs = {"--figure", "big.qzt"};
    harness::RunResult run = harness::runHeadless("key i\ntext page.txt\nkey b\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::vector<std::string> page = run.textFile("page.txt");
    for (const std::vector<std::string>& piece :
         {std::vector<std::string>{rows[2], rows[3], rows[4]}, std::vector<std::string>{page[6], page[7], page[19]}}) {
        for (const std::string& row : piece) {
            // Number, points and seven values, or the total's word and seven.
            std::istringstream words(row);
            std::vector<std::string> cells;
            for (std::string w; words >> w;) cells.push_back(w);
            EXPECT_EQ(cells.size(), cells[0] == "合計" ? 8u : 9u) << row;
        }
        EXPECT_NE(piece[0].find(" 200000.0 100000.0 1.26e+11 6.28e+10 1.88e+11 6.28e+15     6.28e+15"),
                  std::string::npos)
            << piece[0];
        EXPECT_NE(piece[1].find("    0.300    0.150    0.283    0.141    0.424   0.0212       0.0212"),
                  std::string::npos)
            << piece[1];
    }
}

TEST(MeasurementPage, PagesThroughPiecesBeyondWhatFits) {
    // 20 cylinders of radius 10 + i: pieces 1..12 on the first page (12
    // rows and the line saying so), 13..20 on the second.
    std::vector<Vertex> figure;
    for (int i = 0; i < 20; ++i) {
        figure.push_back({10.0f + i, 0, 1});
        figure.push_back({10.0f + i, 10, 0});
    }
    harness::RunOptions options;
    options.files["many.qzt"] = figureText(figure);
    options.extraArgs = {"--figure", "many.qzt"};
    harness::RunResult run = harness::runHeadless(
        "key i\ntext p1.txt\nkey Down\ntext p2.txt\nkey 2\ntext p3.txt\nkey 8\ntext p4.txt\nkey 2\nkey Up\n"
        "text p5.txt\nkey b\nidle 1\n",
        options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::vector<std::string> first = run.textFile("p1.txt"), second = run.textFile("p2.txt");
    EXPECT_EQ(first[6].substr(0, 5), "    1");
    EXPECT_EQ(first[17].substr(0, 5), "   12");
    EXPECT_EQ(trimmed(first[18]), "      部分 1～12 を表示（全 20 個）：[↓][↑] または 2・8 で切り替え");
    EXPECT_EQ(second[6].substr(0, 5), "   13");
    EXPECT_EQ(second[13].substr(0, 5), "   20");
    EXPECT_EQ(trimmed(second[14]), "");
    EXPECT_EQ(trimmed(second[18]), "      部分 13～20 を表示（全 20 個）：[↓][↑] または 2・8 で切り替え");
    EXPECT_EQ(first[19], second[19]);           // the total stays
    EXPECT_EQ(run.textFile("p3.txt"), second);  // no page past the last
    EXPECT_EQ(run.textFile("p4.txt"), first);
    EXPECT_EQ(run.textFile("p5.txt"), first);
}

TEST(MeasurementPage, ShowsTheStepsOfTheFileEWrites) {
    // The shaded display's step 0.5 degrees ([Y], [B]) beside the rotation's 2.
    harness::RunResult run = harness::runHeadless(std::string(kDrawCylinder) +
                                                  "key y\nidle 1\nkey b\nidle 1\nkey q\nidle 1\nkey i\n"
                                                  "text page.txt\nkey b\nkey e\ntype cyl\nkey Enter\nidle 1\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::vector<std::string> page = run.textFile("page.txt");
    EXPECT_EQ(trimmed(page[22]), "多面体の体積：回転の刻み 2°（1周 180 段）の平らな面で囲んだ立体の体積");
    EXPECT_EQ(trimmed(page[23]), "[E]で書く立体のファイル：陰影表示の刻み 0.5°（1周 720 段）");
    // Two disc fans and a side band make 4 triangles per step, so 720 steps give 144084 bytes.
    // With the rotation's 2 degrees it would be 36084, so the size shows which of the two steps
    // the file follows.
    EXPECT_EQ(run.file("cyl.STL").size(), 84 + 50 * 4 * 720u);
}

TEST(MeasurementPage, MarksASelfCrossingPieceAndSolidsMeetingInAPoint) {
    const SolidMeasure m = measureSolid(profileOf(
        {{30, 0, 1}, {30, 20, 1}, {10, 20, 1}, {10, -10, 1}, {20, -10, 0}, {20, 30, 1}, {0, 40, 1}, {20, 50, 0}}));
    const MeasureTable t = measureTable(m, 2, 2);
    ASSERT_EQ(t.pieces.size(), 2u);
    // The self-crossing mark right after the volume, the contact mark at the
    // end. The wall down through the start disc encloses a ring of radii 10
    // to 30, 20 high, and under it a cylinder of radius 10, 10 high: 17000 pi
    // mm³; its drawn surface is 2 pi (30 x 20 + 10 x 20 + 10 x 10) + pi (30² -
    // 10²) = 2600 pi mm², its discs pi (10² + 10² + 30² - 10²) = 1000 pi.
    EXPECT_EQ(utf8(t.pieces[0]), "    1    5     3.00     3.00    81.68    31.42   113.10    53.41*       53.40");
    EXPECT_EQ(utf8(t.pieces[1]).substr(0, 10), "    2    3");
    EXPECT_EQ(utf8(t.pieces[1]).substr(utf8(t.pieces[1]).size() - 2), " +");
    ASSERT_EQ(t.legends.size(), 2u);
    EXPECT_EQ(utf8(t.legends[0]), "      * 自己交差：囲まれた部分で求めています");
    EXPECT_EQ(utf8(t.legends[1]), "      +：軸上の1点で二つの立体が接しています（スライサーではその高さの層が空）");
    EXPECT_TRUE(measureTable(measureSolid(profileOf(kCylinder)), 2, 2).legends.empty());
}

TEST(SolidExport, WritesNameStlAndKeepsTheDataName) {
    const struct Case {
        const char* keys;
        const char* file;
        // What dataName must hold after the export. Answering n and typing "jar" names the file
        // but leaves "vase" as the data name, and with no data name before, it stays empty. Names
        // longer than eight characters are cut, as the second case shows.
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

TEST(SolidExport, SaysWhenTheSolidsMeetInAPoint) {
    // Two cones, apex to apex on the axis: (20, 0), (0, 20), (20, 40).
    harness::RunResult run = harness::runHeadless(
        "click 300 200\nclick 320 180\nclick 300 160\nkey e\ntype cones\nkey Enter\nidle 1\ntext note.txt\n"
        "key x\nidle 1\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // The axis is at x = 320 on the screen, so the middle click lies on it and the outer ones are
    // 20 away. This text is a note and not a refusal, which is why the file must exist below.
    EXPECT_EQ(trimmed(run.textFile("note.txt")[22]),
              "立体どうしが軸上の1点で接しています。スライサーではそこが空の層になります");
    EXPECT_FALSE(run.file("cones.STL").empty());
}

TEST(SolidExport, RefusalsAndFileErrorsAreShownAndTheProgramGoesOn) {
    harness::RunOptions options;
    options.files["cross.qzt"] = figureText({{30, 0, 1}, {-30, 10, 0}});
    options.files["flat.qzt"] = figureText({{0, 0, 1}, {30, 0, 0}});
    options.files["huge.qzt"] = figureText({{0, 4e30f, 1}, {3e30f, 0, 0}});
    const struct Case {
        const char* keys;
        const char* message;
        bool askedName;
    } cases[] = {
        {"key e\ntype a/b\nkey Enter", "ファイル名が不適切です(ERR=64)", true},
        {"key e\ntype Q:CUP\nkey Enter", "ディスクが準備されていません(ERR=71)", true},
        // Cells: 2 [親Dir], 3 CROSS, 4 FLAT, 5 HUGE. No name is asked for in vain.
        {"key r\ntype 3\nkey Enter\nidle 1\nkey e", "軸の反対側に点があるので、立体のファイルは作れません", false},
        {"key r\ntype 4\nkey Enter\nidle 1\nkey e", "中身のある立体がないので、立体のファイルは作れません", false},
        // Its triangles' areas overflow single precision; the data name
        // HUGE is taken at the question.
        {"key r\ntype 5\nkey Enter\nidle 1\nkey e\ntype y\nkey Enter", "立体が大きすぎて、立体のファイルに書けません",
         false},
    };
    for (const Case& c : cases) {
        harness::RunResult run = harness::runHeadless(
            std::string(kDrawCylinder) + c.keys + "\nidle 1\ntext error.txt\nkey x\nclick 300 300\nidle 1\n", options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const std::vector<std::string> screen = run.textFile("error.txt");
        ASSERT_EQ(screen.size(), 25u);
        EXPECT_EQ(trimmed(screen[22]), c.message) << c.keys;
        EXPECT_EQ(screen[2].find("データ名を入れて") == 0, c.askedName) << c.keys;
        for (const auto& e : fs::directory_iterator(run.dir)) EXPECT_NE(e.path().extension(), ".STL") << c.keys;
        // The drawing goes on: the click after the message adds a vertex.
        EXPECT_GE(run.state.number("pointCount"), 3) << c.keys;
    }
}

// ---- about any axis -----------------------------------------------------------------

namespace {

struct AxisCase {
    const char* name;
    std::vector<Vertex> profile;
    Axis axis;
    double volume;  // written out from the figure
    // No jump in the radius along the axis and no end where it rises
    // upright: midpoint sums err as 1/N^2.
    bool smooth;
};

std::vector<AxisCase> axisCases() {
    // A half disc of radius 100 about its diameter, from x = 50 to 250 on
    // the x-axis, as 32 chords: the solid of the chords is the ball's
    // 4 pi r^3 / 3 times cos^2(pi / 64) (the fan of triangles from the
    // centre, by Pappus).
    std::vector<Vertex> halfDisc;
    for (int i = 0; i <= 32; ++i) {
        const double a = kPi * i / 32;
        halfDisc.push_back({static_cast<float>(150 + 100 * std::cos(a)), static_cast<float>(100 * std::sin(a)), 1});
    }
    halfDisc.push_back(halfDisc.front());
    halfDisc.back().link = 0;
    const double ball = 4 * kPi * 100 * 100 * 100 / 3;
    return {
        {"rectangle r 20, length 30 against the x-axis: pi r^2 L",
         {{10, 0, 1}, {40, 0, 1}, {40, 20, 1}, {10, 20, 1}, {10, 0, 0}},
         horizontalAxis(0),
         kPi * 20 * 20 * 30,
         false},
        {"triangle about the x-axis: a cone r 20, height 30",
         {{0, 0, 1}, {30, 0, 1}, {30, 20, 1}, {0, 0, 0}},
         horizontalAxis(0),
         kPi * 20 * 20 * 30 / 3,
         true},
        {"triangle about y = -1 cm: the same cone",
         {{0, -10, 1}, {30, -10, 1}, {30, 10, 1}, {0, -10, 0}},
         horizontalAxis(-10),
         kPi * 20 * 20 * 30 / 3,
         true},
        {"band about y = -1 cm: washers pi (R^2 - r^2) L",
         {{10, 0, 1}, {40, 0, 1}, {40, 20, 1}, {10, 20, 1}, {10, 0, 0}},
         horizontalAxis(-10),
         kPi * (30 * 30 - 10 * 10) * 30,
         false},
        // Folded: for x 10..20 the far part (to 20 below) outreaches the near
        // one (to 10 above): a cylinder r 20, length 10; for x 20..40 the
        // near part alone, a tube r 5..10, length 20.
        {"region straddling the x-axis: its fold",
         {{10, -20, 1}, {20, -20, 1}, {20, 5, 1}, {40, 5, 1}, {40, 10, 1}, {10, 10, 1}, {10, -20, 0}},
         horizontalAxis(0),
         kPi * 20 * 20 * 10 + kPi * (10 * 10 - 5 * 5) * 20,
         false},
        // Pappus: area 100, centroid (35, 5), 30 / sqrt 2 from y = x.
        {"square about y = x: Pappus",
         {{30, 0, 1}, {40, 0, 1}, {40, 10, 1}, {30, 10, 1}, {30, 0, 0}},
         axisThrough(0, 0, 10, 10),
         100 * 2 * kPi * 30 / std::sqrt(2.0),
         true},
        {"half disc about its diameter: 4 pi r^3 / 3 (of its chords)", halfDisc, horizontalAxis(0),
         ball * std::cos(kPi / 64) * std::cos(kPi / 64), false},
    };
}

}  // namespace

TEST(SolidAboutAnyAxis, VolumesSlicesAndModelsOfTheTextbookCases) {
    for (const AxisCase& c : axisCases()) {
        SCOPED_TRACE(c.name);
        Profile p = profileOf(c.profile);
        p.axis = c.axis;
        const SolidMeasure m = measureSolid(p);
        ASSERT_EQ(m.pieces.size(), 1u);
        ASSERT_FALSE(m.anyCrossesAxis);
        // The half disc's vertices are singles: its chords lie within their
        // rounding of the written-out ones.
        const double exactness = std::string(c.name).find("half disc") == 0 ? 1e-6 : 1e-12;
        EXPECT_NEAR(m.volume, c.volume, exactness * c.volume);
        EXPECT_NEAR(pappus(m.pieces[0]).volume, c.volume, exactness * c.volume);

        // Discs and shells close in on it; for a smooth radius the midpoint
        // error falls as 1/N^2 (a quarter for each doubling).
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells}) {
            const double e16 = sliceSum(m, method, SamplePoint::Mid, 16).volume - c.volume;
            const double e32 = sliceSum(m, method, SamplePoint::Mid, 32).volume - c.volume;
            const double e256 = sliceSum(m, method, SamplePoint::Mid, 256).volume - c.volume;
            EXPECT_LT(std::fabs(e256), (c.smooth ? 1e-4 : 5e-3) * c.volume) << static_cast<int>(method);
            if (c.smooth && std::fabs(e16) > 1e-9 * c.volume) {
                EXPECT_GT(e16 / e32, 3.0) << static_cast<int>(method) << ": " << e16 << " " << e32;
                EXPECT_LT(e16 / e32, 5.0) << static_cast<int>(method) << ": " << e16 << " " << e32;
            }
        }

        // The model: closed, manifold, admesh clean, enclosing the faceted
        // volume; the axis is its z, so its height is the piece's.
        const SolidMesh mesh = buildSolidMesh(m, 36, 1);
        EXPECT_NEAR(meshVolume(mesh), facetedVolume(m.volume, 36), 1e-9 * c.volume);
        EXPECT_TRUE(verticesManifold(mesh));
        for (const auto& shell : readObj(objText(mesh, "axis")).shells) EXPECT_TRUE(closedAndOriented(shell));
        double low = INFINITY, high = -INFINITY;
        for (const auto& v : mesh.vertices) low = std::min<double>(low, v[2]), high = std::max<double>(high, v[2]);
        EXPECT_NEAR(high - low, m.pieces[0].height, 1e-3);
        const harness::AdmeshReport report = harness::admesh(stlBytes(mesh, "admesh"));
        ASSERT_TRUE(report.ok) << report.text;
        for (const char* zero : {"Total disconnected facets", "Degenerate facets", "Backwards edges", "Normals fixed",
                                 "Facets reversed", "Edges fixed"})
            EXPECT_EQ(report.figure(zero), 0) << zero << "\n" << report.text;
    }
}
