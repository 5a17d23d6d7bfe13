// The window's key strings and its mapping between window pixels and plane
// dots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/window/keymap.h"
#include "platform/services/platform.h"

using namespace keymap;

namespace {

// The count constructor is needed for the leading zero byte: a plain "\0" literal would convert to
// an empty string. ext(72) is therefore two bytes, 0 and 72.
std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }
// Takes lower-case letters only and relies on the letter scan codes running on from kScanA without
// gaps, so letter('c') is kScanA + 2.
int letter(char c) { return kScanA + (c - 'a'); }

}  // namespace

// An empty string in the table means the key gives nothing here. End, F1 and Help share code 79,
// so the strings alone can't tell these three apart.
TEST(SdlKeys, SpecialKeysGiveTheProgramsStrings) {
    const struct {
        int scan;
        std::string key;
    } cases[] = {
        {kScanReturn, "\r"},
        {kScanKpEnter, "\r"},
        {kScanBackspace, "\b"},
        {kScanEscape, "\x1b"},
        {kScanUp, ext(72)},
        {kScanDown, ext(80)},
        {kScanLeft, ext(75)},
        {kScanRight, ext(77)},
        {kScanEnd, ext(79)},
        {kScanF1, ext(79)},
        {kScanHelp, ext(79)},
        {kScanHome, ext(71)},
        {kScanF1 + 1, ext(60)},
        {kScanF10, ext(68)},
        {kScanKp1, "1"},
        {kScanKp1 + 4, "5"},
        {kScanKp9, "9"},
        {kScanKp0, "0"},
        {kScanKpPeriod, "."},
        {kScanKpPlus, "+"},
        // Keys that come as text, or that the window keeps.
        {letter('a'), ""},
        {kScan1, ""},
        {kScanSpace, ""},
        {kScanF11, ""},
        {kScanF12, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(specialKey(c.scan), c.key) << "scan " << c.scan;
}

// Function and editing keys must not collide with digits, cursor keys or HELP.
TEST(SdlKeys, OtherSpecialKeysAreIgnoredByTheProgram) {
    // Sweeps all 256 scan codes rather than a list, so a key newly given a two-byte string is
    // checked without touching this test.
    for (int scan = 0; scan < 256; ++scan) {
        const std::string key = specialKey(scan);
        if (key.size() != 2) continue;
        ASSERT_EQ(key[0], '\0');
        // The cast keeps codes above 127 positive where char is signed, so the range checks below
        // compare the real byte value.
        const int code = static_cast<unsigned char>(key[1]);
        // Codes 49 to 57 are the ASCII digits '1' to '9'. A two-byte key ending in one of them
        // would look like a digit to code that reads only the second byte.
        const bool acted =
            (code >= 49 && code <= 57) || code == 72 || code == 75 || code == 77 || code == 80 || code == 79;
        if (acted) {
            EXPECT_TRUE(scan == kScanUp || scan == kScanDown || scan == kScanLeft || scan == kScanRight ||
                        scan == kScanEnd || scan == kScanF1 || scan == kScanHelp)
                << "scan " << scan << " gives code " << code;
        }
    }
}

// The kana are written as ordinary text and go through sjis before comparing, since kanaKey
// answers in that encoding. Shift picks the small kana or symbol where a key has one, as with Z,
// and otherwise changes nothing, as with B.
TEST(SdlKeys, KanaLockFollowsTheJisKanaLayout) {
    const struct {
        int scan;
        bool shift;
        const char* kana;
    } cases[] = {
        {letter('c'), false, "ｿ"},
        {letter('x'), false, "ｻ"},
        {letter('z'), false, "ﾂ"},
        {letter('z'), true, "ｯ"},
        {kScanLeftBracket, false, "ﾞ"},
        {letter('w'), false, "ﾃ"},
        {letter('r'), false, "ｽ"},
        {letter('d'), false, "ｼ"},
        {letter('t'), false, "ｶ"},
        {letter('y'), false, "ﾝ"},
        {letter('a'), false, "ﾁ"},
        {letter('g'), false, "ｷ"},
        {letter('f'), false, "ﾊ"},
        {letter('v'), false, "ﾋ"},
        {letter('h'), false, "ｸ"},
        {letter('b'), false, "ｺ"},
        {letter('s'), false, "ﾄ"},
        {letter('n'), false, "ﾐ"},
        // Shift without a small kana gives the plain one.
        {letter('b'), true, "ｺ"},
        // The digit row and the small kana on it.
        {kScan1, false, "ﾇ"},
        {kScan1 + 2, true, "ｧ"},
        {kScan1 + 8, true, "ｮ"},
        {kScan0, true, "ｦ"},
        {letter('e'), true, "ｨ"},
        // Symbols at the JIS positions.
        {kScanInternational3, false, "ｰ"},
        {kScanRightBracket, false, "ﾟ"},
        {kScanRightBracket, true, "｢"},
        {kScanBackslash, true, "｣"},
        {kScanPeriod, true, "｡"},
        {kScanSlash, true, "･"},
        {kScanInternational1, false, "ﾛ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kanaKey(c.scan, c.shift), sjis(c.kana)) << "scan " << c.scan << " shift " << c.shift;
    }
    // Keys without a kana must give an empty string, and the pad digits are among them even though
    // the digit row has kana.
    for (int scan : {kScanSpace, kScanReturn, kScanKp1, kScanUp}) EXPECT_EQ(kanaKey(scan, false), "");
}

TEST(SdlKeys, KanaToggles) {
    for (int scan : {kScanInternational2, kScanLang3, kScanLang4, kScanScrollLock}) EXPECT_TRUE(isKanaToggle(scan));
    // The int{} wrappers give the braced list a single element type, without which the loop could
    // not deduce one.
    for (int scan : {letter('k'), int{kScanF1}, int{kScanInternational1}}) EXPECT_FALSE(isKanaToggle(scan));
}

// The scale is the smaller of the whole quotients w / 640 and h / 400, and the margins are halved
// rounding down. For 1919x1200 the quotients are 2 and 3, so the view is 1280x800 at x = 639 / 2 =
// 319 and y = 400 / 2 = 200. Below 640x400 the scale becomes fractional: 500x300 takes 0.75 from
// the height. An empty window still gets a 1x1 view, so the size is never zero.
TEST(SdlWindowGeometry, LargestWholeScaleCentred) {
    const struct {
        int w, h;
        Viewport view;
    } cases[] = {
        {1280, 800, {0, 0, 1280, 800}},
        {1920, 1080, {320, 140, 1280, 800}},
        {1366, 768, {363, 184, 640, 400}},
        {3840, 2160, {320, 80, 3200, 2000}},
        {640, 400, {0, 0, 640, 400}},
        {1919, 1200, {319, 200, 1280, 800}},
        // Smaller than the plane: shrunk, proportions kept.
        {500, 300, {10, 0, 480, 300}},
        {320, 400, {0, 100, 320, 200}},
        {0, 0, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const Viewport v = fitViewport(c.w, c.h);
        EXPECT_EQ(v.x, c.view.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.view.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.w, c.view.w) << c.w << "x" << c.h;
        EXPECT_EQ(v.h, c.view.h) << c.w << "x" << c.h;
    }
}

// A position loses the view's origin, is divided by the scale and rounded down, then clamped. So
// 1599.5 gives 1279.5 / 2 = 639.75, dot 639, while 1600 would give 640 and is held at 639.
// Positions in the margins land on the nearest edge, each axis on its own.
TEST(SdlWindowGeometry, PointerPositionsAreDotsClampedToThePlane) {
    const Viewport view = fitViewport(1920, 1080);  // scale 2 at (320, 140)
    const struct {
        double wx, wy;
        int x, y;
    } cases[] = {
        {320.5, 140.5, 0, 0}, {321.9, 141.9, 0, 0},   {322.0, 142.0, 1, 1}, {1599.5, 939.5, 639, 399},
        {0, 0, 0, 0},         {1919, 1079, 639, 399}, {319.9, 500, 0, 180}, {1600, 139, 639, 0},
    };
    for (const auto& c : cases) {
        const Dot dot = windowToPlane(view, c.wx, c.wy);
        EXPECT_EQ(dot.x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(dot.y, c.y) << c.wx << "," << c.wy;
    }
}

// The 500x300 view is the hard case: at scale 0.75, dot row 3 covers 2.25 up to 3 in the window
// and holds no whole pixel, so the warp target must keep its fraction to come back to the same
// dot.
TEST(SdlWindowGeometry, WarpTargetMapsBackToTheSameDot) {
    for (const Viewport& view : {fitViewport(1280, 800), fitViewport(2000, 1300), fitViewport(500, 300)}) {
        for (int x = 0; x < kScreenWidth; x += 7) {
            for (int y = 0; y < kScreenHeight; y += 3) {
                const WindowPoint p = planeToWindow(view, x, y);
                const Dot dot = windowToPlane(view, p.x, p.y);
                ASSERT_EQ(dot.x, x);
                ASSERT_EQ(dot.y, y);
            }
        }
    }
}

namespace {

// Empties the key queue, so a later drain in the same test sees only what was fed in between.
std::vector<std::string> drain(WindowInput& input) {
    std::vector<std::string> keys;
    std::string key;
    while (input.takeKey(key)) keys.push_back(key);
    return keys;
}

Modifiers shift() {
    Modifiers m;
    m.shift = true;
    return m;
}

}  // namespace

// Each SDL key event is followed by its text, if it has any; the window
// feeds both in that order.
TEST(SdlWindowInput, KanaLockReplacesTheTextOfItsKeys) {
    WindowInput input;
    // The third argument marks an auto-repeat. Only a first press may switch the lock.
    input.keyDown(kScanScrollLock, {}, false);
    ASSERT_TRUE(input.kanaLock());
    input.keyDown(letter('c'), {}, false);
    input.text("c");
    input.keyDown(letter('z'), shift(), false);
    input.text("Z");
    input.keyDown(kScanSpace, {}, false);  // no kana: its text counts
    input.text(" ");
    Modifiers ctrl;
    ctrl.ctrl = true;
    input.keyDown(letter('x'), ctrl, false);  // Ctrl gives no kana and no text
    input.otherEvent();
    // The pad key queues its "7" on the press itself, so the text that follows must be dropped or
    // the digit would arrive twice.
    input.keyDown(kScanKp1 + 6, {}, false);  // the ten-key pad keeps its digits
    input.text("7");
    EXPECT_EQ(drain(input), (std::vector<std::string>{sjis("ｿ"), sjis("ｯ"), " ", "7"}));

    // A different toggle key from the one that set the lock: they all switch one shared state.
    input.keyDown(kScanInternational2, {}, false);
    EXPECT_FALSE(input.kanaLock());
    input.keyDown(letter('c'), {}, false);
    input.text("c");
    EXPECT_EQ(drain(input), (std::vector<std::string>{"c"}));
}

TEST(SdlWindowInput, TextAfterAKeyWithoutTextIsKept) {
    WindowInput input;
    // Num Lock off: the ten-key digit comes without text; an input method's
    // text after it is its own.
    input.keyDown(kScanKp1, {}, false);
    // Any event other than text ends the pad key's claim on the next text. Return, further down,
    // makes no such claim, so the "x" straight after it is kept.
    input.otherEvent();
    input.text("日本");
    input.keyDown(kScanReturn, {}, false);
    input.text("x");
    EXPECT_EQ(drain(input), (std::vector<std::string>{"1", sjis("日"), sjis("本"), "\r", "x"}));
}

// A two-byte character stays together as one key, and the half-width kana is the single byte B1.
// The yen sign becomes a backslash, and a character with no CP932 form, here é, is dropped rather
// than turned into "?".
TEST(SdlWindowInput, TextBecomesOneCp932KeyPerCharacter) {
    WindowInput input;
    input.text("a@~?ｱ全¥é");
    EXPECT_EQ(drain(input), (std::vector<std::string>{"a", "@", "~", "?", "\xB1", sjis("全"), "\\"}));
}

TEST(SdlWindowInput, WindowKeysAreKeptFromTheProgram) {
    WindowInput input;
    Modifiers alt;
    alt.alt = true;
    EXPECT_EQ(input.keyDown(kScanF12, {}, false), WindowKey::Screenshot);
    EXPECT_EQ(input.keyDown(kScanF12, {}, true), WindowKey::None);
    EXPECT_EQ(input.keyDown(kScanF11, {}, false), WindowKey::FullScreen);
    EXPECT_EQ(input.keyDown(kScanReturn, alt, false), WindowKey::FullScreen);
    EXPECT_EQ(input.keyDown(kScanScrollLock, {}, true), WindowKey::None);
    EXPECT_FALSE(input.kanaLock());                                // a held toggle does not flicker
    EXPECT_EQ(input.keyDown(kScanUp, {}, true), WindowKey::None);  // cursor keys repeat
    // Neither F11, F12 nor Alt+Return left a key behind. The repeated cursor key did, although
    // keyDown returned None for it: None means only that the window has nothing to do.
    EXPECT_EQ(drain(input), (std::vector<std::string>{ext(72)}));
}

// The second argument of button is true for the right button, the third is true for a press. Each
// takePointer hands out one button change with its own position, so the motions to 10,10 and 30,31
// that a change follows are never seen. The last motion shows once the changes are used up.
TEST(SdlWindowInput, ButtonChangesKeepTheirOrderAndPosition) {
    WindowInput input;
    input.motion({10, 10});
    input.button({20, 21}, false, true);
    input.motion({30, 31});
    input.button({40, 41}, true, true);
    input.button({50, 51}, false, false);
    input.button({60, 61}, true, false);
    input.motion({70, 71});
    const struct {
        int x, y;
        bool left, right;
    } expected[] = {{20, 21, true, false},
                    {40, 41, true, true},
                    {50, 51, false, true},
                    {60, 61, false, false},
                    {70, 71, false, false}};
    for (const auto& e : expected) {
        const PointerState p = input.takePointer();
        EXPECT_EQ(p.x, e.x);
        EXPECT_EQ(p.y, e.y);
        EXPECT_EQ(p.left, e.left);
        EXPECT_EQ(p.right, e.right);
    }
    // A warp moves the reported position at once, without waiting for a motion event.
    input.warp({5, 6});
    EXPECT_EQ(input.takePointer().x, 5);
}

TEST(SdlWindowInput, ClearForgetsQueuedInputButKeepsTheButtonsHeld) {
    WindowInput input;
    input.text("ab");
    input.button({1, 2}, false, true);
    input.button({3, 4}, true, true);
    input.clear();
    EXPECT_FALSE(input.pending());
    // With the queue gone, the state comes from the newest change that was dropped: both buttons
    // down at x = 3.
    const PointerState p = input.takePointer();
    EXPECT_TRUE(p.left);
    EXPECT_TRUE(p.right);
    EXPECT_EQ(p.x, 3);
}

// A prompt reads only keys: a click queued meanwhile must not end its waits
// (the wait would return at once for ever), while a loop that polls the
// pointer is woken by it.
TEST(SdlWindowInput, WaitsEndEarlyOnlyForInputTheProgramReads) {
    WindowInput input;
    input.button({1, 2}, false, true);
    input.button({1, 2}, false, false);
    EXPECT_TRUE(input.pending());
    EXPECT_FALSE(input.pendingForReader()) << "only keys were read";
    input.text("a");
    EXPECT_TRUE(input.pendingForReader()) << "a key is always read";
    std::string key;
    ASSERT_TRUE(input.takeKey(key));
    EXPECT_FALSE(input.pendingForReader());
    // A loop that polls the pointer and the keys, waiting after each: the
    // release still queued ends both waits.
    input.takePointer();
    // pendingForReader is not a plain query, because each call counts as one wait. Taking the
    // pointer makes queued button changes count for the next two calls, and the third returns
    // false although the release is still queued.
    EXPECT_TRUE(input.pendingForReader());
    EXPECT_TRUE(input.pendingForReader());
    EXPECT_FALSE(input.pendingForReader()) << "no pointer poll for two waits";
}
