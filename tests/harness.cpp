/*
 * Runs the headless program for tests, either as a child process or inside the test process, and
 * turns what it leaves behind into values to check. A child run gets its own temporary directory:
 * input files and script are written there, the child is spawned and polled, and its snapshot
 * files are then read back as text, planes and state. An in-process session instead hooks a
 * backend and a trace buffer into the program's globals and reads the shared screen model. Both
 * kinds of picture end in one dot-by-dot comparison, which writes PNGs only on a mismatch.
 */
#include "tests/harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/headless/headless_backend.h"
#include "platform/display/png.h"
#include "platform/display/screen_model.h"
#include "platform/services/backend_support.h"
#include "platform/services/platform.h"

extern char** environ;

namespace harness {

namespace fs = std::filesystem;

// ---- state -----------------------------------------------------------------

namespace {

// May leave i at the end of the text, so callers test the bound before they read s[i].
void skipBlanks(const std::string& s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
}

// Expects i on the opening quote and leaves it just past the closing one.
std::string parseString(const std::string& s, size_t& i) {
    std::string out;
    ++i;  // opening quote
    while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char e = s[++i];
            // Turns four hex digits into one to three UTF-8 bytes: 3042 becomes E3 81 82.
            if (e == 'u' && i + 4 < s.size()) {
                unsigned cp = static_cast<unsigned>(std::stoul(s.substr(i + 1, 4), nullptr, 16));
                // Leaves i on the last hex digit; the shared step at the end of the loop moves
                // past it.
                i += 4;
                if (cp < 0x80) {
                    out += static_cast<char>(cp);
                } else if (cp < 0x800) {
                    out += static_cast<char>(0xC0 | cp >> 6);
                    out += static_cast<char>(0x80 | (cp & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | cp >> 12);
                    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
                    out += static_cast<char>(0x80 | (cp & 0x3F));
                }
            } else {
                // Any other escaped character, such as a quote or backslash, stands for itself.
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            }
        } else {
            out += s[i];
        }
        ++i;
    }
    ++i;  // closing quote
    return out;
}

double parseNumber(const std::string& s, size_t& i) {
    size_t start = i;
    while (i < s.size() && std::strchr("+-0123456789.eE", s[i])) ++i;
    return std::strtod(s.substr(start, i - start).c_str(), nullptr);
}

}  // namespace

// A lenient reader for one flat object. Text without an opening brace, including the empty text of
// a file that could not be read, gives an empty State instead of an error.
State State::parse(const std::string& json) {
    State st;
    size_t i = json.find('{');
    if (i == std::string::npos) return st;
    ++i;
    for (;;) {
        skipBlanks(json, i);
        if (i >= json.size() || json[i] == '}') break;
        if (json[i] == ',') {
            ++i;
            continue;
        }
        // Anything but a name ends the reading and keeps the entries so far. After "a": true, for
        // instance, parseNumber consumes nothing, "a" is stored as 0 and the reading stops here at
        // the t.
        if (json[i] != '"') break;
        std::string name = parseString(json, i);
        skipBlanks(json, i);
        if (i < json.size() && json[i] == ':') ++i;
        skipBlanks(json, i);
        Value v;
        if (i < json.size() && json[i] == '"') {
            v.kind = Value::Text;
            v.text = parseString(json, i);
        } else if (i < json.size() && json[i] == '[') {
            v.kind = Value::Array;
            ++i;
            for (;;) {
                skipBlanks(json, i);
                if (i >= json.size() || json[i] == ']') break;
                if (json[i] == ',') {
                    ++i;
                    continue;
                }
                // Array elements may be quoted as well, for non-finite numbers; strtod understands
                // words such as inf and nan.
                if (json[i] == '"') {
                    std::string t = parseString(json, i);
                    v.array.push_back(std::strtod(t.c_str(), nullptr));
                } else {
                    v.array.push_back(parseNumber(json, i));
                }
            }
            ++i;
        } else {
            v.kind = Value::Number;
            v.number = parseNumber(json, i);
        }
        // When a name occurs twice, the later value wins.
        st.values_[name] = v;
    }
    return st;
}

// A missing name fails the test without stopping it, and 0 stands in. A name that holds an array
// also gives 0, but without a failure.
double State::number(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) {
        ADD_FAILURE() << "state has no " << name;
        return 0;
    }
    // Non-finite numbers are written as strings.
    if (it->second.kind == Value::Text) return std::strtod(it->second.text.c_str(), nullptr);
    return it->second.number;
}

std::string State::text(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) {
        ADD_FAILURE() << "state has no " << name;
        return "";
    }
    return it->second.text;
}

std::vector<double> State::array(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) {
        ADD_FAILURE() << "state has no " << name;
        return {};
    }
    return it->second.array;
}

// ---- running the executable --------------------------------------------------

namespace {

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

// Accepts exactly 256000 bytes, one per dot. Any other length leaves the plane empty, which the
// comparisons report as a missing plane.
Plane planeOf(const std::string& bytes) {
    Plane p;
    if (bytes.size() == 640u * 400u) p.dots.assign(bytes.begin(), bytes.end());
    return p;
}

}  // namespace

