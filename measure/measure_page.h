// The measurement page: the profile's pieces with their sizes, areas and
// volumes, the totals and how the numbers are made. The same rows serve the
// page and the measure command.
#pragma once

#include <string>
#include <vector>

#include "solid/geometry.h"

// The page's rows, CP932, each at most 80 columns.
struct MeasureTable {
    std::string header;
    std::string units;
    std::vector<std::string> pieces;  // one row per piece
    std::string total;
    std::vector<std::string> notes;
};

MeasureTable measureTable(const SolidMeasure& measure, float stepAngle);

// Command code 13 ([I]): the page for the current profile at the rotation
// step angle, until [B] or a click on its return button. Changes nothing.
void measurementPage();
