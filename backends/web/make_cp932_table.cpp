// Writes the CP932 <-> Unicode tables of the host's C library (glibc's
// "CP932") as C++ source, so that the web build converts text exactly as the
// native build does. The browser's C library has no CP932.
// With --font, writes instead the page's compact font: the glyphs of the
// characters CP932 can show, taken from unifont's hex files (the first file
// that has a character wins, as in the program's own font lookup).
// Usage: make_cp932_table > cp932_table.inc
//        make_cp932_table --font unifont_jp.hex unifont.hex > rokuro.font
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

// The Unicode character one CP932 sequence decodes to; -1 invalid, -2 incomplete.
long decode(iconv_t cd, const std::string& bytes) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(bytes.data());
    size_t srcLeft = bytes.size();
    char32_t out[4];
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof out;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r == static_cast<size_t>(-1)) return errno == EINVAL ? -2 : -1;
    if (r != 0 || srcLeft != 0 || sizeof out - dstLeft != 4) return -1;
    return static_cast<long>(out[0]);
}

// The CP932 bytes (one or two, as lead << 8 | trail) of a character, or -1.
long encode(iconv_t cd, char32_t cp) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = reinterpret_cast<char*>(&cp);
    size_t srcLeft = 4;
    unsigned char out[8];
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof out;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != 0 || srcLeft != 0) return -1;
    size_t n = sizeof out - dstLeft;
    if (n == 1) return out[0];
    if (n == 2) return (out[0] << 8) | out[1];
    return -1;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The font file the page reads: "RKF1", then for each character in code
// point order its code point (two bytes, high first), the size of its bitmap
// (16 bytes for a glyph 8 dots wide, 32 for 16 wide) and the bitmap's rows
// as in the hex file. Every character CP932 shows lies below U+10000.
int writeFont(const std::set<long>& shown, int files, char** paths) {
    std::map<long, std::string> glyphs;  // code point -> bitmap bytes
    for (int f = 0; f < files; ++f) {
        std::ifstream in(paths[f]);
        if (!in) {
            std::fprintf(stderr, "make_cp932_table: cannot read %s\n", paths[f]);
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0) continue;
            long cp = std::strtol(line.substr(0, colon).c_str(), nullptr, 16);
            std::string hex = line.substr(colon + 1);
            while (!hex.empty() && hexDigit(hex.back()) < 0) hex.pop_back();
            if (!shown.count(cp) || glyphs.count(cp) || (hex.size() != 32 && hex.size() != 64)) continue;
            std::string bytes;
            for (size_t i = 0; i < hex.size(); i += 2) {
                bytes.push_back(static_cast<char>(hexDigit(hex[i]) << 4 | hexDigit(hex[i + 1])));
            }
            glyphs[cp] = bytes;
        }
    }
    std::fwrite("RKF1", 1, 4, stdout);
    for (const auto& [cp, bytes] : glyphs) {
        if (cp > 0xFFFF) continue;
        const unsigned char head[3] = {static_cast<unsigned char>(cp >> 8), static_cast<unsigned char>(cp),
                                       static_cast<unsigned char>(bytes.size())};
        std::fwrite(head, 1, 3, stdout);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    iconv_t dec = iconv_open("UTF-32LE", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-32LE");
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_cp932_table: the C library has no CP932\n");
        return 1;
    }
    // Decoding: every single byte, and every pair after a byte that needs one.
    std::map<unsigned, long> decoded;  // code -> character
    std::string leads;
    for (unsigned b = 0; b < 256; ++b) {
        long u = decode(dec, std::string(1, static_cast<char>(b)));
        if (u == -2) {
            leads.push_back(static_cast<char>(b));
            for (unsigned t = 0; t < 256; ++t) {
                long v = decode(dec, std::string{static_cast<char>(b), static_cast<char>(t)});
                if (v >= 0) decoded[(b << 8) | t] = v;
            }
        } else if (u >= 0) {
            decoded[b] = u;
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "--font") == 0) {
        std::set<long> shown;
        for (auto [code, u] : decoded) shown.insert(u);
        return writeFont(shown, argc - 2, argv + 2);
    }
    std::map<long, long> encoded;  // character -> code
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;
        long code = encode(enc, cp);
        if (code >= 0) encoded[cp] = code;
    }
    std::printf("// Generated by web/make_cp932_table.cpp from the host's iconv; do not edit.\n");
    std::printf("constexpr unsigned char kCp932Leads[] = {");
    for (unsigned char c : leads) std::printf("%u,", c);
    // Decoding as one row of 256 characters for the single bytes and one for
    // each lead byte, in that order; kNoCharacter where a code decodes to none.
    // (CP932 decodes to the Basic Multilingual Plane only, never to U+FFFF.)
    std::printf(
        "};\nconstexpr uint16_t kNoCharacter = 0xFFFF;\n"
        "constexpr uint16_t kCp932Decode[%zu][256] = {\n",
        leads.size() + 1);
    for (size_t row = 0; row <= leads.size(); ++row) {
        const unsigned high = row == 0 ? 0 : static_cast<unsigned char>(leads[row - 1]) << 8;
        std::printf("{");
        for (unsigned low = 0; low < 256; ++low) {
            auto it = decoded.find(high | low);
            if (it != decoded.end() && it->second >= 0xFFFF) {
                std::fprintf(stderr, "make_cp932_table: code %u decodes beyond U+FFFE\n", high | low);
                return 1;
            }
            std::printf("%ld,", it == decoded.end() ? 0xFFFFL : it->second);
        }
        std::printf("},\n");
    }
    // Encoding mostly undoes decoding: a character goes to the first code
    // that decodes to it. Only where the host's iconv chooses otherwise (a
    // later code, a code that decodes to another character, none) is the
    // pair written out; cp932_iconv.cpp makes the rest from the decoding.
    std::map<long, long> derived;  // character -> first code
    for (auto [code, u] : decoded) derived.emplace(u, code);
    std::printf(
        "};\n// character, code (%u: none), where encoding is not the first code decoding to it\n"
        "constexpr uint32_t kCp932EncodeExceptions[][2] = {\n",
        0xFFFFFFFFu);
    for (auto [u, code] : encoded) {
        auto it = derived.find(u);
        if (it == derived.end() || it->second != code) std::printf("{%ld,%ld},\n", u, code);
    }
    for (auto [u, code] : derived) {
        if (!encoded.count(u)) std::printf("{%ld,%u},\n", u, 0xFFFFFFFFu);
    }
    std::printf("};\n");
    return 0;
}