// A row outside the text gives "", which looks the same as a blank row.
std::string RunResult::row(int r) const {
    if (r < 1 || r > static_cast<int>(text.size())) return "";
    return trimmed(text[r - 1]);
}

std::string RunResult::file(const std::string& name) const { return readAll(dir + "/" + name); }
std::vector<std::string> RunResult::textFile(const std::string& name) const { return lines(file(name)); }
Plane RunResult::planeFile(const std::string& name) const { return planeOf(file(name)); }
State RunResult::stateFile(const std::string& name) const { return State::parse(file(name)); }

std::string RunResult::globals(const std::string& name) const {
    const std::string json = file(name);
    // Relies on the globals being written before this key. Without the key, find returns npos and
    // the whole text is kept.
    return json.substr(0, json.find("\"currentDirectory\""));
}

// Problems in the harness itself are recorded as test failures, and the result comes back with
// whatever was filled in; status stays -1 when no child was started.
RunResult runHeadless(const std::string& script, const RunOptions& options) {
    RunResult result;
    std::string base = (fs::temp_directory_path() / "rokuro-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer with a terminating zero.
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        ADD_FAILURE() << "cannot make a temporary directory";
        return result;
    }
    result.dir = buffer.data();
    std::string dir = result.dir;
    // The pointer is null, but a shared_ptr still calls its deleter when the last copy goes. The
    // directory name is captured by value because the deleter can outlive this function, and the
    // error code keeps remove_all from throwing.
    result.keepDir = std::shared_ptr<void>(nullptr, [dir](void*) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    });

    for (const auto& [name, contents] : options.files) {
        fs::path path = fs::path(dir) / name;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary);
        out << contents;
    }

    std::string full = script;
    // Without this newline the first snapshot command would run into the script's last line.
    if (!full.empty() && full.back() != '\n') full += '\n';
    if (options.finalSnapshots) full += "text .final-text\nplane .final-plane\nstate .final-state\n";
    {
        // The stream closes at the end of this block, so the script is fully on disk before the
        // child starts.
        std::ofstream out(dir + "/" + options.scriptName, std::ios::binary);
        out << full;
    }

    std::string exe = ROKURO_HEADLESS_EXE;
    std::string scriptPath = options.scriptName, tracePath = ".trace";
    std::vector<std::string> args = {exe, "--script", scriptPath, "--trace", tracePath};
    if (!options.cwd.empty()) {
        args.push_back("--cwd");
        args.push_back(options.cwd);
    }
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change from here until the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
    // With no input to wait for and output going to files rather than pipes, the child cannot
    // block on the parent, which only polls.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The runner starts in the temporary directory: snapshot paths are
    // relative to it.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    // The child changes directory before the program is started, so the executable's path has to
    // be absolute. posix_spawn returns the error number itself instead of setting errno.
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(rc);
        return result;
    }

    // A run that hangs is killed after two minutes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    for (;;) {
        // WNOHANG returns at once with 0 while the child runs, which lets the loop watch the
        // deadline.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie remains and status is filled in.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "rokuro-headless did not finish within two minutes";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Follows the shell's convention: a child killed by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.stderrText = readAll(errPath);
    result.trace = lines(readAll(dir + "/" + tracePath));
    if (options.finalSnapshots) {
        result.text = result.textFile(".final-text");
        result.plane = result.planeFile(".final-plane");
        result.state = result.stateFile(".final-state");
    }
    return result;
}

// The drawing must end with a newline, since the next command is appended to it directly; open and
// back get theirs here.
RunResult runPageAndBack(const std::string& drawing, const std::string& open, const std::string& back) {
    return runHeadless(drawing + "key g\nkey g\nstate before.json\nplane before\n" + open + "\ntext page.txt\n" + back +
                       "\nidle 1\nstate after.json\n");
}

// ---- admesh ---------------------------------------------------------------------

