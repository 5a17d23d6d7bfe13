// The sums of discs, washers and shells against their closed forms, Pappus
// against the measured volume, the slices' outline and printable bodies.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cli.h"
#include "platform/display/screen_model.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "solid/slices.h"
#include "tests/anim_session.h"
#include "tests/scratch.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Runs the whole chain, from profile through measured solid to sum, so a fault in profileOf or
// measureSolid shows up in these tests too. In the shape lists a vertex's third value says whether
// it is joined to the next one, and 0 ends the piece.
SliceSum sumOf(const std::vector<Vertex>& shape, SliceMethod method, SamplePoint sample, int n) {
    return sliceSum(measureSolid(profileOf(shape)), method, sample, n);
}

// The samples that work for both methods and for solids with a hole. Inner and Outer stay out
// because shells and holed discs refuse them, which the ring test checks on its own.
const SamplePoint kEnds[] = {SamplePoint::Lower, SamplePoint::Mid, SamplePoint::Upper};

}  // namespace

// The radius is the same at every height and the height the same at every radius, so where a slice
// is sampled cannot matter. What remains is rounding, hence a tolerance relative to the volume.
TEST(SliceSum, ACylinderIsExactForEveryNAndBothMethods) {
    const double v = kPi * 900 * 50;
    for (int n : {1, 2, 3, 7, 256}) {
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells})
            for (SamplePoint sample : kEnds) EXPECT_NEAR(sumOf(kCylinder, method, sample, n).volume, v, 1e-9 * v) << n;
        EXPECT_NEAR(sumOf(kCylinder, SliceMethod::Discs, SamplePoint::Inner, n).volume, v, 1e-9 * v);
    }
}

TEST(SliceSum, AConeAtTheMidpointsFollowsTheClosedForms) {
    const double v = kPi * 900 * 40 / 3;
    for (int n : {1, 2, 5, 16, 256}) {
        // For n = 1 the one disc has radius 15, giving 9000 pi against the true 12000 pi, a factor
        // of 3/4. The one shell has height 20 over the full circle, giving 18000 pi, a factor of
        // 3/2. Both errors shrink with the square of n.
        const double discs = v * (1 - 1.0 / (4.0 * n * n)), shells = v * (1 + 1.0 / (2.0 * n * n));
        EXPECT_NEAR(sumOf(kCone, SliceMethod::Discs, SamplePoint::Mid, n).volume, discs, 1e-12 * v) << n;
        EXPECT_NEAR(sumOf(kCone, SliceMethod::Shells, SamplePoint::Mid, n).volume, shells, 1e-12 * v) << n;
    }
    // Lower and upper ends bracket it: the radius shrinks upwards, the height outwards.
    for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells}) {
        EXPECT_GT(sumOf(kCone, method, SamplePoint::Lower, 8).volume, v);
        EXPECT_LT(sumOf(kCone, method, SamplePoint::Upper, 8).volume, v);
    }
}

TEST(SliceSum, AOneSliceEndSumTakesTheEdgesThatEndThere) {
    // A frustum, radius 30 at the bottom and 10 at the top, open at both ends.
    const std::vector<Vertex> frustum = {{30, 0, 1}, {10, 40, 0}};
    // The slab's upper end is the profile's last height, where no edge continues. The radius must
    // come from the edge that finishes there, 10, and neither drop to 0 nor stay at 30.
    EXPECT_DOUBLE_EQ(sumOf(frustum, SliceMethod::Discs, SamplePoint::Upper, 1).volume, kPi * 100 * 40);
    EXPECT_DOUBLE_EQ(sumOf(frustum, SliceMethod::Discs, SamplePoint::Lower, 1).volume, kPi * 900 * 40);
    // One shell 0..30 at its outer end finds the height 0 of the rim.
    EXPECT_DOUBLE_EQ(sumOf(frustum, SliceMethod::Shells, SamplePoint::Upper, 1).volume, 0);
    // At the axis the height is the full 40. The result is not 0 although the sample radius is,
    // because the sample sets only the height, while the shell's base is the whole ring between
    // its two radii.
    EXPECT_DOUBLE_EQ(sumOf(frustum, SliceMethod::Shells, SamplePoint::Lower, 1).volume, kPi * 900 * 40);
}

