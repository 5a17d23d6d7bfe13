// Line input on the text layer: prompt, echo, backspace, one item, and the
// retry after a refused reply.
#include <algorithm>
#include <vector>

#include "platform/display/screen_model.h"
#include "platform/services/installed_backend.h"
#include "platform/services/pacing.h"
#include "platform/services/platform.h"
#include "platform/text/basic_number.h"
#include "texts/texts.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Splits one reply into its item; false when it must be asked again.
bool parseReply(const std::string& line, InputKind kind, InputReply& reply) {
    std::string s = trim(line);
    std::string item, rest;
    if (kind == InputKind::Text && !s.empty() && s[0] == '"') {
        size_t close = s.find('"', 1);
        if (close == std::string::npos) {
            item = s.substr(1);
        } else {
            item = s.substr(1, close - 1);
            rest = s.substr(close + 1);
        }
    } else {
        size_t comma = s.find(',');
        item = trim(s.substr(0, comma));
        if (comma != std::string::npos) rest = s.substr(comma);
    }
    if (!trim(rest).empty()) return false;
    reply.text = item;
    reply.number = 0;
    if (kind == InputKind::Number && !item.empty()) return parseBasicNumber(item, reply.number, ExponentLetters::E);
    return true;
}

// Where an echoed character stands, to take it back on backspace.
struct Echoed {
    int row, column;
    unsigned scrolls;
    size_t bytes;  // also its width in columns
};

// At most maxBytes (a full-width character counts two, as on the screen).
std::string readLine(std::size_t maxBytes) {
    ScreenModel& s = screenModel();
    std::string line;
    std::vector<Echoed> echoed;
    for (;;) {
        std::string key = readKey();
        if (key.empty()) continue;
        if (key == "\r") break;
        if (key == "\b") {
            if (echoed.empty()) continue;
            Echoed e = echoed.back();
            echoed.pop_back();
            line.resize(line.size() - e.bytes);
            int row = e.row - static_cast<int>(s.scrolls - e.scrolls);
            if (row < 0) continue;  // scrolled away
            s.row = row;
            s.column = e.column;
            s.write(std::string(e.bytes, ' '));
            s.row = row;
            s.column = e.column;
            pacing::noteDrawing();
            continue;
        }
        // Special keys and control characters are not part of a line.
        if (static_cast<unsigned char>(key[0]) < 0x20 || key[0] == 0x7F) continue;
        for (size_t i = 0; i < key.size();) {
            size_t n = charLength(key, i);
            std::string ch = key.substr(i, n);
            i += n;
            if (static_cast<unsigned char>(ch[0]) < 0x20 || ch[0] == 0x7F) continue;
            if (line.size() + n > maxBytes) continue;
            s.write(ch);
            echoed.push_back(Echoed{s.row, s.column - static_cast<int>(n), s.scrolls, n});
            line += ch;
            pacing::noteDrawing();
        }
    }
    s.newLine();
    pacing::noteDrawing();
    return line;
}

// Tells the backend while a line is read, also when the program ends in it.
struct ReadingLine {
    // While a line is read the keys are typed: a key strip has none to offer
    // (the screen tells its keys again when it next waits).
    explicit ReadingLine(InputKind kind) : number(kind == InputKind::Number) { showScreenKeys({"line", {}}); }
    ~ReadingLine() { backend().lineInput(false, number, 0); }
    bool number;
};

}  // namespace

InputReply inputLine(const std::string& prompt, InputKind kind, int lastColumn) {
    ScreenModel& s = screenModel();
    const ReadingLine reading(kind);
    for (;;) {
        s.write(prompt + "? ");
        pacing::noteDrawing();
        // A prompt that fills its row leaves the reply the next one.
        int room = s.column < kTextColumns ? kTextColumns - s.column : kTextColumns;
        // A prompt that reaches past the last column leaves the rest of its row.
        if (lastColumn > s.column) room = std::min(room, lastColumn - s.column);
        backend().lineInput(true, reading.number, room);
        InputReply reply;
        if (parseReply(readLine(lastColumn > 0 ? static_cast<std::size_t>(room) : std::string::npos), kind, reply))
            return reply;
        // The message stands alone on its row: what the row showed before (a
        // hint under a prompt, say) is blanked to the row's end first.
        const int row = s.row, column = s.column, colour = s.textColour;
        s.textColour = 7;
        s.write(std::string(kTextColumns - column, ' '));
        s.row = row;
        s.column = column;
        s.textColour = colour;
        s.write(text(TextId::RedoInput));
        s.newLine();
        pacing::noteDrawing();
    }
}
