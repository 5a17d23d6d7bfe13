/*
 * Plays a text script as the program's keyboard and mouse and writes snapshots of its screen and
 * state to files. The whole script is parsed into a queue before any of it is played. Each request
 * for input looks at the head of that queue: snapshots waiting there are written first, then the
 * head is handed over if it is of the kind asked for. A key therefore waits behind an earlier
 * mouse step, and the script's order is kept. The run ends by throwing ProgramEnd, with 0 when the
 * script is used up and 2 when a snapshot cannot be written or the program keeps asking for
 * another kind of input.
 */
#include "platform/headless/headless_backend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/platform.h"
#include "platform/png.h"
#include "platform/screen_model.h"

// ---- script ----------------------------------------------------------------

namespace {

const std::map<std::string, std::string>& keyNames() {
    static const std::map<std::string, std::string> names = [] {
        using namespace std::string_literals;
        // The s suffix keeps the full length of the two-byte codes; as plain C strings, those that
        // begin with character 0 would come out empty.
        std::map<std::string, std::string> m = {
            {"Enter", "\r"},       {"BS", "\b"},          {"ESC", "\x1b"},       {"Space", " "},
            {"Up", "\0\x48"s},     {"Down", "\0\x50"s},   {"Left", "\0\x4B"s},   {"Right", "\0\x4D"s},
            {"Help", "\0\x4F"s},   {"Home", "\0\x47"s},
        };
        // F1..F10: character 0 and 59..68, codes the program never acts on.
        for (int i = 1; i <= 10; ++i) m["F" + std::to_string(i)] = std::string(1, '\0') + static_cast<char>(58 + i);
        return m;
    }();
    return names;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Takes the length from the lead byte: 0xE3 >> 4 is 14, so 3 bytes. A byte that can lead nothing
// counts as 1, and a character cut off at the end is limited to what is left, so a caller stepping
// by the result stays inside the string. Needs i < s.size().
size_t utf8CharLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

bool parseInt(const std::string& s, long& v) {
    // Without this test an empty string would pass as 0, since strtol stops at once on the closing
    // NUL. Text such as "12a" is refused by the test of *end, and overflow by errno, which strtol
    // does not clear itself.
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

std::string oneKey(const std::string& ch, int line) {
    std::string k = sjis(ch);
    // A "?" that was not a "?" before the conversion marks a character CP932 lacks; the script is
    // refused rather than typing the wrong key.
    if (k == "?" && ch != "?") throw ScriptError(line, "character \"" + ch + "\" has no CP932 form");
    return k;
}

}  // namespace

// Throws ScriptError at the first bad line, so a script with a mistake is not played in part.
// Blank lines and lines starting with # are skipped but still counted, which keeps the reported
// line numbers true.
std::deque<ScriptItem> parseScript(const std::string& text, const std::string& baseDir, bool& noMouse) {
    std::deque<ScriptItem> items;
    noMouse = false;
    bool anyLine = false;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline leaves the \r of a CRLF line end, and trimmed does not remove it; "type" works
        // on the raw line and would send it as an extra key.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t blank = line.find_first_of(" \t");
        std::string command = line.substr(0, blank);
        std::string rest = blank == std::string::npos ? "" : trimmed(line.substr(blank + 1));
        std::vector<std::string> words;
        {
            std::istringstream w(rest);
            std::string word;
            while (w >> word) words.push_back(word);
        }
        ScriptItem item{};
        item.line = number;
        item.source = line;
        auto fail = [&](const std::string& why) -> ScriptError { return ScriptError(number, why + ": " + line); };
        auto needWords = [&](size_t n) {
            if (words.size() != n) throw fail("expected " + std::to_string(n) + " argument(s)");
        };
        auto position = [&](ScriptItem& it) {
            needWords(2);
            long x, y;
            // The range is that of a signed 16-bit number, tested on the long before it is
            // narrowed to int.
            if (!parseInt(words[0], x) || !parseInt(words[1], y) || x < -32768 || x > 32767 || y < -32768 ||
                y > 32767)
                throw fail("expected two whole numbers");
            it.x = static_cast<int>(x);
            it.y = static_cast<int>(y);
        };
        auto button = [&](ScriptItem& it) {
            needWords(1);
            if (words[0] != "left" && words[0] != "right") throw fail("expected left or right");
            it.right = words[0] == "right";
        };

        if (command == "nomouse") {
            // Comments and blank lines do not set anyLine, so they may stand above nomouse.
            if (anyLine) throw fail("nomouse must be the first line");
            needWords(0);
            noMouse = true;
        } else if (command == "key") {
            if (rest.empty()) throw fail("key needs a key (Space for a blank)");
            auto named = keyNames().find(rest);
            if (named != keyNames().end()) {
                item.key = named->second;
            } else if (utf8CharLength(rest, 0) == rest.size()) {
                item.key = oneKey(rest, number);
            } else {
                throw fail("unknown key name");
            }
            item.kind = ScriptItem::Key;
            items.push_back(item);
        } else if (command == "type") {
            // The text as written after "type ", blanks included.
            std::string typed = raw.substr(raw.find("type") + 4);
            // Just one separator goes; further blanks are typed. "type  a" with two blanks gives
            // two Key items, a blank and then "a".
            if (!typed.empty()) typed.erase(0, 1);
            if (typed.empty()) throw fail("type needs text");
            item.kind = ScriptItem::Key;
            for (size_t i = 0; i < typed.size();) {
                size_t n = utf8CharLength(typed, i);
                item.key = oneKey(typed.substr(i, n), number);
                items.push_back(item);
                i += n;
            }
        } else if (command == "move") {
            item.kind = ScriptItem::Move;
            position(item);
            items.push_back(item);
        } else if (command == "down" || command == "up") {
            item.kind = command == "down" ? ScriptItem::Down : ScriptItem::Up;
            button(item);
            items.push_back(item);
        } else if (command == "click" || command == "rclick") {
            // One click becomes three items, so "click 10 20" needs three pointer requests: the
            // move, the press and the release. push_back copies, so changing item afterwards
            // leaves the queued ones alone.
            item.kind = ScriptItem::Move;
            position(item);
            items.push_back(item);
            item.right = command == "rclick";
            item.kind = ScriptItem::Down;
            items.push_back(item);
            item.kind = ScriptItem::Up;
            items.push_back(item);
        } else if (command == "idle") {
            needWords(1);
            long n;
            if (!parseInt(words[0], n) || n < 0) throw fail("expected a count of 0 or more");
            item.kind = ScriptItem::Idle;
            item.count = n;
            // takeKey spends a call on an Idle item before it looks at the count, so a count of 0
            // must not be queued.
            if (n > 0) items.push_back(item);
        } else if (command == "screen" || command == "plane" || command == "text" || command == "state") {
            if (rest.empty()) throw fail("expected a file name");
            item.kind = command == "screen" ? ScriptItem::Screen
                        : command == "plane" ? ScriptItem::Plane
                        : command == "text"  ? ScriptItem::Text
                                             : ScriptItem::State;
            // The name is the whole rest of the line, so it may contain blanks.
            item.path = rest[0] == '/' ? rest : baseDir + "/" + rest;
            items.push_back(item);
        } else {
            throw fail("unknown command");
        }
        anyLine = true;
    }
    return items;
}

// ---- snapshots -------------------------------------------------------------

namespace {

bool writeScreenPng(const std::string& path) {
    static uint32_t rgb[kScreenWidth * kScreenHeight];
    screenModel().compose(rgb);
    return writePng(path, rgb, kScreenWidth, kScreenHeight);
}

bool writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the data, so the test below also catches a failed last write, as well as a
    // failed open.
    out.close();
    return static_cast<bool>(out);
}

bool writePlane(const std::string& path) {
    // The cells go out as raw bytes in memory order, with no header. sizeof a reference is the
    // size of the object it names, so the plane must hold its cells in place.
    const auto& plane = screenModel().plane;
    return writeFile(path, std::string(reinterpret_cast<const char*>(&plane[0][0]), sizeof plane));
}

bool writeText(const std::string& path) {
    std::string all;
    for (int r = 0; r < kTextRows; ++r) all += screenModel().rowUtf8(r) + "\n";
    return writeFile(path, all);
}

bool writeState(const std::string& path) { return writeFile(path, stateJson()); }

}  // namespace