TEST(SliceSum, EveryWasherOfARingIsTheRingsCrossSection) {
    for (int n : {1, 3, 64})
        for (SamplePoint sample : kEnds) {
            const SliceSum s = sumOf(kRing, SliceMethod::Discs, sample, n);
            ASSERT_EQ(s.pieces.size(), 1u);
            // The number of slices is counted per piece. This has to hold before the loop below
            // means anything, as an empty list would pass it.
            ASSERT_EQ(s.pieces[0].rects.size(), static_cast<std::size_t>(n));
            for (const SliceRect& r : s.pieces[0].rects) {
                EXPECT_EQ(r.inner, 20);
                EXPECT_EQ(r.outer, 40);
            }
            EXPECT_NEAR(s.pieces[0].step, 10.0 / n, 1e-15);
            EXPECT_NEAR(s.volume, kPi * (1600 - 400) * 10, 1e-9);
            // Shells of the ring span only its radii, 20..40.
            const SliceSum shells = sumOf(kRing, SliceMethod::Shells, sample, n);
            // Starting at the axis would spoil the sum: with n = 1 and the upper sample, for
            // example, a single shell would run over 0..40 and could not leave out the hole.
            EXPECT_EQ(shells.pieces[0].from, 20);
            EXPECT_NEAR(shells.volume, kPi * (1600 - 400) * 10, 1e-9);
        }
    // Inscribed and circumscribed discs have no meaning with a hole.
    for (SamplePoint sample : {SamplePoint::Inner, SamplePoint::Outer}) {
        const SliceSum s = sumOf(kRing, SliceMethod::Discs, sample, 4);
        // A refused sum comes back as a reason with volume 0 and no pieces, so a caller has to
        // look at the refusal before it takes the 0 for a result.
        EXPECT_EQ(s.refusal, SliceRefusal::HoleInSlab);
        EXPECT_EQ(s.volume, 0);
        EXPECT_TRUE(s.pieces.empty());
        // The cone has no hole, so this refusal can only come from asking shells for a sample that
        // belongs to discs.
        EXPECT_EQ(sumOf(kCone, SliceMethod::Shells, sample, 4).refusal, SliceRefusal::DiscsOnly);
    }
}

TEST(SliceSum, InscribedAndCircumscribedBracketEverySumOfANonMonotoneVase) {
    const double v = measureSolid(profileOf(kVase)).volume;
    // Infinity lets the first round pass the comparison of gaps, as there is no earlier gap to
    // beat.
    double previousGap = INFINITY;
    // Doubling n cuts each slab in two, so every new slab lies inside an old one and its smallest
    // and largest radius can only move closer together. With steps that do not nest, the gap need
    // not shrink each time.
    for (int n = 1; n <= 256; n *= 2) {
        const double in = sumOf(kVase, SliceMethod::Discs, SamplePoint::Inner, n).volume;
        const double out = sumOf(kVase, SliceMethod::Discs, SamplePoint::Outer, n).volume;
        EXPECT_LE(in, v) << n;
        EXPECT_GE(out, v) << n;
        for (SamplePoint sample : kEnds) {
            const double s = sumOf(kVase, SliceMethod::Discs, sample, n).volume;
            // The slack covers rounding where both sums may use the same radii, as when the
            // sampled end of a slab is also its narrowest or widest place.
            EXPECT_LE(in, s + 1e-9) << n;
            EXPECT_GE(out, s - 1e-9) << n;
        }
        EXPECT_LT(out - in, previousGap) << n;
        previousGap = out - in;
    }
    EXPECT_LT(previousGap, 0.02 * v);
    // The midpoint sums close in on the volume by the square of N.
    for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells})
        EXPECT_NEAR(sumOf(kVase, method, SamplePoint::Mid, 256).volume, v, 1e-4 * v);
}

