// The key strip: what each screen tells the backend, the strip's layout and
// picture, the window's room for it, and a tap on it being its key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/window/key_strip.h"
#include "backends/window/keymap.h"
#include "platform/display/screen_model.h"
#include "platform/text/cp932.h"
#include "tests/harness.h"

namespace {

const char* kTriangle = "click 250 120\nclick 200 250\nclick 300 280\n";

TEST(KeyStripWindow, PictureAndStripAreFittedTogether) {
    const struct {
        int w, h;
        keymap::Viewport view;
    } cases[] = {
        {1280, 880, {0, 0, 1280, 800}},  // exactly twice both
        {1500, 950, {110, 35, 1280, 800}},
        {1280, 800, {320, 180, 640, 400}},  // no room for 2x with the strip
        {640, 440, {0, 0, 640, 400}},
        // Smaller than both: shrunk together, proportions kept.
        {640, 400, {29, 0, 581, 363}},
    };
    for (const auto& c : cases) {
        const keymap::Viewport v = keymap::fitViewport(c.w, c.h, window::kStripHeight);
        EXPECT_EQ(v.x, c.view.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.view.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.w, c.view.w) << c.w << "x" << c.h;
        EXPECT_EQ(v.h, c.view.h) << c.w << "x" << c.h;
    }
}

// The keys the drawing screen tells the backend, read back from a run.
std::string drawingKeysJson() {
    const harness::RunResult r = harness::runHeadless(std::string(kTriangle) + "keys keys.json\n");
    return r.file("keys.json");
}

TEST(KeyStrip, DrawingScreenOffersTheCommandsWithoutAButton) {
    const std::string json = drawingKeysJson();
    EXPECT_EQ(json.rfind("{\"screen\": \"drawing\"", 0), 0u) << json;
    // Every button of the panel and the toolbox is a key on the screen ...
    for (const char* twin : {"\"cap\": \"ESC\", \"label\": \"** 全て終了\", \"onScreen\": true",
                             "\"cap\": \"@\", \"label\": \"** 全点消去\", \"onScreen\": true",
                             "\"cap\": \"Z\", \"label\": \"回転ｱﾆﾒｰｼｮﾝ実行\", \"onScreen\": true"})
        EXPECT_NE(json.find(twin), std::string::npos) << twin;
    // ... and the commands without one are the strip's, in this order.
    for (const auto& [cap, label] : std::vector<std::pair<std::string, std::string>>{
             {"I", "計測"}, {"N", "近似"}, {"S", "断面"}, {"E", "書出し"}, {"U", "戻す"}, {"J", "やり直し"}}) {
        const std::string entry = "\"cap\": \"" + cap + "\", \"label\": \"" + label + "\", \"onScreen\": false";
        EXPECT_NE(json.find(entry), std::string::npos) << entry;
    }
}

TEST(KeyStrip, LayoutShowsEachKeyOnceAndHitsWhatItDraws) {
    ScreenKeys drawing{"drawing",
                       {{std::string("\0O", 2), "HELP", "ヒント"_sj, true},
                        {"W", "W", "保存"_sj, true},
                        {"I", "I", "計測"_sj, false},
                        {std::string("\0O", 2), "HELP", "ヘルプ"_sj, false}}};
    const std::vector<window::StripButton> strip = window::stripLayout(drawing);
    ASSERT_EQ(strip.size(), 2u);  // [W] has its button; HELP is shown once
    EXPECT_EQ(strip[0].key.cap, "I");
    EXPECT_EQ(strip[1].key.label, "ヘルプ"_sj);
    EXPECT_EQ(strip[0].right - strip[0].left + 1, 160);
    EXPECT_EQ(strip[0].bottom - strip[0].top + 1, 18);

    // On a page every key is in the strip.
    drawing.screen = "slices";
    EXPECT_EQ(window::stripLayout(drawing).size(), 3u);

    // The picture: a yellow frame and magenta inside where a click hits,
    // black between the buttons where none does.
    const std::vector<uint32_t> dots = window::stripPicture(strip);
    ASSERT_EQ(dots.size(), static_cast<size_t>(window::kStripWidth * window::kStripHeight));
    const auto at = [&](int x, int y) { return dots[y * window::kStripWidth + x]; };
    const window::StripButton& b = strip[1];
    EXPECT_EQ(at(b.left, b.top), kStartPalette[6]);
    EXPECT_EQ(at(b.left + 1, b.bottom - 1), kStartPalette[5]);
    EXPECT_EQ(window::stripButtonAt(strip, b.left, b.top), &strip[1]);
    EXPECT_EQ(at(b.left - 1, b.top + 5), kStartPalette[0]);
    EXPECT_EQ(window::stripButtonAt(strip, b.left - 1, b.top + 5), nullptr);
    EXPECT_EQ(window::stripButtonAt(strip, b.left, b.bottom + 1), nullptr);
}

// A tap on a strip button, after the same start, leaves the screen as its key
// does: the drawing screen's commands and each of the [N] page's buttons.
TEST(KeyStrip, TapIsItsKey) {
    const struct {
        const char* before;
        const char* tap;
        const char* key;
    } cases[] = {
        {"", "I", "i"},
        {"", "N", "n"},
        {"", "S", "s"},
        {"", "E", "e"},
        {"", "U", "u"},
        {"key u\n", "J", "j"},
        {"", "HELP", "Help"},
        {"", "ESC", "ESC"},
        {"key n\n", "→", "Right"},
        {"key n\n", "M", "m"},
        {"key n\n", "Space", "Space"},
        {"key n\n", "B", "b"},
        {"key s\n", "↑", "Up"},
        {"key i\n", "B", "b"},
    };
    for (const auto& c : cases) {
        const std::string start = std::string(kTriangle) + c.before;
        const harness::RunResult tapped = harness::runHeadless(start + "tap " + c.tap + "\n");
        const harness::RunResult typed = harness::runHeadless(start + "key " + c.key + "\n");
        EXPECT_EQ(tapped.status, 0) << c.tap << tapped.stderrText;
        EXPECT_EQ(tapped.text, typed.text) << c.tap;
        EXPECT_TRUE(tapped.plane.dots == typed.plane.dots) << c.tap;
    }
}

TEST(KeyStrip, TapOnAKeyTheScreenLacksEndsTheRun) {
    const harness::RunResult r = harness::runHeadless(std::string(kTriangle) + "tap Space\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.stderrText.find("the drawing screen has no such key"), std::string::npos) << r.stderrText;
}

}  // namespace

namespace {

// [?] lists every key, by the key and by the strip's button, and [B] brings
// the drawing screen back as it was, with the hint box shown or hidden.
TEST(KeyListPage, ListsTheKeysOfEveryScreenAndReturnsToTheDrawingAsItWas) {
    for (const char* hint : {"", "key Help\n"}) {
        for (const char* open : {"key ?", "tap ?"}) {
            const harness::RunResult run = harness::runPageAndBack(std::string(kTriangle) + hint, open, "tap B");
            ASSERT_EQ(run.status, 0) << run.stderrText;
            const std::vector<std::string> page = run.textFile("page.txt");
            ASSERT_EQ(page.size(), 25u);
            EXPECT_EQ(harness::trimmed(page[0]), " キー一覧");
            const std::string all = [&] {
                std::string joined;
                for (const std::string& row : page) joined += row + "\n";
                return joined;
            }();
            for (const char* key : {"[I] 計測", "[N] 円板・円筒殻で近似", "[S] 断面", "[U] 戻す", "[J] やり直し",
                                    "[M] 円板⇔円筒殻", "[P] 標本点", "[↑] 収縮率を上げる", "[ESC] 全て終了"})
                EXPECT_NE(all.find(key), std::string::npos) << key;
            EXPECT_EQ(run.globals("before.json"), run.globals("after.json")) << hint << open;
            EXPECT_TRUE(harness::planeMatches(run.plane, run.planeFile("before"), "key-list-back")) << hint << open;
        }
    }
}

}  // namespace
