// The measurement page: the profile's pieces with their sizes, areas and
// volumes, the totals and how the numbers are made. The same rows serve the
// page and the measure command.
#pragma once

#include <string>
#include <vector>

#include "solid/geometry.h"

// The page's rows, CP932, each at most 80 columns.
struct MeasureTable {
    std::string scale;  // the scale under the title (a formula figure: its formula and units)
    std::string exact;  // the exact volume, where there is one, else empty
    std::string header;
    std::string units;
    std::vector<std::string> pieces;   // one row per piece
    std::vector<std::string> legends;  // what the marks and words in the rows mean, only those used
    std::string total;
    std::vector<std::string> notes;
};

// The table at the rotation step angle (the faceted volume) and the shaded
// display's step angle (the file [E] writes).
// `formulaLine`: the figure's formula (state::figureFormula).
MeasureTable measureTable(const SolidMeasure& measure, float stepAngle, float exportStepAngle,
                          const std::string& formulaLine = "");

// One value of the table in at most 8 characters, so that a blank always
// stays between two columns: two decimals, at least three significant digits
// for small values, fewer decimals and then the exponent form for large ones.
std::string measureNumber(double value);

// Command code 13 ([I]): the page for the current profile at the rotation
// step angle, until [B] or a click on its return button; [↓]/[↑] or the
// ten-key 2/8 page through the pieces when they do not fit. Changes nothing.
void measurementPage();
