#include "bench/line_set.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// splitmix64: small, fast and the same on every machine and library.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

// Rounds like the plane does: half to even. Far-off coordinates are pulled
// in to a distance that still lies wholly off the plane.
int roundDot(float v) { return static_cast<int>(std::nearbyint(std::clamp(v, -100000.0f, 100000.0f))); }

}  // namespace

LineSet makeLineSet(int count, uint64_t seed) {
    Random random{seed};
    LineSet set;
    set.lines.reserve(count);
    constexpr double kMargin = 24;
    for (int i = 0; i < count; ++i) {
        double x = -kMargin + random.unit() * (kWidth + 2 * kMargin);
        double y = -kMargin + random.unit() * (kHeight + 2 * kMargin);
        int dots = 1 + static_cast<int>(random.next() % 40);
        double angle = random.unit() * 6.283185307179586;
        double dx = std::cos(angle), dy = std::sin(angle);
        // Scale so the longer axis spans dots - 1 steps: a Bresenham line of
        // that many dots.
        double scale = (dots - 1) / std::max(std::fabs(dx), std::fabs(dy));
        int colour = static_cast<int>(random.next() % 8);
        set.lines.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + dx * scale),
                             static_cast<float>(y + dy * scale), colour});
    }
    completeLineSet(set);
    return set;
}

void completeLineSet(LineSet& set) {
    set.whole.clear();
    set.dotOffsets.clear();
    set.dotColours.clear();
    set.dotsOffPlane = 0;
    set.linesOffPlane = 0;
    set.whole.reserve(set.lines.size());
    for (const BenchLine& l : set.lines) {
        WholeLine w{-1, -1, -1, -1, l.colour & 7};  // NaN draws nothing: one dot off the plane
        if (!std::isnan(l.x1) && !std::isnan(l.y1) && !std::isnan(l.x2) && !std::isnan(l.y2))
            w = {roundDot(l.x1), roundDot(l.y1), roundDot(l.x2), roundDot(l.y2), l.colour & 7};
        set.whole.push_back(w);
        // Bresenham along the longer axis, both end points included: at step
        // t of A the shorter axis has moved by floor((2tB + A) / 2A) of its B.
        int64_t dx = w.x2 - w.x1, dy = w.y2 - w.y1;
        bool xMajor = std::llabs(dx) >= std::llabs(dy);
        int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
        int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
        int64_t sa = (xMajor ? dx : dy) < 0 ? -1 : 1, sm = (xMajor ? dy : dx) < 0 ? -1 : 1;
        bool any = false;
        for (int64_t t = 0; t <= steps; ++t) {
            int64_t q = steps == 0 ? 0 : (2 * t * minor + steps) / (2 * steps);
            int64_t x = xMajor ? w.x1 + sa * t : w.x1 + sm * q;
            int64_t y = xMajor ? w.y1 + sm * q : w.y1 + sa * t;
            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
                set.dotOffsets.push_back(static_cast<uint32_t>(y * kWidth + x));
                set.dotColours.push_back(static_cast<uint8_t>(w.colour));
                any = true;
            } else {
                ++set.dotsOffPlane;
            }
        }
        if (!any) ++set.linesOffPlane;
    }
}
