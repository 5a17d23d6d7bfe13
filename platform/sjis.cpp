// UTF-8 <-> CP932 conversion through glibc iconv, with cached handles.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/font.h"
#include "platform/platform.h"

namespace {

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
    template <class Skip>
    std::string convert(std::string_view in, std::string_view replacement, Skip skip) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[256];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (r != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace the offending character and go on.
            out.append(replacement);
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

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence starting at s[0] (at least 1).
size_t utf8Length(std::string_view s) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // Stop early at a byte that is not a continuation byte.
    for (size_t i = 1; i < n; ++i) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
    }
    return n;
}

Converter& toSjis() {
    static Converter c("CP932", "UTF-8");
    return c;
}

Converter& fromSjis() {
    static Converter c("UTF-8", "CP932");
    return c;
}

}  // namespace

std::string sjis(std::string_view text) {
    return toSjis().convert(text, "?", utf8Length);
}

std::string utf8(std::string_view cp932) {
    return fromSjis().convert(cp932, "\xEF\xBF\xBD", [](std::string_view) { return size_t{1}; });
}

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

char32_t cp932ToUnicode(uint16_t code) {
    // Filled on demand: 0xFFFFFFFF = not looked up yet, 0 = no character.
    static std::vector<char32_t> table(65536, 0xFFFFFFFFu);
    char32_t& slot = table[code];
    if (slot != 0xFFFFFFFFu) return slot;
    slot = 0;
    std::string bytes;
    if (code > 0xFF) {
        bytes = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    } else {
        bytes = {static_cast<char>(code)};
    }
    std::string u = fromSjis().convert(bytes, std::string_view("\0", 1), [](std::string_view) { return size_t{1}; });
    // Decode the single UTF-8 character produced.
    if (u.empty() || u[0] == '\0') return slot;
    unsigned char c0 = static_cast<unsigned char>(u[0]);
    size_t n = utf8Length(u);
    if (n != u.size()) return slot;
    char32_t cp = n == 1 ? c0 : n == 2 ? (c0 & 0x1F) : n == 3 ? (c0 & 0x0F) : (c0 & 0x07);
    for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(u[i]) & 0x3F);
    slot = cp;
    return slot;
}
