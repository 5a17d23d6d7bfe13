/*
 * Serves the program's input calls from the head of one queue of script items. A keyboard or mouse
 * call first asks quietCall whether it must stay silent; otherwise beginInputCall writes out the
 * snapshots waiting at the head, and the call then takes the item if it is of its kind. An item of
 * another kind stays queued and is counted by notTaken. Running out of items ends the run by
 * throwing ProgramEnd, so the front exists whenever beginInputCall returns.
 */
#include "backends/headless/headless_backend.h"

#include <unistd.h>

#include <cstdio>

#include "backends/headless/snapshots.h"

HeadlessBackend::HeadlessBackend(std::deque<ScriptItem> items, bool noMouse)
    : items_(std::move(items)), noMouse_(noMouse) {}

std::string currentDir() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

// Parsed in the body because parseScript also writes noMouse_: that member is declared after
// items_, so its default of false would overwrite the result of a call in the initializer list.
HeadlessBackend::HeadlessBackend(const std::string& script) { items_ = parseScript(script, currentDir(), noMouse_); }

void HeadlessBackend::beginInputCall() {
    // Relies on the order of ScriptItem::Kind: Screen and everything after it are snapshots, so a
    // new input kind must be placed before Screen.
    while (!items_.empty() && items_.front().kind >= ScriptItem::Screen) {
        ScriptItem item = items_.front();
        items_.pop_front();
        writeSnapshot(item, shown_);
    }
    if (items_.empty()) throw ProgramEnd{0};
}

void HeadlessBackend::notTaken() {
    if (++untaken_ < kStuckLimit) return;
    // quietCall comes here without beginInputCall, so the queue may be empty and front() must wait
    // for this test.
    if (items_.empty()) {
        std::fprintf(stderr,
                     "rokuro-headless: the script ran out, but the program has not asked for that kind of "
                     "input again in %ld input calls\n",
                     kStuckLimit);
        throw ProgramEnd{2};
    }
    const ScriptItem& head = items_.front();
    std::fprintf(stderr,
                 "rokuro-headless: script line %d (%s) was not taken in %ld input calls in a row; "
                 "the program is not reading that kind of input\n",
                 head.line, head.source.c_str(), kStuckLimit);
    throw ProgramEnd{2};
}

bool HeadlessBackend::takeKey(std::string& key) {
    if (quietCall(Poll::Keyboard)) return false;
    beginInputCall();
    ScriptItem& head = items_.front();
    if (head.kind == ScriptItem::Key) {
        key = head.key;
        consumed(Poll::Keyboard);
        return true;
    }
    if (head.kind == ScriptItem::Tap) {
        for (const ScreenKey& k : shown_.keys) {
            if (k.cap != head.key) continue;
            key = k.key;
            consumed(Poll::Keyboard);
            return true;
        }
        std::fprintf(stderr, "rokuro-headless: script line %d (%s): the %s screen has no such key\n", head.line,
                     head.source.c_str(), shown_.screen.c_str());
        throw ProgramEnd{2};
    }
    // With "idle 3" three keyboard calls get no key and the third drops the item; mouse calls do
    // not count it down.
    if (head.kind == ScriptItem::Idle) {
        // An idle gives the program nothing to act on: no quiet call after it.
        if (--head.count <= 0) items_.pop_front();
        taken();
        return false;
    }
    notTaken();
    return false;
}

// Takes at most one change per call, so a click, queued as Move, Down and Up, shows the program
// the pressed button before its release.
PointerState HeadlessBackend::takePointer() {
    if (quietCall(Poll::Mouse)) return pointer_;
    beginInputCall();
    const ScriptItem& head = items_.front();
    switch (head.kind) {
        case ScriptItem::Move:
            pointer_.x = head.x;
            pointer_.y = head.y;
            break;
        case ScriptItem::Down:
        case ScriptItem::Up: (head.right ? pointer_.right : pointer_.left) = head.kind == ScriptItem::Down; break;
        default: notTaken(); return pointer_;
    }
    consumed(Poll::Mouse);
    return pointer_;
}

void HeadlessBackend::warpPointer(int x, int y) {
    pointer_.x = x;
    pointer_.y = y;
}

void HeadlessBackend::runRemainingSnapshots() {
    while (!items_.empty()) {
        ScriptItem item = items_.front();
        items_.pop_front();
        writeSnapshot(item, shown_);
    }
}
