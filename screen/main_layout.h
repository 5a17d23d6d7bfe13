// The layout of the drawing screen: the areas a click can fall in, and the
// buttons of the operation panel and the toolbox. The main screen draws the
// buttons from these tables and the command input hit-tests them.
#pragma once

#include <span>

#include "screen/layout.h"

// Where a released click counts. A click in the sheet's area is moved onto
// the sheet itself.
constexpr Rect kSheetClickArea{17, 77, 323, 323};
constexpr Rect kSheet{20, 80, 320, 320};
constexpr Rect kPanelClickArea{0, 351, 479, 399};
constexpr Rect kToolboxClickArea{336, 240, 639, 319};

// The operation panel's buttons (rows 23-25), in drawing order. Each takes
// its 160 x 16 cell; the title cell at the top left is no button.
std::span<const Button> panelButtons();

// The toolbox's buttons (rows 16-20), in drawing order. Each takes its
// 152 x 16 cell; the title cell at the top left is no button.
std::span<const Button> toolboxButtons();
