// CP932 (Shift-JIS) text, the encoding of every string inside rokuro: lead
// and trail bytes, character lengths, cutting to a byte count, and the
// conversions from and to the UTF-8 of source files and the host.
//
// Write literals in UTF-8 and convert them once with the _sj suffix:
// "回転軸"_sj is a const std::string& holding the CP932 bytes, converted on
// first use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// True for the first byte of a two-byte CP932 character.
bool isLeadByte(unsigned char c);
// True for a byte that can stand second in a two-byte CP932 character.
bool isTrailByte(unsigned char c);

// Length of the CP932 character at s[i]: 2 for a lead byte followed by a
// trail byte, else 1.
std::size_t charLength(std::string_view s, std::size_t i);

// Length of the UTF-8 sequence starting at s[i] (at least 1): as its first
// byte announces, but ending early at the end of s or at a byte that does not
// continue it.
std::size_t utf8Length(std::string_view s, std::size_t i = 0);

// The longest start of s of at most maxBytes bytes that does not end inside a
// two-byte character.
std::string cutToBytes(const std::string& s, std::size_t maxBytes);

// UTF-8 -> CP932. Characters CP932 lacks become "?".
std::string sjis(std::string_view utf8);
// CP932 -> UTF-8. Undecodable bytes become U+FFFD.
std::string utf8(std::string_view cp932);

// The same conversions, all or nothing: nullopt when any character has no
// counterpart (for host file names, which must map back exactly).
std::optional<std::string> exactCp932(std::string_view utf8);
std::optional<std::string> exactUtf8(std::string_view cp932);

// The Unicode character of a CP932 code (one byte, or lead << 8 | trail);
// 0 when CP932 has none.
char32_t cp932ToUnicode(uint16_t code);

template <std::size_t N>
struct Utf8Literal {
    char text[N];
    constexpr Utf8Literal(const char (&s)[N]) { std::copy_n(s, N, text); }
};

template <Utf8Literal L>
const std::string& operator""_sj() {
    static const std::string converted = sjis(std::string_view(L.text, sizeof(L.text) - 1));
    return converted;
}
