#include "backends/sdl/sdl_backend.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "backends/sdl/x11_watch.h"
#include "backends/window/window_parts.h"
#include "platform/backend/screen_size.h"
#include "platform/display/png.h"
#include "platform/services/backend_support.h"
#include "platform/text/cp932.h"
#include "texts/texts.h"

namespace {

// The window's title, UTF-8, with the kana lock's mark while it is on.
std::string windowTitle(bool kana) {
    return utf8(text(TextId::TitleBar)) + (kana ? utf8(text(TextId::WindowKanaMark)) : "");
}

// Taken as the process starts, for the start-up report.
const auto processStart = std::chrono::steady_clock::now();

bool isModifier(SDL_Scancode scan) { return scan >= SDL_SCANCODE_LCTRL && scan <= SDL_SCANCODE_RGUI; }

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Mesa's software rasterisers (llvmpipe without a GPU, as under Xvfb) cost
// several times more per frame than SDL's own software renderer.
bool isSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software"));
}

// Without a GPU device node OpenGL can only be a software rasteriser, and
// finding that out by making a context costs about a tenth of a second of
// start-up: go straight to SDL's software renderer then.
bool hasGpuDevice() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        (void)entry;
        return true;
    }
    return false;
}

// How long the title names a screenshot just saved.
constexpr uint64_t kTitleNoteMs = 2000;

// ALSA reports every device it fails to open on stderr; without a sound
// card that is a screenful of lines. SDL links ALSA itself, so its handler
// setter is looked up in the copy already loaded.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
}

