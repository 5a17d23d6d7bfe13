// Line input on the text layer: prompt, echo, backspace, one item, and the
// retry after a refused reply.
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/display/screen_model.h"
#include "platform/services/pacing.h"
#include "platform/services/platform.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits with an optional point, an optional exponent.
// Values beyond single precision are refused; tiny ones become 0.
bool parseNumber(const std::string& s, float& value) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != n) return false;
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(begin, s.data() + n, value);
    if (ec == std::errc::result_out_of_range) {
        double d = 0;
        std::from_chars(begin, s.data() + n, d);
        if (!(std::fabs(d) < 1.0)) return false;
        value = 0;
        return true;
    }
    return ec == std::errc() && ptr == s.data() + n;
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
    if (kind == InputKind::Number && !item.empty()) return parseNumber(item, reply.number);
    return true;
}

// Where an echoed character stands, to take it back on backspace.
struct Echoed {
    int row, column;
    unsigned scrolls;
    size_t bytes;  // also its width in columns
};

std::string readLine() {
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

}  // namespace

InputReply inputLine(const std::string& prompt, InputKind kind) {
    ScreenModel& s = screenModel();
    for (;;) {
        s.write(prompt + "? ");
        pacing::noteDrawing();
        InputReply reply;
        if (parseReply(readLine(), kind, reply)) return reply;
        s.write("再入力してください"_sj);
        s.newLine();
        pacing::noteDrawing();
    }
}
