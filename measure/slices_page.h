// The approximation page: the profile cut into N discs (washers) or shells,
// the solid they make drawn shaded, and their sum closing in on the exact
// volume as N grows. The same texts serve the page and the slices command.
#pragma once

#include <string>
#include <vector>

#include "measure/exact_volume.h"
#include "solid/geometry.h"
#include "solid/slices.h"

// What the page shows: the method, the sample point and N.
struct SliceChoice {
    SliceMethod method = SliceMethod::Discs;
    SamplePoint sample = SamplePoint::Mid;
    int n = 4;
};

// The units the page shows a figure in: cm, or the formula's units with the
// letter of the coordinate along the axis.
struct SliceUnits {
    bool formula = false;
    double dotsPerUnit = 10;
    double origin = 0;  // the coordinate along the axis at the profile's height 0
    char along = 'y';
    ExactVolume exact;  // of the formula figure

    // A height of the profile in the page's units along the axis.
    double height(double dots) const { return dots / dotsPerUnit + origin; }
};
SliceUnits sliceUnits(const SolidMeasure& measure, const std::string& formulaLine);

// The integral and the sum the page computes: discs π∫r(y)^2 dy ≒ Σπ r_k^2 Δy,
// washers π∫(R^2 − r^2) dy, shells 2π∫r H(r) dr at the middle radius, the
// drawn tubes Σπ(r_k^2 − r_{k-1}^2) H(ρ_k) at an end; the limits written for
// one piece.
std::string sliceFormulaLine(const SliceSum& sum, const SliceUnits& units);

// The next sample point for [P]: lower end, midpoint, upper end and, for
// discs, inscribed and circumscribed, then round again.
SamplePoint nextSample(SliceMethod method, SamplePoint sample);

// The N of the table's rows: 1, 2, 4, ... up to n, n itself and the rows
// [Space] added, in order.
std::vector<int> tableCounts(int n, const std::vector<int>& added = {});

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

// `formulaLine`: the figure's formula (state::figureFormula), whose units and
// exact volume the texts then show.
// `addedRows`: the table's rows [Space] added. `axis`: the figure's; the
// formula line is written for it (the default axis: as always). `sum`: the
// choice's sum (sliceSum) where the caller has it already, or null.
SlicesText slicesText(const SolidMeasure& measure, const SliceChoice& choice, const std::string& formulaLine = "",
                      const std::vector<int>& addedRows = {}, const Axis& axis = Axis{},
                      const SliceSum* chosenSum = nullptr);

// One slice of the sum as a student checks it by hand, in the page's units.
struct SliceTableRow {
    int piece = 0;              // 1-based, as the measurement page numbers pieces
    int k = 0;                  // 1-based
    bool sampled = true;        // false: inscribed or circumscribed (the least or greatest radius)
    double sample = 0;          // the sample point: a height (discs) or a radius (shells)
    std::vector<double> radii;  // discs: R_k, r_k of each ring (r_k 0 for a disc); shells: r_k, r_{k-1}
    double height = 0;          // shells: H(ρ_k)
    double step = 0;            // Δy or Δr
    double value = 0;           // the term
    double runningSum = 0;
};
// The terms of the sum, piece by piece: the last running sum is V_N.
std::vector<SliceTableRow> sliceTable(const SliceSum& sum, const SliceUnits& units);
// The term as the formula line writes it, with the row's numbers:
// "π×1.5^2×0.5", "π×(2^2−1^2)×0.5", "2π×0.75×1.5×0.5", "π×(1^2−0.5^2)×1.5".
std::string sliceTermText(const SliceTableRow& row, SliceMethod method, SamplePoint sample);

// The page as the slices command's render draws it: everything but the
// buttons, for the current profile.
void drawSlicesPicture(const SliceChoice& choice);

// [T] on the page: the slice table for the choice, until [B] (back to the page).
void sliceTablePage(const SliceChoice& choice);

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
