// The seam between the shared platform code and the machine it runs on: the
// SDL window, the headless script runner, or any other host. It is kept tiny
// on purpose (present a picture, poll input, wait, sound, time); everything
// the program sees (plane, palette, text layer, keys, mouse driver) is shared
// code above it. A backend's main installs it with installBackend
// (platform/services/platform.h) and calls runProgram.
#pragma once

#include <cstdint>
#include <string>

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

    // After a fatal error has been shown: the window waits for a key, a
    // click or closing; headless returns at once.
    virtual void acknowledgeFatal() = 0;

    // False to run as without a mouse driver (the driver's reset fails).
    virtual bool hasMouse() const { return true; }

    // The program reads a line (a name, a number) from the keys until this
    // is called again with reading false; `room`: the columns its row has
    // left for the reply. For a host that offers a text field of its own.
    virtual void lineInput(bool /*reading*/, bool /*number*/, int /*room*/) {}
};
