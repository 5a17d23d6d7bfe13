#include "platform/display/raster.h"

#include <algorithm>
#include <cstring>

namespace raster {

namespace {

constexpr double kFar = 0x1p60;  // coordinates beyond this are clipped first

inline uint8_t colourNumber(int colour) { return static_cast<uint8_t>(colour & 7); }

inline void plot(uint8_t* plane, int64_t x, int64_t y, uint8_t c) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) plane[y * kScreenWidth + x] = c;
}

// Liang-Barsky clip of a segment to the square |v| <= limit.
bool clipToSquare(double& x1, double& y1, double& x2, double& y2, double limit) {
    double t0 = 0, t1 = 1;
    double dx = x2 - x1, dy = y2 - y1;
    auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    if (!edge(-dx, x1 + limit) || !edge(dx, limit - x1) || !edge(-dy, y1 + limit) || !edge(dy, limit - y1))
        return false;
    // The cut points lie on the square up to rounding, which may carry them
    // a hair outside it: clamp rather than lose the segment.
    auto cut = [limit](double v) { return std::clamp(std::nearbyint(v), -limit, limit); };
    double nx1 = cut(x1 + t0 * dx), ny1 = cut(y1 + t0 * dy);
    double nx2 = cut(x1 + t1 * dx), ny2 = cut(y1 + t1 * dy);
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
    return true;
}

// The line's dots: stepping t = 0..A along the major axis from (x1, y1), the
// minor coordinate advances by floor((2tB + A) / 2A) with B the minor
// extent. Dots off the plane are skipped by computing the first and last t
// on it, so far-away end points cost nothing.
void generalLine(uint8_t* plane, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t c) {
    auto put = [plane, c](int64_t x, int64_t y) { plot(plane, x, y, c); };
    bool onPlane = x1 >= 0 && x1 < kScreenWidth && y1 >= 0 && y1 < kScreenHeight && x2 >= 0 && x2 < kScreenWidth &&
                   y2 >= 0 && y2 < kScreenHeight;
    if (onPlane) {
        detail::wholeLine(plane, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2),
                          c);
        return;
    }
    int64_t dx = x2 - x1, dy = y2 - y1;
    bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int64_t a0 = xMajor ? x1 : y1, m0 = xMajor ? y1 : x1;
    int64_t dA = xMajor ? dx : dy, dM = xMajor ? dy : dx;
    int sa = dA < 0 ? -1 : 1, sm = dM < 0 ? -1 : 1;
    int64_t A = dA < 0 ? -dA : dA, B = dM < 0 ? -dM : dM;
    int64_t sizeA = xMajor ? kScreenWidth : kScreenHeight;
    int64_t sizeM = xMajor ? kScreenHeight : kScreenWidth;

    if (A == 0) {
        put(x1, y1);
        return;
    }

    using i128 = __int128;
    // t range where the major coordinate is on the plane.
    int64_t tlo, thi;
    if (sa > 0) {
        tlo = std::max<int64_t>(0, -a0);
        thi = std::min<int64_t>(A, sizeA - 1 - a0);
    } else {
        tlo = std::max<int64_t>(0, a0 - (sizeA - 1));
        thi = std::min<int64_t>(A, a0);
    }
    if (tlo > thi) return;
    // Narrow it to where the minor offset q(t) keeps the minor coordinate on
    // the plane: q in [qlo, qhi].
    int64_t qlo = sm > 0 ? -m0 : m0 - (sizeM - 1);
    int64_t qhi = sm > 0 ? sizeM - 1 - m0 : m0;
    if (qhi < 0 || qlo > B) return;
    if (B == 0) {
        if (qlo > 0 || qhi < 0) return;
    } else {
        auto ceilDiv = [](i128 p, i128 q) { return p >= 0 ? (p + q - 1) / q : -((-p) / q); };
        // q(t) >= k  <=>  t >= ceil((2Ak - A) / 2B)
        if (qlo > 0) tlo = std::max<int64_t>(tlo, static_cast<int64_t>(ceilDiv(i128(2) * A * qlo - A, i128(2) * B)));
        // q(t) <= k  <=>  t <= ceil((2A(k+1) - A) / 2B) - 1
        if (qhi < B)
            thi = std::min<int64_t>(thi, static_cast<int64_t>(ceilDiv(i128(2) * A * (qhi + 1) - A, i128(2) * B) - 1));
        if (tlo > thi) return;
    }
    i128 num = i128(2) * tlo * B + A;
    i128 twoA = i128(2) * A;
    int64_t q = static_cast<int64_t>(num / twoA);
    i128 r = num % twoA;
    int64_t a = a0 + sa * tlo;
    for (int64_t t = tlo; t <= thi; ++t) {
        int64_t m = m0 + sm * q;
        if (xMajor) {
            put(a, m);
        } else {
            put(m, a);
        }
        a += sa;
        r += 2 * B;
        if (r >= twoA) {
            r -= twoA;
            ++q;
        }
    }
}

