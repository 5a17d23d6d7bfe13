// The template of a backend, and the stand-in until one is installed. Kept
// out of backend.h so that the services' polls, which call the installed
// backend at every vertex, are not compiled with a guess that it is this one.
#pragma once

#include "platform/backend/backend.h"

// The smallest backend: no picture, no input, no sound, a clock standing at
// 0, not interactive.
class NullBackend : public Backend {
public:
    void present(const Frame&) override {}
    bool takeKey(std::string&) override { return false; }
    PointerState takePointer() override { return {}; }
    void warpPointer(int, int) override {}
    void setPointerVisible(bool) override {}
    void waitInput(int) override {}
    void playTone(double, double, double) override {}
    uint64_t clockMs() override { return 0; }
    void sleepMs(int) override {}
    bool interactive() const override { return false; }
    void acknowledgeFatal() override {}
};
