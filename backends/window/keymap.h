// The window's keyboard and pointer geometry, kept free of SDL so it can be
// tested on its own. Scan codes are USB HID usage ids, which is what SDL's
// SDL_Scancode values are.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/backend/backend.h"

namespace keymap {

// USB HID usage ids of the keys the window treats specially.
enum Scan : int {
    kScanA = 4,
    kScanZ = 29,
    kScan1 = 30,
    kScan0 = 39,
    kScanReturn = 40,
    kScanEscape = 41,
    kScanBackspace = 42,
    kScanTab = 43,
    kScanSpace = 44,
    kScanMinus = 45,
    kScanEquals = 46,        // JIS: ^
    kScanLeftBracket = 47,   // JIS: @
    kScanRightBracket = 48,  // JIS: [
    kScanBackslash = 49,     // JIS: ]
    kScanNonUsHash = 50,     // JIS: ] on some keyboards
    kScanSemicolon = 51,
    kScanApostrophe = 52,  // JIS: :
    kScanGrave = 53,       // JIS: hankaku/zenkaku
    kScanComma = 54,
    kScanPeriod = 55,
    kScanSlash = 56,
    kScanF1 = 58,
    kScanF10 = 67,
    kScanF11 = 68,
    kScanF12 = 69,
    kScanScrollLock = 71,
    kScanInsert = 73,
    kScanHome = 74,
    kScanPageUp = 75,
    kScanDelete = 76,
    kScanEnd = 77,
    kScanPageDown = 78,
    kScanRight = 79,
    kScanLeft = 80,
    kScanDown = 81,
    kScanUp = 82,
    kScanKpDivide = 84,
    kScanKpMultiply = 85,
    kScanKpMinus = 86,
    kScanKpPlus = 87,
    kScanKpEnter = 88,
    kScanKp1 = 89,
    kScanKp9 = 97,
    kScanKp0 = 98,
    kScanKpPeriod = 99,
    kScanKpEquals = 103,
    kScanHelp = 117,
    kScanKpComma = 133,
    kScanInternational1 = 135,  // JIS: ro (\ _)
    kScanInternational2 = 136,  // JIS: katakana/hiragana
    kScanInternational3 = 137,  // JIS: yen
    kScanLang3 = 146,           // katakana
    kScanLang4 = 147,           // hiragana
};

// The key string of a key that does not arrive as text (Enter, BS, ESC,
// cursor keys, HELP, function and editing keys, the ten-key pad), or "" for
// a key whose string comes as text or that gives none.
std::string specialKey(int scan);

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool gui = false;
};

// Ctrl+Z as the control character 26 (undo), Ctrl+Y and Ctrl+Shift+Z as 25
// (redo), by key position; the Command (GUI) key does as Ctrl. "" for any
// other key or modifiers.
std::string controlKey(int scan, Modifiers modifiers);

// Keys the window keeps for itself: Alt+Enter and F11 (full screen), F12
// (screenshot), Ctrl+K (the key strip shown or hidden).
bool isWindowKey(int scan, Modifiers modifiers);

// True for the keys that switch the kana lock.
bool isKanaToggle(int scan);

// With the kana lock on: the half-width katakana (one CP932 byte) that the
// key gives in the JIS kana layout, or "" for a key without one.
std::string kanaKey(int scan, bool shift);

// Where the 640 x 400 picture lies in a window of the given pixel size:
// scaled by the largest whole factor that fits, centred. A window smaller
// than the picture gets it shrunk to fit, keeping its proportions. With
// `belowDots`, room for that many more rows of dots under the picture
// (the key strip) is kept at the same scale, and the two are centred
// together.
struct Viewport {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
Viewport fitViewport(int windowWidth, int windowHeight, int belowDots = 0);

// A window position (pixels, may be fractional) as a plane dot, clamped to
// 0..639, 0..399.
struct Dot {
    int x = 0;
    int y = 0;
};
Dot windowToPlane(const Viewport& view, double wx, double wy);

// True when a window position (pixels, may be fractional) lies on the
// picture rather than on the black margin around it.
bool onPicture(const Viewport& view, double wx, double wy);

// The window pixel at the centre of a plane dot.
struct WindowPoint {
    double x = 0;
    double y = 0;
};
WindowPoint planeToWindow(const Viewport& view, int x, int y);

// What the window does with a key it keeps for itself.
enum class WindowKey { None, FullScreen, Screenshot, ToggleStrip };

// The window's input in the order it happened: one queue of key strings and
// one of button changes, each change with the pointer position of its
// moment. Motion only moves the live position.
class WindowInput {
public:
    // A key went down. Keys the window keeps are not queued; their action
    // is returned (repeats of them do nothing).
    WindowKey keyDown(int scan, Modifiers modifiers, bool repeat);
    // Typed text (UTF-8): each character becomes one key, in CP932.
    void text(std::string_view utf8);
    // Any other event: a key's text, if any, comes before it.
    void otherEvent() { dropNextText_ = false; }
    void motion(Dot dot);
    // A button went down or up. A press off the picture (on the margin) is
    // dropped together with its release; a press on the picture is released
    // wherever the pointer is, at the clamped dot.
    void button(Dot dot, bool right, bool down, bool onPicture = true);
    // The program moved the pointer.
    void warp(Dot dot);

    // A button standing for a key (the key strip's) was pressed: the key
    // is queued as if typed.
    void pressKey(const std::string& key);

    bool takeKey(std::string& key);
    bool hasKey() const { return !keys_.empty(); }
    // The next button change, else the live position and buttons.
    PointerState takePointer();
    bool pending() const { return !keys_.empty() || !changes_.empty(); }
    // Called by each wait: true when input is queued that the program is
    // reading, so the wait ends at once. A key always is; a button change
    // only while the program polls the pointer (since the wait before the
    // last one: a loop that reads keys and the pointer may wait after each).
    // A loop that reads only keys, as a prompt does, would never take a
    // queued click, so its waits must not end early for it.
    bool pendingForReader();
    // Forgets all input not taken yet.
    void clear();

    bool kanaLock() const { return kanaLock_; }

private:
    std::deque<std::string> keys_;
    std::deque<PointerState> changes_;
    PointerState live_;      // live position; buttons after the last change taken
    bool leftDown_ = false;  // buttons after the last change queued
    bool rightDown_ = false;
    bool leftDropped_ = false;  // the button went down on the margin
    bool rightDropped_ = false;
    bool kanaLock_ = false;
    bool dropNextText_ = false;      // the key just queued also comes as text
    int waitsSincePointerPoll_ = 2;  // up to 2: none since the wait before the last
};

}  // namespace keymap
