#include "backends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/display/screen_model.h"
#include "platform/dos/dosfs.h"
#include "platform/services/backend_support.h"
#include "platform/text/cp932.h"
#include "platform/text/json_string.h"

// The page side (web/library.js). The waits give control back to the
// browser and resume the program when they end (ASYNCIFY imports).
extern "C" {
void rokuro_show(const uint8_t* rgba);
void rokuro_pointer_visible(int visible);
void rokuro_wait(int timeoutMs, int settled);
void rokuro_sleep(int ms);
void rokuro_tone(double frequency, double soundSeconds, double totalSeconds);
void rokuro_poll();
void rokuro_directory(const char* hostPath);
void rokuro_line_input(int reading, int number, int room, const char* prompt);
void rokuro_screen_keys(const char* json);
}

WebBackend::WebBackend()
    : picture_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0), rgba_(picture_.size() * 4, 0) {
    for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
}

keymap::Dot WebBackend::clampDot(int x, int y) {
    return {std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
}

// The canvas changes only when the browser gets control back, so a picture
// is kept here and put on the canvas just before each wait: long drawing
// costs no canvas updates that nobody could see.
void WebBackend::present(const Frame& frame) {
    if (std::equal(picture_.begin(), picture_.end(), frame.rgb)) return;
    std::copy_n(frame.rgb, picture_.size(), picture_.begin());
    pictureShown_ = false;
}

void WebBackend::showPicture() {
    if (pictureShown_) return;
    pictureShown_ = true;
    uint8_t* out = rgba_.data();
    for (uint32_t rgb : picture_) {
        out[0] = static_cast<uint8_t>(rgb >> 16);
        out[1] = static_cast<uint8_t>(rgb >> 8);
        out[2] = static_cast<uint8_t>(rgb);
        out += 4;
    }
    rokuro_show(rgba_.data());
}

void WebBackend::notePoll() { rokuro_poll(); }

bool WebBackend::takeKey(std::string& key) {
    notePoll();
    return input_.takeKey(key);
}

PointerState WebBackend::takePointer() {
    notePoll();
    return input_.takePointer();
}

// The page cannot move the user's pointer; the program's idea of it moves.
void WebBackend::warpPointer(int x, int y) { input_.warp(clampDot(x, y)); }

void WebBackend::setPointerVisible(bool visible) { rokuro_pointer_visible(visible ? 1 : 0); }

void WebBackend::waitInput(int timeoutMs) {
    reportDirectory();
    showPicture();
    if (input_.pendingForReader()) return;
    // With the picture shown, nothing is due until an event: sleep until
    // one comes (an occasional look costs nothing).
    const bool settled = pictureUpToDate();
    rokuro_wait(settled ? kSettledWaitMs : std::max(timeoutMs, 0), settled ? 1 : 0);
}

void WebBackend::playTone(double frequency, double soundSeconds, double totalSeconds) {
    showPicture();
    rokuro_tone(frequency, soundSeconds, totalSeconds);
}

uint64_t WebBackend::clockMs() { return static_cast<uint64_t>(emscripten_get_now()); }

void WebBackend::sleepMs(int ms) {
    showPicture();
    if (ms > 0) rokuro_sleep(ms);
}

void WebBackend::acknowledgeFatal() {
    // Only what happens from now on counts.
    showPicture();
    input_.clear();
    for (;;) {
        std::string key;
        if (input_.takeKey(key)) break;
        const PointerState p = input_.takePointer();
        if (p.left || p.right) break;
        rokuro_wait(500, 1);
    }
    input_.clear();
}

// The page opens a text field for touch keyboards while a line is read.
// The prompt goes along (the text row the reply is typed on, up to the
// cursor), for the field's label: with a soft keyboard up the picture may
// be too small to read it.
void WebBackend::lineInput(bool reading, bool number, int room) {
    std::string prompt;
    if (reading) {
        const ScreenModel& screen = screenModel();
        std::string row = screen.rowUtf8(screen.row);
        // The row in UTF-8 holds each cell once; cut at the cursor's column
        // by counting CP932 columns back from the row's own bytes.
        const std::string cp932 = sjis(row);
        prompt = utf8(cutToBytes(cp932, static_cast<std::size_t>(std::max(0, screen.column))));
    }
    rokuro_line_input(reading ? 1 : 0, number ? 1 : 0, room, prompt.c_str());
}

// The page builds its key strip from this: the screen's name and its keys
// as JSON, texts in UTF-8.
void WebBackend::screenShown(const ScreenKeys& keys) {
    shown_ = keys;
    std::string json = "{\"screen\":" + jsonString(keys.screen) + ",\"keys\":[";
    for (std::size_t i = 0; i < keys.keys.size(); ++i) {
        const ScreenKey& k = keys.keys[i];
        json += std::string(i ? "," : "") + "{\"cap\":" + jsonString(utf8(k.cap)) +
                ",\"label\":" + jsonString(utf8(k.label)) + ",\"onScreen\":" + (k.onScreen ? "true" : "false") + "}";
    }
    json += "]}";
    rokuro_screen_keys(json.c_str());
}

bool WebBackend::pressScreenKey(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= shown_.keys.size()) return false;
    input_.pressKey(shown_.keys[static_cast<std::size_t>(index)].key);
    return true;
}

int WebBackend::keyDown(int scan, int modifiers, bool repeat) {
    keymap::Modifiers m;
    m.shift = (modifiers & 1) != 0;
    m.ctrl = (modifiers & 2) != 0;
    m.alt = (modifiers & 4) != 0;
    m.gui = (modifiers & 8) != 0;
    switch (input_.keyDown(scan, m, repeat)) {
        case keymap::WindowKey::FullScreen: return 2;
        case keymap::WindowKey::Screenshot: return 3;
        case keymap::WindowKey::ToggleStrip: return 4;
        case keymap::WindowKey::None: break;
    }
    // Keys that give no text of their own are the page's to keep; so are
    // undo and redo, which would otherwise undo in the page's key field.
    if (keymap::isKanaToggle(scan) || !keymap::controlKey(scan, m).empty()) return 1;
    const std::string special = keymap::specialKey(scan);
    return !special.empty() && static_cast<unsigned char>(special[0]) < ' ' ? 1 : 0;
}

void WebBackend::reportDirectory() {
    std::string now = currentHostDirectory();
    if (now == directory_) return;
    directory_ = std::move(now);
    rokuro_directory(directory_.c_str());
}
