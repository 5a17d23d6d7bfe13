// The layout of the drawing screen: the areas a click can fall in, and the
// buttons of the operation panel and the toolbox. The main screen draws the
// buttons from these tables and the command input hit-tests them.
#pragma once

#include <span>

#include "screen/layout.h"

// A frame of button cells: its background, its yellow lines one cell apart
// (the first at lineLeft and lineTop, the last one cell beyond the last
// cell), its cells (a button takes one, the first at cellLeft, cellTop) and
// the title cell's green fill at the top left, which is no button.
struct ButtonFrame {
    Rect background;
    int lineLeft, lineTop;
    int cellLeft, cellTop;
    int cellWidth, cellHeight;
    int columns, rows;
    Rect title;

    constexpr int lineRight() const { return lineLeft + columns * cellWidth; }
    constexpr int lineBottom() const { return lineTop + rows * cellHeight; }
    constexpr Rect cell(int column, int row) const {
        const int left = cellLeft + column * cellWidth, top = cellTop + row * cellHeight;
        return {left, top, left + cellWidth - 1, top + cellHeight - 1};
    }
    // Where a released click counts for the frame's buttons.
    constexpr Rect clickArea() const {
        return {background.left, background.top, cellLeft + columns * cellWidth - 1, background.bottom};
    }
};

// The operation panel: 3 x 3 cells of 160 x 16 dots, text rows 23-25.
constexpr ButtonFrame kPanelFrame{{0, 351, 480, 399}, 0, 351, 0, 352, 160, 16, 3, 3, {0, 348, 159, 366}};
// The toolbox: 2 x 5 cells of 152 x 16 dots, text rows 16-20.
constexpr ButtonFrame kToolboxFrame{{336, 240, 639, 319}, 335, 240, 336, 240, 152, 16, 2, 5, {335, 238, 486, 255}};

// Where a released click counts. A click in the sheet's area is moved onto
// the sheet itself.
constexpr Rect kSheetClickArea{17, 77, 323, 323};
constexpr Rect kSheet{20, 80, 320, 320};
constexpr Rect kPanelClickArea = kPanelFrame.clickArea();
constexpr Rect kToolboxClickArea = kToolboxFrame.clickArea();

// The hint page's box at the top right, over the text columns 42-79 of rows
// 1-14.
constexpr Rect kHintPageBox{326, 0, 624, 225};

// The operation panel's buttons, in drawing order, each in its cell.
std::span<const Button> panelButtons();

// The toolbox's buttons, in drawing order, each in its cell.
std::span<const Button> toolboxButtons();
