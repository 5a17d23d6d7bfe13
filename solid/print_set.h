// A set of slices as a printer takes it: every disc, washer or tube a body
// of its own at the print scale, the rod's hole through the discs, the
// clearance inside the shells, a mark of each body's order, and the bodies
// laid out on as many beds as they need. No screen.
#pragma once

#include <string>
#include <vector>

#include "solid/mesh.h"
#include "solid/slices.h"
#include "state/print_settings.h"

enum class PrintRefusal {
    None,
    Nothing,       // no slice with a volume
    TooThin,       // a body thinner than kThinnestWall
    RodTooWide,    // a disc too small for the rod's hole
    WiderThanBed,  // a body wider than the bed at the chosen scale
};

struct PrintBody {
    int piece = 0;                            // 1-based, as the measurement page counts pieces
    int order = 0;                            // within its piece: 1 for the lowest disc or the innermost shell
    double inner = 0, outer = 0, height = 0;  // mm, as printed
    int bed = 0;                              // 0-based
    double x = 0, y = 0;                      // its centre on the bed, mm from the bed's corner
};

struct PrintPlan {
    PrintRefusal refusal = PrintRefusal::None;
    double mmPerDot = 1;  // the scale used: the setting's, or the one fitted to the bed
    std::vector<PrintBody> bodies;
    int beds = 0;
    double widest = 0, tallest = 0;  // mm: the largest diameter and the largest height
    double sumVolume = 0;            // mm3: the slices' sum at the scale (round bodies)
    double removed = 0;              // mm3 of it the rod's hole and the clearances take
    int largestN = 0;                // when refused for thinness or the hole: the largest N below that prints
};

// The plan of `sum`'s bodies; largestN stays 0.
PrintPlan planPrint(const SliceSum& sum, const PrintSettings& settings);

// The same, with largestN found by cutting `measure` again for smaller N.
PrintPlan planPrint(const SolidMeasure& measure, const SliceSum& sum, const PrintSettings& settings);

// The fitted scale: the largest of three significant digits at which the
// widest body still fits the bed.
double scaleFittingBed(double widestDots, double bedWidth, double bedDepth);

// One mesh per bed of an unrefused plan, every body swept in `steps`
// (kMinSteps..kMaxSteps) standing on z = 0, one shell each, its order
// notched into its rim: a deep notch for each ten, then a shallow one for
// each unit, counter-clockwise from the +x axis.
std::vector<SolidMesh> printBeds(const PrintPlan& plan, int steps);

// How deep the notches of a body are cut, deep and shallow, in mm.
struct NotchDepths {
    double deep, shallow;
};
NotchDepths notchDepths(const PrintBody& body);

// The 80-byte header's text of bed `bed` (0-based) of a plan, the same from
// the page and the command line: "8 discs, bed 1 of 2, 200x200 mm, 180
// steps, 0.5 mm per dot".
std::string printBedTitle(const SliceSum& sum, const PrintPlan& plan, const PrintSettings& settings, int bed,
                          int steps);
