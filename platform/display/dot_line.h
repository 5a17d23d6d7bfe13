// Lines by whole dots. A picture of millions of short lines whose ends are
// shared by several lines rounds each end once and draws each line from its
// first dot and its shape.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/backend/screen_size.h"

namespace raster::detail {

// The nearest whole number, an exact half to the even one, by an addition:
// below 2^22 in size, v + 1.5 * 2^23 lies where floats are one apart, so the
// sum is v rounded, half to even, plus the even 1.5 * 2^23, and its bits less
// those of 1.5 * 2^23 are the whole number. Larger sizes, infinities and NaN
// give 2^22 - 1 or more in size. No branch, so a loop over many values takes
// several at once.
inline int32_t nearestDotByAddition(float v) {
    const float shifted = v + 0x1.8p23f;
    return static_cast<int32_t>(std::bit_cast<uint32_t>(shifted) - 0x4b400000u);
}

}  // namespace raster::detail

// A line of at most kDotLineReach whole steps each way, (dx, dy) to its last
// dot, has the shape (dy + kDotLineReach) * kDotLineSide + dx + kDotLineReach;
// its dots are those of drawLine between the two (Bresenham's, one dot a
// step along the major axis), written from a table.
inline constexpr int kDotLineReach = 3;
inline constexpr int kDotLineSide = 2 * kDotLineReach + 1;

namespace raster::detail {

// The dots of one short line as offsets from its first dot in the plane,
// padded by repeating the last one, so that every line writes four dots.
struct ShortLine {
    int16_t offset[kDotLineReach + 1];
};

// The steps of the line drawer, worked out once for every short (dx, dy):
// along the major axis one dot a step, the minor axis advancing once the
// error term r - 2A, kept below zero, would reach it.
constexpr ShortLine shortLine(int dx, int dy) {
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -kScreenWidth : kScreenWidth;
    bool xMajor = adx >= ady;
    int n = xMajor ? adx : ady, b = xMajor ? ady : adx;
    int stepA = xMajor ? stepX : stepY, stepM = xMajor ? stepY : stepX;
    int twoA = 2 * n, twoB = 2 * b, r = -n, p = 0;
    ShortLine line{};
    for (int t = 0; t <= kDotLineReach; ++t) {
        line.offset[t] = static_cast<int16_t>(p);
        if (t >= n) continue;  // past the end: the last dot again
        r += twoB;
        bool over = r >= 0;
        p += over ? stepA + stepM : stepA;
        r = over ? r - twoA : r;
    }
    return line;
}

struct ShortLineTable {
    ShortLine line[kDotLineSide * kDotLineSide];
    constexpr ShortLineTable() : line{} {
        for (int dy = -kDotLineReach; dy <= kDotLineReach; ++dy)
            for (int dx = -kDotLineReach; dx <= kDotLineReach; ++dx)
                line[(dy + kDotLineReach) * kDotLineSide + dx + kDotLineReach] = shortLine(dx, dy);
    }
};

inline constexpr ShortLineTable kShortLines{};

}  // namespace raster::detail

// The short line of `shape` from the dot at p, each dot set to c: four stores
// and no branch. The caller sees that the line lies on the plane.
inline void dotLine(uint8_t* p, unsigned shape, uint8_t c) {
    const raster::detail::ShortLine& s = raster::detail::kShortLines.line[shape];
    p[s.offset[0]] = c;
    p[s.offset[1]] = c;
    p[s.offset[2]] = c;
    p[s.offset[3]] = c;
}

// The dot a coordinate rounds to, as the drawing rounds it, where it is on
// the plane; a value off the plane for any other (and NaN).
inline int32_t wholeDot(float v) { return raster::detail::nearestDotByAddition(v); }