// A coordinate as a whole dot, clamped far outside the plane; false for NaN.
bool dot(double v, int64_t& out) {
    if (std::isnan(v)) return false;
    v = std::nearbyint(v);
    out = static_cast<int64_t>(std::clamp(v, -kFar, kFar));
    return true;
}

}  // namespace

void lineDots(uint8_t* plane, double x1, double y1, double x2, double y2, uint8_t c) {
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
    x1 = std::nearbyint(x1), y1 = std::nearbyint(y1);
    x2 = std::nearbyint(x2), y2 = std::nearbyint(y2);
    if (std::fabs(x1) > kFar || std::fabs(y1) > kFar || std::fabs(x2) > kFar || std::fabs(y2) > kFar) {
        // An infinite end point stands for a very far one in its direction.
        auto finite = [](double& v) {
            if (std::isinf(v)) v = v > 0 ? 1e300 : -1e300;
        };
        finite(x1), finite(y1), finite(x2), finite(y2);
        if (!clipToSquare(x1, y1, x2, y2, kFar)) return;
    }
    generalLine(plane, static_cast<int64_t>(x1), static_cast<int64_t>(y1), static_cast<int64_t>(x2),
                static_cast<int64_t>(y2), c);
}

void boxOutline(float x1, float y1, float x2, float y2, int colour) {
    const uint8_t c = colourNumber(colour);
    uint8_t* plane = planeStart();
    lineDots(plane, x1, y1, x2, y1, c);
    lineDots(plane, x2, y1, x2, y2, c);
    lineDots(plane, x2, y2, x1, y2, c);
    lineDots(plane, x1, y2, x1, y1, c);
}

void fillBox(float x1, float y1, float x2, float y2, int colour) {
    int64_t ax, ay, bx, by;
    if (!dot(x1, ax) || !dot(y1, ay) || !dot(x2, bx) || !dot(y2, by)) return;
    int64_t left = std::max<int64_t>(std::min(ax, bx), 0);
    int64_t right = std::min<int64_t>(std::max(ax, bx), kScreenWidth - 1);
    int64_t top = std::max<int64_t>(std::min(ay, by), 0);
    int64_t bottom = std::min<int64_t>(std::max(ay, by), kScreenHeight - 1);
    if (left > right || top > bottom) return;
    auto& plane = screenModel().plane;
    for (int64_t y = top; y <= bottom; ++y) std::memset(&plane[y][left], colourNumber(colour), right - left + 1);
}

void setDot(float x, float y, int colour) {
    int64_t px, py;
    if (dot(x, px) && dot(y, py)) plot(planeStart(), px, py, colourNumber(colour));
}

int dotColour(float x, float y) {
    int64_t px, py;
    if (!dot(x, px) || !dot(y, py)) return 0;
    if (px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight) return 0;
    return screenModel().plane[py][px];
}

void circle(float cx, float cy, float radius, int colour) {
    int64_t x0, y0, r;
    if (!dot(cx, x0) || !dot(cy, y0) || !dot(std::fabs(radius), r)) return;
    // Larger circles than this never come up; they are not drawn rather than
    // stalling the program.
    constexpr int64_t kMaxRadius = 1 << 24;
    if (r > kMaxRadius) return;
    if (x0 + r < 0 || x0 - r >= kScreenWidth || y0 + r < 0 || y0 - r >= kScreenHeight) return;
    uint8_t c = colourNumber(colour);
    uint8_t* plane = planeStart();
    auto put = [plane, c](int64_t x, int64_t y) { plot(plane, x, y, c); };
    // Midpoint circle: one octant computed, mirrored into all eight.
    int64_t x = 0, y = r, d = 1 - r;
    while (x <= y) {
        put(x0 + x, y0 + y), put(x0 - x, y0 + y), put(x0 + x, y0 - y), put(x0 - x, y0 - y);
        put(x0 + y, y0 + x), put(x0 - y, y0 + x), put(x0 + y, y0 - x), put(x0 - y, y0 - x);
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
}

}  // namespace raster
