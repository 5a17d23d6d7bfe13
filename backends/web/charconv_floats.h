// Floating-point std::from_chars / std::to_chars, and std::bit_cast, for the
// web build: the C++ library emscripten 3.1.6 ships has only the integer
// conversions and no bit_cast. Included ahead of every source of the web
// build (-include); the native build never sees it.
// The results follow the native library's: from_chars reports
// result_out_of_range when the value overflows to infinity or a non-zero
// number rounds to zero, and to_chars writes the shortest text that reads
// back to the same value, fixed or scientific, whichever is shorter.
#pragma once

#include <charconv>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

namespace rokuro_web {

template <class T>
from_chars_result parseFloat(const char* first, const char* last, T& value) {
    const std::string copy(first, last);
    // The grammar has no leading '+' or blanks, which strtod would take.
    if (copy.empty() || copy[0] == '+' || copy[0] == ' ' || copy[0] == '\t') return {first, errc::invalid_argument};
    char* end = nullptr;
    const T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(copy.c_str(), &end))
                                           : static_cast<T>(std::strtod(copy.c_str(), &end));
    if (end == copy.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - copy.c_str());
    if (std::isinf(v) && copy.find_first_of("iI") == std::string::npos) return {stop, errc::result_out_of_range};
    if (v == 0) {
        // A zero from non-zero digits has underflowed.
        for (const char* p = first; p < stop && *p != 'e' && *p != 'E'; ++p)
            if (*p >= '1' && *p <= '9') return {stop, errc::result_out_of_range};
    }
    value = v;
    return {stop, errc()};
}

}  // namespace rokuro_web

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return rokuro_web::parseFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return rokuro_web::parseFloat(first, last, value);
}

namespace rokuro_web {

template <class T>
to_chars_result shortest(char* first, char* last, T value) {
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else if (value == 0) {
        text = std::signbit(value) ? "-0" : "0";
    } else {
        // The fewest significant digits that read back to the same value.
        constexpr int kMost = sizeof(T) == sizeof(float) ? 9 : 17;
        const auto readsBack = [value](const char* s) {
            return sizeof(T) == sizeof(float) ? std::strtof(s, nullptr) == value : std::strtod(s, nullptr) == value;
        };
        char buffer[64];
        int precision = 1;
        for (; precision < kMost; ++precision) {
            std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
            if (readsBack(buffer)) break;
        }
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
        std::string s(buffer);
        const bool negative = s[0] == '-';
        if (negative) s.erase(0, 1);
        const std::size_t e = s.find('e');
        const int exponent = std::atoi(s.c_str() + e + 1);
        std::string digits = s.substr(0, e);
        if (digits.size() > 1) digits.erase(1, 1);  // the point
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const int n = static_cast<int>(digits.size());
        std::string scientific = digits.substr(0, 1);
        if (n > 1) scientific += "." + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        scientific += tail;
        std::string fixed;
        if (exponent >= n - 1) {
            fixed = digits + std::string(static_cast<std::size_t>(exponent - (n - 1)), '0');
        } else if (exponent >= 0) {
            fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                    digits.substr(static_cast<std::size_t>(exponent + 1));
        } else {
            fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        text = (negative ? "-" : "") + (scientific.size() < fixed.size() ? scientific : fixed);
    }
    if (text.size() > static_cast<std::size_t>(last - first)) return {last, errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc()};
}

}  // namespace rokuro_web

inline to_chars_result to_chars(char* first, char* last, float value) {
    return rokuro_web::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return rokuro_web::shortest(first, last, value);
}

template <class To, class From>
To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace std

#endif
