// How sets of slices are printed: the printer's bed, the scale, the
// clearance between nested shells and the hole for the rod through discs.
// Kept for the run with the program's other settings, never in a figure.
#pragma once

struct PrintSettings {
    double bedWidth = 200, bedDepth = 200;  // mm
    double mmPerDot = 1;
    bool fitToBed = false;   // the scale that makes the widest body fill the bed instead
    double clearance = 0.2;  // mm added to a shell's inner radius
    double rodHole = 3.5;    // diameter in mm of the hole through discs; 0 for none
};

// The thinnest wall a printer lays down reliably, in mm.
inline constexpr double kThinnestWall = 0.8;

// The choices the print dialog offers.
inline constexpr double kPrintScales[13] = {0, 0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.75, 0.8, 1, 1.5, 2};
struct BedSize {
    double width, depth;
};
inline constexpr BedSize kBedSizes[] = {{120, 120}, {150, 150}, {180, 180}, {200, 200}, {220, 220},
                                        {235, 235}, {250, 210}, {256, 256}, {300, 300}};
inline constexpr double kClearances[] = {0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5};
inline constexpr double kRodHoles[] = {0, 2, 2.5, 3, 3.5, 4, 5, 6};
