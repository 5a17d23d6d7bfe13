// Composition: the plane through the palette, with the text layer's glyphs
// over it, as the one RGB picture a backend shows.
#include "platform/display/font.h"
#include "platform/display/screen_model.h"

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
