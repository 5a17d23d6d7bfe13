// The mouse driver behind screen/mouse: functions 0-8 and 10 of the classic
// register interface, over the installed backend's pointer.
#include "platform/services/mouse_driver.h"

#include <algorithm>

#include "platform/display/screen_model.h"
#include "platform/services/installed_backend.h"
#include "platform/services/pacing.h"
#include "platform/services/platform.h"
#include "platform/services/trace.h"

namespace {

// Index 0 of each array is the left button, 1 the right. The last member holds the position as the
// backend gave it, limited only when reported, so a new range applies from the next GetState.
// Press and release positions are limited when latched, and a later range change leaves them
// alone.
struct MouseDriver {
    int16_t minX = 0, maxX = kScreenWidth - 1, minY = 0, maxY = kScreenHeight - 1;
    PointerState last;
    int16_t presses[2] = {}, releases[2] = {};
    int16_t pressX[2] = {}, pressY[2] = {}, releaseX[2] = {}, releaseY[2] = {};

    int16_t clampX(int x) const { return static_cast<int16_t>(std::clamp<int>(x, minX, maxX)); }
    int16_t clampY(int y) const { return static_cast<int16_t>(std::clamp<int>(y, minY, maxY)); }
    // Both buttons held give 3.
    int16_t buttons() const { return static_cast<int16_t>((last.left ? 1 : 0) | (last.right ? 2 : 0)); }

    // Counts a button only when its state differs from the previous poll, so one held over several
    // polls counts once. Replacing last has to come after the loop, which compares against it.
    void see(const PointerState& p) {
        bool down[2] = {p.left, p.right}, was[2] = {last.left, last.right};
        for (int b = 0; b < 2; ++b) {
            if (down[b] && !was[b]) ++presses[b], pressX[b] = clampX(p.x), pressY[b] = clampY(p.y);
            if (!down[b] && was[b]) ++releases[b], releaseX[b] = clampX(p.x), releaseY[b] = clampY(p.y);
        }
        last = p;
    }
};

MouseDriver driver;

}  // namespace

void resetMouseDriver() { driver = MouseDriver{}; }

void mouseInterrupt(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    switch (static_cast<MouseFunction>(ax)) {
        case MouseFunction::Reset:
            // Without a mouse, the range, counters and pointer visibility stay as they were.
            if (!backend().hasMouse()) {
                ax = 0;
                bx = 0;
                return;
            }
            // Besides the counters, this puts the range back to the full screen.
            driver = MouseDriver{};
            screenModel().pointerVisible = false;
            backend().setPointerVisible(false);
            ax = -1;
            bx = 2;
            return;
        case MouseFunction::ShowPointer:
        case MouseFunction::HidePointer: {
            const bool show = static_cast<MouseFunction>(ax) == MouseFunction::ShowPointer;
            screenModel().pointerVisible = show;
            backend().setPointerVisible(show);
            return;
        }
        case MouseFunction::GetState: {
            PointerState p = backend().takePointer();
            // Only a button change is news to the program's wait loops: the
            // pointer itself is drawn by the window system, and counting its
            // motion as activity would keep a waiting program spinning.
            bool buttons = p.left != driver.last.left || p.right != driver.last.right;
            // Has to follow the comparison above, because see() overwrites the state it compares
            // with. This is also where presses and releases get counted: PressInfo and ReleaseInfo
            // do not poll, they report what GetState calls have seen.
            driver.see(p);
            pacing::noteInput(buttons);
            bx = driver.buttons();
            cx = driver.clampX(p.x);
            dx = driver.clampY(p.y);
            return;
        }
        case MouseFunction::SetPosition: {
            if (traceEnabled) traceCall("mouseSetPosition", {static_cast<double>(cx), static_cast<double>(dx)});
            // The target is limited first, so with a range of 100 to 500 a request for x 600 moves
            // the pointer to 500.
            int16_t x = driver.clampX(cx), y = driver.clampY(dx);
            backend().warpPointer(x, y);
            driver.last.x = x;
            driver.last.y = y;
            return;
        }
        case MouseFunction::PressInfo:
        case MouseFunction::ReleaseInfo: {
            // Any BX other than 1 selects the left button. Both b and press are taken before AX
            // and BX are overwritten with results.
            int b = bx == 1 ? 1 : 0;
            bool press = static_cast<MouseFunction>(ax) == MouseFunction::PressInfo;
            ax = driver.buttons();
            // Reading the count uses it up: it is zeroed below, so the next call reports only what
            // came after this one. The latched position stays.
            bx = press ? driver.presses[b] : driver.releases[b];
            cx = press ? driver.pressX[b] : driver.releaseX[b];
            dx = press ? driver.pressY[b] : driver.releaseY[b];
            (press ? driver.presses[b] : driver.releases[b]) = 0;
            return;
        }
        case MouseFunction::HorizontalRange:
        case MouseFunction::VerticalRange: {
            const bool horizontal = static_cast<MouseFunction>(ax) == MouseFunction::HorizontalRange;
            // The limits may come in either order: CX 500 and DX 100 give 100 to 500. std::clamp
            // needs the lower one first.
            int16_t lo = std::min(cx, dx), hi = std::max(cx, dx);
            (horizontal ? driver.minX : driver.minY) = lo;
            (horizontal ? driver.maxX : driver.maxY) = hi;
            return;
        }
        case MouseFunction::TextPointer:
        default:  // nothing to show, and no other function
            return;
    }
}
