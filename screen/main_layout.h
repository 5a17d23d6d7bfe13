// The layout of the drawing screen: the areas a click can fall in, and the
// buttons of the operation panel and the toolbox. The main screen draws the
// buttons from these tables and the command input hit-tests them.
#pragma once

#include <span>

#include "screen/layout.h"
#include "state/sheet.h"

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
constexpr Rect kSheet{20, 80, static_cast<int>(kAxisScreenX), 320};  // its right edge is the default axis
constexpr Rect kPanelClickArea = kPanelFrame.clickArea();
constexpr Rect kToolboxClickArea = kToolboxFrame.clickArea();

// The hint page's box at the top right, over the text columns 42-79 of rows
// 1-14.
constexpr Rect kHintPageBox{326, 0, 624, 225};

// The boxes behind the sheet's and the axis' labels.
constexpr Rect kSheetLabelBox{20, 60, 106, 79};
constexpr Rect kAxisLabelBox{272, 48, 319, 63};
// The data name's band on row 3: from the left edge to 95 dots beyond the
// name's width (its label takes the first 11 columns).
constexpr int kDataNameBandTop = 30, kDataNameBandBottom = 49, kDataNameBandExtra = 95;

// The drawing screen's texts. The version text stands at kVersionText's
// place in kVersionText's colour.
constexpr TextItem kSheetLabelText{5, 4, 0, TextId::SheetLabel};
constexpr TextItem kAxisLabelText{4, 35, 0, TextId::AxisLabel, true};
constexpr TextItem kDataNameText{3, 1, 1, TextId::DataNameLabel};
constexpr TextItem kPointCountText{5, 16, 2, TextId::PointCount, true};
constexpr TextItem kVersionText{1, 24, 1, TextId::None};
constexpr TextItem kPanelTitleText{23, 1, 0, TextId::PanelTitle};
constexpr TextItem kToolboxTitleText{16, 43, 0, TextId::ToolboxTitle, true};

// The status line at the lower right: the shading's and the animation's
// settings, the grid's spacing and whether it binds the cursor.
constexpr TextItem kStatusShadingText{22, 63, 6, TextId::StatusShadingStrong};
constexpr TextItem kStatusRotationText{23, 63, 6, TextId::StatusRotationSound};
constexpr TextItem kStatusGridText{24, 63, 6, TextId::StatusGridSpacing};
constexpr TextItem kStatusBindingText{25, 63, 6, TextId::StatusGridBound};

// The hint page's texts, in the box's columns 42-79.
constexpr int kHintColumn = 42;
constexpr TextItem kHintTexts[] = {
    {1, kHintColumn, 6, TextId::HintDrawingTitle}, {2, kHintColumn, 7, TextId::HintDrawing1},
    {3, kHintColumn, 7, TextId::HintDrawing2},     {4, kHintColumn, 7, TextId::HintDrawing3},
    {5, kHintColumn, 7, TextId::HintDrawing4},     {6, kHintColumn, 7, TextId::HintDrawing5},
    {7, kHintColumn, 7, TextId::HintDrawing6},     {8, kHintColumn, 7, TextId::HintDrawing7},
    {9, kHintColumn, 7, TextId::HintDrawing8},     {10, kHintColumn, 7, TextId::HintDrawing9},
    {11, kHintColumn, 6, TextId::HintPanelTitle},  {12, kHintColumn, 7, TextId::HintPanel1},
    {13, kHintColumn, 7, TextId::HintPanel2},      {14, kHintColumn, 7, TextId::HintPanel3},
};

// The operation panel's buttons, in drawing order, each in its cell.
std::span<const Button> panelButtons();

// The toolbox's buttons, in drawing order, each in its cell.
std::span<const Button> toolboxButtons();
