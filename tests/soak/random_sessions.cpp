// Random sessions: seeded random scripts run through rokuro-headless, each in
// a scratch directory of its own, with checks after every run.
//
// A session is a row of episodes that each start and end on the drawing
// screen: vertices by keys and clicks, the toolbox and hint keys, undo and
// redo, division, erase all, the three settings dialogs with choices by key and click, the
// animation and the shaded display with short waits, stops and resumes,
// saves and loads, the measurement page, the STL export and the approximation page. Clicks land anywhere except where
// they would open a prompt the episode does not expect. After each run:
//   - the exit status is 0 and standard error holds no sanitizer report;
//   - the run ended by itself within the time limit (no hang), and not by the
//     runner's stuck guard;
//   - after every save whose outcome the state shows, the file on disk holds
//     exactly the text of the state's profile and reads back to it.
// A failing session keeps its directory (script, figure files, stderr) as a
// reproducer and is named with its seed.
//
// Usage: rokuro-random-sessions --exe PATH [--seconds N | --sessions N]
//        [--seed S] [--jobs N] [--keep DIR]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "files/figure_file.h"
#include "platform/text/cp932.h"
#include "screen/keys.h"
#include "state/profile.h"

namespace fs = std::filesystem;

namespace {

// A key no screen takes (every letter is a command of the drawing screen).
const std::string kFreeKey = "F" + std::to_string(kLastFreeFunctionCode - 58);

// ---- the script of one session -------------------------------------------

// Figure files every session starts with; SUB holds one more.
const std::map<std::string, std::string>& fixtures() {
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> f;
        f["TRI.qzt"] = "3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n";
        f["CUP.qzt"] =
            "7\r\n120,-80,1\r\n133.3333,-40,1\r\n150.5,10,0\r\n90,10,1\r\n60,40,1\r\n.25,100,1\r\n0,-80,0\r\n";
        f["FAR.qzt"] = "3\r\n4125,0,0\r\n100,0,1\r\n100,-40,0\r\n";
        f["ONE.qzt"] = "1\r\n";
        f["BAD.qzt"] = "3\r\n1,2,1\r\n";  // ends early
        std::string big = "120\r\n";
        for (int i = 0; i < 120; ++i)
            big += std::to_string(40 + (i % 7) * 30) + "," + std::to_string(-118 + 2 * i) + "," +
                   (i % 11 == 10 ? "0" : "1") + "\r\n";
        f["BIG.qzt"] = big;
        f["SUB/IN.qzt"] = "2\r\n200,-100,1\r\n200,100,0\r\n";
        return f;
    }();
    return files;
}

class ScriptWriter {
public:
    explicit ScriptWriter(uint64_t seed) : rng_(seed) {}

    std::string session() {
        line("state start.json");
        const int episodes = pick(15, 60);
        for (int e = 0; e < episodes; ++e) episode();
        if (chance(0.3)) {
            if (chance(0.5))
                line("key ESC");
            else
                click(pick(322, 477), pick(386, 397));  // the [ESC] button
            ++actions_;
        }
        return script_.str();
    }