AdmeshReport admesh(const std::string& stl) {
    AdmeshReport report;
    std::string base = (fs::temp_directory_path() / "rokuro-admesh-XXXXXX").string();
    if (!mkdtemp(base.data())) {
        report.text = "cannot make a temporary directory";
        return report;
    }
    const fs::path file = fs::path(base) / "model.stl";
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before admesh opens it.
    std::ofstream(file, std::ios::binary) << stl;
    // If admesh is not installed, the shell still starts, puts its complaint into the text and
    // exits with a non-zero status, so ok stays false.
    if (std::FILE* pipe = popen(("admesh " + file.string() + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) report.text.append(buffer, n);
        report.ok = pclose(pipe) == 0;
    }
    std::error_code ec;
    fs::remove_all(base, ec);
    return report;
}

// Takes the number after the first colon that follows the label's first occurrence: with "Number
// of facets : 12", the label "Number of facets" gives 12.
long AdmeshReport::figure(const std::string& label) const {
    std::size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    at = text.find(':', at);
    return std::strtol(text.c_str() + at + 1, nullptr, 10);
}

// ---- in process ----------------------------------------------------------------

InProcess::InProcess(const std::string& script) : backend_(std::make_unique<HeadlessBackend>(script)) {
    // The program gets a plain pointer; this object keeps ownership. Backend and trace capture are
    // global, so sessions must not overlap.
    installBackend(backend_.get());
    setTraceCapture(&trace_);
    selectScreenMode();
    // Drops what selecting the screen mode traced, so a test sees only its own entries.
    trace_.clear();
}

InProcess::~InProcess() {
    // Both hooks are removed before the members they point to are destroyed.
    setTraceCapture(nullptr);
    installBackend(nullptr);
}

// Only ProgramEnd is caught; any other exception passes on to the caller.
int InProcess::run(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return -1;
}

// The row comes first in the index and nothing is checked: x must be 0 to 639 and y 0 to 399.
int InProcess::dot(int x, int y) const { return screenModel().plane[y][x]; }

Plane currentPlane() {
    Plane p;
    const uint8_t* d = &screenModel().plane[0][0];
    // Copies the dots, so later drawing does not change a plane already taken.
    p.dots.assign(d, d + 640 * 400);
    return p;
}

Plane InProcess::plane() const { return currentPlane(); }

std::string InProcess::row(int r) const { return trimmed(screenModel().rowUtf8(r - 1)); }

// ---- picture checks ------------------------------------------------------------

std::string outputDir() {
    const char* env = std::getenv("ROKURO_TEST_OUTPUT");
    // An empty variable counts the same as an unset one.
    std::string dir = env && *env ? env : (fs::current_path() / "test-output").string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

namespace {

// Writes the actual plane and a diff (mismatches red, matching dots dimmed,
// outside the compared area darker still) and returns the two paths.
std::string writeMismatch(const Plane& actual, const std::vector<int>& expected, const std::string& name) {
    std::vector<uint32_t> rgb(640 * 400), diff(640 * 400);
    for (size_t i = 0; i < rgb.size(); ++i) {
        uint32_t c = kStartPalette[actual.dots[i] & 7];
        rgb[i] = c;
        // Shifting the whole word moves bits into the neighbouring channel, and the mask removes
        // them. Each channel ends at a quarter of its value plus 0x20, so white becomes 5F5F5F,
        // black becomes 202020, and no channel carries into the next.
        uint32_t dim = ((c >> 2) & 0x3F3F3F) + 0x202020;
        if (expected[i] == -2) {
            diff[i] = (c >> 3) & 0x1F1F1F;
        } else if (expected[i] == -1 || expected[i] == actual.dots[i]) {
            diff[i] = dim;
        } else {
            diff[i] = 0xFF0000;
        }
    }
    std::string dir = outputDir();
    std::string a = dir + "/" + name + "-actual.png", d = dir + "/" + name + "-diff.png";
    writePng(a, rgb.data(), 640, 400);
    writePng(d, diff.data(), 640, 400);
    return a + " and " + d;
}

// expected: -2 outside the compared area, -1 any colour, else 0..7.
::testing::AssertionResult compare(const Plane& actual, const std::vector<int>& expected, const std::string& name) {
    // Must come first: at() throws on an empty plane, and writeMismatch indexes the dots
    // unchecked.
    if (actual.dots.size() != 640u * 400u) return ::testing::AssertionFailure() << name << ": no plane to compare";
    int mismatches = 0, firstX = -1, firstY = -1, want = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            int e = expected[y * 640 + x];
            if (e < 0 || e == actual.at(x, y)) continue;
            // Keeps the first mismatch in reading order, the topmost and then the leftmost, while
            // counting them all.
            if (mismatches++ == 0) firstX = x, firstY = y, want = e;
        }
    }
    if (mismatches == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << mismatches << " dot(s) differ, first at (" << firstX << ", "
                                         << firstY << "): expected " << want << ", got " << actual.at(firstX, firstY)
                                         << "; see " << writeMismatch(actual, expected, name);
}

}  // namespace

::testing::AssertionResult planeMatches(const Plane& actual, int x0, int y0, const std::vector<std::string>& rows,
                                        const std::string& name) {
    // Everything starts outside the compared area; the rows then mark only the dots they cover.
    std::vector<int> expected(640 * 400, -2);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            int x = x0 + static_cast<int>(c), y = y0 + static_cast<int>(r);
            // Parts of a row beyond the screen are ignored: four characters at x0 = 638 compare
            // two dots.
            if (x < 0 || x >= 640 || y < 0 || y >= 400) continue;
            char ch = rows[r][c];
            expected[y * 640 + x] = ch == '?' ? -1 : ch == '.' ? 0 : ch - '0';
        }
    }
    return compare(actual, expected, name);
}

::testing::AssertionResult planeMatches(const Plane& actual, const Plane& expected, const std::string& name) {
    // An expected plane whose file was missing or had the wrong size fails here under its own
    // message.
    if (expected.dots.size() != 640u * 400u) return ::testing::AssertionFailure() << name << ": no expected plane";
    std::vector<int> e(expected.dots.begin(), expected.dots.end());
    return compare(actual, e, name);
}

}  // namespace harness
