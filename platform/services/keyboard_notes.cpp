// The keyboard poll and the notes.
#include "platform/services/installed_backend.h"
#include "platform/services/pacing.h"
#include "platform/services/platform.h"
#include "platform/services/trace.h"

std::string readKey() {
    std::string key;
    bool got = backend().takeKey(key);
    pacing::noteInput(got);
    return got ? key : std::string();
}

namespace {
// What the installed backend was last told; cleared when another is
// installed.
ScreenKeys& screenTold() {
    static ScreenKeys told;
    return told;
}
}  // namespace

void forgetScreenShown() { screenTold() = {}; }

void showScreenKeys(const ScreenKeys& keys) {
    if (keys == screenTold()) return;
    screenTold() = keys;
    backend().screenShown(keys);
}

void playNote(const std::string& note) {
    if (traceEnabled) traceCallText("playNote", note);
    // Octave 4 at the default tempo 120: a quarter note lasts 0.5 s, of which
    // 7/8 sounds.
    double frequency = note == "C" ? 261.6255653 : 440.0;
    if (pacing::interactive && pacing::dirty) pacing::presentNow();
    backend().playTone(frequency, 0.4375, 0.5);
}