    int actions() const { return actions_; }
    // The name each save snapshot expects to see when its save went as
    // planned ("" for a save that may write either the old or a new name).
    const std::vector<std::pair<std::string, std::string>>& saves() const { return saves_; }

private:
    std::mt19937_64 rng_;
    std::ostringstream script_;
    int actions_ = 0;
    int saveCount_ = 0;
    int exportCount_ = 0;
    bool nameKnownEmpty_ = true;  // dataName is certainly ""
    std::vector<std::pair<std::string, std::string>> saves_;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <class T>
    const T& oneOf(const std::vector<T>& v) {
        return v[static_cast<size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }
    void line(const std::string& s) { script_ << s << "\n"; }
    void key(const std::string& k) { line("key " + k); }
    void idle(int n) { line("idle " + std::to_string(n)); }
    void click(int x, int y) { line("click " + std::to_string(x) + " " + std::to_string(y)); }
    // Anywhere on the screen but the drawing screen's buttons that open a
    // prompt ([W], [R], [D]) or quit ([ESC]), with a margin round each: an
    // episode's clicks may land on the drawing screen when it ended early
    // (an animation of fewer than two vertices, a resume, a return).
    std::pair<int, int> safePoint() {
        for (;;) {
            const int x = pick(0, 639), y = pick(0, 399);
            if (x >= 316 && x <= 483 && y >= 349) continue;  // [W], [R], [ESC]
            if (x >= 484 && y >= 268 && y <= 291) continue;  // [D]
            // The settings dialogs' buttons ([F], [A], [Y]): dialog() opens
            // them and knows their keys; home() does not leave them.
            if (x >= 484 && y >= 252 && y <= 271) continue;  // [F]
            if (x <= 319 && y >= 380) continue;              // [A], [Y]
            return {x, y};
        }
    }
    void anywhere(const char* command) {
        auto [x, y] = safePoint();
        line(std::string(command) + " " + std::to_string(x) + " " + std::to_string(y));
    }

    // Back to the drawing screen from a dialog, the animation (running or
    // stopped), the shaded display, the cut-away page or a file error's wait;
    // on the drawing screen the "s" opens the cut-away page, which the first
    // "b" leaves, and the rest change nothing but the cursor. A settings
    // dialog is left by the click on its close box, which on the drawing
    // screen is the toolbox's [V] (no Q: on the drawing screen it opens the
    // formula dialog).
    void home() {
        idle(1), key("s"), idle(1), key(kFreeKey), idle(1), key("b"), idle(1), key("b");
        idle(1), click(400, 295);
    }

    void episode() {
        ++actions_;
        switch (pick(0, 16)) {
            case 0:
            case 1:
            case 2: vertices(); break;
            case 3:
                if (chance(0.5))
                    toolboxKeys();
                else
                    undoRedo();
                break;
            case 4: drawingScreenClick(); break;
            case 5: divide(); break;
            case 6:
                if (chance(0.3))
                    erase();
                else
                    vertices();
                break;
            case 7:
            case 8: dialog(); break;
            case 9:
            case 10: animation(); break;
            case 11: shading(); break;
            case 12: save(); break;
            case 13: load(); break;
            case 14: solid(); break;
            case 15: slices(); break;
            case 16: formula(); break;
        }
    }

    // [Q]: a simple formula typed through the dialog, the figure made (back
    // on the drawing screen) or refused (the message, still in the dialog),
    // then home, whose "b" leaves the dialog.
    void formula() {
        key(oneOf<std::string>({"q", "Q", "ﾀ"}));
        if (chance(0.4)) key("1");  // the next kind
        if (chance(0.7)) {
            key("2");
            line("type " + oneOf<std::string>({"x^2", "sqrt x", "sin x", "x+1", "2x", "1/(x"}));
            key("Enter");
        }
        if (chance(0.3)) key("6"), line("type " + oneOf<std::string>({"x", "y", "y=-1", "x=3"})), key("Enter");
        if (chance(0.8)) key("Enter");
        home();
    }

    void vertices() {
        const int n = pick(1, 6);
        for (int i = 0; i < n; ++i) {
            switch (pick(0, 5)) {
                case 0:
                case 1: {
                    const int moves = pick(0, 8);
                    for (int m = 0; m < moves; ++m)
                        key(oneOf<std::string>({"Up", "Down", "Left", "Right", "1", "2", "3", "4", "6", "7", "8", "9",
                                                "H", "K", "M", "P"}));
                    key("Enter");
                    break;
                }
                case 2:
                case 3: click(pick(17, 323), pick(77, 323)); break;
                case 4: line("rclick " + std::to_string(pick(17, 323)) + " " + std::to_string(pick(77, 323))); break;
                case 5: key("BS"); break;
            }
        }
    }

    void toolboxKeys() {
        const int n = pick(1, 4);
        for (int i = 0; i < n; ++i)
            key(oneOf<std::string>({"c", "C", "ｿ", "x",    "X", "ｻ",  "v",  "ﾋ",    "h", "ｸ",     "b",
                                    "ｺ", "g", "ｷ", "Help", "O", "F1", "F5", "Home", "0", "Space", kFreeKey}));
    }

    // Undo and redo, which may bring back a data name an erase took.
    void undoRedo() {
        const int n = pick(1, 6);
        for (int i = 0; i < n; ++i) key(oneOf<std::string>({"u", "U", "ﾅ", "CtrlZ", "j", "J", "ﾏ", "CtrlY"}));
        nameKnownEmpty_ = false;
    }

    // A click on the drawing screen; a button it hits runs as its key
    // would, and home() brings the screen back.
    void drawingScreenClick() {
        auto [x, y] = safePoint();
        click(x, y);
        // A click on [@] empties the data name; one near its edges may or
        // may not, which leaves an empty name empty.
        if (x >= 490 && y >= 306 && y <= 317) nameKnownEmpty_ = true;
        home();
    }

    void divide() {
        key(oneOf<std::string>({"d", "D", "ｼ"}));
        line("type " + std::to_string(pick(0, 14)));
        key("Enter");
    }

    void erase() {
        key(oneOf<std::string>({"@", "~", "ﾞ"}));
        nameKnownEmpty_ = true;
    }

    void dialog() {
        if (chance(0.2)) {
            // By its button: [F] in the toolbox, [A] and [Y] on the panel.
            switch (pick(0, 2)) {
                case 0: click(pick(492, 635), pick(260, 268)); break;
                case 1: click(pick(4, 155), pick(388, 396)); break;
                case 2: click(pick(164, 315), pick(388, 396)); break;
            }
        } else {
            key(oneOf<std::string>({"f", "F", "ﾊ", "a", "A", "ﾁ", "y", "Y", "ﾝ"}));
        }
        const int choices = pick(1, 5);
        for (int i = 0; i < choices; ++i) {
            if (chance(0.3)) {
                // Anywhere but the close box.
                int x, y;
                do {
                    std::tie(x, y) = safePoint();
                } while (x >= 244 && x <= 500 && y >= 284 && y <= 307);
                click(x, y);
            } else {
                idle(1);
                // No L: a key that reaches the drawing screen (after a
                // prompt took the one that opens the dialog) would open the
                // axis dialog, whose typed values read the keyboard only.
                key(oneOf<std::string>({"A", "b", "C", "d", "E", "f", "G", "h",     "I",     "j",
                                        "K", "x", "X", "m", "M", "ﾁ", "1", "Enter", "Space", "Up"}));
            }
        }
        if (chance(0.3))
            click(pick(250, 494), pick(290, 301));
        else
            idle(1), key(oneOf<std::string>({"q", "Q"}));
        idle(1), key(kFreeKey);
    }

    void animation() {
        if (chance(0.15))
            click(pick(4, 155), pick(372, 380));  // [Z] on the panel
        else
            key(oneOf<std::string>({"z", "Z", "ﾂ", "ｯ"}));
        idle(pick(0, 300));
        if (chance(0.3)) {
            if (chance(0.5))
                key(oneOf<std::string>({"x", "X", "ｻ"}));
            else
                line("down left"), line("up left");
            idle(pick(0, 200));
        }
        if (chance(0.5))
            key(oneOf<std::string>({"s", "S", "ﾄ"}));
        else
            line("down right"), line("up right");
        const int actions = pick(0, 3);
        for (int i = 0; i < actions; ++i) {
            switch (pick(0, 3)) {
                case 0:
                    key(oneOf<std::string>({"z", "ﾂ", kFreeKey, "Enter", "s"}));
                    idle(pick(0, 60));
                    break;
                case 1:
                    anywhere("click");
                    idle(pick(0, 30));
                    break;
                case 2: anywhere("rclick"); break;
                case 3:
                    click(pick(0, 87), pick(368, 383));
                    idle(pick(0, 60));
                    break;  // resume
            }
        }
        home();
    }

    void shading() {
        if (chance(0.15))
            click(pick(164, 315), pick(372, 380));  // [T]
        else
            key(oneOf<std::string>({"t", "T", "ｶ"}));
        const int actions = pick(0, 3);
        for (int i = 0; i < actions; ++i) {
            if (chance(0.5))
                key(oneOf<std::string>({"z", "s", kFreeKey, "Enter", "x"}));
            else
                anywhere(chance(0.5) ? "click" : "rclick");
        }
        home();
    }

    // Each form leaves the drawing screen in every case the prompts allow,
    // with the state taken right after the reply that saves.
    void save() {
        const std::string name = "S" + std::to_string(++saveCount_);
        const std::string snapshot = "save-" + std::to_string(saveCount_) + ".json";
        if (nameKnownEmpty_) {
            // The data name is asked for at once.
            key("w"), line("type " + name), key("Enter");
            saves_.push_back({snapshot, name});
        } else if (chance(0.5)) {
            // "Y": the same name again; or, with none yet, the name "Y".
            key(oneOf<std::string>({"w", "W", "ﾃ"})), key(oneOf<std::string>({"y", "Y", "ﾝ"})), key("Enter");
            saves_.push_back({snapshot, ""});
        } else {
            // "N", then a new name.
            key("w"), key(oneOf<std::string>({"n", "N", "ﾐ"})), key("Enter"), line("type " + name), key("Enter");
            saves_.push_back({snapshot, name});
        }
        line("state " + snapshot);
        nameKnownEmpty_ = false;
        home();
    }

    // [E]'s name, one no export has written yet (a set on several beds adds
    // a digit to its name, which these, ending in Z, never do), so that it
    // is never asked whether to replace a file. Where the data name may be
    // set an "n" to the proposed name comes first; where it was not, that
    // "n" became the name itself, and a file of that name may exist: the
    // "n" after the name answers that question and Enter alone gives up.
    void exportName(const char* kind) {
        if (!nameKnownEmpty_) key("n"), key("Enter");
        line("type " + std::string(kind) + std::to_string(++exportCount_) + "Z"), key("Enter");
        if (!nameKnownEmpty_) key("n"), key("Enter"), key("Enter");
    }

    // The measurement page, left by key or by its button; the cut-away page
    // with its shrinkage keys and buttons and its half model; or the STL
    // export, asked for a name as saving is (an "n" to a data name first),
    // which a figure without a solid refuses with a message the next key
    // clears.
    void solid() {
        if (chance(0.3)) {
            key(oneOf<std::string>({"s", "S", "ﾄ"}));
            for (int i = pick(0, 4); i > 0; --i) {
                if (chance(0.5))
                    key(oneOf<std::string>({"Up", "Down", "x", "Enter"}));
                else
                    click(pick(408, 575), pick(384, 399));
            }
            if (chance(0.3)) {
                key(oneOf<std::string>({"e", "E", "ｲ"}));
                exportName("H");
            }
            if (chance(0.5))
                key(oneOf<std::string>({"b", "B", "ｺ"}));
            else
                click(pick(0, 135), pick(384, 399));
        } else if (chance(0.5)) {
            key(oneOf<std::string>({"i", "I", "ﾆ"}));
            if (chance(0.5)) key(oneOf<std::string>({"x", "Enter", "Up", kFreeKey}));
            if (chance(0.3)) anywhere("rclick");
            if (chance(0.5))
                key(oneOf<std::string>({"b", "B", "ｺ"}));
            else
                click(pick(0, 135), pick(384, 399));
        } else {
            key(oneOf<std::string>({"e", "E", "ｲ"}));
            if (chance(0.2)) {
                if (!nameKnownEmpty_) key("n"), key("Enter");
                key("Enter");  // Enter alone: nothing is written
                // (or, where the "n" was the name, the question repeats)
                if (!nameKnownEmpty_) key("n"), key("Enter"), key("Enter");
            } else {
                exportName("X");
            }
        }
        home();
    }

    // The approximation page: N, the method and the sample point by keys and
    // by its buttons, now and then its [E], left by key or by its button.
    void slices() {
        key(oneOf<std::string>({"n", "N", "ﾐ"}));
        const int actions = pick(0, 8);
        for (int i = 0; i < actions; ++i) {
            if (chance(0.3)) {
                // A button of row 24, or [Space] on row 25.
                if (chance(0.8))
                    click(pick(0, 495), pick(368, 383));
                else
                    click(pick(144, 311), pick(384, 399));
            } else if (chance(0.1)) {
                key(oneOf<std::string>({"e", "E", "ｲ"}));
                exportName("X");
            } else {
                key(oneOf<std::string>(
                    {"Right", "Left", "Up", "Down", "m", "M", "ﾓ", "p", "P", "ｾ", "Space", "H", "K", "x", "Enter"}));
            }
        }
        if (chance(0.5))
            key(oneOf<std::string>({"b", "B", "ｺ"}));
        else
            click(pick(0, 135), pick(384, 399));
        home();
    }

    // Files only: cells 1 and 2 (drive, parent) would leave the scratch
    // directory. A click on a cell row 1 or lower chooses cell 5 or above.
    void load() {
        key(oneOf<std::string>({"r", "R", "ｽ"}));
        const int tries = pick(1, 2);
        for (int i = 0; i < tries; ++i) {
            if (chance(0.3))
                click(pick(0, 639), pick(16, 150));
            else
                line("type " + std::to_string(pick(3, 12))), key("Enter");
        }
        line("type 0"), key("Enter");
        nameKnownEmpty_ = false;
        home();
    }
};

// ---- running and checking ------------------------------------------------

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The few fields of a state snapshot the checks need.
struct Snapshot {
    bool ok = false;
    double commandCode = -1;
    std::string dataName, directory;
    std::string formulaLine;  // CP932, as the file keeps it
    Profile profile;
};

std::string jsonText(const std::string& json, const std::string& name, bool& found) {
    found = false;
    const std::string tag = "\"" + name + "\": ";
    size_t at = json.find(tag);
    if (at == std::string::npos) return "";
    at += tag.size();
    found = true;
    if (json[at] == '"') {
        std::string out;
        for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
            if (json[i] == '\\' && i + 1 < json.size()) ++i;
            out += json[i];
        }
        return out;
    }
    const size_t end = json.find_first_of(json[at] == '[' ? "]" : ",\n}", at);
    return json.substr(at, end == std::string::npos ? std::string::npos : end - at + (json[at] == '['));
}

