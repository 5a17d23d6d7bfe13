#include "files/figure_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors/file_error.h"
#include "platform/text/basic_number.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads numbers one after another; commas and line ends separate them, the
// line structure plays no part. A CTRL-Z ends the data, as in DOS text files.
class NumberReader {
public:
    explicit NumberReader(std::string_view text) : text_(text.substr(0, text.find('\x1a'))) {}

    FileError next(float& value) {
        while (pos_ < text_.size() && (isBlank(text_[pos_]) || isLineEnd(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return FileError::ReadPastEnd;
        std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
        std::size_t end = pos_;
        while (end > start && isBlank(text_[end - 1])) --end;
        if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
        std::string_view item = text_.substr(start, end - start);
        if (!parseBasicNumber(item, value, ExponentLetters::EorD))
            return basicNumberTooLarge(item, ExponentLetters::EorD) ? FileError::NumberTooLarge : FileError::NotNumber;
        return FileError::None;
    }

    // What is left after the last number read.
    std::string_view rest() const { return text_.substr(pos_); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The line that keeps a figure's axis when it is not the default: after the
// vertex lines, which is where a reader that takes only the count's lines
// stops, so such a reader sees the figure as before.
constexpr std::string_view kAxisWord = "AXIS";

// Reads "AXIS,x,y,dx,dy" from the first line of the rest that starts with
// the word (in any case); other lines after the vertices are left alone, as
// they always were. Without such a line the axis is the default.
FileError readAxis(std::string_view rest, Axis& axis) {
    axis = Axis{};
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        if (line.size() < kAxisWord.size()) continue;
        bool word = true;
        for (std::size_t i = 0; i < kAxisWord.size(); ++i) word = word && (line[i] & ~0x20) == kAxisWord[i];
        if (!word) continue;
        line.remove_prefix(kAxisWord.size());
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() != ',') return FileError::NotNumber;
        line.remove_prefix(1);
        float values[4];
        NumberReader reader(line);
        for (float& v : values)
            if (FileError error = reader.next(v); error != FileError::None) return error;
        axis = {values[0], values[1], values[2], values[3]};
        return isUsableAxis(axis) ? FileError::None : FileError::BadAxis;
    }
    return FileError::None;
}

}  // namespace

namespace {

// figureNumberText's text appended to `out`.
void appendFigureNumber(std::string& out, float value) {
    // A value the program can never hold; keep the file readable all the same.
    if (value == 0 || !std::isfinite(value)) {
        out += '0';
        return;
    }
    // Whole numbers of up to 7 digits, which nearly every vertex is, are
    // written as they are: the rounding below leaves them unchanged.
    if (std::fabs(value) < 1e7f && value == std::nearbyint(value)) {
        char whole[16];
        const auto [end, ec] = std::to_chars(whole, whole + sizeof whole, static_cast<long>(value));
        out.append(whole, end);
        return;
    }

    // The exact decimal expansion of the single (120 digits hold every
    // single exactly), rounded half up to 7 significant digits by hand.
    char expansion[160];
#ifdef __EMSCRIPTEN__
    // The browser's C++ library has no floating to_chars with a precision.
    std::snprintf(expansion, sizeof expansion, "%.120e", std::fabs(static_cast<double>(value)));
#else
    const auto [end, ec] = std::to_chars(expansion, expansion + sizeof expansion - 1,
                                         std::fabs(static_cast<double>(value)), std::chars_format::scientific, 120);
    *end = '\0';
#endif
    std::string digits;
    digits += expansion[0];
    digits.append(expansion + 2, 6);
    int exponent = std::atoi(std::strchr(expansion, 'e') + 1);
    if (expansion[8] >= '5') {
        int i = 6;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits = "1000000";
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    // value = D x 10^s with D the n remaining digits.
    const int n = static_cast<int>(digits.size());
    const int s = exponent + 1 - n;
    std::string& text = out;
    if (value < 0) text += '-';
    if (std::abs(s) <= 7 && s + n <= 7) {
        if (s + n <= 0) {
            text += '.';
            text.append(-(s + n), '0');
            text += digits;
        } else if (s >= 0) {
            text += digits;
            text.append(s, '0');
        } else {
            text.append(digits, 0, s + n);
            text += '.';
            text.append(digits, s + n);
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += '.';
            text.append(digits, 1);
        }
        char tail[16];
        int e = s + n - 1;
        std::snprintf(tail, sizeof tail, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        text += tail;
    }
}

}  // namespace

std::string figureNumberText(float value) {
    std::string text;
    appendFigureNumber(text, value);
    return text;
}

std::string figureFileText(const Profile& p) {
    std::string text;
    text.reserve(static_cast<std::size_t>(pointIndex(p) + 1) * 24);
    appendFigureNumber(text, p.pointCount);
    text += "\r\n";
    for (int k = 1; k <= pointIndex(p); ++k) {
        appendFigureNumber(text, p.vertexX[k]);
        text += ',';
        appendFigureNumber(text, p.vertexY[k]);
        text += ',';
        appendFigureNumber(text, p.linkFlag[k]);
        text += "\r\n";
    }
    const Axis& a = p.axis;
    if (!isDefaultAxis(a))
        text += std::string(kAxisWord) + "," + figureNumberText(a.x) + "," + figureNumberText(a.y) + "," +
                figureNumberText(a.dx) + "," + figureNumberText(a.dy) + "\r\n";
    return text;
}

FileError parseFigureText(std::string_view text, Profile& into) {
    NumberReader reader(text);
    float count = 0;
    if (FileError error = reader.next(count); error != FileError::None) return error;
    if (count != std::floor(count)) return FileError::CountNotWhole;
    if (count > kMaxPoints) return FileError::TooManyPoints;
    into.pointCount = count;
    if (count > 1) {
        for (int k = 1; k <= static_cast<int>(count); ++k) {
            if (FileError error = reader.next(into.vertexX[k]); error != FileError::None) return error;
            if (FileError error = reader.next(into.vertexY[k]); error != FileError::None) return error;
            if (FileError error = reader.next(into.linkFlag[k]); error != FileError::None) return error;
        }
    }
    return readAxis(reader.rest(), into.axis);
}

FileError parseFigureFile(std::string text, Profile& into) {
    if (text.size() > kFigureFileCap) {
        // Keep only whole items: a number cut at the cap would read as a
        // shorter one.
        constexpr std::string_view separators = ",\r\n";
        const bool cutAtSeparator = separators.find(text[kFigureFileCap]) != std::string_view::npos;
        text.resize(kFigureFileCap);
        if (!cutAtSeparator) text.erase(text.find_last_of(separators) + 1);
    }
    return parseFigureText(text, into);
}
