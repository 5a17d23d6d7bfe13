// The shaded display's quick paths: levels by comparison, and the painting
// in parts by several threads, which leaves the very picture the one-thread
// sweep draws and keeps the trace exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_profile.h"
#include "platform/display/screen_model.h"
#include "platform/services/backend_support.h"
#include "platform/services/platform.h"
#include "shading/shading.h"
#include "shading/worker_pool.h"
#include "tests/anim_session.h"
#include "tests/harness.h"

namespace {

using harness::differences;
using harness::Dots;
using harness::planeDots;

// The picture of the scene drawn line by line through drawLine.
Dots serialPicture(const ShadingScene& scene) {
    clearScreen();
    drawShadedSweep(scene, &drawLine);
    return planeDots();
}

Dots paintedPicture(const ShadingScene& scene, WorkerPool& pool) {
    clearScreen();
    paintShadedSweep(scene, 90, 270, pool);
    return planeDots();
}

// An untraced screen: the painting in parts runs only without a trace.
struct QuietScreen {
    harness::InProcess session;
    QuietScreen() { setTraceCapture(nullptr); }
};

}  // namespace

// The level found by comparison agrees with the one by division everywhere,
// above all at the very floats where the quotient reaches a whole number.
TEST(ShadeScale, GivesShadeColourForEveryPointEvenAtTheStepsBetweenLevels) {
    const ShadingLight lights[] = {shadingLight(300, 120, -120),     shadingLight(150, 120, -120),
                                   shadingLight(3, 0.5f, 0),         shadingLight(0, 5, 5),
                                   shadingLight(40000, 3e4f, -3e4f), shadingLight(0.001f, 1e-3f, 0)};
    int checked = 0;
    for (const ShadingLight& light : lights) {
        const ShadeScale scale(light);
        for (int k = -4; k <= 12; ++k) {
            const float d = light.nearDistanceSq + k * light.levelWidth;
            if (!(d > 0)) continue;
            float x = light.x + std::sqrt(d);
            for (int i = 0; i < 300; ++i) x = std::nextafter(x, -1e30f);
            for (int i = 0; i < 600; ++i, x = std::nextafter(x, 1e30f)) {
                ASSERT_EQ(scale.colour(x, light.y, light.z), shadeColour(light, x, light.y, light.z))
                    << "light " << light.x << ", level step " << k << ", x " << x;
                ++checked;
            }
        }
        uint32_t seed = 5;
        for (int i = 0; i < 20000; ++i) {
            float v[3];
            for (float& c : v) {
                seed = seed * 1664525u + 1013904223u;
                c = (static_cast<float>(seed >> 8) / 8388608.0f - 1) * (i % 2 ? 500.0f : 1e5f);
            }
            ASSERT_EQ(scale.colour(v[0], v[1], v[2]), shadeColour(light, v[0], v[1], v[2]));
        }
        const float nan = std::nanf(""), inf = INFINITY;
        EXPECT_EQ(scale.colour(nan, 0, 0), shadeColour(light, nan, 0, 0));
        EXPECT_EQ(scale.colour(inf, 0, 0), shadeColour(light, inf, 0, 0));
    }
    EXPECT_GT(checked, 10000);
}

TEST(ShadedParts, BenchProfileGivesTheSerialPictureWithAnyNumberOfThreads) {
    QuietScreen screen;
    // Twenty threads: the runs capped at 32, and at 20 degrees more threads than angles.
    WorkerPool one(1), two(2), three(3), eight(8), twenty(20);
    loadBenchProfile();
    for (int16_t contrast : {0, 1}) {
        for (int16_t step : {1, 4, 12}) {  // 0.25, 2 and 20 degrees
            state::shadingStepIndex = step;
            state::strongContrast = contrast;
            const ShadingScene scene = prepareShading();
            const Dots serial = serialPicture(scene);
            for (WorkerPool* pool : {&one, &two, &three, &eight, &twenty}) {
                EXPECT_EQ(differences(paintedPicture(scene, *pool), serial), 0)
                    << pool->threads() << " threads, contrast " << contrast << ", step index " << step;
            }
        }
    }
}

