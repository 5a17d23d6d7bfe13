// The screen both backends show: the graphics plane of colour numbers, the
// palette, the text layer with its cursor and colour, and the composition of
// all three into one RGB picture.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend/screen_size.h"

// Start palette, colour number -> 0x00RRGGBB.
extern const uint32_t kStartPalette[8];

struct TextCell {
    enum Part : uint8_t { Single, LeftHalf, RightHalf };
    uint16_t code = ' ';  // CP932 code; for a two-column character, in the left half
    uint8_t colour = 7;   // 0..15
    Part part = Single;
};

struct ScreenModel {
    uint8_t plane[kScreenHeight][kScreenWidth] = {};
    uint8_t palette[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    TextCell text[kTextRows][kTextColumns];
    int row = 0;  // 0-based text cursor; column may be kTextColumns (end of row)
    int column = 0;
    int textColour = 7;
    unsigned scrolls = 0;  // times the text layer scrolled, for line input
    bool pointerVisible = false;

    void clearText();
    void clearPlane();
    // Every colour number shows its own colour again.
    void resetPalette();
    // Writes CP932 bytes at the cursor in the current colour, wrapping.
    void write(const std::string& s);
    // Cursor to column 1 of the next row, scrolling below the last row.
    void newLine();
    void scrollUp();
    // False for a half of a two-column character whose other half was
    // overwritten.
    bool whole(int row, int column) const;

    // The picture as shown: 640 x 400 pixels 0x00RRGGBB.
    void compose(uint32_t* rgb) const;
    // One text row in UTF-8, 80 columns, a full-width character once.
    std::string rowUtf8(int row) const;

private:
    void put(int row, int column, uint16_t code, TextCell::Part part);
};

ScreenModel& screenModel();
