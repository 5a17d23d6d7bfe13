// rokuro in an SDL2 window: the 640 x 400 picture scaled by a whole factor
// with the key strip under it, keys and the pointer turned into the
// program's key strings and plane dots, tones through SDL's audio queue.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/window/key_strip.h"
#include "backends/window/keymap.h"
#include "platform/backend/backend.h"

class SdlBackend final : public Backend {
public:
    // Opens the window; on failure says why in one line on stderr and
    // returns nullptr.
    static std::unique_ptr<SdlBackend> open();
    ~SdlBackend() override;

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
    void acknowledgeFatal() override;
    void screenShown(const ScreenKeys& keys) override;

private:
    SdlBackend() = default;

    // Moves everything SDL has queued into our own queues.
    void pump();
    void pumpIfDue();
    void handle(const SDL_Event& event);
    void handleKeyDown(const SDL_KeyboardEvent& key);
    // Once the window has been closed, the next call ends the program.
    void endIfClosed();

    void render();
    keymap::Viewport viewport() const;
    // A window position in renderer pixels (they differ on high-DPI screens).
    keymap::WindowPoint toRenderer(int windowX, int windowY) const;
    void updateTitle();
    // For a short while the title also shows a note (a screenshot's name).
    void showTitleNote(const std::string& note);
    void endTitleNoteIfDue();
    void drawKanaMarker(const keymap::Viewport& view);
    // The strip's place under the picture at `view` (empty when hidden).
    keymap::Viewport stripPlace(const keymap::Viewport& view) const;
    void drawStrip(const keymap::Viewport& view);
    // A left press at a renderer position: true when it fell on the strip
    // (a button there is pressed as its key).
    bool pressOnStrip(const keymap::WindowPoint& pixel);
    void toggleStrip();
    void toggleFullScreen();
    void saveScreenshot();
    bool openAudio();
    void reportFirstFrame();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> picture_;        // the last frame presented
    SDL_Texture* marker_ = nullptr;        // the kana lock's marker, made when first shown
    SDL_Texture* stripTexture_ = nullptr;  // the strip, redrawn when another screen is up
    bool stripShown_ = true;
    bool stripChanged_ = true;
    std::vector<window::StripButton> strip_;

    keymap::WindowInput input_;
    bool closeRequested_ = false;
    bool windowGoneSeen_ = false;  // the destroyed window has ended the program

    bool audioTried_ = false;
    SDL_AudioDeviceID audio_ = 0;
    int audioRate_ = 0;

    uint64_t lastPumpMs_ = 0;
    bool keyJustTaken_ = false;
    std::string titleNote_;
    uint64_t titleNoteUntilMs_ = 0;  // 0: no note
    bool reportFirstFrame_ = false;
};