// Random profiles: long chords across the plane, vertices far off it and on
// the axis, cut segments, every step angle.
TEST(ShadedParts, RandomProfilesGiveTheSerialPicture) {
    QuietScreen screen;
    WorkerPool four(4), seven(7);
    uint32_t seed = 99;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int run = 0; run < 24; ++run) {
        const int count = 2 + static_cast<int>(next(0, 60));
        const float reach = run % 4 == 0 ? 3000 : 310;
        std::vector<Vertex> vertices;
        for (int i = 0; i < count; ++i)
            vertices.push_back(
                {next(run % 3 == 0 ? -20 : 0, reach), next(-reach, reach), next(0, 1) < 0.8f ? 1.0f : 0.0f});
        setProfile(vertices, static_cast<int16_t>(1 + run % 12), static_cast<int16_t>(run % 2));
        const ShadingScene scene = prepareShading();
        const Dots serial = serialPicture(scene);
        for (WorkerPool* pool : {&four, &seven})
            ASSERT_EQ(differences(paintedPicture(scene, *pool), serial), 0)
                << "run " << run << ", " << pool->threads() << " threads";
    }
}

// While a trace is written every line goes through it, in the sweep's order,
// whatever the pool; a part of the sweep draws only its own angles.
TEST(ShadedParts, TracedPaintingCallsDrawLineInOrderAndRangesKeepTheirAngles) {
    harness::InProcess session;
    WorkerPool four(4);
    setProfile({{100, 50, 1}, {120, -30, 1}, {40, -80, 0}, {60, -100, 1}}, 11, 1);  // 15 degrees
    const ShadingScene scene = prepareShading();
    session.clearTrace();
    drawShadedSweep(scene, &drawLine);
    const std::vector<std::string> serial = session.trace();
    session.clearTrace();
    paintShadedSweep(scene, 90, 270, four);
    EXPECT_EQ(session.trace(), serial);

    // The back half alone: the angles below 180, the same lines as the
    // first part of the whole sweep (13 angles of 4 linked segments' six lines).
    session.clearTrace();
    paintShadedSweep(scene, 90, 179.9f, four);
    const std::vector<std::string> back = session.trace();
    ASSERT_EQ(back.size(), 6u * 2 * 6);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), serial.begin()));
}

// A part of the sweep painted by several threads (the back half, a middle
// stretch, the last angle alone) leaves what the one-thread painting of that
// part leaves, over a picture already on the screen as over a blank one.
TEST(ShadedParts, PartsOfTheSweepGiveTheSerialPartPicture) {
    QuietScreen screen;
    WorkerPool one(1), five(5);
    loadBenchProfile();
    state::shadingStepIndex = 4;  // 2 degrees
    state::strongContrast = 1;
    const ShadingScene scene = prepareShading();
    const float parts[][2] = {{90, 180 - scene.stepAngle / 2}, {135, 225}, {270, 270}};
    // Stripes of every colour, 0 among them, under the picture.
    auto underneath = [](bool blank) {
        clearScreen();
        if (blank) return;
        for (int y = 0; y < kScreenHeight; y += 5) fillBox(0, y, kScreenWidth - 1, y + 4, (y / 5) % 8);
    };
    for (bool blank : {true, false}) {
        for (const auto& part : parts) {
            underneath(blank);
            const Dots before = planeDots();
            paintShadedSweep(scene, part[0], part[1], one);
            const Dots serial = planeDots();
            underneath(blank);
            paintShadedSweep(scene, part[0], part[1], five);
            EXPECT_EQ(differences(planeDots(), serial), 0)
                << part[0] << " to " << part[1] << (blank ? "" : " over stripes");
            EXPECT_GT(differences(serial, before), 0);
        }
    }
}

namespace {
ShadingView movedView{true, 0.37f, -41.5f, 12.25f, 480.5f, 220.0f, {0, 1, 4, 5, 2, 3, 6, 7}};

// A moved picture as a page draws it through the one-line sink: every end
// point moved, every level given its colour.
void movedLine(float x1, float y1, float x2, float y2, int colour) {
    const ShadingView& v = movedView;
    drawLine(v.toX + (x1 - v.fromX) * v.scale, v.toY + (y1 - v.fromY) * v.scale, v.toX + (x2 - v.fromX) * v.scale,
             v.toY + (y2 - v.fromY) * v.scale, v.colour[colour & 7]);
}
}  // namespace