// ---- backend ---------------------------------------------------------------

HeadlessBackend::HeadlessBackend(std::deque<ScriptItem> items, bool noMouse)
    : items_(std::move(items)), noMouse_(noMouse) {}

std::string currentDir() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

// Relative snapshot paths are fixed to the working directory at this moment. If that cannot be
// read they start with "." and follow the directory current at the time of writing.
HeadlessBackend::HeadlessBackend(const std::string& script) {
    items_ = parseScript(script, currentDir(), noMouse_);
}

// Input items fall through to the plain return, which lets runRemainingSnapshots pass whatever is
// left in the queue.
void HeadlessBackend::snapshot(const ScriptItem& item) {
    bool ok = false;
    switch (item.kind) {
        case ScriptItem::Screen: ok = writeScreenPng(item.path); break;
        case ScriptItem::Plane: ok = writePlane(item.path); break;
        case ScriptItem::Text: ok = writeText(item.path); break;
        case ScriptItem::State: ok = writeState(item.path); break;
        default: return;
    }
    if (!ok) {
        std::fprintf(stderr, "rokuro-headless: script line %d: cannot write %s\n", item.line, item.path.c_str());
        throw ProgramEnd{2};
    }
}

// Snapshots wait until the program asks for input again, so they show what it made of the input
// before them. On return the queue is not empty, which the callers rely on when they use front().
// The comparison needs the snapshot kinds to be declared from Screen on, after the input kinds.
void HeadlessBackend::beginInputCall() {
    while (!items_.empty() && items_.front().kind >= ScriptItem::Screen) {
        ScriptItem item = items_.front();
        items_.pop_front();
        snapshot(item);
    }
    if (items_.empty()) throw ProgramEnd{0};
}

