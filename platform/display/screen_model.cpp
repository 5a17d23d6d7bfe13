#include "platform/display/screen_model.h"

#include <cstring>

#include "platform/display/font.h"
#include "platform/text/cp932.h"

const uint32_t kStartPalette[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

ScreenModel& screenModel() {
    static ScreenModel model;
    return model;
}

void ScreenModel::clearText() {
    for (auto& r : text) {
        for (auto& c : r) c = TextCell{};
    }
    row = 0;
    column = 0;
}

void ScreenModel::clearPlane() { std::memset(plane, 0, sizeof plane); }

void ScreenModel::resetPalette() {
    for (int i = 0; i < 8; ++i) palette[i] = static_cast<uint8_t>(i);
}

bool ScreenModel::whole(int r, int c) const {
    const TextCell& cell = text[r][c];
    if (cell.part == TextCell::LeftHalf)
        return c + 1 < kTextColumns && text[r][c + 1].part == TextCell::RightHalf && text[r][c + 1].code == cell.code;
    if (cell.part == TextCell::RightHalf)
        return c > 0 && text[r][c - 1].part == TextCell::LeftHalf && text[r][c - 1].code == cell.code;
    return true;
}

// Like the text memory of the machine this mimics, every cell holds its own
// code: overwriting one half of a two-column character leaves the other half
// standing and showing its half of the glyph.
void ScreenModel::put(int r, int c, uint16_t code, TextCell::Part part) {
    text[r][c] = TextCell{code, static_cast<uint8_t>(textColour), part};
}

void ScreenModel::scrollUp() {
    std::memmove(&text[0][0], &text[1][0], sizeof(TextCell) * kTextColumns * (kTextRows - 1));
    for (auto& c : text[kTextRows - 1]) c = TextCell{};
    ++scrolls;
}

void ScreenModel::newLine() {
    column = 0;
    if (row + 1 >= kTextRows) {
        scrollUp();
        row = kTextRows - 1;
    } else {
        ++row;
    }
}

void ScreenModel::write(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        bool two = charLength(s, i) == 2;
        int width = two ? 2 : 1;
        // A character that does not fit on the row starts the next one.
        if (column + width > kTextColumns) newLine();
        if (two) {
            uint16_t code = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(s[i + 1]));
            ++i;
            put(row, column, code, TextCell::LeftHalf);
            put(row, column + 1, code, TextCell::RightHalf);
        } else {
            put(row, column, b, TextCell::Single);
        }
        column += width;
    }
}

void ScreenModel::compose(uint32_t* rgb) const {
    uint32_t colours[8];
    for (int i = 0; i < 8; ++i) colours[i] = kStartPalette[palette[i] & 7];
    const uint8_t* p = &plane[0][0];
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) rgb[i] = colours[p[i] & 7];

    for (int r = 0; r < kTextRows; ++r) {
        for (int c = 0; c < kTextColumns; ++c) {
            const TextCell& cell = text[r][c];
            bool isWhole = whole(r, c);
            if (cell.part == TextCell::RightHalf && isWhole) continue;  // drawn with its left half
            bool reverse = cell.colour >= 8;
            if (!reverse && cell.code == ' ') continue;
            bool wide = cell.part != TextCell::Single;
            // A whole two-column character is drawn 16 dots wide; a lone half
            // shows its 8 dots of the glyph.
            int width = wide && isWhole ? 16 : 8;
            int shift = cell.part == TextCell::RightHalf ? 8 : 0;
            if (c * 8 + width > kScreenWidth) width = kScreenWidth - c * 8;
            const Glyph* g = glyphFor(cell.code, wide);
            uint32_t ink = kStartPalette[cell.colour & 7];
            for (int y = 0; y < 16; ++y) {
                uint16_t bits = g ? static_cast<uint16_t>(g->rows[y] << shift) : 0;
                uint32_t* out = rgb + (r * 16 + y) * kScreenWidth + c * 8;
                for (int x = 0; x < width; ++x) {
                    bool stroke = bits & (0x8000u >> x);
                    // Plain text inks its strokes; reverse video inks the cell
                    // around them and lets the graphics show through.
                    if (stroke != reverse) out[x] = ink;
                }
            }
        }
    }
}

std::string ScreenModel::rowUtf8(int r) const {
    std::string bytes;
    for (int c = 0; c < kTextColumns; ++c) {
        const TextCell& cell = text[r][c];
        if (cell.part != TextCell::Single && !whole(r, c)) {
            bytes += ' ';  // a lone half of a two-column character
        } else if (cell.part == TextCell::RightHalf) {
            continue;
        } else if (cell.part == TextCell::LeftHalf) {
            bytes += static_cast<char>(cell.code >> 8);
            bytes += static_cast<char>(cell.code & 0xFF);
        } else if (cell.code < 0x20 || cell.code == 0x7F || isLeadByte(static_cast<unsigned char>(cell.code))) {
            bytes += ' ';
        } else {
            bytes += static_cast<char>(cell.code);
        }
    }
    return utf8(bytes);
}
