// Glyphs of the text layer, taken from GNU Unifont hex files: 8 x 16 for
// half-width cells, 16 x 16 for full-width ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One glyph: 16 rows, bit 15 is the leftmost dot. A half-width glyph uses
// bits 15..8 only.
struct Glyph {
    uint16_t rows[16] = {};
};

// The glyph of a CP932 code in a cell one or two columns wide; nullptr when
// the font has none (the cell then shows no strokes).
const Glyph* glyphFor(uint16_t code, bool fullWidth);

// The hex files searched, in order. Set before the first glyph is looked up.
void setFontFiles(std::vector<std::string> paths);
// True when at least one of the font files can be read.
bool fontAvailable();
// The one-line complaint printed when no font file exists.
std::string fontMissingMessage();
