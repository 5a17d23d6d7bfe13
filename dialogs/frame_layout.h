// The layout of the settings dialog frame: the twelve value cells down the
// left and the three option boxes on the right. The frame draws them from
// here and hit-tests the same rectangles.
#pragma once

#include "screen/layout.h"

// Value n (1..12): its box, drawn 17 dots high so that neighbours share an
// edge, and the dots a click on it counts on (the box without its bottom
// edge, which is the next cell's top). Its text starts at row 6 + n, column
// 14.
struct ValueCell {
    Rect box;
    Rect click;
    int row, column;
};

constexpr ValueCell valueCell(int n) {
    const int top = 80 + 16 * n;
    return {{104, top, 168, top + 16}, {104, top, 168, top + 15}, 6 + n, 14};
}

// An option box on the right: filled and outlined on its rectangle, which is
// also where a click counts; label and key hint at its text position.
struct OptionBox {
    Rect rect;
    char key;
    int row, column;
    const char* hint;
};

constexpr OptionBox kOptionX{{248, 96, 496, 111}, 'X', 7, 32, "[X]"};
constexpr OptionBox kOptionM{{248, 192, 496, 207}, 'M', 13, 32, "[M]"};
constexpr OptionBox kOptionQuit{{248, 288, 496, 303}, 'Q', 19, 43, "[Q]"};

// The window, its lines and its blanked text cells (columns 10-70 of rows
// 2-20).
constexpr Rect kDialogWindow{72, 20, 558, 318};
constexpr int kDialogHeadLineY = 56, kDialogValuesLineX = 208, kDialogQuitLineY = 272;
constexpr int kDialogFirstRow = 2, kDialogLastRow = 20, kDialogFirstColumn = 10, kDialogColumns = 61;

// The dialog's texts: each dialog's SettingsDialogSpec gives their text ids,
// and the rows and the column of its notes.
constexpr TextItem kDialogTitleText{3, 11, 7, TextId::None};
constexpr TextItem kDialogFirstHeadingText{5, 11, 7, TextId::None};
constexpr TextItem kDialogSecondHeadingText{5, 31, 7, TextId::None};
constexpr int kOptionLabelColour = 7;
constexpr TextId kQuitLabel = TextId::DialogClose;
