// The mouse module: every mouse request of the program goes through here.
// Two latches keep the driver in step: a driver once found is not looked for
// again, and show/hide requests are never repeated.
#pragma once

#include <cstdint>
#include <string>

struct MouseState {
    int16_t x = 0;
    int16_t y = 0;
    int16_t left = 0;   // -1 down, 0 up
    int16_t right = 0;  // -1 down, 0 up
};

struct MouseButtonInfo {
    int16_t count = 0;  // presses (or releases) since the last request
    int16_t x = 0;      // position of the last one
    int16_t y = 0;
    int16_t left = 0;  // current states, -1 down / 0 up
    int16_t right = 0;
};

void mouseDriverCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);
int16_t mousePresent();
void mouseReset();
void mouseSetRange(int16_t top, int16_t left, int16_t bottom, int16_t right);
void mouseShowCursor();
void mouseHideCursor();
void mouseSetPosition(int16_t x, int16_t y);
MouseState mouseGetState();
MouseButtonInfo mousePressInfo(int16_t button);
MouseButtonInfo mouseReleaseInfo(int16_t button);

enum class MouseButtons { Left, Both };

// Polls the keyboard and then the mouse, over and over, until a key comes or
// the left button (or either button) is down; returns the key ("" when none)
// and the mouse state of that last poll.
struct KeyOrPress {
    std::string key;
    MouseState mouse;
};
KeyOrPress waitForKeyOrPress(MouseButtons buttons = MouseButtons::Left);

// Polls the mouse while the left button (or either button) of `state` is
// down and returns the first state with it up: the position where a button
// is released is the one acted on. Returns `state` itself when it is up.
MouseState mouseWaitForRelease(MouseState state, MouseButtons buttons = MouseButtons::Left);

// Latches, for tests.
int16_t mouseCursorShown();
