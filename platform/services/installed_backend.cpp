// The backend the services run on, and the stand-in before one is installed.
#include "platform/services/installed_backend.h"

#include "platform/services/pacing.h"
#include "platform/services/platform.h"

namespace {

// Stands in until an executable installs its backend: no input, no output.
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

NullBackend nullBackend;

}  // namespace

Backend* installedBackend = &nullBackend;

// A new backend is a new machine: pacing and the mouse driver start afresh.
void installBackend(Backend* b) {
    installedBackend = b ? b : &nullBackend;
    pacing::reset();
    resetMouseDriver();
}