float jsonFloat(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    return std::strtof(s.c_str(), nullptr);
}

Snapshot readSnapshot(const fs::path& p) {
    Snapshot s;
    const std::string json = readAll(p);
    bool a, b, c, d, e, f, g;
    s.commandCode = jsonFloat(jsonText(json, "commandCode", a));
    s.profile.pointCount = jsonFloat(jsonText(json, "pointCount", b));
    s.dataName = jsonText(json, "dataName", c);
    s.directory = jsonText(json, "currentDirectory", d);
    const std::string arrays[3] = {jsonText(json, "vertexX", e), jsonText(json, "vertexY", f),
                                   jsonText(json, "linkFlag", g)};
    float* into[3] = {s.profile.vertexX, s.profile.vertexY, s.profile.linkFlag};
    for (int k = 0; k < 3; ++k) {
        std::string list = arrays[k].size() >= 2 ? arrays[k].substr(1, arrays[k].size() - 2) : "";
        std::stringstream items(list);
        std::string item;
        for (int i = 0; std::getline(items, item, ',') && i <= kMaxPoints; ++i) into[k][i] = jsonFloat(item);
    }
    // The axis (a formula figure turns about its own) and the formula line.
    bool h = false, i = false;
    const std::string axis = jsonText(json, "axis", h);
    if (axis.size() >= 2) {
        std::stringstream items(axis.substr(1, axis.size() - 2));
        std::string item;
        float values[4] = {0, 0, 0, 1};
        for (float& v : values)
            if (std::getline(items, item, ',')) v = jsonFloat(item);
        s.profile.axis = {values[0], values[1], values[2], values[3]};
    }
    s.formulaLine = sjis(jsonText(json, "figureFormula", i));
    s.ok = a && b && c && d && e && f && g && h && i;
    return s;
}

