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

// The formula line is written for the axis (the default axis: as always).
SlicesText slicesText(const SolidMeasure& measure, const SliceChoice& choice, const Axis& axis = Axis{});

// The page as the slices command's render draws it: everything but the
// buttons, for the current profile.
void drawSlicesPicture(const SliceChoice& choice);

// Command code 17 ([N]): the page for the current profile until [B]; N, the
// method and the sample point change on the page only, and [E] writes the
// slices as NAME.STL. Changes no setting and nothing of the profile.
void slicesPage();