TEST(SliceSum, InscribedAndCircumscribedWhereTheProfileRunsAlongTheAxis) {
    // Two cones of radius 20 and height 10 joined by 20 of the axis: the
    // slabs there have no cross-section, which is no hole.
    const std::vector<Vertex> apart = {{0, 0, 1}, {20, 10, 1}, {0, 20, 1}, {0, 40, 1}, {20, 50, 1}, {0, 60, 0}};
    const double v = 2 * 2 * kPi * 400 * 10 / 3;
    EXPECT_NEAR(measureSolid(profileOf(apart)).volume, v, 1e-9 * v);
    for (int n : {3, 6, 60, 256}) {
        const SliceSum in = sumOf(apart, SliceMethod::Discs, SamplePoint::Inner, n);
        const SliceSum out = sumOf(apart, SliceMethod::Discs, SamplePoint::Outer, n);
        ASSERT_EQ(in.refusal, SliceRefusal::None) << n;
        ASSERT_EQ(out.refusal, SliceRefusal::None) << n;
        EXPECT_LE(in.volume, v) << n;
        EXPECT_GE(out.volume, v) << n;
    }
    EXPECT_NEAR(sumOf(apart, SliceMethod::Discs, SamplePoint::Outer, 256).volume, v, 0.05 * v);
    // A real hole is still refused.
    EXPECT_EQ(sumOf(kRing, SliceMethod::Discs, SamplePoint::Inner, 4).refusal, SliceRefusal::HoleInSlab);
}

TEST(SliceSum, SlabsStraddlingAStepAreNoticed) {
    // The bowl's inner bottom is a step at height 5 of 0..60: inside a slab
    // for N = 1, 2, 4 and 8, on a slab's end for N = 12 and 24. Its rim at
    // the top of the span is no step inside it.
    const std::vector<Vertex> bowl = {{0, 0, 1}, {50, 0, 1}, {50, 60, 1}, {45, 60, 1}, {45, 5, 1}, {0, 5, 0}};
    const SolidMeasure m = measureSolid(profileOf(bowl));
    for (const auto& [n, straddles] :
         std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {4, true}, {8, true}, {12, false}, {24, false}})
        EXPECT_EQ(slicesStraddleAStep(m, sliceSum(m, SliceMethod::Discs, SamplePoint::Mid, n)), straddles) << n;
    // Shells meet the upright walls at radius 45 (of 0..50) inside a band
    // unless N is a multiple of 10.
    EXPECT_TRUE(slicesStraddleAStep(m, sliceSum(m, SliceMethod::Shells, SamplePoint::Mid, 4)));
    EXPECT_FALSE(slicesStraddleAStep(m, sliceSum(m, SliceMethod::Shells, SamplePoint::Mid, 10)));
    // A cylinder's flat ends are the span's ends.
    const SolidMeasure cylinder = measureSolid(profileOf(kCylinder));
    EXPECT_FALSE(slicesStraddleAStep(cylinder, sliceSum(cylinder, SliceMethod::Discs, SamplePoint::Mid, 3)));
}

TEST(SliceSum, APointOnTheAxisMidProfileAndSeveralPieces) {
    // Slab boundaries through the pinch: two cones of N/2 slabs each.
    const double cone = kPi * 400 * 10 / 3;
    // Only even n, so that the pinch falls on a slab boundary and the cone formula holds for each
    // half. For n = 2 each cone is one disc of radius 10 and height 10, together 2000 pi, which is
    // 3/4 of the two cones.
    for (int n : {2, 8, 100}) {
        const double half = n / 2.0;
        EXPECT_NEAR(sumOf(kDiabolo, SliceMethod::Discs, SamplePoint::Mid, n).volume,
                    2 * cone * (1 - 1 / (4 * half * half)), 1e-9)
            << n;
        // The pinch as a slab's end gives radius 0 there.
        EXPECT_LT(sumOf(kDiabolo, SliceMethod::Discs, SamplePoint::Inner, n).volume, 2 * cone);
    }
    EXPECT_NEAR(sumOf(kDiabolo, SliceMethod::Shells, SamplePoint::Mid, 512).volume, 2 * cone, 1e-4 * cone);

    // A cone, a piece across the axis (left out) and the ring, one profile.
    std::vector<Vertex> three = {{0, 40, 1}, {30, 0, 0}, {30, 50, 1}, {-30, 60, 0}};
    // Appended last, the ring becomes piece 2 of the measured solid, behind the cone as 0 and the
    // crossing piece as 1.
    three.insert(three.end(), kRing.begin(), kRing.end());
    const SolidMeasure m = measureSolid(profileOf(three));
    ASSERT_EQ(m.pieces.size(), 3u);
    ASSERT_TRUE(m.pieces[1].crossesAxis);
    for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells}) {
        const SliceSum s = sliceSum(m, method, SamplePoint::Mid, 6);
        ASSERT_EQ(s.pieces.size(), 2u);
        // The piece number refers to the measured solid, not to the position in this list: the
        // second entry says 2 because piece 1 was left out.
        EXPECT_EQ(s.pieces[0].piece, 0);
        EXPECT_EQ(s.pieces[1].piece, 2);
        EXPECT_DOUBLE_EQ(s.volume, sumOf(kCone, method, SamplePoint::Mid, 6).volume +
                                       sumOf(kRing, method, SamplePoint::Mid, 6).volume);
    }
    // sliceSum brings an n outside its limits to the nearest limit and reports the n it used. The
    // command line differs: it rejects such a value.
    EXPECT_EQ(sliceSum(m, SliceMethod::Discs, SamplePoint::Mid, 0).n, kMinSlices);
    EXPECT_EQ(sliceSum(m, SliceMethod::Discs, SamplePoint::Mid, 1000).n, kMaxSlices);
}

