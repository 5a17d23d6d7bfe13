// rokuro in its window.
#define SDL_MAIN_HANDLED
#include <cstdio>
#include <cstring>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "backends/window/window_parts.h"
#include "commands/cli.h"
#include "core/last_drawing.h"
#include "core/program.h"
#include "files/last_drawing.h"
#include "platform/services/backend_support.h"
#include "texts/language.h"

int main(int argc, char** argv) {
    // ROKURO_LANG=en or --lang en: the window and the commands in English;
    // else the language kept in the window's settings, else Japanese.
    if (const std::optional<Language> kept = languageNamed(window::languageSetting())) setLanguage(*kept);
    if (const std::string why = takeLanguageOptions(argc, argv); !why.empty()) {
        std::fprintf(stderr, "rokuro: %s\n", why.c_str());
        return 2;
    }
    // The subcommands (measure, export, render, slices) run without a window.
    if (int status = runSolidCommand(argc, argv); status != kNoSubcommand) return status;

    // The drawing is kept in the user's state directory whenever it
    // changes; --last starts with it.
    const std::string lastPath = lastDrawingPath(true);
    const bool startWithLast = argc >= 2 && std::strcmp(argv[1], "--last") == 0;
    const std::string startFigure = startWithLast ? lastDrawingToStart(lastPath, noLastDrawingPlace(true)) : "";
    const auto store = lastPath.empty() ? nullptr : std::make_shared<LastDrawingStore>(lastPath);
    if (store) setDrawingKeeper(lastDrawingKeeper(store));

    SDL_SetMainReady();
    std::unique_ptr<SdlBackend> window = SdlBackend::open();
    if (!window) return 1;
    installBackend(window.get());
    const int status = runProgram(startFigure);
    setDrawingKeeper(nullptr);
    if (!store) {
        if (drawingUnsaved())
            std::printf("rokuro: the drawing was not saved, and it could not be kept: no place for it (%s)\n",
                        noLastDrawingPlace(true).c_str());
    } else if (const std::string said = store->endMessage(drawingUnsaved()); !said.empty()) {
        std::printf("%s\n", said.c_str());
    }
    return status;
}
