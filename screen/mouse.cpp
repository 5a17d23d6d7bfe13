/*
 * Turns each mouse request into a driver call that passes four registers: the function number goes
 * in through ax, and the answers come back in the same variables. The request functions first go
 * through requireDriver, which ends in fatalError when no driver answers. The waiting functions at
 * the end are built on mouseGetState and return the state that ended the wait. Flags use -1 for
 * true and 0 for false throughout.
 */
#include "screen/mouse.h"

#include "platform/services/platform.h"

namespace {
// Latched at -1 only. While it is 0, every mousePresent call resets the driver again to look for
// it.
int16_t driverFound = 0;
int16_t cursorShown = 0;
int16_t buttonCount = 0;

void requireDriver() {
    if (!mousePresent()) fatalError(FileError::DeviceUnavailable);
}

int16_t number(MouseFunction f) { return static_cast<int16_t>(f); }

MouseButtonInfo buttonInfo(MouseFunction function, int16_t button) {
    requireDriver();
    int16_t ax = number(function), bx = button, cx = 0, dx = 0;
    // For press and release requests the driver gives the button states in ax and the count in bx,
    // whereas mouseGetState finds the states in bx. An ax of 2, for example, gives left 0 and
    // right -1.
    mouseDriverCall(ax, bx, cx, dx);
    MouseButtonInfo info;
    info.count = bx;
    info.x = cx;
    info.y = dx;
    info.left = (ax & 1) ? -1 : 0;
    info.right = (ax & 2) ? -1 : 0;
    return info;
}
}  // namespace

void mouseDriverCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) { mouseInterrupt(ax, bx, cx, dx); }

int16_t mousePresent() {
    // Returning early matters beyond speed: the test for a driver is itself a reset, which would
    // hide a pointer that is showing and leave cursorShown wrong.
    if (driverFound == -1) return -1;
    int16_t ax = number(MouseFunction::Reset), bx = 0, cx = 0, dx = 0;
    mouseDriverCall(ax, bx, cx, dx);
    driverFound = ax != 0 ? -1 : 0;
    buttonCount = bx;
    return driverFound;
}

void mouseReset() {
    requireDriver();
    int16_t ax = number(MouseFunction::Reset), bx = 0, cx = 0, dx = 0;
    mouseDriverCall(ax, bx, cx, dx);
    buttonCount = bx;
    cursorShown = 0;  // a reset leaves the pointer hidden
}

void mouseSetRange(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    requireDriver();
    // The driver takes one axis a call, least value in cx and greatest in dx, so left and right go
    // first, then top and bottom.
    int16_t ax = number(MouseFunction::HorizontalRange), bx = 0, cx = left, dx = right;
    mouseDriverCall(ax, bx, cx, dx);
    ax = number(MouseFunction::VerticalRange), bx = 0, cx = top, dx = bottom;
    mouseDriverCall(ax, bx, cx, dx);
}

void mouseShowCursor() {
    requireDriver();
    // The driver counts hide requests against show requests, so a repeated one would need an equal
    // number of opposites to undo.
    if (cursorShown != 0) return;
    int16_t ax = number(MouseFunction::ShowPointer), bx = 0, cx = 0, dx = 0;
    mouseDriverCall(ax, bx, cx, dx);
    cursorShown = -1;
}

void mouseHideCursor() {
    requireDriver();
    if (cursorShown == 0) return;
    int16_t ax = number(MouseFunction::HidePointer), bx = 0, cx = 0, dx = 0;
    mouseDriverCall(ax, bx, cx, dx);
    cursorShown = 0;
}

void mouseSetPosition(int16_t x, int16_t y) {
    requireDriver();
    int16_t ax = number(MouseFunction::SetPosition), bx = 0, cx = x, dx = y;
    mouseDriverCall(ax, bx, cx, dx);
}

MouseState mouseGetState() {
    requireDriver();
    int16_t ax = number(MouseFunction::GetState), bx = 0, cx = 0, dx = 0;
    mouseDriverCall(ax, bx, cx, dx);
    MouseState state;
    state.x = cx;
    state.y = dx;
    state.left = (bx & 1) ? -1 : 0;
    state.right = (bx & 2) ? -1 : 0;
    return state;
}

MouseButtonInfo mousePressInfo(int16_t button) { return buttonInfo(MouseFunction::PressInfo, button); }
MouseButtonInfo mouseReleaseInfo(int16_t button) { return buttonInfo(MouseFunction::ReleaseInfo, button); }

namespace {
bool isDown(const MouseState& s, MouseButtons buttons) {
    return s.left != 0 || (buttons == MouseButtons::Both && s.right != 0);
}
}  // namespace

KeyOrPress waitForKeyOrPress(MouseButtons buttons) {
    KeyOrPress input;
    do {
        // Both devices are read on every pass, so a key and a press can come back together and the
        // caller must settle which counts.
        input.key = readKey();
        input.mouse = mouseGetState();
    } while (input.key.empty() && !isDown(input.mouse, buttons));
    return input;
}

MouseState mouseWaitForRelease(MouseState state, MouseButtons buttons) {
    while (isDown(state, buttons)) state = mouseGetState();
    return state;
}

int16_t mouseCursorShown() { return cursorShown; }
