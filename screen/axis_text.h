// The axis as the drawing screen shows it: its name ("y＝－1", "x軸", values in
// cm as the pages show lengths) and its line on the sheet under its label.
#pragma once

#include <string>

#include "screen/layout.h"
#include "state/axis.h"

// The axis' name in the current language, CP932: the y-axis, the x-axis,
// x = h, y = k or y = mx + b (h, k and b in cm).
std::string axisName(const Axis& axis);

// The axis' line on the screen of the sheet, cut to the box: its ends into
// end (x1, y1, x2, y2); false when it misses the box.
bool axisLineInBox(const Axis& axis, const Rect& box, float end[4]);

// The axis' offset in a formula, f(x) - k written out: "－2", "＋1" (k in
// cm; the language's signs), empty for 0.
std::string offsetText(double k);

// The label above the sheet's right edge and the axis' line in green: for
// the default axis "回転軸" and the vertical line at the sheet's right edge;
// for another axis "回転軸：" with its name, and its line across the sheet.
void drawAxisOnSheet();
