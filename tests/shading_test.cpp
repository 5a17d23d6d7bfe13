#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "animation/rotation.h"
#include "shading/shading.h"
#include "tests/anim_session.h"

namespace {

// Shared because the callback is passed as a plain function address and has no other place to put
// its lines. Its content belongs to the latest sweep.
std::vector<TracedLine> capturedLines;

void captureLine(float x1, float y1, float x2, float y2, int colour) {
    capturedLines.push_back({x1, y1, x2, y2, colour});
}

std::vector<TracedLine> sweep() {
    // Without this, the lines of an earlier sweep would stay in front and upset both the counts
    // and the patch indices.
    capturedLines.clear();
    drawShadedSweep(prepareShading(), &captureLine);
    return capturedLines;
}

std::vector<int> colours(const std::vector<TracedLine>& lines) {
    std::vector<int> out;
    for (const TracedLine& l : lines) out.push_back(l.colour);
    return out;
}

// Step indices named by the angle they select. From 90 to 270 degrees inclusive, 15 degrees gives
// 13 angles and 20 degrees gives 10.
constexpr int16_t kStep15 = 11, kStep20 = 12, kStep2 = 4;

}  // namespace

// The near distance is that from the light to the box rim at 225 degrees and height 120: 2 * (900
// - 212.13)^2 + (360 - 120)^2 is about 1003925. The far one is the rim at 45 degrees and height
// -120: 2 * (900 + 212.13)^2 + (360 + 120)^2, about 2704075. A level is one seventh of the
// difference.
TEST(ShadingLight, WeakContrastBoxGivesTheKnownScale) {
    ShadingLight light = shadingLight(300, 120, -120);
    EXPECT_EQ(light.x, -900.0f);
    EXPECT_EQ(light.y, 360.0f);
    EXPECT_EQ(light.z, -900.0f);
    EXPECT_EQ(light.nearDistanceSq, 1003924.75f);
    EXPECT_EQ(light.farDistanceSq, 2704075.5f);
    EXPECT_NEAR(light.levelWidth, 242878.67f, 0.01f);
}

TEST(ShadeColour, LevelsCountByTheirLowestThreeBits) {
    // Light at the origin, one unit per level: level = 7 - floor(x * x - near).
    const struct {
        float near, x;
        int colour;
    } cases[] = {
        {0, 0, 7},     {0, 0.5f, 7}, {0, 1, 6}, {0, 2, 3}, {0, 3, 6},  // level -2
        {1, 0, 0},                                                     // level 8
        {0.5f, 0, 0},                                                  // floor(-0.5) = -1: level 8
        {2, 0, 1},                                                     // level 9
        {0, 8192, 0},   // 7 - 2^26 rounds to a multiple of 8 in single precision
        {0, 1e15f, 0},  // so does a huge negative level
    };
    for (const auto& c : cases) {
        ShadingLight light{0, 0, 0, c.near, c.near + 7, 1};
        EXPECT_EQ(shadeColour(light, c.x, 0, 0), c.colour) << c.near << " " << c.x;
    }
    ShadingLight light{0, 0, 0, 0, 7, 1};
    EXPECT_EQ(shadeColour(light, std::numeric_limits<float>::infinity(), 0, 0), 0);
    EXPECT_EQ(shadeColour(light, std::numeric_limits<float>::quiet_NaN(), 0, 0), 0);
    ShadingLight flat{0, 0, 0, 100, 100, 0};
    EXPECT_EQ(shadeColour(flat, 3, 4, 5), 7);
}

TEST(ShadedSweep, WeakContrastDrawsMidpointsNearerThanTheBoxRimBlack) {
    // A vertical segment whose meridian at 225 degrees has its midpoint at
    // height 120, on the side nearest the light.
    struct Case {
        float radius;
        int colour;
    } cases[] = {{310, 0}, {300, 7}};
    // Radius 300 lies exactly on the near rim and gets level 7. At radius 310 the squared distance
    // is about 984569, below the near 1003925, so the floor is -1 and level 8 wraps to 0.
    for (const Case& c : cases) {
        setProfile({{c.radius, 110, 1}, {c.radius, 130, 0}}, kStep15, 0);
        std::vector<TracedLine> lines = sweep();
        ASSERT_EQ(lines.size(), 13u * 6u);
        const int angle225 = (225 - 90) / 15;
        EXPECT_EQ(lines[angle225 * 6].colour, c.colour) << c.radius;
    }
}

