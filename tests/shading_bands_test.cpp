// The shaded display's quick paths: levels by comparison, and the painting
// in bands by several threads, which leaves the very picture the one-thread
// sweep draws and keeps the trace exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_profile.h"
#include "platform/display/screen_model.h"
#include "platform/services/platform.h"
#include "platform/services/backend_support.h"
#include "shading/shading.h"
#include "shading/worker_pool.h"
#include "tests/anim_session.h"
#include "tests/harness.h"

namespace {

using Dots = std::vector<uint8_t>;

Dots planeDots() {
    const auto& plane = screenModel().plane;
    return Dots(&plane[0][0], &plane[0][0] + sizeof plane);
}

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

int differences(const Dots& a, const Dots& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

void setProfile(const std::vector<Vertex>& vertices, int16_t stepIndex, int16_t contrast) {
    setProfile(vertices);
    state::shadingStepIndex = stepIndex;
    state::strongContrast = contrast;
}

// An untraced screen: the banded path runs only without a trace.
struct QuietScreen {
    harness::InProcess session;
    QuietScreen() { setTraceCapture(nullptr); }
};

}  // namespace

// The level found by comparison agrees with the one by division everywhere,
// above all at the very floats where the quotient reaches a whole number.
TEST(ShadeScale, GivesShadeColourForEveryPointEvenAtTheStepsBetweenLevels) {
    const ShadingLight lights[] = {shadingLight(300, 120, -120), shadingLight(150, 120, -120), shadingLight(3, 0.5f, 0),
                                   shadingLight(0, 5, 5), shadingLight(40000, 3e4f, -3e4f), shadingLight(0.001f, 1e-3f, 0)};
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

TEST(ShadedBands, BenchProfileGivesTheSerialPictureWithAnyNumberOfThreads) {
    QuietScreen screen;
    WorkerPool one(1), two(2), three(3), eight(8);
    loadBenchProfile();
    for (int16_t contrast : {0, 1}) {
        for (int16_t step : {1, 4, 12}) {  // 0.25, 2 and 20 degrees
            state::shadingStepIndex = step;
            state::strongContrast = contrast;
            const ShadingScene scene = prepareShading();
            const Dots serial = serialPicture(scene);
            for (WorkerPool* pool : {&one, &two, &three, &eight}) {
                EXPECT_EQ(differences(paintedPicture(scene, *pool), serial), 0)
                    << pool->threads() << " threads, contrast " << contrast << ", step index " << step;
            }
        }
    }
}

// Random profiles: long chords across many bands, vertices far off the
// plane and on the axis, cut segments, every step angle.
TEST(ShadedBands, RandomProfilesGiveTheSerialPicture) {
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
            vertices.push_back({next(run % 3 == 0 ? -20 : 0, reach), next(-reach, reach), next(0, 1) < 0.8f ? 1.0f : 0.0f});
        setProfile(vertices, static_cast<int16_t>(1 + run % 12), static_cast<int16_t>(run % 2));
        const ShadingScene scene = prepareShading();
        const Dots serial = serialPicture(scene);
        for (WorkerPool* pool : {&four, &seven})
            ASSERT_EQ(differences(paintedPicture(scene, *pool), serial), 0) << "run " << run << ", " << pool->threads()
                                                                          << " threads";
    }
}

// While a trace is written every line goes through it, in the sweep's order,
// whatever the pool; a part of the sweep draws only its own angles.
TEST(ShadedBands, TracedPaintingCallsDrawLineInOrderAndRangesKeepTheirAngles) {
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
