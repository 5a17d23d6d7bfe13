#include "files/last_drawing.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "files/figure_file.h"
#include "platform/dos/dosfs.h"
#include "platform/text/cp932.h"

namespace {

// A figure file holds at most 501 short lines; the reader takes no more
// than the directory browser does.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Makes every missing directory of `dir` (mode 0700, as state directories
// are); true when it exists afterwards.
bool makeDirectories(const std::string& dir) {
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    if (!makeDirectories(dir)) return "cannot make " + dir + " (" + std::strerror(errno) + ")";
    if (FileError error = replaceHostFile(path, text); error != FileError::None)
        return "cannot write " + path + " (" + utf8(errorMessage(error)) + ")";
    return "";
}

bool usableLastDrawing(const std::string& text) {
    Profile check;
    return text.size() <= kMaxFileBytes && parseFigureText(text, check) == FileError::None && check.pointCount >= 2;
}

std::string readLastDrawing(const std::string& path, std::string& problem) {
    problem.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "no last drawing kept in " + path + "; starting with an empty drawing";
        return "";
    }
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad() || !usableLastDrawing(text)) {
        problem = path + " is no figure file; starting with an empty drawing";
        return "";
    }
    return text;
}

std::string lastDrawingToStart(const std::string& path) {
    std::string problem = "no place for the last drawing (neither XDG_STATE_HOME nor HOME is set)";
    const std::string text = path.empty() ? "" : readLastDrawing(path, problem);
    if (text.empty()) std::fprintf(stderr, "rokuro: %s\n", problem.c_str());
    return text;
}

std::function<bool(const std::string&)> lastDrawingKeeper(const std::string& path) {
    return [path, told = false](const std::string& text) mutable {
        const std::string problem = keepLastDrawing(path, text);
        if (problem.empty()) return true;
        if (!told) std::fprintf(stderr, "rokuro: %s\n", problem.c_str());
        told = true;
        return false;
    };
}
