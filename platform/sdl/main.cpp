// rokuro in its window.
#define SDL_MAIN_HANDLED
#include "core/program.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services/platform.h"

int main() {
    SDL_SetMainReady();
    std::unique_ptr<SdlBackend> window = SdlBackend::open();
    if (!window) return 1;
    // The services keep working through this bare pointer, so window has to outlive the whole run.
    installBackend(window.get());
    return runProgram();
}