bool sameProfile(const Profile& a, const Profile& b) {
    if (a.pointCount != b.pointCount || !sameAxis(a.axis, b.axis)) return false;
    for (int k = 1; k <= pointIndex(a); ++k) {
        auto near = [](float x, float y) { return std::fabs(x - y) <= std::fabs(y) * 6e-7f + 1e-37f; };
        if (!near(a.vertexX[k], b.vertexX[k]) || !near(a.vertexY[k], b.vertexY[k]) ||
            !near(a.linkFlag[k], b.linkFlag[k]))
            return false;
    }
    return true;
}

struct Session {
    uint64_t seed = 0;
    fs::path dir;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
    int actions = 0, lines = 0;
    std::vector<std::pair<std::string, std::string>> saves;
    bool timedOut = false;
};

struct Options {
    std::string exe;
    double seconds = 0;
    long sessions = 0;
    uint64_t seed = 0;
    bool seedGiven = false;
    int jobs = 1;
    fs::path keep = "random-sessions-failures";
    double hangSeconds = 120;
};

Session startSession(const Options& o, const fs::path& root, uint64_t seed) {
    Session s;
    s.seed = seed;
    // Names that fit 8.3, so that the DOS view shows them without an alias
    // that other directories coming and going could renumber.
    char name[16];
    std::snprintf(name, sizeof name, "s%07llu", static_cast<unsigned long long>(seed % 10000000));
    s.dir = root / name;
    fs::remove_all(s.dir);
    for (const auto& [name, text] : fixtures()) writeAll(s.dir / name, text);
    ScriptWriter writer(seed);
    const std::string script = writer.session();
    writeAll(s.dir / "script.txt", script);
    s.actions = writer.actions();
    s.lines = static_cast<int>(std::count(script.begin(), script.end(), '\n'));
    s.saves = writer.saves();
    s.started = std::chrono::steady_clock::now();
    s.pid = fork();
    if (s.pid == 0) {
        const std::string err = (s.dir / "stderr.txt").string(), out = (s.dir / "stdout.txt").string();
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int w = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(e, 2), dup2(w, 1);
        setpgid(0, 0);
        // Snapshot paths are taken from the runner's own directory.
        if (chdir(s.dir.c_str()) != 0) _exit(127);
        const std::string scriptPath = (s.dir / "script.txt").string(), cwd = s.dir.string();
        execl(o.exe.c_str(), o.exe.c_str(), "--script", scriptPath.c_str(), "--cwd", cwd.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return s;
}

// The host file of a DOS name in the session's directories, or "".
fs::path hostFile(const Session& s, const std::string& startDirectory, const std::string& directory,
                  const std::string& name) {
    fs::path dir;
    if (directory == startDirectory)
        dir = s.dir;
    else if (directory == startDirectory + "\\SUB")
        dir = s.dir / "SUB";
    else
        return {};
    auto upper = [](std::string n) {
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return n;
    };
    const std::string wanted = upper(name + ".qzt");
    for (const auto& entry : fs::directory_iterator(dir))
        if (upper(entry.path().filename().string()) == wanted) return entry.path();
    return {};
}

// What went wrong in a finished session ("" when nothing).
// Counts the saves it could check in `checked`.
std::string checkSession(const Session& s, int status, long& checked) {
    std::ostringstream why;
    const std::string err = readAll(s.dir / "stderr.txt");
    if (s.timedOut)
        why << "hang: no end within the time limit; ";
    else if (status == 2 && err.find("stuck") != std::string::npos)
        why << "hang (stuck guard); ";
    else if (status != 0)
        why << "exit status " << status << "; ";
    for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"})
        if (err.find(mark) != std::string::npos) {
            why << "sanitizer report (" << mark << "); ";
            break;
        }
    if (!why.str().empty()) return why.str();

    const Snapshot start = readSnapshot(s.dir / "start.json");
    if (!start.ok) return "no start state";
    // The text each file must hold after the saves checked so far; a save
    // the state cannot vouch for makes its file unknown.
    struct Saved {
        std::string text;
        Profile profile;
    };
    std::map<fs::path, Saved> expected;
    std::set<fs::path> unknown;
    for (const auto& [snapshotName, plannedName] : s.saves) {
        const Snapshot snap = readSnapshot(s.dir / snapshotName);
        if (!snap.ok) return "no state " + snapshotName;
        const bool wrote = snap.commandCode == 0 && snap.profile.pointCount >= 2 && !snap.dataName.empty() &&
                           (plannedName.empty() || snap.dataName == plannedName);
        const fs::path file = hostFile(s, start.directory, snap.directory, snap.dataName);
        if (!wrote) {
            if (!file.empty()) unknown.insert(file);
            continue;
        }
        if (file.empty())
            return snapshotName + ": saved as " + snap.dataName + " in " + snap.directory + ", but no such file";
        expected[file] = {figureFileText(snap.profile) + (snap.formulaLine.empty() ? "" : snap.formulaLine + "\r\n"),
                          snap.profile};
        unknown.erase(file);
        ++checked;
    }
    for (const auto& [file, saved] : expected) {
        if (unknown.count(file)) continue;
        const std::string onDisk = readAll(file);
        if (onDisk != saved.text)
            return file.filename().string() + ": the file differs from the state's profile at its save";
        Profile back;
        if (parseFigureText(onDisk, back) != FileError::None || !sameProfile(back, saved.profile))
            return file.filename().string() + ": the file does not read back to the state's profile";
    }
    return "";
}

int usage() {
    std::fprintf(stderr,
                 "usage: rokuro-random-sessions --exe PATH [--seconds N | --sessions N] [--seed S] [--jobs N] "
                 "[--keep DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--exe")
            o.exe = v;
        else if (a == "--seconds")
            o.seconds = std::atof(v.c_str());
        else if (a == "--sessions")
            o.sessions = std::atol(v.c_str());
        else if (a == "--seed")
            o.seed = std::strtoull(v.c_str(), nullptr, 10), o.seedGiven = true;
        else if (a == "--jobs")
            o.jobs = std::max(1, std::atoi(v.c_str()));
        else if (a == "--keep")
            o.keep = v;
        else
            return usage();
    }
    if (o.exe.empty() || (o.seconds <= 0 && o.sessions <= 0)) return usage();
    o.exe = fs::absolute(o.exe).string();  // each run starts in its own directory
    if (access(o.exe.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "rokuro-random-sessions: cannot run %s\n", o.exe.c_str());
        return 2;
    }
    if (!o.seedGiven)
        o.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007;

    fs::path root;
    std::mt19937_64 names(std::random_device{}());
    for (int tries = 0; root.empty(); ++tries) {
        char name[32];
        std::snprintf(name, sizeof name, "/tmp/rs%06llx", static_cast<unsigned long long>(names() % 0x1000000));
        if (mkdir(name, 0700) == 0)
            root = name;
        else if (tries > 100)
            return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };

    std::map<pid_t, Session> running;
    long started = 0, finished = 0, failed = 0, savesChecked = 0;
    long long actions = 0, lines = 0;
    uint64_t next = o.seed;
    std::printf("random sessions: seed %llu, %d at a time\n", static_cast<unsigned long long>(o.seed), o.jobs);
    std::fflush(stdout);
    for (;;) {
        const bool more = o.sessions > 0 ? started < o.sessions : elapsed() < o.seconds;
        while (more && static_cast<int>(running.size()) < o.jobs &&
               (o.sessions > 0 ? started < o.sessions : elapsed() < o.seconds)) {
            Session s = startSession(o, root, next++);
            ++started;
            running[s.pid] = s;
        }
        if (running.empty()) break;
        int status = 0;
        pid_t done = waitpid(-1, &status, WNOHANG);
        if (done <= 0) {
            for (auto& [pid, s] : running) {
                if (!s.timedOut && std::chrono::duration<double>(std::chrono::steady_clock::now() - s.started).count() >
                                       o.hangSeconds) {
                    s.timedOut = true;
                    kill(-pid, SIGKILL);
                    kill(pid, SIGKILL);
                }
            }
            usleep(2000);
            continue;
        }
        auto it = running.find(done);
        if (it == running.end()) continue;
        Session s = it->second;
        running.erase(it);
        ++finished;
        actions += s.actions;
        lines += s.lines;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const std::string why = checkSession(s, code, savesChecked);
        if (why.empty()) {
            fs::remove_all(s.dir);
            continue;
        }
        ++failed;
        // The reproducer: the script, the figure files it started with, and
        // the directory as the run left it.
        const fs::path kept = fs::absolute(o.keep / s.dir.filename());
        fs::remove_all(kept);
        fs::create_directories(kept);
        fs::copy(s.dir, kept / "after", fs::copy_options::recursive);
        fs::copy_file(s.dir / "script.txt", kept / "script.txt");
        for (const auto& [name, text] : fixtures()) writeAll(kept / "dir" / name, text);
        const std::string rerun =
            o.exe + " --script " + (kept / "script.txt").string() + " --cwd " + (kept / "dir").string();
        writeAll(kept / "why.txt", why + "\nrerun (from " + (kept / "dir").string() + "): " + rerun + "\n");
        fs::remove_all(s.dir);
        std::printf("FAILED seed %llu: %s\n  kept in %s\n", static_cast<unsigned long long>(s.seed), why.c_str(),
                    kept.c_str());
        std::fflush(stdout);
    }
    fs::remove_all(root);
    std::printf(
        "random sessions: %ld sessions, %lld actions (%lld script lines, %ld saves checked) in %.0f s; "
        "%ld failed\n",
        finished, actions, lines, savesChecked, elapsed(), failed);
    return failed == 0 ? 0 : 1;
}
