// Reading a script: each command word has one entry in the command table,
// which turns the line into queue items.
#include "backends/headless/script.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/text/cp932.h"

namespace {

const std::map<std::string, std::string>& keyNames() {
    static const std::map<std::string, std::string> names = [] {
        using namespace std::string_literals;
        // The two-character keys need the s suffix: it keeps the leading zero character, where a
        // plain literal would end at it and give an empty string.
        std::map<std::string, std::string> m = {
            {"Enter", "\r"},
            {"BS", "\b"},
            {"ESC", "\x1b"},
            {"Space", " "},
            {"Up", "\0\x48"s},
            {"Down", "\0\x50"s},
            {"Left", "\0\x4B"s},
            {"Right", "\0\x4D"s},
            {"Help", "\0\x4F"s},
            {"Home", "\0\x47"s},
            // The control characters the window sends for Ctrl+Z and Ctrl+Y.
            {"CtrlZ", "\x1a"},
            {"CtrlY", "\x19"},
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

// The whole string must be a number: "12x" stops at the x and is refused. strtol reports overflow
// only through errno, hence the reset before the call. v may be changed even when the result is
// false.
bool parseInt(const std::string& s, long& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// A "?" coming back for any other character is taken to mean that the conversion failed; a "?" in
// the script itself is a valid key.
std::string oneKey(const std::string& ch, int line) {
    std::string k = sjis(ch);
    if (k == "?" && ch != "?") throw ScriptError(line, "character \"" + ch + "\" has no CP932 form");
    return k;
}

// One script line taken apart, and where its items go.
struct Line {
    int number;
    std::string raw;      // as read, without the line end
    std::string text;     // trimmed
    std::string command;  // the first word
    std::string rest;     // everything after it, trimmed
    std::vector<std::string> words;
    // The references point at parseScript's arguments and its queue, so a command handler changes
    // the result directly. A Line serves one pass of the loop and must not be kept.
    const std::string& baseDir;
    bool anyLine;  // a command came before this one
    bool& noMouse;
    std::deque<ScriptItem>& items;

    // Only builds the error; the caller has to throw it.
    ScriptError fail(const std::string& why) const { return ScriptError(number, why + ": " + text); }
    void needWords(size_t n) const {
        if (words.size() != n) throw fail("expected " + std::to_string(n) + " argument(s)");
    }
    // Number and source travel with the item so that messages during the run can still name the
    // script line.
    ScriptItem item(ScriptItem::Kind kind) const {
        ScriptItem it{};
        it.kind = kind;
        it.line = number;
        it.source = text;
        return it;
    }
    void position(ScriptItem& it) const {
        needWords(2);
        long x, y;
        // The range is tested while the values are still long, before they are narrowed to int:
        // 32767 passes, 32768 is refused.
        if (!parseInt(words[0], x) || !parseInt(words[1], y) || x < -32768 || x > 32767 || y < -32768 || y > 32767)
            throw fail("expected two whole numbers");
        it.x = static_cast<int>(x);
        it.y = static_cast<int>(y);
    }
};

void noMouseCommand(Line& l) {
    // Blank lines and comments do not set anyLine, so they may come first; a second nomouse is
    // refused like any late one.
    if (l.anyLine) throw l.fail("nomouse must be the first line");
    l.needWords(0);
    l.noMouse = true;
}

void keyCommand(Line& l) {
    if (l.rest.empty()) throw l.fail("key needs a key (Space for a blank)");
    ScriptItem it = l.item(ScriptItem::Key);
    // Names are tried first, then a single character: for "A" the character length equals the text
    // length of 1, while "Foo" has 3 bytes after a first character of 1 and is an unknown name.
    auto named = keyNames().find(l.rest);
    if (named != keyNames().end()) {
        it.key = named->second;
    } else if (utf8Length(l.rest) == l.rest.size()) {
        it.key = oneKey(l.rest, l.number);
    } else {
        throw l.fail("unknown key name");
    }
    l.items.push_back(it);
}

void typeCommand(Line& l) {
    // The text as written after "type ", blanks included.
    std::string typed = l.raw.substr(l.raw.find("type") + 4);
    // Drops just the one separator after the command word: "type" followed by two blanks and "ab"
    // types a blank, a and b. The raw line is used since trimming would lose such blanks.
    if (!typed.empty()) typed.erase(0, 1);
    if (typed.empty()) throw l.fail("type needs text");
    ScriptItem it = l.item(ScriptItem::Key);
    // Queues one Key item per character, not per byte, so "type ab" needs two keyboard calls to be
    // taken.
    for (size_t i = 0; i < typed.size();) {
        size_t n = utf8Length(typed, i);
        it.key = oneKey(typed.substr(i, n), l.number);
        l.items.push_back(it);
        i += n;
    }
}

void moveCommand(Line& l) {
    ScriptItem it = l.item(ScriptItem::Move);
    l.position(it);
    l.items.push_back(it);
}

void buttonCommand(Line& l) {
    ScriptItem it = l.item(l.command == "down" ? ScriptItem::Down : ScriptItem::Up);
    l.needWords(1);
    if (l.words[0] != "left" && l.words[0] != "right") throw l.fail("expected left or right");
    it.right = l.words[0] == "right";
    l.items.push_back(it);
}

// Queues three items from one position: "click 10 20" gives Move to (10, 20), Down, Up. The move
// must come first, because takePointer reads no position from Down and Up.
void clickCommand(Line& l) {
    ScriptItem it = l.item(ScriptItem::Move);
    l.position(it);
    l.items.push_back(it);
    it.right = l.command == "rclick";
    it.kind = ScriptItem::Down;
    l.items.push_back(it);
    it.kind = ScriptItem::Up;
    l.items.push_back(it);
}

void idleCommand(Line& l) {
    l.needWords(1);
    long n;
    if (!parseInt(l.words[0], n) || n < 0) throw l.fail("expected a count of 0 or more");
    ScriptItem it = l.item(ScriptItem::Idle);
    it.count = n;
    // A count of 0 queues nothing: an Idle item, even with count 0, would still use up one
    // keyboard call before takeKey drops it.
    if (n > 0) l.items.push_back(it);
}

// A key of the current screen's strip, by its printed name (what a tap on
// the window's or the page's strip sends).
void tapCommand(Line& l) {
    if (l.rest.empty()) throw l.fail("expected a key as the strip prints it");
    ScriptItem it = l.item(ScriptItem::Tap);
    // Whether the screen has this key is known only when takeKey reaches the item. The text is
    // converted here because it is compared there with the caps as they stand.
    it.key = sjis(l.rest);
    l.items.push_back(it);
}

void snapshotCommand(Line& l) {
    if (l.rest.empty()) throw l.fail("expected a file name");
    ScriptItem it = l.item(l.command == "screen"  ? ScriptItem::Screen
                           : l.command == "plane" ? ScriptItem::Plane
                           : l.command == "text"  ? ScriptItem::Text
                           : l.command == "keys"  ? ScriptItem::Keys
                                                  : ScriptItem::State);
    // Made absolute while parsing, since the runner changes directory afterwards: "a.png" with
    // base "/tmp" becomes "/tmp/a.png". Taking rest instead of words lets a file name contain
    // blanks.
    it.path = l.rest[0] == '/' ? l.rest : l.baseDir + "/" + l.rest;
    l.items.push_back(it);
}

struct Command {
    std::string_view name;
    void (*read)(Line&);
};

// Words that share a handler are told apart inside it by l.command. A new snapshot word also needs
// its own arm in snapshotCommand, or it is read as a state snapshot.
constexpr Command kCommands[] = {
    {"nomouse", noMouseCommand}, {"key", keyCommand},         {"type", typeCommand},      {"move", moveCommand},
    {"down", buttonCommand},     {"up", buttonCommand},       {"click", clickCommand},    {"rclick", clickCommand},
    {"idle", idleCommand},       {"screen", snapshotCommand}, {"plane", snapshotCommand}, {"text", snapshotCommand},
    {"state", snapshotCommand},  {"keys", snapshotCommand},   {"tap", tapCommand},
};

}  // namespace

// The first bad line throws, so a caller never gets part of a queue; noMouse may already have been
// set by then.
std::deque<ScriptItem> parseScript(const std::string& text, const std::string& baseDir, bool& noMouse) {
    std::deque<ScriptItem> items;
    noMouse = false;
    bool anyLine = false;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline removes only the newline, so a script with CR LF line ends would otherwise keep
        // a carriage return, which trimmed does not strip.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = trimmed(raw);
        // Only a # that begins the line makes a comment, so "key #" still sends that character.
        if (line.empty() || line[0] == '#') continue;
        size_t blank = line.find_first_of(" \t");
        Line l{number,
               raw,
               line,
               line.substr(0, blank),
               blank == std::string::npos ? "" : trimmed(line.substr(blank + 1)),
               {},
               baseDir,
               anyLine,
               noMouse,
               items};
        std::istringstream w(l.rest);
        for (std::string word; w >> word;) l.words.push_back(word);
        const Command* command = nullptr;
        for (const Command& c : kCommands)
            if (c.name == l.command) command = &c;
        if (!command) throw l.fail("unknown command");
        command->read(l);
        // Set after the handler has run, so that the first command still sees false.
        anyLine = true;
    }
    return items;
}