keymap::Modifiers modifiersOf(Uint16 mod) {
    keymap::Modifiers modifiers;
    modifiers.shift = (mod & KMOD_SHIFT) != 0;
    modifiers.ctrl = (mod & KMOD_CTRL) != 0;
    modifiers.alt = (mod & KMOD_ALT) != 0;
    modifiers.gui = (mod & KMOD_GUI) != 0;
    return modifiers;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::open() {
    // Only real displays: without one SDL would fall back to an invisible
    // off-screen window. A driver named in SDL_VIDEODRIVER is used as asked.
    if (!isSet("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (isSet("DISPLAY")) drivers = "x11";
        if (isSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            std::fprintf(stderr,
                         "rokuro: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n");
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // SDL's software renderer draws straight into the window's shared memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "rokuro: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlBackend> self(new SdlBackend);
    self->stripShown_ = window::stripSetting();
    const int below = self->stripShown_ ? window::kStripHeight : 0;
    const char* report = std::getenv("ROKURO_REPORT_FIRST_FRAME");
    self->reportFirstFrame_ = report && std::string(report) == "1";

    // Twice the plane when the desktop has room for it, else the plane itself.
    int scale = 2;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        (usable.w < 2 * kScreenWidth || usable.h < 2 * (kScreenHeight + below))) {
        scale = 1;
    }
    self->window_ = SDL_CreateWindow(windowTitle(false).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     scale * kScreenWidth, scale * (kScreenHeight + below),
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    const bool chosenByHand = isSet("SDL_RENDER_DRIVER");
    if (self->window_)
        self->renderer_ =
            SDL_CreateRenderer(self->window_, -1, chosenByHand || hasGpuDevice() ? 0 : SDL_RENDERER_SOFTWARE);
    if (self->renderer_ && !chosenByHand && isSoftwareGl(self->renderer_)) {
        SDL_DestroyRenderer(self->renderer_);
        self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (self->renderer_) {
        self->texture_ = SDL_CreateTexture(self->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                           kScreenWidth, kScreenHeight);
    }
    if (!self->texture_) {
        std::fprintf(stderr, "rokuro: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(self->texture_, SDL_ScaleModeNearest);
    self->stripTexture_ = SDL_CreateTexture(self->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                            window::kStripWidth, window::kStripHeight);
    if (self->stripTexture_) SDL_SetTextureScaleMode(self->stripTexture_, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(self->window_, kScreenWidth, kScreenHeight);
    watchX11Window(self->window_);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    self->picture_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    self->render();
    return self;
}

SdlBackend::~SdlBackend() {
    // A window destroyed from outside must get no more requests: SDL_Quit
    // puts back Xlib's own error handler, which ends the process over them.
    // The process is ending anyway.
    if (x11WindowGone()) return;
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (marker_) SDL_DestroyTexture(marker_);
    if (stripTexture_) SDL_DestroyTexture(stripTexture_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// ---- events ----------------------------------------------------------------

void SdlBackend::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    endTitleNoteIfDue();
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
    if (event.type == SDL_TEXTINPUT) {
        input_.text(event.text.text);
        return;
    }
    // Raw window-system events stand between a key and its text: they must
    // not count as another event.
    if (event.type == SDL_SYSWMEVENT) {
        noteWindowSystemEvent(event);
        return;
    }
    input_.otherEvent();
    switch (event.type) {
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
        case SDL_MOUSEMOTION: {
            const keymap::WindowPoint pixel = toRenderer(event.motion.x, event.motion.y);
            input_.motion(keymap::windowToPlane(viewport(), pixel.x, pixel.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT) {
                const keymap::WindowPoint pixel = toRenderer(event.button.x, event.button.y);
                if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) pressOnStrip(pixel);
                const keymap::Viewport view = viewport();
                input_.button(keymap::windowToPlane(view, pixel.x, pixel.y), event.button.button == SDL_BUTTON_RIGHT,
                              event.type == SDL_MOUSEBUTTONDOWN, keymap::onPicture(view, pixel.x, pixel.y));
            }
            break;
        default: break;
    }
}

void SdlBackend::handleKeyDown(const SDL_KeyboardEvent& event) {
    const bool kanaLock = input_.kanaLock();
    switch (input_.keyDown(event.keysym.scancode, modifiersOf(event.keysym.mod), event.repeat != 0)) {
        case keymap::WindowKey::FullScreen: toggleFullScreen(); break;
        case keymap::WindowKey::Screenshot: saveScreenshot(); break;
        case keymap::WindowKey::ToggleStrip: toggleStrip(); break;
        case keymap::WindowKey::None: break;
    }
    if (input_.kanaLock() != kanaLock) {
        updateTitle();
        render();
    }
}

void SdlBackend::endIfClosed() {
    if (x11WindowGone() && !windowGoneSeen_) {
        windowGoneSeen_ = true;
        closeRequested_ = true;
    }
    if (!closeRequested_) return;
    closeRequested_ = false;  // the program ends once; its own last calls go through
    throw ProgramEnd{0};
}

// ---- the Backend calls -----------------------------------------------------

void SdlBackend::present(const Frame& frame) {
    pump();
    endIfClosed();
    // An unchanged picture is already on screen (exposures redraw it).
    if (std::equal(picture_.begin(), picture_.end(), frame.rgb)) return;
    std::copy_n(frame.rgb, picture_.size(), picture_.begin());
    render();
}

// A poll that finds no key reads everything the window system has first:
// a dialog throwing away waiting keys must also get the keys typed in the
// same instant as the one that opened it.
bool SdlBackend::takeKey(std::string& key) {
    if (input_.hasKey()) {
        pumpIfDue();
    } else {
        // Right after a key has been taken, the keys typed together with it
        // may still be on their way through the X server.
        if (keyJustTaken_) {
            presentIfChanged();
            x11RoundTrip();
        }
        pump();
    }
    endIfClosed();
    keyJustTaken_ = input_.takeKey(key);
    return keyJustTaken_;
}

PointerState SdlBackend::takePointer() {
    pumpIfDue();
    endIfClosed();
    return input_.takePointer();
}

void SdlBackend::warpPointer(int x, int y) {
    const keymap::Dot dot{std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
    input_.warp(dot);
    // The real pointer is not taken away from another program the user is in.
    if (SDL_GetKeyboardFocus() != window_ && SDL_GetMouseFocus() != window_) return;
    const keymap::WindowPoint pixel = keymap::planeToWindow(viewport(), dot.x, dot.y);
    // Renderer pixels to window coordinates (they differ on high-DPI screens).
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    const double sx = outputW > 0 ? static_cast<double>(windowW) / outputW : 1.0;
    const double sy = outputH > 0 ? static_cast<double>(windowH) / outputH : 1.0;
    SDL_WarpMouseInWindow(window_, static_cast<int>(pixel.x * sx), static_cast<int>(pixel.y * sy));
}

void SdlBackend::setPointerVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlBackend::waitInput(int timeoutMs) {
    pump();
    endIfClosed();
    reportFirstFrame();
    if (input_.pendingForReader()) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(timeoutMs, 0))) {
        handle(event);
        pump();
    }
    endIfClosed();
}

void SdlBackend::playTone(double frequency, double soundSeconds, double totalSeconds) {
    pump();
    endIfClosed();
    const uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(std::max(totalSeconds, 0.0) * 1000.0);
    if (soundSeconds > 0 && frequency > 0 && openAudio()) {
        const std::vector<int16_t> samples = window::toneSamples(frequency, soundSeconds, audioRate_);
        // Never let tones pile up behind a device that plays late.
        if (SDL_GetQueuedAudioSize(audio_) > static_cast<Uint32>(audioRate_ / 4 * sizeof(int16_t))) {
            SDL_ClearQueuedAudio(audio_);
        }
        SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    }
    // Wait out the note while keeping the window alive and the input queued.
    for (;;) {
        if (closeRequested_ && audio_) SDL_ClearQueuedAudio(audio_);
        endIfClosed();
        const uint64_t now = SDL_GetTicks64();
        if (now >= end) break;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now))) handle(event);
        endTitleNoteIfDue();
    }
}

uint64_t SdlBackend::clockMs() { return SDL_GetTicks64(); }

void SdlBackend::sleepMs(int ms) {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

void SdlBackend::acknowledgeFatal() {
    // Only what happens from now on counts; a close asked for already ends it.
    pump();
    input_.clear();
    render();
    while (!closeRequested_ && !x11WindowGone()) {
        endTitleNoteIfDue();
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        if (event.type == SDL_MOUSEBUTTONDOWN) break;
        if (event.type == SDL_KEYDOWN && !isModifier(event.key.keysym.scancode) &&
            !keymap::isWindowKey(event.key.keysym.scancode, modifiersOf(event.key.keysym.mod))) {
            break;
        }
        handle(event);
    }
    closeRequested_ = false;
    input_.clear();
}

// ---- the window ------------------------------------------------------------

keymap::Viewport SdlBackend::viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return keymap::fitViewport(w, h, stripShown_ ? window::kStripHeight : 0);
}

keymap::Viewport SdlBackend::stripPlace(const keymap::Viewport& view) const {
    if (!stripShown_) return {view.x, view.y + view.h, view.w, 0};
    return {view.x, view.y + view.h, view.w, view.h * window::kStripHeight / kScreenHeight};
}

void SdlBackend::screenShown(const ScreenKeys& keys) {
    strip_ = window::stripLayout(keys);
    stripChanged_ = true;
    if (stripShown_) render();
}

void SdlBackend::drawStrip(const keymap::Viewport& view) {
    const keymap::Viewport place = stripPlace(view);
    if (place.h <= 0 || !stripTexture_) return;
    if (stripChanged_) {
        const std::vector<uint32_t> dots = window::stripPicture(strip_);
        SDL_UpdateTexture(stripTexture_, nullptr, dots.data(),
                          window::kStripWidth * static_cast<int>(sizeof(uint32_t)));
        stripChanged_ = false;
    }
    const SDL_Rect target{place.x, place.y, place.w, place.h};
    SDL_RenderCopy(renderer_, stripTexture_, nullptr, &target);
}

bool SdlBackend::pressOnStrip(const keymap::WindowPoint& pixel) {
    const keymap::Viewport place = stripPlace(viewport());
    if (place.h <= 0 || pixel.x < place.x || pixel.x >= place.x + place.w || pixel.y < place.y ||
        pixel.y >= place.y + place.h) {
        return false;
    }
    const int x = static_cast<int>((pixel.x - place.x) * window::kStripWidth / place.w);
    const int y = static_cast<int>((pixel.y - place.y) * window::kStripHeight / place.h);
    if (const window::StripButton* button = window::stripButtonAt(strip_, x, y)) input_.pressKey(button->key.key);
    return true;
}

// Shows or hides the strip, keeping the choice for the next start; a window
// of its own size (not full screen or maximised) grows or shrinks by it.
void SdlBackend::toggleStrip() {
    const keymap::Viewport before = viewport();
    stripShown_ = !stripShown_;
    window::keepStripSetting(stripShown_);
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const int scale = std::max(1, before.h / kScreenHeight);
        SDL_SetWindowSize(window_, w,
                          std::max(kScreenHeight, h + (stripShown_ ? 1 : -1) * scale * window::kStripHeight));
    }
    render();
}

keymap::WindowPoint SdlBackend::toRenderer(int windowX, int windowY) const {
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    const double sx = windowW > 0 ? static_cast<double>(outputW) / windowW : 1.0;
    const double sy = windowH > 0 ? static_cast<double>(outputH) / windowH : 1.0;
    // The centre of the window pixel the pointer is on.
    return {(windowX + 0.5) * sx, (windowY + 0.5) * sy};
}

void SdlBackend::render() {
    SDL_UpdateTexture(texture_, nullptr, picture_.data(), kScreenWidth * static_cast<int>(sizeof(uint32_t)));
    const keymap::Viewport view = viewport();
    const SDL_Rect target{view.x, view.y, view.w, view.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    drawStrip(view);
    if (input_.kanaLock()) drawKanaMarker(view);
    SDL_RenderPresent(renderer_);
}

// "カナ" in the bottom right corner of the margin, in the wider of the
// bottom and the right strip, as large as the picture's dots but no larger
// than the strip. Without a margin there is no marker (the title shows the
// lock).
void SdlBackend::drawKanaMarker(const keymap::Viewport& view) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Beside the strip, not over it.
    const keymap::Viewport strip = stripPlace(view);
    const keymap::Viewport where = window::kanaMarkerPlace({view.x, view.y, view.w, view.h + strip.h}, w, h);
    if (where.w <= 0) return;
    if (!marker_) {
        const std::vector<uint32_t> dots = window::kanaMarkerPicture();
        marker_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, window::kMarkerWidth,
                                    window::kMarkerHeight);
        if (!marker_) return;
        SDL_UpdateTexture(marker_, nullptr, dots.data(), window::kMarkerWidth * static_cast<int>(sizeof(uint32_t)));
    }
    const SDL_Rect place{where.x, where.y, where.w, where.h};
    SDL_RenderCopy(renderer_, marker_, nullptr, &place);
}

void SdlBackend::updateTitle() {
    std::string title = windowTitle(input_.kanaLock());
    if (titleNoteUntilMs_ != 0) title += "  " + titleNote_;
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlBackend::showTitleNote(const std::string& note) {
    titleNote_ = note;
    titleNoteUntilMs_ = std::max<uint64_t>(SDL_GetTicks64() + kTitleNoteMs, 1);
    updateTitle();
}

void SdlBackend::endTitleNoteIfDue() {
    if (titleNoteUntilMs_ == 0 || SDL_GetTicks64() < titleNoteUntilMs_) return;
    titleNoteUntilMs_ = 0;
    updateTitle();
}

void SdlBackend::toggleFullScreen() {
    const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    render();
}

// The picture as rokuro-YYYYMMDD-HHMMSS.png in the current directory; a
// second one within the same second gets a number instead of replacing it.
void SdlBackend::saveScreenshot() {
    std::error_code error;
    const std::string name = window::screenshotName(
        std::time(nullptr), [&error](const std::string& n) { return std::filesystem::exists(n, error); });
    if (!writePng(name, picture_.data(), kScreenWidth, kScreenHeight)) {
        std::fprintf(stderr, "rokuro: cannot write %s\n", name.c_str());
        showTitleNote("cannot write " + name);
        return;
    }
    const std::filesystem::path where = std::filesystem::absolute(name, error);
    std::printf("rokuro: screenshot saved as %s\n", (error ? name : where.string()).c_str());
    std::fflush(stdout);
    showTitleNote(name);
}

bool SdlBackend::openAudio() {
    if (audioTried_) return audio_ != 0;
    audioTried_ = true;
    silenceAlsa();
    // Without a usable device the notes are waited out silently; one line
    // says so.
    const auto complain = [] {
        std::fprintf(stderr, "rokuro: no audio device, notes are silent (%s)\n", SDL_GetError());
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        complain();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
        complain();
        return false;
    }
    audioRate_ = have.freq;
    SDL_PauseAudioDevice(audio_, 0);
    return true;
}

// With ROKURO_REPORT_FIRST_FRAME=1: the time from start-up until the program
// first waits for input, its first screen shown.
void SdlBackend::reportFirstFrame() {
    if (!reportFirstFrame_) return;
    reportFirstFrame_ = false;
    const auto epochMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::fprintf(stderr, "rokuro: first frame %llu ms after start, at %lld ms since the epoch\n",
                 static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now() - processStart)
                                                     .count()),
                 static_cast<long long>(epochMs));
}
