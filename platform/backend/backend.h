// The seam between the shared platform code and the machine it runs on: the
// SDL window, the headless script runner, the web page, or any other host.
// It is kept tiny on purpose (present a picture, poll input, wait, sound,
// time); everything the program sees (plane, palette, text layer, keys,
// mouse driver) is shared code above it.
//
// The contract, for whoever writes a backend:
// - A backend's main creates it, hands it to installBackend
//   (platform/services/backend_support.h, the one services header a backend
//   includes) and calls runProgram (core/program.h). Only a backend touches
//   the host (SDL, the DOM, the host's input).
// - No backend calls exit(). To end the program, an input or wait call
//   throws ProgramEnd{status} (the window closed, a script ran out); the
//   program ends the same way after a fatal error (status 3). runProgram
//   catches it and returns the status.
// - takeKey hands out keys as the program reads them, CP932 bytes: one byte
//   for a character key (ASCII, half-width katakana with the kana lock), 13
//   Enter, 8 Backspace, 27 ESC, 32 Space; two bytes for a full-width
//   character; "\0" and a second byte for the keys without a character:
//   72 / 80 / 75 / 77 for the cursor keys up / down / left / right, 79 for
//   HELP.
// - hasMouse() == false runs the machine without a mouse driver: the
//   program's first mouse reset fails, it reports ERR=68 and ends with
//   status 3.
// - interactive() == true switches on what only a person watching needs:
//   the picture is presented at input calls, every few thousand drawing
//   operations and at each animation step (at most once per display frame),
//   polls that find nothing sleep in waitInput, notes and the fatal report
//   show the picture first, and the animation waits for the next frame.
//   Headless runs answer false and get none of it.
// - showsWhileDrawing() == false, for a host that shows a picture only once
//   the program waits (the web page), leaves out the presents during long
//   drawing, which nobody could see: the picture is presented at the next
//   input call, note or animation step as before.
// - present may be called from inside any other call of the backend: the
//   services present from input polls, and a backend may ask for it itself
//   (presentIfChanged, e.g. in takeKey before a slow look at the host).
// NullBackend (null_backend.h) does nothing, and is what stands in until a
// backend is installed: a new backend starts as a copy of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PointerState {
    int x = 0;
    int y = 0;
    bool left = false;
    bool right = false;
};

// A finished picture: 640 x 400 pixels, 0x00RRGGBB, rows from the top.
struct Frame {
    const uint32_t* rgb = nullptr;
    bool pointerVisible = false;
};

// The screen that is up and its keys, for a host that offers keys of its own
// outside the picture (a key strip, touch buttons). Each key: the key string
// it stands for (as takeKey hands keys out), the key as printed ("I",
// "HELP"), what it does and whether the screen shows a button for it; texts
// in CP932.
struct ScreenKey {
    std::string key;
    std::string cap;
    std::string label;
    bool onScreen = false;
    bool operator==(const ScreenKey&) const = default;
};
struct ScreenKeys {
    std::string screen;  // "drawing", "measure", "slices", ...
    std::vector<ScreenKey> keys;
    bool operator==(const ScreenKeys&) const = default;
};

// Thrown to leave the program from anywhere: the window was closed, a
// headless script ran out, or a fatal error was reported. Caught by
// runProgram.
struct ProgramEnd {
    int status;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Show a finished picture.
    virtual void present(const Frame& frame) = 0;

    // Input, called once per readKey / mouse state poll of the program.
    // takeKey hands out the next key when the input order allows it.
    // takePointer returns the pointer state to report (applying the next
    // pointer event, if any).
    virtual bool takeKey(std::string& key) = 0;
    virtual PointerState takePointer() = 0;
    virtual void warpPointer(int x, int y) = 0;
    virtual void setPointerVisible(bool visible) = 0;

    // Idle wait: block until input may have arrived or timeoutMs passed.
    virtual void waitInput(int timeoutMs) = 0;

    // A tone of the given frequency sounding for soundSeconds out of
    // totalSeconds; returns when totalSeconds have passed.
    virtual void playTone(double frequency, double soundSeconds, double totalSeconds) = 0;

    virtual uint64_t clockMs() = 0;
    virtual void sleepMs(int ms) = 0;

    // True in the window: pacing, progressive presents and waits are real.
    virtual bool interactive() const = 0;
    // False where a picture presented during long drawing would not be seen.
    virtual bool showsWhileDrawing() const { return true; }

    // After a fatal error has been shown: the window waits for a key, a
    // click or closing; headless returns at once.
    virtual void acknowledgeFatal() = 0;

    // False to run as without a mouse driver (the driver's reset fails).
    virtual bool hasMouse() const { return true; }

    // The program reads a line (a name, a number) from the keys until this
    // is called again with reading false; `room`: the columns its row has
    // left for the reply. For a host that offers a text field of its own.
    virtual void lineInput(bool /*reading*/, bool /*number*/, int /*room*/) {}

    // Another screen is up (told once per change, before it waits for input).
    virtual void screenShown(const ScreenKeys& /*keys*/) {}
};
