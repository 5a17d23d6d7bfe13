// The command line of rokuro-headless.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "backends/headless/headless_backend.h"
#include "core/last_drawing.h"
#include "core/program.h"
#include "files/figure_file.h"
#include "files/last_drawing.h"
#include "platform/host/host_file.h"
#include "platform/services/backend_support.h"
#include "texts/language.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "rokuro-headless: %s\nusage: rokuro-headless --script FILE [--trace FILE] [--cwd DIR] [--figure FILE "
                 "| --last] [--lang ja|en]\n",
                 why);
    return 2;
}

bool readWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    contents = text.str();
    return true;
}

}  // namespace

int runHeadless(int argc, char** argv) {
    std::string scriptPath, tracePath, cwd, figurePath;
    bool startWithLast = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--last") {
            startWithLast = true;
        } else if (a == "--lang" && i + 1 < argc) {
            const std::optional<Language> language = languageNamed(argv[++i]);
            if (!language) return usage("--lang takes ja or en");
            setLanguage(*language);
        } else if ((a == "--script" || a == "--trace" || a == "--cwd" || a == "--figure") && i + 1 < argc) {
            (a == "--script" ? scriptPath : a == "--trace" ? tracePath : a == "--cwd" ? cwd : figurePath) = argv[++i];
        } else {
            return usage(("unexpected argument " + a).c_str());
        }
    }
    if (scriptPath.empty()) return usage("--script is required");
    if (startWithLast && !figurePath.empty()) return usage("--figure and --last both name the start figure");

    std::string script;
    if (!readWholeFile(scriptPath, script)) {
        std::fprintf(stderr, "rokuro-headless: cannot read script %s\n", scriptPath.c_str());
        return 2;
    }

    // The figure handed over at start, as the web page's #fig= link does.
    std::string figure;
    // Read as every reader of figures does: a regular file, without
    // blocking, at most the figure cap (the rest is cut when it is loaded).
    if (!figurePath.empty() && readHostFile(figurePath, figure, kFigureFileCap + 1) != 0) {
        std::fprintf(stderr, "rokuro-headless: cannot read figure %s\n", figurePath.c_str());
        return 2;
    }
    // The last drawing is kept, and --last reads it, only under
    // XDG_STATE_HOME: a scripted run leaves the user's own state alone.
    const std::string lastPath = lastDrawingPath(false);
    if (startWithLast) figure = lastDrawingToStart(lastPath, noLastDrawingPlace(false));
    const auto store = lastPath.empty() ? nullptr : std::make_shared<LastDrawingStore>(lastPath);
    setDrawingKeeper(store ? lastDrawingKeeper(store) : DrawingKeeper());

    std::string startDir = currentDir();
    bool noMouse = false;
    std::deque<ScriptItem> items;
    try {
        items = parseScript(script, startDir, noMouse);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "rokuro-headless: %s:%d: %s\n", scriptPath.c_str(), e.line, e.what());
        return 2;
    }

    std::FILE* trace = nullptr;
    if (!tracePath.empty()) {
        trace = std::fopen(tracePath.c_str(), "w");
        if (!trace) {
            std::fprintf(stderr, "rokuro-headless: cannot write trace %s\n", tracePath.c_str());
            return 2;
        }
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
        std::fprintf(stderr, "rokuro-headless: cannot change to directory %s: %s\n", cwd.c_str(), std::strerror(errno));
        if (trace) std::fclose(trace);
        return 2;
    }

    HeadlessBackend headless(std::move(items), noMouse);
    installBackend(&headless);
    setTraceFile(trace);
    int status = runProgram(figure);
    setTraceFile(nullptr);
    // A trace cut short (a full disk) is no trace to compare with.
    const bool traceCut = trace && (std::ferror(trace) != 0) + (std::fclose(trace) != 0) > 0;
    if (status != 2) {
        try {
            headless.runRemainingSnapshots();
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
    }
    setDrawingKeeper(nullptr);
    // As the window ends: where the unsaved drawing is kept, or why not.
    if (store)
        if (const std::string said = store->endMessage(drawingUnsaved()); !said.empty())
            std::printf("%s\n", said.c_str());
    std::fflush(stdout);
    installBackend(nullptr);
    if (traceCut) {
        std::fprintf(stderr, "rokuro-headless: cannot write trace %s completely\n", tracePath.c_str());
        return 2;
    }
    return status;
}
