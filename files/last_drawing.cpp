/*
 * Keeps one figure file on the host and reads it back at a start. lastDrawingPath picks the place,
 * the keeper writes each text it is handed there, and lastDrawingToStart returns the stored text
 * only if the figure reader accepts it. Failures become one-line reasons, which the outermost
 * functions print to stderr, so a missing or unreadable file means an empty drawing and not a
 * stop.
 */
#include "files/last_drawing.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/figure_file.h"
#include "platform/host/host_file.h"

namespace {

// Makes every missing directory of `dir` (mode 0700, as state directories
// are); 0 when it exists afterwards, else an errno value.
int makeDirectories(const std::string& dir) {
    // The search starts at 1 to skip the root slash. "/home/u/state" gives "/home", "/home/u" and
    // then, with no slash left, the whole path, after which the loop ends.
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so only stat can tell
    // whether a directory stands there.
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

std::string lastDrawingPath(bool homeDefault) {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/rokuro/last.qzt";
    const char* home = std::getenv("HOME");
    if (homeDefault && home && home[0] == '/') return std::string(home) + "/.local/state/rokuro/last.qzt";
    return "";
}

std::string keepLastDrawing(const std::string& path, const std::string& text) {
    const std::string dir = path.substr(0, path.rfind('/'));
    if (int error = makeDirectories(dir)) return "cannot make " + dir + " (" + std::strerror(error) + ")";
    if (int error = replaceHostFile(path, text)) return "cannot write " + path + " (" + std::strerror(error) + ")";
    return "";
}

bool usableLastDrawing(const std::string& text) {
    Profile check;
    // Parsing goes into a scratch profile that is dropped; the caller keeps the text itself.
    return parseFigureFile(text, check) == FileError::None && check.pointCount >= 2;
}

std::string readLastDrawing(const std::string& path, std::string& problem) {
    problem.clear();
    std::string text;
    if (int error = readHostFile(path, text, kFigureFileCap + 1)) {
        problem = error == ENOENT ? "no last drawing kept in " + path + "; starting with an empty drawing"
                                  : "cannot read " + path + " (" + std::strerror(error) + "); starting with an empty drawing";
        return "";
    }
    if (!usableLastDrawing(text)) {
        problem = path + " is no figure file; starting with an empty drawing";
        return "";
    }
    return text;
}

std::string lastDrawingToStart(const std::string& path) {
    // This reason stands only for an empty path; otherwise readLastDrawing clears it and sets its
    // own.
    std::string problem = "no place for the last drawing (neither XDG_STATE_HOME nor HOME is set)";
    const std::string text = path.empty() ? "" : readLastDrawing(path, problem);
    if (text.empty()) std::fprintf(stderr, "rokuro: %s\n", problem.c_str());
    return text;
}

std::function<bool(const std::string&)> lastDrawingKeeper(const std::string& path) {
    // The flag lives inside the returned function, so a copy of the keeper carries its own and
    // could report a failure once more.
    return [path, told = false](const std::string& text) mutable {
        const std::string problem = keepLastDrawing(path, text);
        if (problem.empty()) return true;
        if (!told) std::fprintf(stderr, "rokuro: %s\n", problem.c_str());
        told = true;
        return false;
    };
}
