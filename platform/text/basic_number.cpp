/*
 * Checks the whole text against a number grammar first, then leaves the value to std::from_chars.
 * Because the check comes first, the later steps can rely on a nonempty, well-formed number. The
 * overflow test builds on both: text that passes the grammar yet fails to parse is too large.
 */
#include "platform/text/basic_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isExponentLetter(char c, ExponentLetters letters) {
    if (c == 'E' || c == 'e') return true;
    return letters == ExponentLetters::EorD && (c == 'D' || c == 'd');
}

bool syntax(std::string_view s, ExponentLetters letters) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
    }
    // Empty text, a lone sign or a lone point stops here; "5." and ".5" pass.
    if (mantissaDigits == 0) return false;
    if (i < s.size() && isExponentLetter(s[i], letters)) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

bool parseBasicNumber(std::string_view text, float& value, ExponentLetters letters) {
    if (!syntax(text, letters)) return false;
    std::string s(text);
    // std::from_chars accepts a leading minus but no plus.
    if (s[0] == '+') s.erase(0, 1);
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow alike and leaves value untouched, so the size
        // as a double decides: 1E39 is refused, -1E-50 becomes -0.
        double d = std::strtod(s.c_str(), nullptr);
        if (std::fabs(d) >= 1) return false;
        value = std::signbit(d) ? -0.0f : 0.0f;
        return true;
    }
    return ec == std::errc() && end == s.data() + s.size();
}

bool basicNumberTooLarge(std::string_view text, ExponentLetters letters) {
    float value;
    return syntax(text, letters) && !parseBasicNumber(text, value, letters);
}
