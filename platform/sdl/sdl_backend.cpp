/*
 * Shows the program's picture in an SDL window and turns the window's events into the keys and
 * pointer states the program asks for. Events reach handle through pump or a wait, which queues
 * keys and button changes, tracks the pointer and notes a wish to close. The Backend calls then
 * take from those queues, and most of them end the program by an exception once closing was asked
 * for. The last picture presented is kept, so that exposures, resizes and screenshots need nothing
 * from the program. Since no other thread collects events, the window answers only while the
 * program keeps making these calls.
 */
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/platform.h"
#include "platform/png.h"

namespace {

constexpr const char* kTitle = " ミラフォルテンバーグス";
constexpr const char* kKanaTitle = " ミラフォルテンバーグス カナ";

// Relies on SDL numbering the left and right Ctrl, Shift, Alt and GUI keys without a gap.
bool isModifier(SDL_Scancode scan) { return scan >= SDL_SCANCODE_LCTRL && scan <= SDL_SCANCODE_RGUI; }

bool isAltEnter(const SDL_Keysym& key) {
    return (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.mod & KMOD_ALT) != 0;
}

// Keys the window keeps for itself: full screen and the screenshot.
bool isWindowKey(const SDL_Keysym& key) {
    return isAltEnter(key) || key.scancode == SDL_SCANCODE_F11 || key.scancode == SDL_SCANCODE_F12;
}

// Length in bytes of the UTF-8 character that starts with byte b.
int utf8Length(unsigned char b) {
    // The tests run from the highest lead byte down: 0xE3 fails the first, passes the second and
    // gives 3. A stray continuation byte such as 0x81 gives 1, so a caller still moves forward.
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

}  // namespace

// Returns null after printing the reason if any step fails. Once the object exists, an early
// return lets its destructor release whatever was made so far.
std::unique_ptr<SdlBackend> SdlBackend::open() {
    // SDL reads this hint when a texture is created, so it has to be set before that.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "rokuro: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlBackend> self(new SdlBackend);
    self->startMs_ = SDL_GetTicks64();
    const char* report = std::getenv("ROKURO_REPORT_FIRST_FRAME");
    self->reportFirstFrame_ = report && std::string(report) == "1";

    // Twice the plane when the desktop has room for it, else the plane itself.
    int scale = 2;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        (usable.w < 2 * kScreenWidth || usable.h < 2 * kScreenHeight)) {
        scale = 1;
    }
    self->window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     scale * kScreenWidth, scale * kScreenHeight,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (self->window_) self->renderer_ = SDL_CreateRenderer(self->window_, -1, 0);
    if (self->renderer_) {
        self->texture_ = SDL_CreateTexture(self->renderer_, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    }
    // Each step above runs only if the one before succeeded, so a missing texture stands for a
    // failed window or renderer too.
    if (!self->texture_) {
        std::fprintf(stderr, "rokuro: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(self->texture_, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(self->window_, kScreenWidth, kScreenHeight);
    SDL_ShowCursor(SDL_DISABLE);
    // Ordinary characters come in as SDL_TEXTINPUT events, which SDL sends only while text input
    // is on.
    SDL_StartTextInput();
    // Black, one 32-bit value per dot as in the texture. present compares with this buffer, so it
    // must have its full size before the first frame.
    self->picture_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    self->render();
    return self;
}

// Goes from the dependent to what it depends on: the texture belongs to the renderer and the
// renderer to the window. SDL_Quit comes last because the other calls need SDL running.
SdlBackend::~SdlBackend() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// ---- events ----------------------------------------------------------------

void SdlBackend::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

// The program polls keys and buttons between single drawing steps, tens of
// thousands of times a second while it animates: look at the window's
// events at most once a millisecond there.
void SdlBackend::pumpIfDue() {
    const uint64_t now = SDL_GetTicks64();
    if (now == lastPumpMs_) return;
    lastPumpMs_ = now;
    pump();
}

void SdlBackend::handle(const SDL_Event& event) {
    // A key that gave its string already is followed at once by its text;
    // anything in between means no text came for it.
    const bool dropText = dropNextText_;
    // Cleared before the dispatch because handleKeyDown may set it again, this time for the event
    // after this one.
    dropNextText_ = false;
    switch (event.type) {
    // Closing is only noted here; endIfClosed throws later, from a Backend call, so an event is
    // always handled to its end.
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: render(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_TEXTINPUT:
        if (!dropText) handleText(event.text.text);
        break;
    case SDL_MOUSEMOTION: {
        const keymap::Dot dot = toPlane(event.motion.x, event.motion.y);
        // Motion changes the position alone. The buttons in live_ change when takePointer hands
        // out a queued press or release, so the program can't see a button state ahead of its
        // turn.
        live_.x = dot.x;
        live_.y = dot.y;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: handleButton(event.button); break;
    default: break;
    }
}

void SdlBackend::handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    // Tested before anything else, so that Alt+Enter is not also queued as a Return key. Repeats
    // are swallowed too, or a held F11 would flip the window back and forth.
    if (isWindowKey(key) || keymap::isKanaToggle(key.scancode)) {
        if (event.repeat) return;
        if (key.scancode == SDL_SCANCODE_F12) {
            saveScreenshot();
        } else if (keymap::isKanaToggle(key.scancode)) {
            kanaLock_ = !kanaLock_;
            updateTitle();
        } else {
            toggleFullScreen();
        }
        return;
    }
    // With Ctrl, Alt or GUI held the kana table is passed over and the key is looked up as a
    // special key below.
    const bool plain = (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    if (kanaLock_ && plain) {
        std::string kana = keymap::kanaKey(key.scancode, (key.mod & KMOD_SHIFT) != 0);
        if (!kana.empty()) {
            keys_.push_back(std::move(kana));
            // The same key press may also send its Latin text; without this the program would get
            // both the kana and the letter.
            dropNextText_ = true;
            return;
        }
    }
    std::string special = keymap::specialKey(key.scancode);
    // Not a special key: if it types a character, that comes as text and handleText queues it.
    if (special.empty()) return;
    // Ten-key characters also arrive as text while Num Lock is on.
    dropNextText_ = static_cast<unsigned char>(special[0]) >= ' ';
    keys_.push_back(std::move(special));
}

void SdlBackend::handleText(const char* text) {
    for (const char* p = text; *p;) {
        int length = utf8Length(static_cast<unsigned char>(*p));
        std::string character;
        // Gathers one character, for example the three bytes E3 81 82. The test of *p stops at the
        // terminator if the text ends in the middle of a character.
        for (; length > 0 && *p; --length) character += *p++;
        // Japanese layouts type the yen sign and the overline where CP932
        // keeps the backslash and the tilde.
        if (character == "¥") character = "\\";
        if (character == "‾") character = "~";
        // Characters CP932 lacks are dropped rather than typed as "?".
        std::string key = sjis(character);
        // A question mark that was really typed also converts to "?", and the second comparison
        // lets it through.
        if (key.empty() || (key == "?" && character != "?")) continue;
        keys_.push_back(std::move(key));
    }
}

// Queues one entry per press or release, each with the position and the state of both buttons.
// Pressing left, then right while left is held, gives {left} and then {left, right}. A click that
// begins and ends between two polls is therefore still seen as two changes.
void SdlBackend::handleButton(const SDL_MouseButtonEvent& event) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (event.button == SDL_BUTTON_LEFT) {
        leftDown_ = down;
    } else if (event.button == SDL_BUTTON_RIGHT) {
        rightDown_ = down;
    } else {
        return;
    }
    const keymap::Dot dot = toPlane(event.x, event.y);
    PointerState change;
    change.x = dot.x;
    change.y = dot.y;
    change.left = leftDown_;
    change.right = rightDown_;
    buttonChanges_.push_back(change);
}

void SdlBackend::endIfClosed() {
    if (!closeRequested_) return;
    closeRequested_ = false;  // the program ends once; its own last calls go through
    throw ProgramEnd{0};
}

// ---- the Backend calls -----------------------------------------------------

void SdlBackend::present(const Frame& frame) {
    // Events are handled even when the picture turns out unchanged, so a program that only
    // presents still keeps its window alive.
    pump();
    endIfClosed();
    // An unchanged picture is already on screen (exposures redraw it).
    if (std::equal(picture_.begin(), picture_.end(), frame.rgb)) return;
    std::copy_n(frame.rgb, picture_.size(), picture_.begin());
    render();
}

bool SdlBackend::takeKey(std::string& key) {
    pumpIfDue();
    endIfClosed();
    // With no key waiting, the caller's string is left as it was.
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

// Gives one queued change per call, oldest first, and the live state once the queue is empty.
// After a press at (10,10), a move and a release at (50,50), three calls give the press at
// (10,10), the release at (50,50) and then the pointer at rest there.
PointerState SdlBackend::takePointer() {
    pumpIfDue();
    endIfClosed();
    if (!buttonChanges_.empty()) {
        const PointerState change = buttonChanges_.front();
        buttonChanges_.pop_front();
        live_.left = change.left;
        live_.right = change.right;
        return change;
    }
    return live_;
}

void SdlBackend::warpPointer(int x, int y) {
    // Set at once instead of waiting for SDL's motion event, so a takePointer right after this
    // already sees the new place, unless a button change is queued.
    live_.x = std::clamp(x, 0, kScreenWidth - 1);
    live_.y = std::clamp(y, 0, kScreenHeight - 1);
    const keymap::WindowPoint pixel = keymap::planeToWindow(viewport(), live_.x, live_.y);
    // Renderer pixels to window coordinates (they differ on high-DPI screens).
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    // The inverse of the ratio in toPlane: a window 640 wide with an output of 1280 gives 0.5, so
    // renderer pixel 300 becomes window coordinate 150.
    const double sx = outputW > 0 ? static_cast<double>(windowW) / outputW : 1.0;
    const double sy = outputH > 0 ? static_cast<double>(windowH) / outputH : 1.0;
    SDL_WarpMouseInWindow(window_, static_cast<int>(pixel.x * sx), static_cast<int>(pixel.y * sy));
}

void SdlBackend::setPointerVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlBackend::waitInput(int timeoutMs) {
    pump();
    endIfClosed();
    reportFirstFrame();
    // Input that is already queued must end the wait, since no new SDL event would announce it.
    if (!keys_.empty() || !buttonChanges_.empty()) return;
    SDL_Event event;
    // SDL takes a negative timeout as no limit; raised to 0 it becomes a single look. Any event
    // ends the wait, even one that queues no input, so callers can return before the time is up.
    if (SDL_WaitEventTimeout(&event, std::max(timeoutMs, 0))) {
        handle(event);
        pump();
    }
    endIfClosed();
}

void SdlBackend::playTone(double frequency, double soundSeconds, double totalSeconds) {
    pump();
    endIfClosed();
    // Fixed before the samples are computed, so that work counts as part of the note and doesn't
    // lengthen it.
    const uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(std::max(totalSeconds, 0.0) * 1000.0);
    // openAudio stands last, so a rest doesn't open the device. Rests, and notes without a device,
    // still take their full time in the loop below.
    if (soundSeconds > 0 && frequency > 0 && openAudio()) {
        const int count = static_cast<int>(soundSeconds * audioRate_);
        // At 44100 Hz the ramp is 220 samples. A tone of 400 samples gets 100 instead, so attack
        // and release don't meet; the lower bound of 1 keeps the envelope from dividing by zero.
        const int ramp = std::max(1, std::min(audioRate_ / 200, count / 4));  // 5 ms attack and release
        std::vector<int16_t> samples(static_cast<size_t>(count));
        // A soft square: its first odd harmonics only, so it rings rather
        // than buzzes.
        const double step = 2.0 * M_PI * frequency / audioRate_;
        for (int i = 0; i < count; ++i) {
            double wave = 0;
            // Harmonics at or above half the sample rate would fold back as false tones. For 5000
            // Hz at 44100, 5000 and 15000 are kept and 25000 is left out.
            for (int k = 1; k <= 7 && k * frequency < audioRate_ / 2.0; k += 2) wave += std::sin(k * step * i) / k;
            const double envelope = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(count - i) / ramp});
            // The four harmonics add up to at most 1 + 1/3 + 1/5 + 1/7, about 1.68, so a sample
            // stays within about 11000 and can't overflow 16 bits.
            samples[static_cast<size_t>(i)] = static_cast<int16_t>(wave * envelope * 0.2 * 32767.0);
        }
        // Never let tones pile up behind a device that plays late.
        if (SDL_GetQueuedAudioSize(audio_) > static_cast<Uint32>(audioRate_ / 4 * sizeof(int16_t))) {
            SDL_ClearQueuedAudio(audio_);
        }
        // SDL copies the samples into its queue, so the vector may go at the end of this block.
        SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    }
    // Wait out the note while keeping the window alive and the input queued.
    for (;;) {
        // Silences the rest of the note before endIfClosed throws.
        if (closeRequested_ && audio_) SDL_ClearQueuedAudio(audio_);
        endIfClosed();
        const uint64_t now = SDL_GetTicks64();
        if (now >= end) break;
        SDL_Event event;
        // An event can end this wait early, so the loop looks at the clock again each time.
        if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now))) handle(event);
    }
}