TEST(Pappus, EqualsTheMeasuredVolumeOnRandomLoops) {
    // A fixed seed, so that a failing trial number points to the same loop on the next run.
    std::mt19937 random(19);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        // A star-shaped loop round a centre off the axis: simple, closed.
        const int corners = 3 + trial % 17;
        const double cx = 60 + 200 * unit(random), cy = -100 + 200 * unit(random);
        // No corner is further from the centre than reach, which is at most cx, so the loop stays
        // on one side of the axis. A loop across it would be left out of the sum, and its volume
        // could not be compared.
        const double reach = std::min(cx, 100.0) * (0.2 + 0.8 * unit(random));
        std::vector<double> angles;
        for (int i = 0; i < corners; ++i) angles.push_back(2 * kPi * unit(random));
        std::sort(angles.begin(), angles.end());
        std::vector<Vertex> loop;
        for (double a : angles) {
            const double d = reach * (0.3 + 0.7 * unit(random));
            loop.push_back({static_cast<float>(cx + d * std::cos(a)), static_cast<float>(cy + d * std::sin(a)), 1});
        }
        // The first corner is repeated to close the loop. The copy at the end gets link 0 to end
        // the piece, while the original keeps its link to the second corner.
        loop.push_back(loop.front());
        loop.back().link = 0;
        // Open pieces too: a path off the axis, closed along it.
        if (trial % 2) {
            // Odd trials drop that closing copy again and end the piece at the last real corner,
            // which leaves the path open.
            loop.pop_back();
            loop.back().link = 0;
        }
        const SolidMeasure m = measureSolid(profileOf(loop));
        ASSERT_EQ(m.pieces.size(), 1u);
        const PappusFigures p = pappus(m.pieces[0]);
        EXPECT_NEAR(p.volume, m.volume, 1e-12 * m.volume) << trial;
        EXPECT_GT(p.area, 0);
    }
    // The centroid of the ring's square, and two pieces together.
    const PappusFigures ring = pappus(measureSolid(profileOf(kRing)).pieces[0]);
    // The section is 20 wide and 10 high. By Pappus 2 pi * 30 * 200 = 12000 pi, the same as the
    // washer pi * (1600 - 400) * 10.
    EXPECT_DOUBLE_EQ(ring.area, 200);
    EXPECT_DOUBLE_EQ(ring.centroidR, 30);
    EXPECT_DOUBLE_EQ(ring.centroidY, 5);
    std::vector<Vertex> both = kCone;
    both.insert(both.end(), kRing.begin(), kRing.end());
    const SolidMeasure m = measureSolid(profileOf(both));
    const PappusFigures total = pappusTotal(m);
    EXPECT_DOUBLE_EQ(total.area, 600 + 200);
    // The common centroid is weighted by area: the cone's triangle has 600 at radius 10, the ring
    // 200 at radius 30, which makes 15. Then 2 pi * 15 * 800 = 24000 pi, the cone and the ring
    // together.
    EXPECT_NEAR(total.centroidR, (10 * 600 + 30 * 200) / 800.0, 1e-12);
    EXPECT_NEAR(total.volume, m.volume, 1e-12 * m.volume);
}

namespace {

double length(const MeridianSegment& s) { return std::hypot(s[1].r - s[0].r, s[1].y - s[0].y); }

// Adds up either the level segments or all the others. A slanted segment would count among the
// risers and so upset the expected height.
double totalLength(const std::vector<MeridianSegment>& segments, bool horizontal) {
    double sum = 0;
    for (const MeridianSegment& s : segments)
        if ((s[0].y == s[1].y) == horizontal) sum += length(s);
    return sum;
}

}  // namespace

