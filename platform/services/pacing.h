// Window pacing shared by every backend. The picture is marked dirty on
// every change and presented at most once per display frame: at input calls,
// every few thousand drawing operations during long drawing (where the host
// shows it then), and at each animation step. Busy polls that find nothing
// sleep in the backend until an event or the next frame. Headless backends
// skip all of it.
#pragma once

#include <cstddef>

namespace pacing {

extern bool interactive;         // cached backend().interactive()
extern bool checksWhileDrawing;  // interactive, and the host shows pictures while drawing
extern bool dirty;
extern bool drewSinceInput;
extern unsigned opsUntilClockCheck;

void frameCheck();

// Called by every operation that changes the picture.
inline void noteDrawing() {
    dirty = true;
    drewSinceInput = true;
    if (checksWhileDrawing && --opsUntilClockCheck == 0) frameCheck();
}

// The same for count operations done as one batch.
inline void noteDrawings(std::size_t count) {
    dirty = true;
    drewSinceInput = true;
    if (!checksWhileDrawing) return;
    if (opsUntilClockCheck > count) {
        opsUntilClockCheck -= static_cast<unsigned>(count);  // count < opsUntilClockCheck
    } else {
        frameCheck();
    }
}

void noteInputInWindow(bool gotSomething);

// Called after every input poll; gotSomething = a key or a pointer change.
// Inline, since headless runs and benchmarks poll at every vertex.
inline void noteInput(bool gotSomething) {
    if (interactive) noteInputInWindow(gotSomething);
}

// Composes and presents the picture now.
void presentNow();

void reset();

}  // namespace pacing
