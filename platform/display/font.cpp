/*
 * Turns a CP932 code into the dots of its glyph. The code is mapped to a Unicode code point, the
 * hex files are searched for it in list order, and the first bitmap that decodes is shifted to fit
 * the cell. The files are read together at the first search and stay in memory. Each answer, a
 * miss included, is cached per code and width, so a repeated lookup neither searches nor decodes.
 */
#include "platform/display/font.h"

#include <cstdio>
#include <memory>
#include <unordered_map>

#include <unistd.h>

#include "platform/text/cp932.h"

namespace {

std::vector<std::string> fontPaths = {"/usr/share/unifont/unifont_jp.hex", "/usr/share/unifont/unifont.hex"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One hex file, read whole and indexed by code point on first use; glyph
// bitmaps are decoded only when asked for.
class HexFont {
public:
    explicit HexFont(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        // An unreadable file leaves an empty font, in which each search misses and so passes on to
        // the next file.
        if (!f) return;
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data_.append(buffer, n);
        std::fclose(f);
        index_.reserve(70000);
        size_t pos = 0;
        while (pos < data_.size()) {
            size_t end = data_.find('\n', pos);
            if (end == std::string::npos) end = data_.size();
            char32_t cp = 0;
            size_t i = pos;
            int d;
            while (i < end && (d = hexDigit(data_[i])) >= 0) cp = (cp << 4) | d, ++i;
            // The index holds the offset just after the colon: a line "0041:..." at offset 0
            // stores 0x41 with 5. Lines without leading hex digits are skipped, and emplace keeps
            // the first of duplicate code points.
            if (i < end && data_[i] == ':' && i > pos) index_.emplace(cp, i + 1);
            pos = end + 1;
        }
    }

    // Hex digits of the bitmap (32 for 8 wide, 64 for 16 wide), or empty.
    std::string_view bitmap(char32_t cp) const {
        auto it = index_.find(cp);
        if (it == index_.end()) return {};
        size_t start = it->second, end = start;
        while (end < data_.size() && hexDigit(data_[end]) >= 0) ++end;
        // The view points into data_, so it holds only while this font lives.
        return std::string_view(data_).substr(start, end - start);
    }

private:
    std::string data_;
    std::unordered_map<char32_t, size_t> index_;
};

std::vector<std::unique_ptr<HexFont>>& fonts() {
    static std::vector<std::unique_ptr<HexFont>> loaded = [] {
        std::vector<std::unique_ptr<HexFont>> v;
        for (const auto& p : fontPaths) v.push_back(std::make_unique<HexFont>(p));
        return v;
    }();
    return loaded;
}

bool decode(std::string_view hex, bool fullWidth, Glyph& g) {
    if (hex.size() == 32) {
        for (int r = 0; r < 16; ++r) {
            // Two digits make one row of 8 dots: "18" becomes 0x1800 in a half-width cell and
            // 0x0180, four dots further right, in a full-width one.
            uint16_t bits = static_cast<uint16_t>(hexDigit(hex[2 * r]) << 4 | hexDigit(hex[2 * r + 1]));
            // A narrow glyph in a full-width cell is centred in its 16 dots.
            g.rows[r] = static_cast<uint16_t>(fullWidth ? bits << 4 : bits << 8);
        }
        return true;
    }
    if (hex.size() == 64) {
        for (int r = 0; r < 16; ++r) {
            uint16_t bits = 0;
            for (int k = 0; k < 4; ++k) bits = static_cast<uint16_t>(bits << 4 | hexDigit(hex[4 * r + k]));
            // A wide glyph in a half-width cell keeps its left half.
            g.rows[r] = fullWidth ? bits : static_cast<uint16_t>(bits & 0xFF00);
        }
        return true;
    }
    return false;
}

}  // namespace

// Has no effect on glyphs once fonts() has run, since its static list is built only once.
void setFontFiles(std::vector<std::string> paths) { fontPaths = std::move(paths); }

bool fontAvailable() {
    for (const auto& p : fontPaths) {
        if (access(p.c_str(), R_OK) == 0) return true;
    }
    return false;
}

std::string fontMissingMessage() {
    std::string names;
    for (const auto& p : fontPaths) names += (names.empty() ? "" : ", ") + p;
    return "rokuro: font not found: install the Debian package unifont (" + names + ")";
}

const Glyph* glyphFor(uint16_t code, bool fullWidth) {
    struct Entry {
        bool known = false;
        bool present = false;
        Glyph glyph;
    };
    // Two caches: one per cell width.
    static std::unordered_map<uint32_t, Entry> cache;
    // The low bit of the key is the width: code 0x41 has key 0x82 half-width and 0x83 full-width.
    // Rehashing leaves map entries in place and none is erased, so pointers handed out earlier
    // stay valid.
    Entry& e = cache[static_cast<uint32_t>(code) << 1 | (fullWidth ? 1 : 0)];
    if (!e.known) {
        // Set before the search, so that a character without a glyph is not searched for again.
        e.known = true;
        char32_t cp = cp932ToUnicode(code);
        if (cp != 0) {
            for (const auto& f : fonts()) {
                if (decode(f->bitmap(cp), fullWidth, e.glyph)) {
                    e.present = true;
                    break;
                }
            }
        }
    }
    return e.present ? &e.glyph : nullptr;
}
