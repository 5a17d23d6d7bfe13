// The headless backend: an in-memory screen fed by a script of keys,
// pointer changes and snapshot requests, on a fake clock.
#pragma once

#include <deque>
#include <string>

#include "backends/headless/script.h"
#include "platform/backend/backend.h"

class HeadlessBackend : public Backend {
public:
    // Consecutive input calls that may leave the head of the queue untaken
    // before the run is given up as stuck.
    static constexpr long kStuckLimit = 1000000;

    HeadlessBackend(std::deque<ScriptItem> items, bool noMouse);
    // Parses `script` itself, snapshot paths relative to the process's
    // current directory.
    explicit HeadlessBackend(const std::string& script);

    void present(const Frame&) override {}
    bool takeKey(std::string& key) override;
    PointerState takePointer() override;
    void warpPointer(int x, int y) override;
    void setPointerVisible(bool visible) override { pointerVisible_ = visible; }
    void waitInput(int) override {}
    void playTone(double, double, double) override {}
    uint64_t clockMs() override { return clock_; }
    void sleepMs(int ms) override { clock_ += ms > 0 ? static_cast<uint64_t>(ms) : 0; }
    bool interactive() const override { return false; }
    void acknowledgeFatal() override {}
    bool hasMouse() const override { return !noMouse_; }
    void screenShown(const ScreenKeys& keys) override { shown_ = keys; }

    // Runs every snapshot line still queued (at the end of the run).
    void runRemainingSnapshots();

    bool pointerVisible() const { return pointerVisible_; }
    const PointerState& pointer() const { return pointer_; }
    size_t pending() const { return items_.size(); }

private:
    // Runs the snapshot lines at the head; ends the run on an empty queue.
    void beginInputCall();
    void notTaken();
    void taken() { untaken_ = 0; }
    // After a keyboard (or mouse) call has taken a line, mouse (or keyboard)
    // calls are quiet until the next call of the taking kind: the program
    // acts on the line, whatever it polls meanwhile, before the script goes
    // on. A long run of quiet calls ends it too: the program now waits for
    // the other kind only (a click that opened a prompt).
    static constexpr long kQuietLimit = 1000;
    enum class Poll { None, Keyboard, Mouse };
    void consumed(Poll by) {
        items_.pop_front();
        taken();
        lastTaker_ = by;
        quietCalls_ = 0;
    }
    bool quietCall(Poll call) {
        if (lastTaker_ == Poll::None) return false;
        if (lastTaker_ == call || ++quietCalls_ > kQuietLimit) {
            lastTaker_ = Poll::None;
            return false;
        }
        notTaken();
        return true;
    }

    std::deque<ScriptItem> items_;
    ScreenKeys shown_;  // the screen last shown and its keys
    bool noMouse_ = false;
    bool pointerVisible_ = false;
    PointerState pointer_;
    uint64_t clock_ = 0;
    long untaken_ = 0;
    Poll lastTaker_ = Poll::None;
    long quietCalls_ = 0;
};

// The process's working directory ("." if it cannot be read).
std::string currentDir();

// The runner: rokuro-headless --script FILE [--trace FILE] [--cwd DIR].
int runHeadless(int argc, char** argv);
