// rokuro in a web page: the 640 x 400 picture on a canvas, the page's key,
// pointer and touch events turned into the program's key strings and plane
// dots (through the window's own key map), notes through WebAudio, and the
// program's waits handed back to the browser (ASYNCIFY) until an event or a
// timeout. The page side is backends/web/library.js and backends/web/page/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/window/keymap.h"
#include "platform/backend/backend.h"
#include "platform/backend/screen_size.h"

class WebBackend final : public Backend {
public:
    WebBackend();

    void present(const Frame& frame) override;
    bool takeKey(std::string& key) override;
    PointerState takePointer() override;
    void warpPointer(int x, int y) override;
    void setPointerVisible(bool visible) override;
    void waitInput(int timeoutMs) override;
    void playTone(double frequency, double soundSeconds, double totalSeconds) override;
    uint64_t clockMs() override;
    void sleepMs(int ms) override;
    bool interactive() const override { return true; }
    // The canvas changes only when the browser gets control back.
    bool showsWhileDrawing() const override { return false; }
    void acknowledgeFatal() override;
    void lineInput(bool reading, bool number, int room) override;
    void screenShown(const ScreenKeys& keys) override;

    // The page's events, in the order they happen.
    int keyDown(int scan, int modifiers, bool repeat);
    void text(const char* utf8) { input_.text(utf8); }
    void otherEvent() { input_.otherEvent(); }
    void motion(int x, int y) { input_.motion(clampDot(x, y)); }
    void button(int x, int y, bool right, bool down) { input_.button(clampDot(x, y), right, down); }
    bool kanaLock() const { return input_.kanaLock(); }
    // A button of the page's key strip: the shown screen's key number
    // `index`, queued as if typed (false for no such key).
    bool pressScreenKey(int index);

private:
    static keymap::Dot clampDot(int x, int y);
    // Sleeps while waiting for input with nothing left to show.
    static constexpr int kSettledWaitMs = 1000;

    // Puts the last picture presented on the canvas, if it is not there yet.
    void showPicture();
    // Tells the page the current directory when it has changed.
    void reportDirectory();
    // While the program works between two polls, for the page's timing.
    void notePoll();

    keymap::WindowInput input_;
    std::vector<uint32_t> picture_;  // the last frame presented
    std::vector<uint8_t> rgba_;      // the same as canvas bytes
    bool pictureShown_ = false;
    std::string directory_;
    ScreenKeys shown_;  // the screen last shown and its keys
};