TEST(SliceOutline, IsTheStaircaseWithoutInnerLinesOrTheAxis) {
    // The cone's discs step in from 30 at the bottom: the treads add up to
    // twice the bottom radius, the risers to the height.
    const SliceSum cone = sumOf(kCone, SliceMethod::Discs, SamplePoint::Mid, 4);
    const auto stairs = sliceOutline(cone.pieces[0], SliceMethod::Discs);
    EXPECT_DOUBLE_EQ(totalLength(stairs, true), 2 * cone.pieces[0].rects[0].outer);
    EXPECT_DOUBLE_EQ(totalLength(stairs, false), 40);
    // A cylinder's slabs merge into its rectangle.
    const auto band =
        sliceOutline(sumOf(kCylinder, SliceMethod::Discs, SamplePoint::Mid, 5).pieces[0], SliceMethod::Discs);
    EXPECT_DOUBLE_EQ(totalLength(band, true), 60);
    EXPECT_DOUBLE_EQ(totalLength(band, false), 50);
    // The ring's shells: its square, all four sides.
    const auto ring =
        sliceOutline(sumOf(kRing, SliceMethod::Shells, SamplePoint::Mid, 4).pieces[0], SliceMethod::Shells);
    EXPECT_DOUBLE_EQ(totalLength(ring, true) + totalLength(ring, false), 60);
    // No slices, no outline: the frustum's one shell at its rim has no height.
    const std::vector<Vertex> frustum = {{30, 0, 1}, {10, 40, 0}};
    EXPECT_TRUE(sliceOutline(sumOf(frustum, SliceMethod::Shells, SamplePoint::Upper, 1).pieces[0], SliceMethod::Shells)
                    .empty());
    // The cone's shells from the axis: no segment on the axis.
    for (const MeridianSegment& s :
         sliceOutline(sumOf(kCone, SliceMethod::Shells, SamplePoint::Lower, 3).pieces[0], SliceMethod::Shells))
        EXPECT_FALSE(s[0].r == 0 && s[1].r == 0);
}

TEST(SliceBodies, EachSliceIsAClosedBodyStandingApartOnTheBed) {
    const SliceSum s = sumOf(kVase, SliceMethod::Discs, SamplePoint::Mid, 6);
    const SolidMesh mesh = sliceBodies(s, 36, 1);
    ASSERT_EQ(mesh.shellStarts.size(), s.pieces[0].rects.size());
    double volume = 0;
    std::vector<std::array<double, 4>> boxes;  // x and y extents of each body
    for (std::size_t b = 0; b < mesh.shellStarts.size(); ++b) {
        const std::size_t end = b + 1 < mesh.shellStarts.size() ? mesh.shellStarts[b + 1] : mesh.triangles.size();
        SolidMesh one;
        one.vertices = mesh.vertices;
        one.triangles.assign(mesh.triangles.begin() + mesh.shellStarts[b], mesh.triangles.begin() + end);
        volume += meshVolume(one);
        std::array<double, 4> box = {INFINITY, -INFINITY, INFINITY, -INFINITY};
        double zLow = INFINITY;
        for (const auto& t : one.triangles)
            for (uint32_t v : t) {
                const auto& p = mesh.vertices[v];
                box = {std::min(box[0], p[0]), std::max(box[1], p[0]), std::min(box[2], p[1]), std::max(box[3], p[1])};
                zLow = std::min(zLow, p[2]);
            }
        EXPECT_EQ(zLow, 0) << b;
        for (const auto& other : boxes)
            EXPECT_TRUE(box[0] >= other[1] + 5 - 1e-9 || other[0] >= box[1] + 5 - 1e-9 ||
                        box[2] >= other[3] + 5 - 1e-9 || other[2] >= box[3] + 5 - 1e-9)
                << b;
        boxes.push_back(box);
    }
    // The faceted volume of the discs, to single precision of the corners.
    EXPECT_NEAR(volume, facetedVolume(s.volume, 36), 1e-5 * s.volume);
    const std::string stl = stlBytes(mesh, "discs");
    EXPECT_EQ(stl.size(), 84 + 50 * mesh.triangles.size());
}