// A scene with a moved view paints, in parts or traced, what the sweep's lines
// moved one by one give.
TEST(ShadedParts, MovedViewGivesTheMovedLinesInPictureAndTrace) {
    harness::InProcess session;
    WorkerPool one(1), six(6);
    setProfile({{100, 50, 1}, {180, -30, 1}, {40, -120, 0}, {260, -100, 1}, {0, 90, 1}}, 6, 1);
    const ShadingScene plain = prepareShading();
    ShadingScene moved = plain;
    moved.view = movedView;
    session.clearTrace();
    clearScreen();
    drawShadedSweep(plain, &movedLine);
    const std::vector<std::string> expectedTrace = session.trace();
    const Dots expected = planeDots();
    session.clearTrace();
    clearScreen();
    paintShadedSweep(moved, 90, 270, six);
    EXPECT_EQ(session.trace(), expectedTrace);
    setTraceCapture(nullptr);
    for (WorkerPool* pool : {&one, &six}) {
        clearScreen();
        paintShadedSweep(moved, 90, 270, *pool);
        EXPECT_EQ(differences(planeDots(), expected), 0) << pool->threads() << " threads";
    }
}

namespace {

// FNV-1a over bytes, for pictures and line lists kept as one number.
uint64_t fnv(const void* bytes, std::size_t size, uint64_t h = 0xcbf29ce484222325u) {
    for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(bytes)[i]) * 0x100000001b3u;
    return h;
}

std::vector<LineToDraw> sweptLines;
void keepLine(float x1, float y1, float x2, float y2, int colour) { sweptLines.push_back({x1, y1, x2, y2, colour}); }

// Every line of the sweep (its end points and colour) and the picture.
struct SweepHashes {
    uint64_t lines, plane;
    bool operator==(const SweepHashes&) const = default;
};

// The hashes of 20 random profiles under weak and strong contrast at 0.25,
// 2 and 20 degrees (in that order, figure by figure), as the sweep drew them before its levels were worked out
// a row at a time.
constexpr SweepHashes kKeptSweeps[20 * 2 * 3] = {
#include "tests/shading_sweeps.inc"
};

}  // namespace

// The sweep's lines and pictures stay those of the program before its levels
// were worked out once per vertex and per segment: random profiles reaching
// far off the sheet (levels below 0 and above 7 under weak contrast), onto
// and across the axis, with cut segments and repeated points.
TEST(ShadedParts, RandomProfilesKeepTheirLinesAndPictures) {
    QuietScreen screen;
    WorkerPool one(1), four(4);
    uint32_t seed = 2027;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    bool regenerate = std::getenv("ROKURO_PRINT_SWEEPS") != nullptr;
    for (int figure = 0; figure < 20; ++figure) {
        const int count = figure == 7 ? 500 : 2 + static_cast<int>(next(0, 90));
        const float reach = figure % 5 == 0 ? 2000 : figure % 5 == 1 ? 40 : 330;
        std::vector<Vertex> vertices;
        for (int i = 0; i < count; ++i) {
            const bool again = i > 0 && next(0, 1) < 0.1f;
            vertices.push_back(again ? vertices.back()
                                     : Vertex{next(figure % 3 == 0 ? -30 : 0, reach), next(-reach, reach),
                                              next(0, 1) < 0.85f ? 1.0f : 0.0f});
        }
        for (int contrast = 0; contrast < 2; ++contrast) {
            const int16_t steps[] = {1, 4, 12};  // 0.25, 2 and 20 degrees
            for (int k = 0; k < 3; ++k) {
                setProfile(vertices, steps[k], static_cast<int16_t>(contrast));
                const ShadingScene scene = prepareShading();
                sweptLines.clear();
                drawShadedSweep(scene, &keepLine);
                SweepHashes got{0xcbf29ce484222325u, 0};
                for (const LineToDraw& l : sweptLines) {
                    got.lines = fnv(&l.x1, 4 * sizeof(float), got.lines);
                    got.lines = fnv(&l.colour, sizeof l.colour, got.lines);
                }
                const Dots serial = serialPicture(scene);
                got.plane = fnv(serial.data(), serial.size() * sizeof serial[0]);
                if (regenerate) {
                    std::printf("    {0x%016llxu, 0x%016llxu},\n", static_cast<unsigned long long>(got.lines),
                                static_cast<unsigned long long>(got.plane));
                    continue;
                }
                EXPECT_EQ(got, kKeptSweeps[(figure * 2 + contrast) * 3 + k])
                    << "figure " << figure << ", contrast " << contrast << ", step index " << steps[k];
                for (WorkerPool* pool : {&one, &four})
                    EXPECT_EQ(differences(paintedPicture(scene, *pool), serial), 0)
                        << "figure " << figure << ", " << pool->threads() << " threads";
            }
        }
    }
}