uint64_t SdlBackend::clockMs() { return SDL_GetTicks64(); }

void SdlBackend::sleepMs(int ms) {
    // A negative ms would turn into a huge unsigned delay: -1 would be about 49 days.
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

// Returns on a key, a mouse press or a close, and doesn't call endIfClosed, so closing the window
// here throws nothing.
void SdlBackend::acknowledgeFatal() {
    // Only what happens from now on counts.
    pump();
    keys_.clear();
    buttonChanges_.clear();
    closeRequested_ = false;
    render();
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 500)) continue;
        switch (event.type) {
        case SDL_QUIT: return;
        case SDL_MOUSEBUTTONDOWN: return;
        case SDL_KEYDOWN:
            // Modifiers and window keys don't dismiss the message, so it can be saved with F12 or
            // viewed in full screen first; handle below carries those keys out.
            if (!isModifier(event.key.keysym.scancode) && !isWindowKey(event.key.keysym)) return;
            break;
        default: break;
        }
        handle(event);
        if (closeRequested_) return;
    }
}

void SdlBackend::kanaLockChanged(bool on) {
    kanaLock_ = on;
    updateTitle();
}

// ---- the window ------------------------------------------------------------

keymap::Viewport SdlBackend::viewport() const {
    // Measured in renderer pixels and anew on each call, so a resize leaves no old value behind.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return keymap::fitViewport(w, h);
}

