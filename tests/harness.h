// Test harness shared by every area's tests.
//
// - runHeadless(script): runs build/rokuro-headless on a script in a fresh
//   temporary directory and returns the exit status, stderr, the trace, and
//   the final text layer, plane and state (snapshot lines the harness adds
//   at the end of the script), plus any file the script wrote there.
// - InProcess: installs a headless backend fed by a script string so that
//   program functions can be called directly, and reads the screen model.
// - planeMatches(...): compares colour numbers; on a mismatch writes the
//   actual picture and a diff as PNGs and names them in the failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/screen_model.h"
#include "screen/keys.h"

class HeadlessBackend;

namespace harness {

// A key the drawing screen ignores, as scripts name it: the first of the
// free function keys (screen/keys.h).
inline const std::string kIgnoredKey = "F" + std::to_string(kFirstFreeFunctionCode - 58);

// 640 x 400 colour numbers, rows from the top (empty when not available).
struct Plane {
    std::vector<uint8_t> dots;
    bool empty() const { return dots.empty(); }
    int at(int x, int y) const { return dots.at(static_cast<size_t>(y) * 640 + x); }
};

// A flat JSON object of numbers, strings and arrays of numbers.
class State {
public:
    static State parse(const std::string& json);
    bool empty() const { return values_.empty(); }
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    double number(const std::string& name) const;
    std::string text(const std::string& name) const;
    std::vector<double> array(const std::string& name) const;

private:
    struct Value {
        double number = 0;
        std::string text;
        std::vector<double> array;
        enum { Number, Text, Array } kind = Number;
    };
    std::map<std::string, Value> values_;
};

struct RunOptions {
    std::string cwd;             // --cwd for the program (default: the temporary directory)
    bool finalSnapshots = true;  // add text/plane/state snapshot lines at the end
    std::string scriptName = "script.txt";
    // Files written into the temporary directory before the run (path
    // relative to it, sub-directories made as needed) -> contents.
    std::map<std::string, std::string> files;
    std::vector<std::string> extraArgs;  // more arguments for rokuro-headless
};

struct RunResult {
    int status = -1;  // exit status (128 + signal when killed)
    std::string stderrText;
    std::vector<std::string> trace;  // one entry per trace line
    std::vector<std::string> text;   // final text layer: 25 rows in UTF-8, 80 columns each
    Plane plane;                     // final plane
    State state;                     // final state
    std::string dir;                 // where the script ran; its snapshot files are here

    // Text row r (1-based) with trailing blanks removed.
    std::string row(int r) const;
    // A file the script wrote (a path relative to dir).
    std::string file(const std::string& name) const;
    std::vector<std::string> textFile(const std::string& name) const;
    Plane planeFile(const std::string& name) const;
    State stateFile(const std::string& name) const;
    // A state file's text up to "currentDirectory": every global but the
    // directory, whose DOS alias may change as other tests come and go in
    // /tmp.
    std::string globals(const std::string& name) const;

    std::shared_ptr<void> keepDir;  // removes dir when the last copy goes
};

RunResult runHeadless(const std::string& script, const RunOptions& options = {});

// Runs `drawing` on the drawing screen, switches the grid off and on again
// (which redraws the screen as the return from any command does: the
// cursor's white dots in the markers go) and keeps the globals and the plane
// ("before.json", "before"); then opens a page with `open`, keeps its text
// ("page.txt"), leaves it with `back` and keeps the globals ("after.json").
RunResult runPageAndBack(const std::string& drawing, const std::string& open, const std::string& back);

// s without its trailing blanks.
// The plane's colour numbers, rows from the top, and the number of dots
// where two such planes differ.
using Dots = std::vector<uint8_t>;
inline Dots planeDots() {
    const auto& plane = screenModel().plane;
    return Dots(&plane[0][0], &plane[0][0] + sizeof plane);
}
inline int differences(const Dots& a, const Dots& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

inline std::string trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

// The screen's plane as it is now in this process (after a command run here,
// or inside an InProcess session).
Plane currentPlane();

// Program functions on a headless backend in this process.
class InProcess {
public:
    explicit InProcess(const std::string& script = "");
    ~InProcess();
    InProcess(const InProcess&) = delete;
    InProcess& operator=(const InProcess&) = delete;

    // Calls f; returns the status of the ProgramEnd it threw, or -1 when it
    // returned normally.
    int run(const std::function<void()>& f);

    int dot(int x, int y) const;
    Plane plane() const;
    // Text row r (1-based) in UTF-8 with trailing blanks removed.
    std::string row(int r) const;
    const std::vector<std::string>& trace() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    HeadlessBackend& backend() { return *backend_; }

private:
    std::unique_ptr<HeadlessBackend> backend_;
    std::vector<std::string> trace_;
};

// admesh's report on an STL file: ok is false when admesh could not be run or
// failed (tools/deps.sh installs it).
struct AdmeshReport {
    bool ok = false;
    std::string text;  // its stdout and stderr
    // The number after "label:", or -1 when the report has no such line.
    long figure(const std::string& label) const;
};
AdmeshReport admesh(const std::string& stl);

// Compares the rectangle of `actual` whose top-left dot is (x0, y0) with
// rows of '0'..'7' ('.' = 0, '?' = any colour).
::testing::AssertionResult planeMatches(const Plane& actual, int x0, int y0, const std::vector<std::string>& expected,
                                        const std::string& name);
// Compares whole planes.
::testing::AssertionResult planeMatches(const Plane& actual, const Plane& expected, const std::string& name);

// Where failing picture checks write their PNGs (ROKURO_TEST_OUTPUT or
// ./test-output).
std::string outputDir();

}  // namespace harness