TEST(ShadedSweep, StrongContrastLevelsFollowTheFigureNotItsSize) {
    std::vector<Vertex> figure = {{0, -60, 1}, {120, -40, 1}, {80, 0, 1}, {140, 50, 1}, {0, 60, 0}};
    setProfile(figure, kStep2, 1);
    std::vector<int> small = colours(sweep());
    // Doubling multiplies every squared distance and the level width by four, so their ratio
    // stays. A factor of two is also exact in binary floating point, which is why the colours can
    // be compared for equality.
    for (Vertex& v : figure) {
        v.x *= 2;
        v.y *= 2;
    }
    setProfile(figure, kStep2, 1);
    std::vector<int> large = colours(sweep());
    EXPECT_EQ(small, large);
    // The pattern is not trivially flat.
    EXPECT_GE(std::set<int>(small.begin(), small.end()).size(), 4u);
}

TEST(ShadedSweep, TwentyDegreesGivesTenAnglesAndSkipsCutSegments) {
    // Segment 2 is cut by the 0 of its first vertex, leaving segments 1 and 3: 10 angles times 2
    // segments times 6 lines.
    setProfile({{100, -50, 1}, {100, 0, 0}, {50, 20, 1}, {0, 40, 0}}, kStep20, 1);
    std::vector<TracedLine> lines = sweep();
    EXPECT_EQ(lines.size(), 10u * 2u * 6u);
}

TEST(ShadedSweep, RightHalfMirrorsScreenXAndKeepsScreenY) {
    setProfile({{100, -50, 1}, {60, 50, 0}}, kStep20, 1);
    std::vector<TracedLine> lines = sweep();
    ASSERT_EQ(lines.size(), 60u);
    for (size_t patch = 0; patch < lines.size(); patch += 6) {
        for (int k = 0; k < 3; ++k) {
            const TracedLine& left = lines[patch + k];
            const TracedLine& right = lines[patch + 3 + k];
            EXPECT_EQ(left.y1, right.y1);
            EXPECT_EQ(left.y2, right.y2);
            // The mirror line is the screen's middle, x = 320. The right half is projected on its
            // own, not reflected from the left, so rounding may differ a little.
            EXPECT_NEAR(right.x1, 640 - left.x1, 1e-3);
            EXPECT_NEAR(right.x2, 640 - left.x2, 1e-3);
        }
    }
    // The first patch at 90 degrees: meridian, then the chords of vertex 2 and
    // vertex 1, each starting where the meridian has that vertex.
    EXPECT_EQ(lines[1].x1, lines[0].x2);
    EXPECT_EQ(lines[1].y1, lines[0].y2);
    EXPECT_EQ(lines[2].x1, lines[0].x1);
    EXPECT_EQ(lines[2].y1, lines[0].y1);
    // The light stands on the left: the left meridian is not darker.
    EXPECT_GE(lines[0].colour, lines[3].colour);
}

