#include "platform/services/pacing.h"

#include <algorithm>
#include <cmath>

#include "platform/display/screen_model.h"
#include "platform/services/backend_support.h"
#include "platform/services/installed_backend.h"
#include "platform/services/platform.h"

namespace pacing {

bool interactive = false;
bool checksWhileDrawing = false;
bool dirty = false;
bool drewSinceInput = false;
unsigned opsUntilClockCheck = 1;

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr unsigned kOpsPerClockCheck = 2048;
double nextFrameMs = 0;
double nextStepMs = 0;
int idleStreak = 0;
// Empty polls sleep only once nothing has happened for this long: a wait
// loop reaches it at once, while a drawing that polls between steps that
// happen to draw nothing (the animation's first step of a cut profile) never
// does.
constexpr double kSpinMs = 3;
double lastActivityMs = 0;
uint32_t frameBuffer[kScreenWidth * kScreenHeight];
}  // namespace

void reset() {
    interactive = backend().interactive();
    checksWhileDrawing = interactive && backend().showsWhileDrawing();
    dirty = true;
    drewSinceInput = false;
    opsUntilClockCheck = kOpsPerClockCheck;
    nextFrameMs = 0;
    nextStepMs = 0;
    idleStreak = 0;
    lastActivityMs = 0;
}

void presentNow() {
    screenModel().compose(frameBuffer);
    backend().present(Frame{frameBuffer, screenModel().pointerVisible});
    dirty = false;
    nextFrameMs = static_cast<double>(backend().clockMs()) + kFrameMs;
}

void frameCheck() {
    opsUntilClockCheck = kOpsPerClockCheck;
    if (dirty && static_cast<double>(backend().clockMs()) >= nextFrameMs) presentNow();
}

void noteInputInWindow(bool gotSomething) {
    bool idle = !gotSomething && !drewSinceInput;
    drewSinceInput = false;
    idleStreak = idle ? idleStreak + 1 : 0;
    double now = static_cast<double>(backend().clockMs());
    if (!idle) lastActivityMs = now;
    if (dirty && now >= nextFrameMs) {
        presentNow();
        now = static_cast<double>(backend().clockMs());
    }
    // Empty polls in a row with nothing drawn between, for a few ms: the
    // program is waiting for input, so sleep until an event or the next frame.
    if (idleStreak >= 2 && now - lastActivityMs >= kSpinMs) {
        double until = dirty ? nextFrameMs - now : 16.0;
        int ms = static_cast<int>(std::ceil(std::clamp(until, 1.0, 16.0)));
        backend().waitInput(ms);
    }
}

}  // namespace pacing

bool pictureUpToDate() { return !pacing::dirty; }

void presentIfChanged() {
    if (pacing::dirty) pacing::presentNow();
}

void presentAnimationStep() {
    if (!pacing::interactive) return;
    pacing::presentNow();
    double now = static_cast<double>(backend().clockMs());
    if (pacing::nextStepMs > now) {
        backend().sleepMs(static_cast<int>(std::ceil(pacing::nextStepMs - now)));
        now = pacing::nextStepMs;
    }
    pacing::nextStepMs = now + pacing::kFrameMs;
}
