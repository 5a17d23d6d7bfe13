// The window's logic that needs no SDL: screenshot names, the kana marker's
// place, the tone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include <filesystem>
#include <fstream>

#include "backends/window/window_parts.h"
#include "tests/harness.h"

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

// The language kept in the window's settings, read beside the key strip's
// line; the last "lang=" line counts, none gives "".
TEST(WindowSettings, LanguageIsReadFromTheSettingsFile) {
    const std::string dir = harness::outputDir() + "/window-settings";
    std::filesystem::create_directories(dir + "/rokuro");
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string file = dir + "/rokuro/window.conf";
    std::filesystem::remove(file);
    EXPECT_EQ(window::languageSetting(), "");
    std::ofstream(file) << "strip=off\nlang=ja\nlang=en\n";
    EXPECT_EQ(window::languageSetting(), "en");
    EXPECT_FALSE(window::stripSetting());
    window::keepStripSetting(true);  // keeps the language line
    EXPECT_EQ(window::languageSetting(), "en");
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
