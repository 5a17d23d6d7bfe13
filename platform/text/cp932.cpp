// CP932 text: byte classes, lengths, and the conversions through glibc
// iconv, each direction with one handle opened on first use.
#include "platform/text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Owns one iconv handle. Copying is deleted because two owners would close the same handle twice.
// The handle keeps conversion state between calls, so convert and exact both reset it before they
// start.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on an unconvertible or broken sequence appends
    // `replacement` and skips `skip(in)` bytes.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    template <class Skip>
    std::string convert(std::string_view in, std::string_view replacement, Skip skip) {
        std::string out;
        // Without a handle the input comes back unconverted, whereas exact reports nullopt.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[256];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // What was converted before an error is appended first, so the replacement lands at
            // the position of the bad character.
            out.append(buffer, dst - buffer);
            if (r != static_cast<size_t>(-1)) continue;
            // The buffer is full, but iconv has already advanced src and srcLeft, so the next pass
            // resumes there with an empty buffer.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace the offending character and go on.
            out.append(replacement);
            // skip must return at least 1, or the loop would meet the same bytes forever. The
            // clamp below keeps the unsigned srcLeft from wrapping.
            size_t n = skip(std::string_view(src, srcLeft));
            if (n > srcLeft) n = srcLeft;
            src += n;
            srcLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

    // Converts all of `in` or nothing: nullopt on any character without a
    // reversible counterpart (iconv counts irreversible ones in its result).
    std::optional<std::string> exact(std::string_view in) {
        if (!valid()) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Sized for a single iconv call: a one-byte half-width katakana grows to 3 bytes in UTF-8,
        // within the 4 allowed per input byte.
        std::string out(in.size() * 4 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1)) r = iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        if (r != 0 || srcLeft != 0) {
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            return std::nullopt;
        }
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t cd_;
};

Converter& toSjis() {
    static Converter c("CP932", "UTF-8");
    return c;
}

Converter& fromSjis() {
    static Converter c("UTF-8", "CP932");
    return c;
}

}  // namespace

size_t utf8Length(std::string_view s, size_t i) {
    if (i >= s.size()) return 1;
    unsigned char c = static_cast<unsigned char>(s[i]);
    // 0xE3 >> 4 is 14, which announces 3 bytes. A stray continuation byte such as 0x82 matches no
    // pattern and counts as 1.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // Stop early at a byte that is not a continuation byte.
    for (size_t k = 1; k < n; ++k) {
        // For E3 82 41 this returns 2, so a caller skipping the broken sequence still converts the
        // "A" after it.
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
    }
    return n;
}

// The gap from 0xA0 to 0xDF holds the one-byte half-width katakana.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// This range overlaps ASCII letters and the lead bytes, so a byte's role depends on what precedes
// it.
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Reads s[i] unchecked, so i must be below s.size(). A lead byte at the very end counts as 1.
size_t charLength(std::string_view s, size_t i) {
    if (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
        isTrailByte(static_cast<unsigned char>(s[i + 1])))
        return 2;
    return 1;
}

// Walks from the start, since a byte's value alone does not show where a character begins. With
// two two-byte characters and maxBytes 3 it stops at 2, because 2 + 2 exceeds 3.
std::string cutToBytes(const std::string& s, size_t maxBytes) {
    size_t i = 0;
    while (i < s.size() && i + charLength(s, i) <= maxBytes) i += charLength(s, i);
    return s.substr(0, i);
}

// Skipping a whole UTF-8 sequence gives one "?" per missing character, not one per byte.
std::string sjis(std::string_view text) {
    return toSjis().convert(text, "?", [](std::string_view rest) { return utf8Length(rest); });
}

// Skips a single byte, so the byte after a bad lead byte still gets its own chance to decode.
std::string utf8(std::string_view cp932) {
    return fromSjis().convert(cp932, "\xEF\xBF\xBD", [](std::string_view) { return size_t{1}; });
}

std::optional<std::string> exactCp932(std::string_view text) { return toSjis().exact(text); }

std::optional<std::string> exactUtf8(std::string_view cp932) { return fromSjis().exact(cp932); }

char32_t cp932ToUnicode(uint16_t code) {
    // Filled on demand: 0xFFFFFFFF = not looked up yet, 0 = no character.
    static std::vector<char32_t> table(65536, 0xFFFFFFFFu);
    char32_t& slot = table[code];
    if (slot != 0xFFFFFFFFu) return slot;
    // Stored before decoding, so the early returns below also remember that the code has no
    // character.
    slot = 0;
    std::string bytes;
    if (code > 0xFF) {
        bytes = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    } else {
        bytes = {static_cast<char>(code)};
    }
    // The replacement is a NUL, which the next test turns into 0. Its length is given explicitly
    // because a plain "\0" would make an empty view.
    std::string u = fromSjis().convert(bytes, std::string_view("\0", 1), [](std::string_view) { return size_t{1}; });
    // Decode the single UTF-8 character produced.
    if (u.empty() || u[0] == '\0') return slot;
    unsigned char c0 = static_cast<unsigned char>(u[0]);
    size_t n = utf8Length(u);
    // Rejects codes that decode to several characters: 0x4142 gives "AB", where n is 1 but the
    // size is 2.
    if (n != u.size()) return slot;
    // Keeps the payload bits of the first byte; the loop adds 6 bits per continuation byte. E3 81
    // 82 goes 0x3, 0xC1, 0x3042.
    char32_t cp = n == 1 ? c0 : n == 2 ? (c0 & 0x1F) : n == 3 ? (c0 & 0x0F) : (c0 & 0x07);
    for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(u[i]) & 0x3F);
    slot = cp;
    return slot;
}