TEST(ShadedSweep, PatchesFollowTheDepthOrderWithEachLineShadedAtItsMidpoint) {
    // Two linked segments, the outer one first behind the axis and the inner
    // one first in front of it.
    const std::vector<Vertex> figure = {{100, -50, 1}, {60, 50, 1}, {20, 60, 0}};
    setProfile(figure, kStep20, 1);
    const ShadingLight light = shadingLight(100, 60, -50);
    std::vector<TracedLine> lines = sweep();
    ASSERT_EQ(lines.size(), 10u * 2u * 6u);

    const float pi = 3.14159f, step = 20;
    struct Point {
        float x, y, z;
    };
    auto expectHalf = [&](const TracedLine* got, Point p1, Point p2, Point p3, Point p4, float sign, float theta) {
        auto screen = [&](Point p) {
            ScreenPoint left = viewProjection(p.x, p.y, p.z);
            return ScreenPoint{viewProjection(sign * p.x, p.y, p.z).x, left.y};
        };
        const Point ends[3][2] = {{p1, p2}, {p2, p4}, {p1, p3}};
        for (int k = 0; k < 3; ++k) {
            Point a = ends[k][0], b = ends[k][1];
            ScreenPoint sa = screen(a), sb = screen(b);
            int colour = shadeColour(light, (sign * a.x + sign * b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
            EXPECT_EQ(got[k].x1, sa.x) << theta << " line " << k;
            EXPECT_EQ(got[k].y1, sa.y) << theta << " line " << k;
            EXPECT_EQ(got[k].x2, sb.x) << theta << " line " << k;
            EXPECT_EQ(got[k].y2, sb.y) << theta << " line " << k;
            EXPECT_EQ(got[k].colour, colour) << theta << " line " << k;
        }
    };
    for (int angle = 0; angle < 10; ++angle) {
        const float theta = 90 + step * static_cast<float>(angle);
        const int order[2] = {theta < 180 ? 1 : 2, theta < 180 ? 2 : 1};
        for (int k = 0; k < 2; ++k) {
            const Vertex v1 = figure[order[k] - 1], v2 = figure[order[k]];
            const float a = theta * pi / 180, b = (theta + step) * pi / 180;
            const Point p1{v1.x * std::cos(a), v1.y, v1.x * std::sin(a)};
            const Point p2{v2.x * std::cos(a), v2.y, v2.x * std::sin(a)};
            const Point p3{v1.x * std::cos(b), v1.y, v1.x * std::sin(b)};
            const Point p4{v2.x * std::cos(b), v2.y, v2.x * std::sin(b)};
            const TracedLine* patch = &lines[(angle * 2 + k) * 6];
            expectHalf(patch, p1, p2, p3, p4, 1, theta);
            expectHalf(patch + 3, p1, p2, p3, p4, -1, theta);
        }
    }
}

// The order of equal keys matters. Behind the axis, segment 3 changes places with segment 1, the
// entry at the first place, giving 3, 2, 1; a stable sort would give 3, 1, 2. In front nothing
// moves. Entry 0 of each order is filler, as segments count from 1.
TEST(ShadingOrder, ExchangeSortComparesWithTheEntryStandingAtI) {
    // Segments 1 and 2 share their keys; segment 3 lies further out.
    setProfile({{40, -10, 1}, {60, 10, 1}, {40, -10, 1}, {160, 30, 0}}, kStep2, 1);
    ShadingScene scene = prepareShading();
    EXPECT_EQ(scene.backHalfOrder, (std::vector<int16_t>{0, 3, 2, 1}));
    EXPECT_EQ(scene.frontHalfOrder, (std::vector<int16_t>{0, 1, 2, 3}));

    // Equal radius: the lower segment first on both sides.
    setProfile({{50, 40, 1}, {50, 60, 1}, {50, -60, 1}, {50, -40, 0}}, kStep2, 1);
    scene = prepareShading();
    EXPECT_EQ(scene.backHalfOrder, (std::vector<int16_t>{0, 3, 2, 1}));
    EXPECT_EQ(scene.frontHalfOrder, (std::vector<int16_t>{0, 3, 2, 1}));
}

namespace {

// The exchange sort of the depth orders as first written: for each position
// i, every later entry that comes strictly before the one standing at i is
// swapped into it.
std::vector<int16_t> exchangeSorted(int segments, const std::vector<float>& r, const std::vector<float>& h, bool back) {
    std::vector<int16_t> order(segments + 1, 0);
    for (int s = 1; s <= segments; ++s) order[s] = static_cast<int16_t>(s);
    auto before = [&](int a, int b) { return (back ? r[a] > r[b] : r[a] < r[b]) || (r[a] == r[b] && h[a] < h[b]); };
    for (int i = 1; i <= segments - 1; ++i)
        for (int j = i + 1; j <= segments; ++j)
            if (before(order[j], order[i])) std::swap(order[i], order[j]);
    return order;
}

// The segments the sweep draws, in its order.
std::vector<int16_t> drawn(const std::vector<int16_t>& order, const std::vector<float>& link) {
    std::vector<int16_t> out;
    for (std::size_t k = 1; k < order.size(); ++k)
        if (link[order[k]] == 1) out.push_back(order[k]);
    return out;
}

}  // namespace

TEST(ShadingOrder, DrawsTheSegmentsInTheExchangeSortsOrderThroughEveryTie) {
    // Figures whose vertices come from a few values, so that many segments
    // share their mean radius and height (the same segment drawn again, or
    // back, or crossing another at its middle), linked or cut at random; some
    // as long as the slices page's outlines.
    uint32_t seed = 12345;
    auto next = [&](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const float values[] = {0, 10, 20, -0.0f, 30, 40.5f};
    for (int figure = 0; figure < 200; ++figure) {
        const int count = figure % 50 == 49 ? 3000 + static_cast<int>(next(600)) : 2 + static_cast<int>(next(40));
        const uint32_t spread = figure % 3 == 0 ? 3 : 6;
        const uint32_t linkedOneIn = 1 + figure % 4;
        std::vector<float> x(count + 1, 0), y(count + 1, 0), link(count + 1, 0);
        for (int i = 1; i <= count; ++i) {
            x[i] = values[next(spread)];
            y[i] = values[next(spread)] - 20;
            link[i] = next(linkedOneIn) == 0 ? 1.0f : 0.0f;
        }
        const ShadingScene scene = prepareShading({count, x.data(), y.data(), link.data()}, 2, figure % 2 == 0);
        const int segments = count - 1;
        const std::vector<int16_t> back = exchangeSorted(segments, scene.meanRadius, scene.meanHeight, true);
        const std::vector<int16_t> front = exchangeSorted(segments, scene.meanRadius, scene.meanHeight, false);
        ASSERT_EQ(drawn(scene.backHalfOrder, link), drawn(back, link)) << "figure " << figure;
        ASSERT_EQ(drawn(scene.frontHalfOrder, link), drawn(front, link)) << "figure " << figure;
        // Every segment is still in each order once.
        std::vector<int16_t> sorted = scene.backHalfOrder;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int16_t> all(segments + 1, 0);
        for (int s = 1; s <= segments; ++s) all[s] = static_cast<int16_t>(s);
        ASSERT_EQ(sorted, all);
    }
}

TEST(ShadingOrder, KeepsTheExchangeSortsOrderOfTiesThatAreDrawn) {
    // Two linked segments with one mean point: a spike drawn out and back
    // (segments 1, 2) between others, and two segments crossing at their
    // middles (4 and 6). Their order decides which colour their shared dots
    // keep; the picture must be the one of the exchange sort.
    const std::vector<float> x = {0, 40, 60, 40, 70, 30, 50, 50, 90};
    const std::vector<float> y = {0, -10, 10, -10, 20, 0, 30, -10, 5};
    const std::vector<float> link = {0, 1, 1, 0, 1, 1, 1, 1, 0};
    const int count = 8;
    const ShadingScene scene = prepareShading({count, x.data(), y.data(), link.data()}, 2, true);
    EXPECT_EQ(scene.meanRadius[1], scene.meanRadius[2]);
    EXPECT_EQ(scene.meanHeight[1], scene.meanHeight[2]);
    EXPECT_EQ(scene.meanRadius[4], scene.meanRadius[6]);
    EXPECT_EQ(scene.meanHeight[4], scene.meanHeight[6]);
    EXPECT_EQ(scene.backHalfOrder, exchangeSorted(count - 1, scene.meanRadius, scene.meanHeight, true));
    EXPECT_EQ(scene.frontHalfOrder, exchangeSorted(count - 1, scene.meanRadius, scene.meanHeight, false));
}

TEST(ShadedSweep, DegenerateAndAbsurdProfilesDrawSafely) {
    // Every vertex on the axis at one height: a zero scale, all lines at 7.
    setProfile({{0, 10, 1}, {0, 10, 1}, {0, 10, 0}}, kStep20, 1);
    for (int c : colours(sweep())) EXPECT_EQ(c, 7);

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int16_t contrast : {0, 1}) {
        setProfile({{nan, 0, 1}, {inf, -inf, 1}, {3e38f, -3e38f, 1}, {-1e30f, 1e30f, 1}, {4000, 0, 0}}, kStep20,
                   contrast);
        std::vector<TracedLine> lines = sweep();
        EXPECT_EQ(lines.size(), 10u * 4u * 6u);
        for (const TracedLine& l : lines) {
            EXPECT_GE(l.colour, 0);
            EXPECT_LE(l.colour, 7);
        }
        // The same lines through the screen's own drawing.
        OperationRun run = runOperation(shadedSolidDisplay, "key b\n");
        EXPECT_TRUE(run.returned);
        EXPECT_EQ(tracedLines(run.trace).size(), lines.size());
    }
}

TEST(ShadedDisplay, DrawsTheSweepThenTheButtonAndRestoresThePalette) {
    setProfile({{100, -50, 1}, {60, 50, 0}}, kStep20, 1);
    OperationRun run = runOperation(shadedSolidDisplay, "key B\n");
    ASSERT_TRUE(run.returned);
    const std::vector<std::string> head = {
        "clearScreen",    "setPalette 1 1", "setPalette 2 4", "setPalette 3 5",
        "setPalette 4 2", "setPalette 5 3", "setPalette 6 6", "setPalette 7 7",
    };
    ASSERT_GE(run.trace.size(), head.size() + 60);
    EXPECT_EQ(std::vector<std::string>(run.trace.begin(), run.trace.begin() + head.size()), head);
    EXPECT_EQ(tracedLines(run.trace).size(), 60u);
    const std::vector<std::string> tail = {
        "fillBox 0 384 135 399 3",      "drawBox 0 384 135 399 6", "setTextColor 7",    "moveTextCursor 25 1",
        "printText \"描画画面に戻る\"", "setTextColor 6",          "printText \"[B]\"", "resetPalette",
    };
    EXPECT_EQ(std::vector<std::string>(run.trace.end() - tail.size(), run.trace.end()), tail);

    // Only cut segments: the cleared screen shows just the button.
    setProfile({{100, -50, 0}, {60, 50, 0}, {0, 60, 0}}, kStep20, 1);
    run = runOperation(shadedSolidDisplay, "key b\n");
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(tracedLines(run.trace).size(), 0u);
    EXPECT_EQ(countEntries(run.trace, "fillBox 0 384 135 399 3"), 1u);
}

TEST(ShadedDisplay, FewerThanTwoVerticesChangeNothing) {
    // NaN compares false with everything, so the check for two vertices must turn it away too,
    // along with the fraction 1.5.
    for (float count : {0.0f, 1.0f, 1.5f, std::nanf("")}) {
        setProfile({{100, -50, 1}, {60, 50, 0}}, kStep20, 1);
        // Set after the profile so that this count is the one the display finds.
        state::pointCount = count;
        OperationRun run = runOperation(shadedSolidDisplay, "key B\n");
        EXPECT_TRUE(run.returned) << count;
        EXPECT_TRUE(run.trace.empty()) << count;
    }
}

// The button covers x 0 to 135 and y 384 to 399, edges included. The place of the left button's
// release decides, not that of the press.
TEST(ShadedDisplay, ReturnsOnBOrAClickReleasedOnTheButton) {
    const struct {
        const char* script;
        bool returns;
    } cases[] = {
        {"key B", true},
        {"key b", true},
        {"key ｺ", true},
        {"key x\nkey Enter", false},
        {"click 135 384", true},
        {"click 0 399", true},
        {"click 136 390", false},
        {"click 10 383", false},
        {"rclick 10 390", false},
        {"move 10 390\ndown left\nmove 300 200\nup left", false},  // pressed inside, released outside
        {"move 300 200\ndown left\nmove 10 390\nup left", true},   // pressed outside, released inside
        {"move 300 200\nkey b\ndown left\nup left", true},         // b typed with the button held
    };
    setProfile({{100, -50, 1}, {60, 50, 0}}, kStep20, 1);
    for (const auto& c : cases) {
        OperationRun run = runOperation(shadedSolidDisplay, std::string(c.script) + "\n");
        EXPECT_EQ(run.returned, c.returns) << c.script;
        // The palette is reset only on the way out, so a script that runs out while the display
        // still waits leaves no such entry.
        EXPECT_EQ(countEntries(run.trace, "resetPalette"), c.returns ? 1u : 0u) << c.script;
    }
}

TEST(ShadedDisplay, RunsFromTheDrawingScreenAndReturnsToIt) {
    harness::RunResult result = harness::runHeadless(
        "key Space\nidle 1\nclick 220 250\nclick 200 150\nclick 320 90\nkey t\nidle 1\nkey b\nidle 1\n");
    EXPECT_EQ(result.status, 0) << result.stderrText;
    const size_t palette = findEntry(result.trace, "setPalette 2 4");
    const size_t reset = findEntry(result.trace, "resetPalette", palette);
    ASSERT_LT(reset, result.trace.size());
    // Counting only between the palette change and its reset keeps out the drawing screen's own
    // lines. Two segments give 12 lines an angle, so passing 1000 takes at least 84 angles.
    EXPECT_GT(tracedLines(result.trace, palette, reset).size(), 1000u);
    // Back on the drawing screen, with the profile redrawn.
    EXPECT_LT(findEntry(result.trace, "drawCircle 220 250 2 3", reset), result.trace.size());
    EXPECT_EQ(result.row(1).rfind(" ミラフォルテンバーグス", 0), 0u);
}

TEST(ShadingLight, StrongContrastBoxCountsTheVerticesOfCutSegments) {
    // Vertex 3 belongs only to the cut segment 2, yet it widens the box.
    setProfile({{100, -50, 1}, {80, 0, 0}, {200, 100, 0}}, kStep2, 1);
    const ShadingLight light = prepareShading().light;
    // Without vertex 3 the box would be 100, 0, -50.
    const ShadingLight expected = shadingLight(200, 100, -50);
    EXPECT_EQ(light.x, expected.x);
    EXPECT_EQ(light.y, expected.y);
    EXPECT_EQ(light.nearDistanceSq, expected.nearDistanceSq);
    EXPECT_EQ(light.levelWidth, expected.levelWidth);
}

TEST(ShadedSweep, WeakContrastLeavesASmallFigureNearTheAxisInTheMiddleLevels) {
    setProfile({{40, -20, 1}, {45, 0, 1}, {30, 20, 1}, {0, 20, 0}}, kStep2, 0);
    // A point at the origin has squared distance 1749600 from the weak contrast light. Less the
    // near distance that is 745675, or 3.07 level widths, so the level is 7 - 3 = 4, close to the
    // border with 5.
    const std::vector<int> all = colours(sweep());
    ASSERT_FALSE(all.empty());
    size_t middle = 0;
    for (int c : all) middle += c == 4 || c == 5;
    EXPECT_GE(middle * 10, all.size() * 9) << middle << " of " << all.size();
}

TEST(ShadedSweep, StrongContrastShadesAFlatDiscFromFrontLeftToBackRight) {
    setProfile({{100, 0, 1}, {0, 0, 0}}, kStep15, 1);
    // The disc has no height, yet the near and far rim differ in x and z, so the width must not
    // fall to zero.
    EXPECT_GT(prepareShading().light.levelWidth, 0.0f);
    const std::vector<TracedLine> lines = sweep();
    ASSERT_EQ(lines.size(), 13u * 6u);
    // Meridians: left half at lines[6k], right half at lines[6k + 3], angle 90 + 15k.
    const int frontLeft = lines[(225 - 90) / 15 * 6].colour;
    const int backRight = lines[(135 - 90) / 15 * 6 + 3].colour;
    EXPECT_GT(frontLeft, backRight);
    for (size_t k = 0; k < lines.size(); k += 6) {
        EXPECT_LE(lines[k].colour, frontLeft) << k;
        EXPECT_GE(lines[k + 3].colour, backRight) << k;
    }
}
