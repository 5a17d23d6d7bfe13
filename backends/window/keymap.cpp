/*
 * Turns key positions, typed text and pointer events into the program's key strings and plane
 * dots, and converts between window pixels and the picture. WindowInput keeps two queues: keyDown,
 * text and pressKey fill one, button the other, and takeKey and takePointer empty them one entry
 * at a time. A queued key with a printable string makes the next text() call be ignored, so events
 * must be passed on in the order they happen. The conversions take the Viewport that fitViewport
 * works out.
 */
#include "backends/window/keymap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/backend/screen_size.h"
#include "platform/text/cp932.h"

namespace keymap {

namespace {

// Two bytes, a zero and then the code. The zero is added by count because a "\0" literal would end
// as a C string before it.
std::string extended(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// One half-width katakana written in UTF-8 (U+FF61..U+FF9F) as its single
// CP932 byte (0xA1..0xDF); both ranges run in the same order.
std::string halfWidthKana(const char* utf8) {
    // Takes exactly three UTF-8 bytes, without checking. For ｱ, EF BD B1 decodes to U+FF71, and
    // 0xFF71 - 0xFF61 + 0xA1 gives the byte 0xB1.
    const auto* b = reinterpret_cast<const unsigned char*>(utf8);
    const uint32_t cp = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    return std::string(1, static_cast<char>(cp - 0xFF61u + 0xA1u));
}

struct KanaKey {
    int scan;
    const char* plain;
    const char* shifted;  // nullptr: Shift gives the plain kana
};

// The JIS kana layout by key position. The comments name the key's legend
// on a JIS keyboard where it differs from the US one.
constexpr KanaKey kKanaLayout[] = {
    {kScan1, "ﾇ", nullptr},
    {kScan1 + 1, "ﾌ", nullptr},
    {kScan1 + 2, "ｱ", "ｧ"},
    {kScan1 + 3, "ｳ", "ｩ"},
    {kScan1 + 4, "ｴ", "ｪ"},
    {kScan1 + 5, "ｵ", "ｫ"},
    {kScan1 + 6, "ﾔ", "ｬ"},
    {kScan1 + 7, "ﾕ", "ｭ"},
    {kScan1 + 8, "ﾖ", "ｮ"},
    {kScan0, "ﾜ", "ｦ"},
    {kScanMinus, "ﾎ", nullptr},
    {kScanEquals, "ﾍ", nullptr},          // ^
    {kScanInternational3, "ｰ", nullptr},  // yen
    {kScanA + ('q' - 'a'), "ﾀ", nullptr},
    {kScanA + ('w' - 'a'), "ﾃ", nullptr},
    {kScanA + ('e' - 'a'), "ｲ", "ｨ"},
    {kScanA + ('r' - 'a'), "ｽ", nullptr},
    {kScanA + ('t' - 'a'), "ｶ", nullptr},
    {kScanA + ('y' - 'a'), "ﾝ", nullptr},
    {kScanA + ('u' - 'a'), "ﾅ", nullptr},
    {kScanA + ('i' - 'a'), "ﾆ", nullptr},
    {kScanA + ('o' - 'a'), "ﾗ", nullptr},
    {kScanA + ('p' - 'a'), "ｾ", nullptr},
    {kScanLeftBracket, "ﾞ", nullptr},  // @
    {kScanRightBracket, "ﾟ", "｢"},     // [
    {kScanA + ('a' - 'a'), "ﾁ", nullptr},
    {kScanA + ('s' - 'a'), "ﾄ", nullptr},
    {kScanA + ('d' - 'a'), "ｼ", nullptr},
    {kScanA + ('f' - 'a'), "ﾊ", nullptr},
    {kScanA + ('g' - 'a'), "ｷ", nullptr},
    {kScanA + ('h' - 'a'), "ｸ", nullptr},
    {kScanA + ('j' - 'a'), "ﾏ", nullptr},
    {kScanA + ('k' - 'a'), "ﾉ", nullptr},
    {kScanA + ('l' - 'a'), "ﾘ", nullptr},
    {kScanSemicolon, "ﾚ", nullptr},
    {kScanApostrophe, "ｹ", nullptr},  // :
    {kScanBackslash, "ﾑ", "｣"},       // ]
    {kScanNonUsHash, "ﾑ", "｣"},       // ]
    {kScanA + ('z' - 'a'), "ﾂ", "ｯ"},
    {kScanA + ('x' - 'a'), "ｻ", nullptr},
    {kScanA + ('c' - 'a'), "ｿ", nullptr},
    {kScanA + ('v' - 'a'), "ﾋ", nullptr},
    {kScanA + ('b' - 'a'), "ｺ", nullptr},
    {kScanA + ('n' - 'a'), "ﾐ", nullptr},
    {kScanA + ('m' - 'a'), "ﾓ", nullptr},
    {kScanComma, "ﾈ", "､"},
    {kScanPeriod, "ﾙ", "｡"},
    {kScanSlash, "ﾒ", "･"},
    {kScanInternational1, "ﾛ", nullptr},  // ro
};

}  // namespace

std::string specialKey(int scan) {
    switch (scan) {
        case kScanReturn:
        case kScanKpEnter: return "\r";
        case kScanBackspace: return "\b";
        case kScanEscape: return "\x1b";
        case kScanTab: return "\t";
        case kScanUp: return extended(72);
        case kScanDown: return extended(80);
        case kScanLeft: return extended(75);
        case kScanRight: return extended(77);
        case kScanEnd:
        case kScanF1:
        case kScanHelp: return extended(79);
        case kScanHome: return extended(71);
        case kScanPageUp: return extended(73);
        case kScanPageDown: return extended(81);
        case kScanInsert: return extended(82);
        case kScanDelete: return extended(83);
        // The ten-key pad gives its characters whatever the Num Lock state.
        case kScanKp0: return "0";
        case kScanKpPeriod: return ".";
        case kScanKpPlus: return "+";
        case kScanKpMinus: return "-";
        case kScanKpMultiply: return "*";
        case kScanKpDivide: return "/";
        case kScanKpEquals: return "=";
        case kScanKpComma: return ",";
        default: break;
    }
    // Relies on the pad's 1 to 9 having consecutive scan codes: 93 gives '1' + 4, "5". The 0 comes
    // after the 9 and so has its own case.
    if (scan >= kScanKp1 && scan <= kScanKp9) return std::string(1, static_cast<char>('1' + scan - kScanKp1));
    // F2..F10 as the extended codes 60..68; F1 is HELP, F11 and F12 belong
    // to the window.
    if (scan > kScanF1 && scan <= kScanF10) return extended(60 + scan - (kScanF1 + 1));
    return "";
}

std::string controlKey(int scan, Modifiers modifiers) {
    // Ctrl, or the Command key as a Mac has it, alone of the modifiers
    // besides Shift.
    if (modifiers.ctrl == modifiers.gui || modifiers.alt) return "";
    if (scan == kScanZ) return modifiers.shift ? "\x19" : "\x1a";
    if (scan == kScanA + ('y' - 'a') && !modifiers.shift) return "\x19";
    return "";
}

bool isWindowKey(int scan, Modifiers modifiers) {
    return scan == kScanF11 || scan == kScanF12 || (scan == kScanA + ('k' - 'a') && modifiers.ctrl) ||
           ((scan == kScanReturn || scan == kScanKpEnter) && modifiers.alt);
}

bool isKanaToggle(int scan) {
    return scan == kScanInternational2 || scan == kScanLang3 || scan == kScanLang4 || scan == kScanScrollLock;
}

std::string kanaKey(int scan, bool shift) {
    for (const KanaKey& key : kKanaLayout) {
        // Shift on a key without a shifted kana falls back to the plain one, so the result is
        // empty only for a key missing from the table.
        if (key.scan == scan) return halfWidthKana(shift && key.shifted ? key.shifted : key.plain);
    }
    return "";
}

Viewport fitViewport(int windowWidth, int windowHeight, int belowDots) {
    // At least one pixel each way keeps the resulting view at least 1 x 1, so windowToPlane can
    // divide by its size.
    const int w = std::max(windowWidth, 1);
    const int h = std::max(windowHeight, 1);
    const int dotsHigh = kScreenHeight + std::max(belowDots, 0);
    // Whole-number division: a 1280 x 800 window with 40 dots below gives min(2, 800 / 440) = 1,
    // so the picture is 640 x 400 at (320, 180). A result of 0 means the dots do not fit at full
    // size.
    const int scale = std::min(w / kScreenWidth, h / dotsHigh);
    Viewport view;
    int below = 0;
    if (scale >= 1) {
        view.w = kScreenWidth * scale;
        view.h = kScreenHeight * scale;
        below = (dotsHigh - kScreenHeight) * scale;
    } else if (w * dotsHigh <= h * kScreenWidth) {
        // The width is the tighter limit, compared by cross-multiplying to avoid fractions. A 320
        // x 400 window with 40 dots below gets a 320 x 200 picture and 20 pixels under it, at y =
        // 90.
        view.w = w;
        view.h = std::max(1, w * kScreenHeight / kScreenWidth);
        below = w * (dotsHigh - kScreenHeight) / kScreenWidth;
    } else {
        // The height is the tighter limit. An 800 x 220 window with 40 dots below gets a 320 x 200
        // picture at x = 240, and the remaining 20 pixels go below it.
        view.h = std::max(1, h * kScreenHeight / dotsHigh);
        view.w = std::max(1, h * kScreenWidth / dotsHigh);
        below = h - view.h;
    }
    view.x = (w - view.w) / 2;
    view.y = (h - view.h - below) / 2;
    return view;
}

Dot windowToPlane(const Viewport& view, double wx, double wy) {
    const double px = std::floor((wx - view.x) * kScreenWidth / view.w);
    const double py = std::floor((wy - view.y) * kScreenHeight / view.h);
    // Clamped while still a double, so a position far outside the window cannot overflow the
    // conversion to int.
    return {static_cast<int>(std::clamp(px, 0.0, kScreenWidth - 1.0)),
            static_cast<int>(std::clamp(py, 0.0, kScreenHeight - 1.0))};
}

bool onPicture(const Viewport& view, double wx, double wy) {
    // The right and bottom edges are outside: a point at view.x + view.w would be plane column
    // 640.
    return wx >= view.x && wx < view.x + view.w && wy >= view.y && wy < view.y + view.h;
}

WindowPoint planeToWindow(const Viewport& view, int x, int y) {
    // Aiming at the middle of the dot makes windowToPlane return the same dot: at double size with
    // no margin, x = 10 gives 21, and 21 / 2 floors to 10.
    return {view.x + (x + 0.5) * view.w / kScreenWidth, view.y + (y + 0.5) * view.h / kScreenHeight};
}

void WindowInput::pressKey(const std::string& key) {
    dropNextText_ = false;
    keys_.push_back(key);
}

WindowKey WindowInput::keyDown(int scan, Modifiers modifiers, bool repeat) {
    dropNextText_ = false;
    if (isWindowKey(scan, modifiers) || isKanaToggle(scan)) {
        // A held toggle key must not flip the kana lock again and again.
        if (repeat) return WindowKey::None;
        if (scan == kScanF12) return WindowKey::Screenshot;
        if (modifiers.ctrl && scan == kScanA + ('k' - 'a')) return WindowKey::ToggleStrip;
        if (isKanaToggle(scan)) {
            kanaLock_ = !kanaLock_;
            return WindowKey::None;
        }
        return WindowKey::FullScreen;
    }
    // With Ctrl, Alt or the GUI key held the kana layout is passed over, so Ctrl+Z still gives
    // undo while the lock is on. Shift does not count, as it picks the small kana.
    const bool plain = !modifiers.ctrl && !modifiers.alt && !modifiers.gui;
    std::string key = kanaLock_ && plain ? kanaKey(scan, modifiers.shift) : "";
    if (key.empty()) key = controlKey(scan, modifiers);
    if (key.empty()) key = specialKey(scan);
    // Nothing is queued for such a key here; a letter with the lock off gets its string from
    // text().
    if (key.empty()) return WindowKey::None;
    // Kana keys, and the ten-key pad while Num Lock is on, also send their
    // plain character as text right after the key.
    dropNextText_ = static_cast<unsigned char>(key[0]) >= ' ';
    // The flag is worked out before the move, which gives up the string's contents. "5" and the
    // kana bytes set it; "\r" and the extended keys, whose first byte is 0, do not. The cast keeps
    // kana bytes from comparing as negative where char is signed.
    keys_.push_back(std::move(key));
    return WindowKey::None;
}

void WindowInput::text(std::string_view utf8) {
    // The whole call is ignored, not just one character, and only once.
    if (dropNextText_) {
        dropNextText_ = false;
        return;
    }
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = utf8Length(utf8, i);
        std::string character(utf8.substr(i, length));
        // Advanced before the `continue` below, or a dropped character would be met forever.
        i += length;
        // Japanese layouts type the yen sign and the overline where CP932
        // keeps the backslash and the tilde.
        if (character == "¥") character = "\\";
        if (character == "‾") character = "~";
        // Characters CP932 lacks are dropped rather than typed as "?".
        std::string key = sjis(character);
        if (key.empty() || (key == "?" && character != "?")) continue;
        keys_.push_back(std::move(key));
    }
}

void WindowInput::motion(Dot dot) {
    dropNextText_ = false;
    live_.x = dot.x;
    live_.y = dot.y;
}

void WindowInput::button(Dot dot, bool right, bool down, bool onPicture) {
    // The live position follows even when the button change itself is dropped.
    motion(dot);
    bool& dropped = right ? rightDropped_ : leftDropped_;
    // Only a press decides, and the flag holds until the release. A press on the margin is thus
    // lost with its release, while a release on the margin after a press on the picture is still
    // queued.
    if (down) dropped = !onPicture;
    if (dropped) {
        if (!down) dropped = false;
        return;
    }
    (right ? rightDown_ : leftDown_) = down;
    // Each change carries both buttons, so a right press while the left is held is queued with
    // both down.
    PointerState change;
    change.x = dot.x;
    change.y = dot.y;
    change.left = leftDown_;
    change.right = rightDown_;
    changes_.push_back(change);
}

// Unlike motion, this leaves dropNextText_ alone, since it is no event from the user. Changes
// already queued keep their own positions.
void WindowInput::warp(Dot dot) {
    live_.x = dot.x;
    live_.y = dot.y;
}

bool WindowInput::takeKey(std::string& key) {
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

PointerState WindowInput::takePointer() {
    waitsSincePointerPoll_ = 0;
    if (changes_.empty()) return live_;
    const PointerState change = changes_.front();
    changes_.pop_front();
    // Only the buttons are carried over. The live position may already be newer than this
    // change's, and going back to it would make the pointer jump.
    live_.left = change.left;
    live_.right = change.right;
    return change;
}

// Call it once for each wait, as it counts them. After takePointer sets the count to 0, the next
// two calls look at queued changes and the third looks only at keys.
bool WindowInput::pendingForReader() {
    const bool pointerRead = waitsSincePointerPoll_ < 2;
    if (!pointerRead || ++waitsSincePointerPoll_ > 2) waitsSincePointerPoll_ = 2;
    return !keys_.empty() || (pointerRead && !changes_.empty());
}

void WindowInput::clear() {
    keys_.clear();
    changes_.clear();
    // The live buttons catch up with the changes just thrown away, so a button still held reads as
    // down. The kana lock and the margin flags stay as they were.
    live_.left = leftDown_;
    live_.right = rightDown_;
    dropNextText_ = false;
}

}  // namespace keymap
