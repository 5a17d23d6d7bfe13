// A fixed, seeded set of short lines like those of the shaded picture, and
// the exact dots a Bresenham line between their rounded end points writes on
// the 640 x 400 plane. Shared by the line benchmarks of every drawer.
#pragma once

#include <cstdint>
#include <vector>

struct BenchLine {
    float x1, y1, x2, y2;  // as the program passes them: fractional dots
    int colour;            // 0..7
};

// The same line with its end points rounded half to even, for drawers that
// take whole dots.
struct WholeLine {
    int x1, y1, x2, y2;
    int colour;
};

struct LineSet {
    std::vector<BenchLine> lines;
    std::vector<WholeLine> whole;
    // Every dot on the plane the set writes, in drawing order: offset into
    // the 640 x 400 plane and the colour written there.
    std::vector<uint32_t> dotOffsets;
    std::vector<uint8_t> dotColours;
    int64_t dotsOffPlane = 0;   // dots of the lines that fall outside the plane
    int64_t linesOffPlane = 0;  // lines with no dot on the plane at all
};

// count lines; lengths 1..40 dots, uniform; all directions; start points
// spread a little beyond every edge of the plane so some lines are clipped
// and some lie wholly outside.
LineSet makeLineSet(int count, uint64_t seed);

// Fills whole[] and the dot list from lines[] (also used for captured
// pictures).
void completeLineSet(LineSet& set);