TEST(SliceBodies, EachBodyIsNamedAfterItsPiece) {
    // Two pieces (a cylinder and a ring beside it) in two discs each.
    const std::vector<Vertex> two = {{0, 0, 1},  {30, 0, 1},  {30, 20, 1}, {0, 20, 0}, {50, 0, 1},
                                     {70, 0, 1}, {70, 10, 1}, {50, 10, 1}, {50, 0, 0}};
    const SolidMesh mesh = sliceBodies(sumOf(two, SliceMethod::Discs, SamplePoint::Mid, 2), 36, 1);
    ASSERT_EQ(mesh.shellStarts.size(), 4u);
    // Bodies come piece by piece and are numbered from 1, unlike the piece index of a sum, which
    // starts at 0.
    ASSERT_EQ(mesh.shellPieces, (std::vector<int>{1, 1, 2, 2}));
    const std::string obj = objText(mesh, "two");
    EXPECT_NE(obj.find("o piece1\n"), std::string::npos);
    EXPECT_NE(obj.find("o piece2\n"), std::string::npos);
}

// ---- the command -------------------------------------------------------------

namespace {

using SlicesCommand = Scratch;

CommandOutcome slicesCommand(std::vector<std::string> args) {
    args.insert(args.begin(), "slices");
    return runCommand(args);
}

// Reads the number after the first such key at or behind from. The 4 skips the two quotes, the
// colon and the space. A missing key gives NAN, which fails any comparison, but a null would read
// as 0, so the test of a refusal searches the text instead.
double jsonAfter(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::size_t at = json.find("\"" + key + "\": ", from);
    return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

}  // namespace

TEST_F(SlicesCommand, PrintsTheTableToNAndTheExactVolume) {
    write("cone.qzt", figureText(kCone));
    write("ring.qzt", figureText(kRing));
    const std::string cone = path("cone.qzt");
    Outcome o = slicesCommand({cone, "--n", "6"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // Rows for 1, 2, 4 and 6, the cone's discs and shells at the midpoints.
    for (const char* row :
         {"\n  1    28.27    -25.0    56.55    +50.0\n", "\n  6    37.44   -0.694    38.22    +1.39\n"})
        EXPECT_NE(o.out.find(row), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\n  4 "), std::string::npos);
    EXPECT_EQ(o.out.find("\n  8 "), std::string::npos);
    EXPECT_NE(o.out.find("立体の体積 V＝37.70立方cm"), std::string::npos) << o.out;

    o = slicesCommand({cone, "--method", "shells", "--sample", "upper", "--n", "256", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const double v = kPi * 900 * 40 / 3 / 1000;
    EXPECT_DOUBLE_EQ(jsonAfter(o.out, "volume_cm3"), v);
    EXPECT_DOUBLE_EQ(jsonAfter(o.out, "sum_cm3"),
                     sumOf(kCone, SliceMethod::Shells, SamplePoint::Upper, 256).volume / 1000);
    EXPECT_NEAR(jsonAfter(o.out, "discs_cm3", o.out.find("{\"n\": 256")),
                sumOf(kCone, SliceMethod::Discs, SamplePoint::Upper, 256).volume / 1000, 1e-12);
    EXPECT_NE(o.out.find("\"method\": \"shells\",\n  \"sample\": \"upper\""), std::string::npos);

    // The ring's inscribed discs are refused, in words and as null.
    o = slicesCommand({path("ring.qzt"), "--sample", "inner", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"sum_cm3\": null,\n  \"refusal\": \"穴のある段があるので"), std::string::npos) << o.out;
}

TEST_F(SlicesCommand, BadCommandLinesGetOneLine) {
    write("cone.qzt", figureText(kCone));
    const std::string cone = path("cone.qzt");
    // Status 2 stands for a wrong command line, 1 for a file that cannot be read. The last field
    // is a piece of the expected message.
    const struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{cone, "--method", "cubes"}, 2, "--method"},
        {{cone, "--sample", "left"}, 2, "--sample"},
        {{cone, "--method", "shells", "--sample", "outer"}, 2, "discs only"},
        {{cone, "--n", "0"}, 2, "--n must be"},
        {{cone, "--n", "257"}, 2, "--n must be"},
        {{cone, "--n"}, 2, "needs a value"},
        {{}, 2, "usage"},
        {{cone + ".missing"}, 1, "cannot read"},
        {{"render", cone, cone + ".png", "--slices", "0"}, 2, "--slices must be"},
        {{"render", cone, cone + ".png", "--slices", "4", "--mesh"}, 2, "exclude each other"},
        {{"render", cone, cone + ".png", "--method", "shells"}, 2, "go with --slices"},
        {{"render", cone, cone + ".png", "--slices", "4", "--method", "shells", "--sample", "inner"}, 2, "discs only"},
    };
    for (const Case& c : cases) {
        // The size is tested first because one case has no arguments at all. The render cases
        // already name their command, the others get "slices" put in front.
        const Outcome o = c.args.size() > 0 && c.args[0] == "render" ? command(c.args) : slicesCommand(c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

TEST_F(SlicesCommand, RenderDrawsThePageWithoutItsButtons) {
    write("ring.qzt", figureText(kRing));
    const Outcome o = command({"render", path("ring.qzt"), path("ring.png"), "--slices", "4"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("ring.png").substr(1, 3), "PNG");
    // The ring's washers at 3：1 as on the page (screen x 200..260, y
    // 185..215) and its hole; no buttons in the last rows.
    const auto& plane = screenModel().plane;
    EXPECT_EQ(plane[194][215], 1);
    EXPECT_EQ(plane[200][290], 5);
    for (int y = 368; y < 400; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(plane[y][x], 0) << x << "," << y;
}

namespace {

uint64_t fnv(const void* data, std::size_t size, uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    return h;
}

// Every number of a sum, bit for bit.
uint64_t sumHash(const SliceSum& s, uint64_t h) {
    h = fnv(&s.volume, sizeof s.volume, h);
    h = fnv(&s.refusal, sizeof s.refusal, h);
    for (const PieceSlices& p : s.pieces) {
        for (double v : {p.from, p.to, p.step, p.volume}) h = fnv(&v, sizeof v, h);
        for (const SliceRect& r : p.rects) {
            h = fnv(&r.slice, sizeof r.slice, h);
            for (double v : {r.inner, r.outer, r.bottom, r.top}) h = fnv(&v, sizeof v, h);
        }
    }
    return h;
}

// The hashes of the sums of 12 random profiles, as the program made them
// before the crossings of a line looked only at the edges near it: figure by
// figure, every method, sample point and N of the loops below.
constexpr uint64_t kKeptSums[12] = {
#include "tests/slice_sums.inc"
};

}  // namespace

// The sums of random profiles (open and closed, crossing themselves, with
// steps along the slices, points repeated and on the axis) keep every
// number they had.
TEST(SliceSum, RandomProfilesKeepEveryNumber) {
    std::mt19937 random(2027);
    std::uniform_real_distribution<double> unit(0, 1);
    const bool regenerate = std::getenv("ROKURO_PRINT_SUMS") != nullptr;
    for (int figure = 0; figure < 12; ++figure) {
        std::vector<Vertex> shape;
        const int count = 3 + static_cast<int>(unit(random) * (figure == 5 ? 400 : 40));
        for (int i = 0; i < count; ++i) {
            float x = static_cast<float>(std::round(unit(random) * 300 * 4) / 4);
            float y = static_cast<float>(std::round((unit(random) * 240 - 120) * 4) / 4);
            if (i > 0 && unit(random) < 0.15) x = shape.back().x;  // a step across the shells
            if (i > 0 && unit(random) < 0.15) y = shape.back().y;  // and across the discs
            if (figure % 4 == 1 && unit(random) < 0.1) x = 0;
            shape.push_back({x, y, unit(random) < 0.9 ? 1.0f : 0.0f});
        }
        if (figure % 3 == 0) shape.push_back({shape.front().x, shape.front().y, 0});
        shape.back().link = 0;
        const SolidMeasure m = measureSolid(profileOf(shape));
        uint64_t h = 0xcbf29ce484222325u;
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells})
            for (SamplePoint sample :
                 {SamplePoint::Lower, SamplePoint::Mid, SamplePoint::Upper, SamplePoint::Inner, SamplePoint::Outer})
                for (int n : {1, 7, 64, 1000}) h = sumHash(sliceSum(m, method, sample, n), h);
        if (regenerate) {
            std::printf("    0x%016llxu,\n", static_cast<unsigned long long>(h));
            continue;
        }
        EXPECT_EQ(h, kKeptSums[figure]) << "figure " << figure;
    }
}
