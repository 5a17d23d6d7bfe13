// The rasteriser: lines, box outlines, filled boxes, dots and circles on the
// plane of the screen model. Coordinates may be fractional and are rounded
// half to even; dots off the plane are clipped; a colour counts by its lowest
// three bits. Nothing here is traced or paced: the drawing services above do
// that.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/display/screen_model.h"

namespace raster {

// A line between any two end points (NaN draws nothing; an infinite end point
// stands for a very far one in its direction).
void lineDots(double x1, double y1, double x2, double y2, uint8_t colour);

namespace detail {

// Half to even in the default rounding mode without a library call: adding
// and taking away 2^23 leaves the nearest whole number, ties to even.
inline float wholeDot(float v) {
    float a = std::fabs(v);
    if (!(a < 0x1p23f)) return v;  // already whole, infinite or NaN
    return std::copysign((a + 0x1p23f) - 0x1p23f, v);
}

// A line wholly on the plane: the same dots as the general case below,
// stepping a pointer with no branch per dot.
inline void planeLine(int x1, int y1, int x2, int y2, uint8_t c) {
    int dx = x2 - x1, dy = y2 - y1;
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -kScreenWidth : kScreenWidth;
    bool xMajor = adx >= ady;
    int n = xMajor ? adx : ady, b = xMajor ? ady : adx;
    int stepA = xMajor ? stepX : stepY, stepM = xMajor ? stepY : stepX;
    uint8_t* p = &screenModel().plane[y1][x1];
    // r - 2A, kept below zero: one add, one subtract and two selects a dot.
    int twoA = 2 * n, twoB = 2 * b, r = -n;
    int diagonal = stepA + stepM;
    // The pointer steps only between dots, so it never leaves the plane.
    *p = c;
    for (int t = 0; t < n; ++t) {
        r += twoB;
        int under = r - twoA;
        bool over = r >= 0;
        p += over ? diagonal : stepA;
        r = over ? under : r;
        *p = c;
    }
}

}  // namespace detail

// The one entry of drawLine. A line whose rounded end points both lie on the
// plane takes the short path; it draws the same dots as lineDots. Inline,
// since the shaded display draws millions of short lines.
inline void line(float x1, float y1, float x2, float y2, int colour) {
    using detail::wholeDot;
    const uint8_t c = static_cast<uint8_t>(colour & 7);
    float a = wholeDot(x1), b = wholeDot(y1), cx = wholeDot(x2), d = wholeDot(y2);
    // NaN fails every comparison and takes the general path.
    if (a >= 0 && a < kScreenWidth && cx >= 0 && cx < kScreenWidth && b >= 0 && b < kScreenHeight &&
        d >= 0 && d < kScreenHeight) {
        detail::planeLine(static_cast<int>(a), static_cast<int>(b), static_cast<int>(cx), static_cast<int>(d), c);
    } else {
        lineDots(x1, y1, x2, y2, c);
    }
}

void boxOutline(float x1, float y1, float x2, float y2, int colour);
void fillBox(float x1, float y1, float x2, float y2, int colour);
void setDot(float x, float y, int colour);
// The colour number of a dot; 0 off the plane.
int dotColour(float x, float y);
// The midpoint circle; radii beyond 2^24 dots are not drawn.
void circle(float cx, float cy, float radius, int colour);

}  // namespace raster