keymap::Dot SdlBackend::toPlane(int windowX, int windowY) const {
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    const double sx = windowW > 0 ? static_cast<double>(outputW) / windowW : 1.0;
    const double sy = windowH > 0 ? static_cast<double>(outputH) / windowH : 1.0;
    // The centre of the window pixel the pointer is on.
    return keymap::windowToPlane(viewport(), (windowX + 0.5) * sx, (windowY + 0.5) * sy);
}

void SdlBackend::render() {
    SDL_UpdateTexture(texture_, nullptr, picture_.data(), kScreenWidth * static_cast<int>(sizeof(uint32_t)));
    const keymap::Viewport view = viewport();
    const SDL_Rect target{view.x, view.y, view.w, view.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Blackens what the picture doesn't cover; SDL doesn't promise the old contents after a
    // present, so this is done every time.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void SdlBackend::updateTitle() { SDL_SetWindowTitle(window_, kanaLock_ ? kKanaTitle : kTitle); }

void SdlBackend::toggleFullScreen() {
    fullScreen_ = !fullScreen_;
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    render();
}

// The picture as rokuro-YYYYMMDD-HHMMSS.png in the current directory; a
// second one within the same second gets a number instead of replacing it.
void SdlBackend::saveScreenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("rokuro-") + stamp + ".png";
    std::error_code error;
    // The first name has no number, the next ones end in -2, -3 and so on. With an error code
    // given, exists returns false on failure instead of throwing, which ends the loop.
    for (int n = 2; std::filesystem::exists(name, error); ++n) {
        name = std::string("rokuro-") + stamp + "-" + std::to_string(n) + ".png";
    }
    // Writes the stored picture in the plane's own size, without the window's scaling or borders.
    if (!writePng(name, picture_.data(), kScreenWidth, kScreenHeight)) {
        std::fprintf(stderr, "rokuro: cannot write %s\n", name.c_str());
    }
}

bool SdlBackend::openAudio() {
    // The device is tried once; after a failure later tones are silent at once instead of trying
    // again.
    if (audioTried_) return audio_ != 0;
    audioTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert for the device, so 16-bit mono samples fit. No
    // callback is set, which is what lets playTone use SDL_QueueAudio.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) return false;
    audioRate_ = have.freq;
    // SDL opens a device paused; without this the queue would never play.
    SDL_PauseAudioDevice(audio_, 0);
    return true;
}

// With ROKURO_REPORT_FIRST_FRAME=1: the time from start-up until the program
// first waits for input, its first screen shown.
void SdlBackend::reportFirstFrame() {
    if (!reportFirstFrame_) return;
    // waitInput calls this each time, so the flag is dropped to report once.
    reportFirstFrame_ = false;
    const auto epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    std::fprintf(stderr, "rokuro: first frame %llu ms after start, at %lld ms since the epoch\n",
                 static_cast<unsigned long long>(SDL_GetTicks64() - startMs_), static_cast<long long>(epochMs));
}
