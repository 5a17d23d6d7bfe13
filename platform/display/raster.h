// The rasteriser: lines, box outlines, filled boxes, dots and circles on the
// plane of the screen model. Coordinates may be fractional and are rounded
// half to even; dots off the plane are clipped; a colour counts by its lowest
// three bits. Nothing here is traced or paced: the drawing services above do
// that.
#pragma once

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "platform/display/dot_line.h"
#include "platform/display/screen_model.h"

namespace raster {

// A line between any two end points (NaN draws nothing; an infinite end point
// stands for a very far one in its direction), each of its dots on the plane
// set to the byte dot.
void lineDots(uint8_t* plane, double x1, double y1, double x2, double y2, uint8_t dot);

namespace detail {

// The nearest whole number, an exact half to the even one. Two ways, each the
// quicker on its machine; where the nearest whole number is below 2^22 in
// size both give it, and NaN, infinities and larger values give a number
// far beyond any plane.

// One conversion in the default rounding mode (ties to even); NaN,
// infinities and values beyond the int32 range give INT32_MIN.
#if defined(__SSE2__)
inline int32_t nearestDotByConversion(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
#endif

inline int32_t nearestDot(float v) {
#if defined(__SSE2__)
    return nearestDotByConversion(v);
#else
    return nearestDotByAddition(v);  // in WebAssembly a conversion takes a dozen instructions
#endif
}

// A line wholly on the plane, stepping a pointer with no branch per dot:
// along the major axis one dot a step, the minor axis advancing once the
// error term r - 2A, kept below zero, would reach it.
inline void planeLine(uint8_t* plane, int x1, int y1, int x2, int y2, uint8_t c) {
    int dx = x2 - x1, dy = y2 - y1;
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -kScreenWidth : kScreenWidth;
    bool xMajor = adx >= ady;
    int n = xMajor ? adx : ady, b = xMajor ? ady : adx;
    int stepA = xMajor ? stepX : stepY, stepM = xMajor ? stepY : stepX;
    uint8_t* p = plane + y1 * kScreenWidth + x1;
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

// Whole end points on the plane: a short line from the table, four stores and
// no branch; a longer one by the loop.
inline void wholeLine(uint8_t* plane, int x1, int y1, int x2, int y2, uint8_t c) {
    const unsigned ix = static_cast<unsigned>(x2 - x1 + kDotLineReach);
    const unsigned iy = static_cast<unsigned>(y2 - y1 + kDotLineReach);
    if (ix < kDotLineSide && iy < kDotLineSide) {
        dotLine(plane + y1 * kScreenWidth + x1, iy * kDotLineSide + ix, c);
    } else {
        planeLine(plane, x1, y1, x2, y2, c);
    }
}

}  // namespace detail

// The plane's first dot, to fetch once for a batch of lines.
inline uint8_t* planeStart() { return &screenModel().plane[0][0]; }

// The one entry of drawLine, on the plane that starts at planeStart() or on a
// layer of the same size: each dot set to the colour number, or'd with mark.
// A line whose rounded end points both lie on the plane takes the short
// path; it draws the same dots as lineDots. Inline, since the shaded display
// draws millions of short lines.
[[gnu::always_inline]] inline void line(uint8_t* plane, float x1, float y1, float x2, float y2, int colour,
                                        uint8_t mark = 0) {
    using detail::nearestDot;
    const uint8_t c = static_cast<uint8_t>((colour & 7) | mark);
    const int32_t a = nearestDot(x1), b = nearestDot(y1), e = nearestDot(x2), d = nearestDot(y2);
    // Unsigned, a negative dot is far beyond the plane too.
    if (static_cast<uint32_t>(a) < kScreenWidth && static_cast<uint32_t>(e) < kScreenWidth &&
        static_cast<uint32_t>(b) < kScreenHeight && static_cast<uint32_t>(d) < kScreenHeight) {
        detail::wholeLine(plane, a, b, e, d, c);
    } else {
        lineDots(plane, x1, y1, x2, y2, c);
    }
}

inline void line(float x1, float y1, float x2, float y2, int colour) { line(planeStart(), x1, y1, x2, y2, colour); }

void boxOutline(float x1, float y1, float x2, float y2, int colour);
void fillBox(float x1, float y1, float x2, float y2, int colour);
void setDot(float x, float y, int colour);
// The colour number of a dot; 0 off the plane.
int dotColour(float x, float y);
// The midpoint circle; radii beyond 2^24 dots are not drawn.
void circle(float cx, float cy, float radius, int colour);

}  // namespace raster
