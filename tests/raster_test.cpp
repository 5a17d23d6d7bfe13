// The rasteriser's fast paths against its general one: the one-instruction
// rounding of the end points, the table of short lines and the painting of
// one band of rows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/display/raster.h"
#include "platform/display/screen_model.h"
#include "tests/harness.h"

namespace {

using harness::differences;
using harness::Dots;
using harness::planeDots;

void clearPlane() { screenModel().clearPlane(); }

// The rounding the rasteriser used before: 2^23 added and taken away.
float roundedByAddition(float v) {
    float a = std::fabs(v);
    if (!(a < 0x1p23f)) return v;
    return std::copysign((a + 0x1p23f) - 0x1p23f, v);
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// End coordinates around every rounding question: ties both ways, just
// beside a tie, the plane's edges, -0, the int32 bounds, huge, infinite, NaN.
const float kEnds[] = {0.5f,   1.5f,    2.5f,     -0.5f,         -1.5f,          0.49999997f, 3.4999998f,
                       -0.0f,  0.0f,    399.5f,   400.5f,        398.5f,         639.5f,      638.5f,
                       640.5f, 0x1p31f, -0x1p31f, 2147483520.0f, -2147483520.0f, 1e10f,       -1e10f,
                       kInf,   -kInf,   kNaN,     8388608.5f,    4194304.5f,     12.25f,      12.75f};

}  // namespace

TEST(RasterRounding, NearestDotIsHalfToEvenAndRefusesWhatIsNoDot) {
#if defined(__SSE2__)
    for (float v : kEnds) {
        const int32_t got = raster::detail::nearestDotByConversion(v);
        const float old = roundedByAddition(v);
        if (std::isfinite(v) && std::fabs(old) < 0x1p31f) {
            EXPECT_EQ(got, static_cast<int32_t>(old)) << v;
            EXPECT_EQ(static_cast<float>(got), std::nearbyint(v)) << v;
        } else {
            // NaN, infinities and 2^31 and beyond: far outside any plane.
            EXPECT_EQ(got, INT32_MIN) << v;
        }
    }
    EXPECT_EQ(raster::detail::nearestDotByConversion(-0x1p31f), INT32_MIN);  // representable, but no dot either
#endif
}

// The web build's rounding by addition: the nearest whole number below 2^22,
// anything else far beyond the plane; the awkward ends, the edges of 2^22
// and float bit patterns from all over the range.
TEST(RasterRounding, RoundingByAdditionGivesTheNearestDotOrOneFarOff) {
    auto check = [](float v) {
        const int32_t got = raster::detail::nearestDotByAddition(v);
        if (std::fabs(v) < 0x1p22f) {
            ASSERT_EQ(static_cast<float>(got), std::nearbyint(v)) << v;
        } else {
            ASSERT_GE(std::abs(static_cast<int64_t>(got)), (int64_t{1} << 22) - 1) << v;
        }
    };
    for (float v : kEnds) check(v);
    for (float edge : {0x1p22f, -0x1p22f, 0x1p23f, -0x1p23f, 0x1.8p23f, -0x1.8p23f, 0x1p24f, -0x1p24f}) {
        float v = edge;
        for (int i = 0; i < 64; ++i) v = std::nextafter(v, 0.0f);
        for (int i = 0; i < 128; ++i, v = std::nextafter(v, edge * 2)) check(v);
    }
    uint32_t bits = 1;
    for (int i = 0; i < 4000000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        check(std::bit_cast<float>(bits));
        check(static_cast<float>(bits % 1400000) / 1024.0f - 200.0f);  // dense over the plane
    }
}

// Every pair of the awkward coordinates as both ends, in x and in y, through
// the fast entry and through the general path: the same dots.
TEST(RasterRounding, LinesWithAwkwardEndsDrawWhatTheGeneralPathDraws) {
    const float partners[] = {5.0f, 200.5f, 319.5f, 0.5f};
    int cases = 0;
    for (float v : kEnds) {
        for (float w : partners) {
            const float lines[][4] = {{v, w, w, v}, {w, v, v, w}, {v, v, w, w}, {w, 10, v, 12}, {v, 3, v, 7}};
            for (const auto& l : lines) {
                clearPlane();
                raster::line(l[0], l[1], l[2], l[3], 5);
                const Dots fast = planeDots();
                clearPlane();
                raster::lineDots(raster::planeStart(), l[0], l[1], l[2], l[3], 5);
                ASSERT_EQ(differences(fast, planeDots()), 0) << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 0);
}

// Every short (dx, dy), from several start dots, in every colour number (the
// lowest three bits count): the table writes exactly the loop's dots.
TEST(RasterShortLines, TableDrawsTheLoopsDotsForEveryShortStep) {
    const int starts[][2] = {{3, 3}, {320, 200}, {636, 396}, {100, 397}};
    const int reach = kDotLineReach;
    for (const auto& s : starts) {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int x2 = s[0] + dx, y2 = s[1] + dy;
                if (x2 < 0 || x2 >= kScreenWidth || y2 < 0 || y2 >= kScreenHeight) continue;
                for (int colour = 0; colour < 16; ++colour) {
                    // The table by the one entry, from fractional ends.
                    clearPlane();
                    // A tie at x2 when it is even, so it stays there.
                    raster::line(s[0] + 0.25f, s[1] - 0.25f, x2 + (x2 % 2 == 0 ? 0.5f : -0.375f), y2 + 0.125f, colour);
                    const Dots fast = planeDots();
                    clearPlane();
                    raster::detail::planeLine(raster::planeStart(), s[0], s[1], x2, y2,
                                              static_cast<uint8_t>(colour & 7));
                    ASSERT_EQ(differences(fast, planeDots()), 0)
                        << "from " << s[0] << "," << s[1] << " by " << dx << "," << dy << " colour " << colour;
                }
            }
        }
    }
}

// A line on a layer sets exactly the dots the line sets on the plane, to
// its colour with the mark, whether short, long, through the plane or from
// far outside it; the rest of the layer is left alone.
TEST(RasterLayers, ALineOnALayerSetsTheLinesDotsMarked) {
    uint32_t seed = 2024;
    auto next = [&](float range) {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 2 * range;
    };
    std::vector<uint8_t> layer(size_t{kScreenWidth} * kScreenHeight);
    for (int i = 0; i < 900; ++i) {
        float range = i % 3 == 0 ? 3 : i % 3 == 1 ? 60 : 3000;
        float x1 = 320 + next(330), y1 = 200 + next(210);
        float x2 = x1 + next(range), y2 = y1 + next(range);
        if (i == 0) y2 = kInf;
        if (i == 1) x1 = kNaN;
        clearPlane();
        raster::line(x1, y1, x2, y2, i);
        const Dots whole = planeDots();
        std::fill(layer.begin(), layer.end(), uint8_t{0});
        raster::line(layer.data(), x1, y1, x2, y2, i, 8);
        // A blank plane: a dot of colour 0 is painted too, so compare by
        // painting each line in colour 7 - i once more.
        clearPlane();
        raster::line(x1, y1, x2, y2, 7 - (i & 7));
        const Dots other = planeDots();
        for (size_t d = 0; d < layer.size(); ++d) {
            const bool painted = whole[d] != 0 || other[d] != 0;
            const uint8_t want = painted ? static_cast<uint8_t>(8 | (i & 7)) : 0;
            ASSERT_EQ(layer[d], want) << "line " << i << " at dot " << d;
        }
    }
}
