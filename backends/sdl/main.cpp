// rokuro in its window.
#define SDL_MAIN_HANDLED
#include "core/program.h"
#include "commands/cli.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/services/backend_support.h"

int main(int argc, char** argv) {
    // measure, export and render run without a window.
    if (int status = runSolidCommand(argc, argv); status != kNoSubcommand) return status;
    SDL_SetMainReady();
    std::unique_ptr<SdlBackend> window = SdlBackend::open();
    if (!window) return 1;
    installBackend(window.get());
    return runProgram();
}
