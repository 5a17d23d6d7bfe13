// The approximation page: the profile cut into N discs (washers) or shells,
// the solid they make drawn shaded, and their sum closing in on the exact
// volume as N grows. The same texts serve the page and the slices command.
#pragma once

#include <string>
#include <vector>

#include "solid/geometry.h"
#include "solid/slices.h"

// What the page shows: the method, the sample point and N.
struct SliceChoice {
    SliceMethod method = SliceMethod::Discs;
    SamplePoint sample = SamplePoint::Mid;
    int n = 4;
};

// The next sample point for [P]: lower end, midpoint, upper end and, for
// discs, inscribed and circumscribed, then round again.
SamplePoint nextSample(SliceMethod method, SamplePoint sample);

// The N of the table's rows: 1, 2, 4, ... up to n, and n itself.
std::vector<int> tableCounts(int n);

// The page's texts, CP932.
struct SlicesText {
    std::string formula;   // the integral and the sum that approximates it
    std::string settings;  // method, sample point, N, h or delta r
    std::string sums;      // V_N, the exact volume, the difference (or why there is no sum)
    std::string pappus;    // 2 pi r_G S = V
    std::string tableHeader;
    std::vector<std::string> tableRows;  // one per tableCounts(n), both methods side by side
    std::vector<std::string> notes;      // the pieces left out, in the measurement page's words
};

SlicesText slicesText(const SolidMeasure& measure, const SliceChoice& choice);

// The page as the slices command's render draws it: everything but the
// buttons, for the current profile.
void drawSlicesPicture(const SliceChoice& choice);

// What [W] on the page runs: writes the worksheet of the page's choice and
// returns what it wrote, for the page to show ("" for nothing). The program
// sets it as it starts (the worksheet draws with the drawing screen's own
// code, which lies above this module).
using WorksheetWriter = std::string (*)(const SliceChoice& choice);
void setWorksheetWriter(WorksheetWriter writer);

// Command code 17 ([N]): the page for the current profile until [B]; N, the
// method and the sample point change on the page only, [E] writes the
// slices as a set to print, [D] opens the print setting and [W] writes the
// worksheet. Changes nothing of the profile.
void slicesPage();
