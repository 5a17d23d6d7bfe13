// iconv for the web build: the browser's C library converts no CP932, so the
// conversions the program asks for (CP932 <-> UTF-8) run here on the tables
// of the native build's iconv (cp932_table.inc, made by make_cp932_table).
// Same results, same error reporting (EILSEQ, EINVAL, E2BIG), same pointers
// left at the offending character.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "cp932_table.inc"

namespace {

// The descriptor iconv_open hands out is one of these values cast to a pointer, not an address.
// The values start at 1, so none equals the (iconv_t)-1 that reports failure.
enum Direction : uintptr_t { kToCp932 = 1, kFromCp932 = 2, kSame = 3 };

bool namesUtf8(const char* name) { return !strcasecmp(name, "UTF-8") || !strcasecmp(name, "UTF8"); }
bool namesCp932(const char* name) {
    return !strcasecmp(name, "CP932") || !strcasecmp(name, "SHIFT_JIS") || !strcasecmp(name, "SJIS") ||
           !strcasecmp(name, "WINDOWS-31J");
}

// The same list gives decodeCode its row, so a byte accepted here always has a row in the decode
// table.
bool isLead(unsigned char c) {
    return std::find(std::begin(kCp932Leads), std::end(kCp932Leads), c) != std::end(kCp932Leads);
}

// The character of a CP932 code, or -1.
long decodeCode(uint32_t code) {
    std::size_t row = 0;
    // Row 0 holds the one-byte codes; a lead byte at index i of kCp932Leads has row i + 1. Code
    // 0x8140 is looked up by lead 0x81 and then column 0x40.
    if (code > 0xFF) {
        const auto* lead = std::find(std::begin(kCp932Leads), std::end(kCp932Leads), code >> 8);
        if (lead == std::end(kCp932Leads)) return -1;
        row = 1 + static_cast<std::size_t>(lead - std::begin(kCp932Leads));
    }
    const uint16_t c = kCp932Decode[row][code & 0xFF];
    return c == kNoCharacter ? -1 : c;
}

// Character -> code, sorted by character: the first code that decodes to
// each character, then the host's own choices where they differ. Made once.
const std::vector<std::pair<uint32_t, uint32_t>>& encodeTable() {
    // Built on the first call that encodes a character; later calls return the same vector.
    static const std::vector<std::pair<uint32_t, uint32_t>> table = [] {
        std::vector<std::pair<uint32_t, uint32_t>> t;
        // The rows are in code order: the first of a character's codes stays.
        for (std::size_t row = 0; row < std::size(kCp932Decode); ++row) {
            // The reverse of decodeCode's row choice: row r stands for the lead at index r - 1,
            // moved to the high byte.
            const uint32_t high = row == 0 ? 0 : static_cast<uint32_t>(kCp932Leads[row - 1]) << 8;
            for (uint32_t low = 0; low < 256; ++low) {
                if (kCp932Decode[row][low] != kNoCharacter) t.emplace_back(kCp932Decode[row][low], high | low);
            }
        }
        // The sort must be stable: it keeps equal characters in code order, so unique, which keeps
        // the first of each run, leaves the lowest code.
        std::stable_sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        t.erase(std::unique(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                t.end());
        for (const auto& e : kCp932EncodeExceptions) {
            // Pairs compare by character and then by code, so a code of 0 finds the character's
            // entry whatever its code is. The search is repeated for each exception because erase
            // and insert invalidate iterators.
            auto it = std::lower_bound(t.begin(), t.end(), std::pair<uint32_t, uint32_t>(e[0], 0));
            if (it != t.end() && it->first == e[0]) {
                // 0xFFFFFFFF means that the character has no code, so its entry goes and
                // encodeChar returns -1 for it.
                if (e[1] == 0xFFFFFFFFu)
                    t.erase(it);
                else
                    it->second = e[1];
            } else if (e[1] != 0xFFFFFFFFu) {
                // Inserting at the lower bound keeps the table sorted, which the binary searches
                // rely on.
                t.insert(it, {e[0], e[1]});
            }
        }
        return t;
    }();
    return table;
}

long encodeChar(uint32_t cp) {
    const auto& t = encodeTable();
    auto it = std::lower_bound(t.begin(), t.end(), std::pair<uint32_t, uint32_t>(cp, 0));
    return it != t.end() && it->first == cp ? static_cast<long>(it->second) : -1;
}

// One UTF-8 character at s: its length (0 incomplete, -1 invalid) and value.
int readUtf8(const unsigned char* s, size_t left, uint32_t& cp) {
    // Needs at least one byte at s; iconv's loop condition ensures it.
    unsigned char c = s[0];
    // The lead byte's high bits give the length: 110 for two, 1110 for three, 11110 for four. A
    // stray continuation byte (0x80 to 0xBF) matches none and is invalid.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : -1;
    if (n < 0) return -1;
    cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i < n; ++i) {
        // Checked before each byte is read, so a sequence cut short but good so far is incomplete:
        // E3 81 at the end gives 0, while E3 41 gives -1.
        if (static_cast<size_t>(i) >= left) return 0;
        if ((s[i] & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 would give 0, below the 0x80 that two bytes must reach),
    // values past Unicode's end and surrogates.
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return -1;
    return n;
}

// Returns the number of bytes written; out needs room for four. 0x3042 becomes E3 81 82.
int writeUtf8(uint32_t cp, unsigned char* out) {
    if (cp < 0x80) return out[0] = static_cast<unsigned char>(cp), 1;
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
    Direction d;
    if (namesCp932(to) && namesUtf8(from)) {
        d = kToCp932;
    } else if (namesUtf8(to) && namesCp932(from)) {
        d = kFromCp932;
    } else if ((namesUtf8(to) && namesUtf8(from)) || (namesCp932(to) && namesCp932(from))) {
        d = kSame;
    } else {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return reinterpret_cast<iconv_t>(static_cast<uintptr_t>(d));
}

// The descriptor owns no memory, so there is nothing to release.
int iconv_close(iconv_t) { return 0; }

// Converts one character at a time through a small buffer and moves the caller's pointers and
// counts only once it is written. On any error *inbuf is therefore at the start of the unconverted
// character and the output ends on a whole one.
size_t iconv(iconv_t cd, char** inbuf, size_t* inleft, char** outbuf, size_t* outleft) {
    // No shift state: a reset or a flush has nothing to do.
    if (!inbuf || !*inbuf) return 0;
    const auto d = static_cast<Direction>(reinterpret_cast<uintptr_t>(cd));
    while (*inleft > 0) {
        const auto* s = reinterpret_cast<const unsigned char*>(*inbuf);
        unsigned char buffer[4];
        int used = 0, made = 0;
        if (d == kFromCp932) {
            uint32_t code = s[0];
            used = 1;
            if (isLead(s[0])) {
                // A lead byte ending the input stays unconsumed, so the caller can pass it again
                // with its second byte.
                if (*inleft < 2) return errno = EINVAL, static_cast<size_t>(-1);
                code = (code << 8) | s[1];
                used = 2;
            }
            long cp = decodeCode(code);
            if (cp < 0) return errno = EILSEQ, static_cast<size_t>(-1);
            made = writeUtf8(static_cast<uint32_t>(cp), buffer);
        } else {
            uint32_t cp = 0;
            used = readUtf8(s, *inleft, cp);
            if (used == 0) return errno = EINVAL, static_cast<size_t>(-1);
            if (used < 0) return errno = EILSEQ, static_cast<size_t>(-1);
            if (d == kSame) {
                std::memcpy(buffer, s, static_cast<size_t>(used));
                made = used;
            } else {
                long code = encodeChar(cp);
                if (code < 0) return errno = EILSEQ, static_cast<size_t>(-1);
                // A two-byte code goes out high byte first: 0x82A0 as 82 A0.
                if (code > 0xFF) buffer[made++] = static_cast<unsigned char>(code >> 8);
                buffer[made++] = static_cast<unsigned char>(code & 0xFF);
            }
        }
        // Tested before copying, so a character is never split; the caller can go on from the same
        // place with more room.
        if (static_cast<size_t>(made) > *outleft) return errno = E2BIG, static_cast<size_t>(-1);
        std::memcpy(*outbuf, buffer, static_cast<size_t>(made));
        *outbuf += made;
        *outleft -= static_cast<size_t>(made);
        *inbuf += used;
        *inleft -= static_cast<size_t>(used);
    }
    return 0;
}

}  // extern "C"
