// The window's logic that needs no SDL: screenshot names, the kana marker's
// place, the tone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "backends/window/window_parts.h"

namespace {

TEST(WindowParts, ScreenshotNamesNeverReplaceOne) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1766319138;  // 2025-12-21 12:12:18 UTC
    std::set<std::string> taken;
    auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
    EXPECT_EQ(window::screenshotName(when, isTaken), "rokuro-20251221-121218.png");
    taken = {"rokuro-20251221-121218.png", "rokuro-20251221-121218-2.png"};
    EXPECT_EQ(window::screenshotName(when, isTaken), "rokuro-20251221-121218-3.png");
}

TEST(WindowParts, KanaMarkerOnlyInAMarginAndNoLargerThanIt) {
    // The picture fills the window: no margin, no marker.
    EXPECT_EQ(window::kanaMarkerPlace({0, 0, 640, 400}, 640, 400).w, 0);
    // Twice the picture with 40 pixels below it: 32 high (the dots' size),
    // in the bottom strip at the right.
    const keymap::Viewport below = window::kanaMarkerPlace({0, 0, 1280, 800}, 1280, 840);
    EXPECT_EQ(below.h, 32);
    EXPECT_EQ(below.w, 64);
    EXPECT_GE(below.y, 800);
    EXPECT_LE(below.x + below.w, 1280);
    // A thin strip on the right only: as high as half the strip is wide.
    const keymap::Viewport right = window::kanaMarkerPlace({0, 0, 640, 400}, 660, 400);
    EXPECT_EQ(right.h, 10);
    EXPECT_GE(right.x, 640);
}

TEST(WindowParts, ToneRisesFromAndFallsToSilence) {
    const auto samples = window::toneSamples(440, 0.4375, 48000);
    ASSERT_EQ(samples.size(), 21000u);
    EXPECT_EQ(samples.front(), 0);
    EXPECT_LE(std::abs(samples.back()), 40);
    int loudest = 0;
    for (int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 5000);
    EXPECT_LT(loudest, 32767);
}

}  // namespace