// Gives up on the call that brings untaken_ to kStuckLimit, so a script waiting for the wrong kind
// of input ends with a message instead of looping on.
void HeadlessBackend::notTaken() {
    if (++untaken_ < kStuckLimit) return;
    if (items_.empty()) {
        std::fprintf(stderr,
                     "rokuro-headless: the script ran out, but the program has not asked for that kind of "
                     "input again in %ld input calls\n",
                     kStuckLimit);
        throw ProgramEnd{2};
    }
    const ScriptItem& head = items_.front();
    std::fprintf(stderr,
                 "rokuro-headless: script line %d (%s) was not taken in %ld input calls in a row; "
                 "the program is not reading that kind of input\n",
                 head.line, head.source.c_str(), kStuckLimit);
    throw ProgramEnd{2};
}

// Returns false when there is no key for this call. A mouse item at the head stays there for
// takePointer.
bool HeadlessBackend::takeKey(std::string& key) {
    if (quietCall(Poll::Keyboard)) return false;
    beginInputCall();
    ScriptItem& head = items_.front();
    if (head.kind == ScriptItem::Key) {
        // Copied before consumed() is called, because head refers into the queue.
        key = head.key;
        consumed(Poll::Keyboard);
        return true;
    }
    if (head.kind == ScriptItem::Idle) {
        // An idle gives the program nothing to act on: no quiet call after it.
        if (--head.count <= 0) items_.pop_front();
        taken();
        return false;
    }
    notTaken();
    return false;
}

// Returns the whole pointer state even when nothing was taken, so position and buttons hold from
// call to call.
PointerState HeadlessBackend::takePointer() {
    if (quietCall(Poll::Mouse)) return pointer_;
    beginInputCall();
    const ScriptItem& head = items_.front();
    switch (head.kind) {
        case ScriptItem::Move:
            pointer_.x = head.x;
            pointer_.y = head.y;
            break;
        case ScriptItem::Down:
        case ScriptItem::Up:
            (head.right ? pointer_.right : pointer_.left) = head.kind == ScriptItem::Down;
            break;
        // A key or an idle stays at the head until takeKey asks: "idle 3" is used up by keyboard
        // requests, not by mouse ones.
        default:
            notTaken();
            return pointer_;
    }
    consumed(Poll::Mouse);
    return pointer_;
}

// Leaves the buttons and the queue alone; the next Move in the script sets the position anew.
void HeadlessBackend::warpPointer(int x, int y) {
    pointer_.x = x;
    pointer_.y = y;
}

// Writes the snapshots still queued, in script order, and drops the input items between them
// unplayed.
void HeadlessBackend::runRemainingSnapshots() {
    while (!items_.empty()) {
        ScriptItem item = items_.front();
        items_.pop_front();
        snapshot(item);
    }
}
