// The shaded solid display: the solid of revolution as short lines coloured
// by the distance of their midpoints from a point light, drawn back to front
// so nearer lines cover farther ones.
#include "shading/shading.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/platform.h"
#include "screen/page.h"
#include "shading/worker_pool.h"
#include "solid/geometry.h"
#include "state/globals.h"
#include "view/view.h"

ShadingLight shadingLight(float referenceRadius, float referenceTop, float referenceBottom) {
    const float r = referenceRadius;
    const float mid = (referenceTop + referenceBottom) / 2;
    ShadingLight light{};
    light.x = -3 * r;
    light.y = mid + 3 * (referenceTop - mid);
    light.z = -3 * r;

    const float root2 = std::sqrt(2.0f);
    // Nearest point of the box's top rim to the light, farthest of its bottom.
    const float nearX = -r * root2 / 2, nearY = referenceTop, nearZ = -r * root2 / 2;
    const float farX = r * root2 / 2, farY = referenceBottom, farZ = r * root2 / 2;
    auto distanceSq = [&](float x, float y, float z) {
        float dx = x - light.x, dy = y - light.y, dz = z - light.z;
        return dx * dx + dy * dy + dz * dz;
    };
    light.nearDistanceSq = distanceSq(nearX, nearY, nearZ);
    light.farDistanceSq = distanceSq(farX, farY, farZ);
    light.levelWidth = (light.farDistanceSq - light.nearDistanceSq) / 7;
    return light;
}

// Level 7 is nearest the light. A zero scale (every vertex on the axis at one
// height) shows everything at 7. Levels outside 0..7 count by their lowest
// three bits, so 8 draws black; a level that is not a finite number (from
// absurd figure data) draws black too.
int shadeColour(const ShadingLight& light, float x, float y, float z) {
    if (light.levelWidth == 0) return 7;
    float dx = x - light.x, dy = y - light.y, dz = z - light.z;
    float distanceSq = dx * dx + dy * dy + dz * dz;
    float quotient = (distanceSq - light.nearDistanceSq) / light.levelWidth;
    // Below 2^23 the floor and 7 - floor are exact as whole numbers.
    if (quotient > -8388608.0f && quotient < 8388608.0f) {
        int whole = static_cast<int>(quotient);  // towards zero
        if (static_cast<float>(whole) > quotient) --whole;
        return (7 - whole) & 7;
    }
    float level = 7 - std::floor(quotient);
    if (!std::isfinite(level)) return 0;
    float bits = std::fmod(level, 8.0f);  // exact, with the sign of level
    if (bits < 0) bits += 8;
    return static_cast<int>(bits);
}

ShadeScale::ShadeScale(const ShadingLight& light) : light_(light) {
    // The quotient rises with the distance (one subtraction and one division
    // by a positive width, each rounded monotonically), so each level starts
    // at one least float, found by halving the range of float bit patterns.
    inverseWidth_ = 1 / light.levelWidth;
    const bool rising = light.levelWidth > 0 && std::isfinite(inverseWidth_) && std::isfinite(light.levelWidth) &&
                        std::isfinite(light.nearDistanceSq);
    if (!rising) {
        std::fill(std::begin(least_), std::end(least_), 0.0f);  // every distance goes the long way
        return;
    }
    for (int k = 0; k < kSteps; ++k) {
        const float whole = static_cast<float>(kLowest + k);
        uint32_t lo = 0, hi = 0x7f800000u;  // 0 .. infinity
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            const float distanceSq = std::bit_cast<float>(mid);
            const float quotient = (distanceSq - light.nearDistanceSq) / light.levelWidth;
            if (quotient >= whole) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        least_[k] = std::bit_cast<float>(lo);
    }
}

namespace {

// Exchange sort over positions 1..n: an entry that comes strictly before the
// one standing at position i is swapped into it. Quadratic; kept for the
// orders whose ties it must settle (depthOrder).
template <class Before>
void exchangeSort(std::vector<int16_t>& order, int n, Before before) {
    for (int i = 1; i <= n - 1; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (before(order[j], order[i])) std::swap(order[i], order[j]);
}

// Sorts order[1..n] (the segments 1..n) as the exchange sort does, in
// n log n: both leave the segments sorted, so they differ at most in the
// order of segments with equal keys, and that shows only when two of one
// such tie are drawn (linked). Then, and for keys that are no order at all
// (not a number), the exchange sort itself settles it.
template <class Before>
void depthOrder(std::vector<int16_t>& order, int n, const float* radius, const float* height, const float* link,
                Before before) {
    bool ordered = true;
    for (int s = 1; s <= n; ++s) ordered = ordered && radius[s] == radius[s] && height[s] == height[s];
    if (ordered) {
        std::stable_sort(order.begin() + 1, order.begin() + n + 1, before);
        for (int k = 1; k <= n;) {
            int linked = 0, end = k;
            for (; end <= n && radius[order[end]] == radius[order[k]] && height[order[end]] == height[order[k]]; ++end)
                linked += link[order[end]] == 1;
            if (linked > 1) {
                ordered = false;
                break;
            }
            k = end;
        }
        if (ordered) return;
        for (int s = 1; s <= n; ++s) order[s] = static_cast<int16_t>(s);
    }
    exchangeSort(order, n, before);
}

// A patch's three lines, each drawn on both halves, in patchLines' order:
// the meridian, the chord of the segment's second vertex, that of its first.
constexpr uint8_t kMeridianLine = 1, kChordOfSecond = 2, kChordOfFirst = 4;

int pointCount(const ShadingScene& scene) { return static_cast<int>(scene.pointR.size()) - 1; }

// Every vertex a point of its own: pointOf[i] is i.
bool pointsInOrder(const ShadingScene& scene) { return pointCount(scene) == scene.figure.count; }

// The numbers 0..count-1 of keys[1..n], equal keys the same number; 0 for
// element 0.
std::vector<uint32_t> numbered(const std::vector<uint64_t>& keys, uint32_t& count) {
    std::vector<std::pair<uint64_t, uint32_t>> sorted;
    for (std::size_t i = 1; i < keys.size(); ++i) sorted.push_back({keys[i], static_cast<uint32_t>(i)});
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint32_t> number(keys.size(), 0);
    count = 0;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (k > 0 && sorted[k].first != sorted[k - 1].first) ++count;
        number[sorted[k].second] = count;
    }
    if (!sorted.empty()) ++count;
    return number;
}

// Which lines of the segments of a figure the picture shows. Vertices with
// the same coordinates, bit for bit, have the same corners and colours at
// every angle: a chord is that of its vertex's coordinates, a meridian that
// of its two ends', and of one line drawn twice in an angle only the later
// draw shows (it sets the same dots to the same colour, last).
class ShownLines {
public:
    ShownLines(const ShadingFigure& f, const std::vector<uint32_t>& pointOf, uint32_t points)
        : f_(f), point_(pointOf), points_(points + 1) {
        const std::size_t n = static_cast<std::size_t>(std::max(f.count, 0));
        std::vector<uint64_t> keys(n > 0 ? n : 1, 0);
        for (std::size_t s = 1; s + 1 <= n; ++s) keys[s] = uint64_t{point_[s]} << 32 | point_[s + 1];
        meridian_ = numbered(keys, meridians_);
    }

    // The segments of order that show a line, in that order, each as
    // segment * 8 + the bits of its lines that show.
    std::vector<uint32_t> of(const std::vector<int16_t>& order, int segments) const {
        std::vector<uint32_t> shows;
        std::vector<uint8_t> chordLater(points_, 0), meridianLater(meridians_, 0);
        for (int k = segments; k >= 1; --k) {
            const std::size_t s = static_cast<std::size_t>(order[static_cast<std::size_t>(k)]);
            if (f_.link[s] != 1) continue;
            const uint32_t first = point_[s], second = point_[s + 1], meridian = meridian_[s];
            // From the patch's last line back.
            uint8_t bits = 0;
            if (!chordLater[first]) bits |= kChordOfFirst;
            chordLater[first] = 1;
            if (!chordLater[second]) bits |= kChordOfSecond;
            chordLater[second] = 1;
            if (!meridianLater[meridian]) bits |= kMeridianLine;
            meridianLater[meridian] = 1;
            if (bits != 0) shows.push_back(static_cast<uint32_t>(s) << 3 | bits);
        }
        std::reverse(shows.begin(), shows.end());
        return shows;
    }

private:
    const ShadingFigure& f_;
    const std::vector<uint32_t>& point_;  // the vertices' points
    std::vector<uint32_t> meridian_;      // the numbers of the segments' ends
    uint32_t points_ = 0, meridians_ = 0;
};

// The figure's points (see ShadingScene::pointOf): the vertices' coordinates
// numbered, then renumbered in the order they first come.
void numberPoints(const ShadingFigure& f, ShadingScene& scene) {
    const std::size_t n = static_cast<std::size_t>(std::max(f.count, 0));
    std::vector<uint64_t> keys(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i)
        keys[i] = uint64_t{std::bit_cast<uint32_t>(f.x[i])} << 32 | std::bit_cast<uint32_t>(f.y[i]);
    uint32_t count = 0;
    const std::vector<uint32_t> sorted = numbered(keys, count);
    std::vector<uint32_t> point(count, 0);  // 0: not met yet
    scene.pointOf.assign(n + 1, 0);
    scene.pointR = {0};
    scene.pointH = {0};
    for (std::size_t i = 1; i <= n; ++i) {
        uint32_t& p = point[sorted[i]];
        if (p == 0) {
            scene.pointR.push_back(f.x[i]);
            scene.pointH.push_back(f.y[i]);
            p = static_cast<uint32_t>(scene.pointR.size() - 1);
        }
        scene.pointOf[i] = p;
    }
    scene.linkedSegments.clear();
    if (!pointsInOrder(scene))
        for (std::size_t s = 1; s < n; ++s)
            if (f.link[s] == 1) scene.linkedSegments.push_back(static_cast<uint32_t>(s));
}

// The angles of the sweep, added up step by step from 90 as the sweep goes.
std::vector<float> sweepAngles(float step, float fromAngle, float toAngle) {
    std::vector<float> angles;
    for (float theta = 90; theta <= 270; theta += step)
        if (theta >= fromAngle && theta <= toAngle) angles.push_back(theta);
    return angles;
}

// Lines of one angle at most: six for every segment.
std::size_t linesPerAngle(const ShadingScene& scene) {
    return 6 * static_cast<std::size_t>(std::max(scene.figure.count - 1, 0));
}

// A corner's screen point and that of its mirror image, side by side, so
// that a line's two ends are put together from two halves of these.
struct ScreenPair {
    float x, y;                  // the screen point
    float mirroredX, mirroredY;  // the mirror image's
};

// A screen point's whole dot: its place on the plane, or kOffPlane; and
// both its whole numbers in one, y * 2^16 + x, so that one subtraction finds
// a line's steps.
struct WholeDot {
    int32_t dot;  // y * kScreenWidth + x
    int32_t xy;
};
constexpr int32_t kOffPlane = -1;
// A corner's dots and those of its mirror image.
struct WholePair {
    WholeDot left, mirrored;
};

// The corners of points 1..n at one angle, each quantity in a row of its
// own, so that the loops over them take several points at once.
struct CornerRows {
    std::vector<float> x, y, z;               // points of the solid
    std::vector<float> screenX, screenY;      // their screen points, placed and moved
    std::vector<float> mirroredX, mirroredY;  // those of each point with x negated
    std::vector<ScreenPair> screen;           // the four above, a corner at a time
    std::vector<WholePair> whole;             // their dots
    explicit CornerRows(int n)
        : x(n + 1),
          y(n + 1),
          z(n + 1),
          screenX(n + 1),
          screenY(n + 1),
          mirroredX(n + 1),
          mirroredY(n + 1),
          screen(n + 1),
          whole(n + 1) {}
};

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// Eight or sixteen at a time where the processor has the wider vectors.
#define ROKURO_WIDER_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ROKURO_WIDER_VECTORS
#endif

// A screen point's dot.
inline WholeDot wholeDotOf(float sx, float sy) {
    const int32_t x = wholeDot(sx), y = wholeDot(sy);
    const bool on = (static_cast<uint32_t>(x) < kScreenWidth) & (static_cast<uint32_t>(y) < kScreenHeight);
    return {on ? y * kScreenWidth + x : kOffPlane, on ? y * 65536 + x : 0};
}

// The dots of corners 1..n.
ROKURO_WIDER_VECTORS void wholeDots(CornerRows& rows, int n) {
    const float* __restrict sx = rows.screenX.data();
    const float* __restrict sy = rows.screenY.data();
    const float* __restrict mx = rows.mirroredX.data();
    const float* __restrict my = rows.mirroredY.data();
    WholePair* __restrict out = rows.whole.data();
    for (int i = 1; i <= n; ++i) out[i] = {wholeDotOf(sx[i], sy[i]), wholeDotOf(mx[i], my[i])};
}

// The corners of the points at theta, their screen points placed and moved
// as the scene says, each end as a line drawn to it would be.
ROKURO_WIDER_VECTORS void cornersAt(const ShadingScene& scene, float theta, CornerRows& out) {
    const float pi = 3.14159f;
    const float a = theta * pi / 180;
    const float cosA = std::cos(a), sinA = std::sin(a);
    const float* __restrict r = scene.pointR.data();
    const float* __restrict h = scene.pointH.data();
    float* __restrict x = out.x.data();
    float* __restrict y = out.y.data();
    float* __restrict z = out.z.data();
    float* __restrict screenX = out.screenX.data();
    float* __restrict screenY = out.screenY.data();
    float* __restrict mirroredX = out.mirroredX.data();
    float* __restrict mirroredY = out.mirroredY.data();
    const int n = pointCount(scene);
    for (int i = 1; i <= n; ++i) {
        const SolidPoint p = turnedPoint(r[i], h[i], cosA, sinA);
        const MirroredProjection s = viewProjectionAndMirror(p);
        x[i] = p.x;
        y[i] = p.y;
        z[i] = p.z;
        screenX[i] = s.x;
        screenY[i] = s.y;
        // The mirror image shares the depth and so the screen y.
        mirroredX[i] = s.mirroredX;
        mirroredY[i] = s.y;
    }
    const ShadingView& v = scene.view;
    if (scene.place.moves()) {
        for (int i = 1; i <= n; ++i) {
            ScreenPoint e = scene.place({screenX[i], screenY[i]}), m = scene.place({mirroredX[i], mirroredY[i]});
            if (v.moved) {
                e = {v.x(e.x), v.y(e.y)};
                m = {v.x(m.x), v.y(m.y)};
            }
            screenX[i] = e.x;
            screenY[i] = e.y;
            mirroredX[i] = m.x;
            mirroredY[i] = m.y;
        }
    } else if (v.moved) {
        for (int i = 1; i <= n; ++i) {
            screenX[i] = v.x(screenX[i]);
            screenY[i] = v.y(screenY[i]);
            mirroredX[i] = v.x(mirroredX[i]);
            mirroredY[i] = screenY[i];
        }
    }
    ScreenPair* __restrict pairs = out.screen.data();
    for (int i = 1; i <= n; ++i) pairs[i] = {screenX[i], screenY[i], mirroredX[i], mirroredY[i]};
}

// The colour numbers of lines from point i of `from` to point i + offset of
// `to`, for i = 1..count, at their midpoints: into left[i] for the left half,
// mirrored[i] for the right. The quick count first, four or eight lines at a
// time; then colour() for the few outside its range, from the same midpoint.
ROKURO_WIDER_VECTORS void lineColours(const ShadeScale& scale, const CornerRows& from, const CornerRows& to, int offset,
                                      int count, uint8_t* __restrict left, uint8_t* __restrict mirrored) {
    const float* __restrict fx = from.x.data();
    const float* __restrict fy = from.y.data();
    const float* __restrict fz = from.z.data();
    const float* __restrict tx = to.x.data() + offset;
    const float* __restrict ty = to.y.data() + offset;
    const float* __restrict tz = to.z.data() + offset;
    unsigned outside = 0;
    for (int i = 1; i <= count; ++i) {
        const float my = (fy[i] + ty[i]) / 2, mz = (fz[i] + tz[i]) / 2;
        const uint8_t l = scale.colourInRange((fx[i] + tx[i]) / 2, my, mz);
        const uint8_t m = scale.colourInRange((-fx[i] + -tx[i]) / 2, my, mz);
        left[i] = l;
        mirrored[i] = m;
        outside |= l | m;
    }
    if (outside < ShadeScale::kOutside) return;
    for (int i = 1; i <= count; ++i) {
        if ((left[i] | mirrored[i]) < ShadeScale::kOutside) continue;
        const float my = (fy[i] + ty[i]) / 2, mz = (fz[i] + tz[i]) / 2;
        left[i] = static_cast<uint8_t>(scale.colour((fx[i] + tx[i]) / 2, my, mz));
        mirrored[i] = static_cast<uint8_t>(scale.colour((-fx[i] + -tx[i]) / 2, my, mz));
    }
}

// The meridians' colours when the figure's points are not its vertices:
// the ends of the linked segments gathered into rows, their colours worked
// out as lineColours does, then put at each segment s.
struct MeridianRows {
    CornerRows from, to;
    std::vector<uint8_t> left, mirrored;
    explicit MeridianRows(const ShadingScene& scene)
        : from(static_cast<int>(scene.linkedSegments.size())),
          to(static_cast<int>(scene.linkedSegments.size())),
          left(scene.linkedSegments.size() + 1),
          mirrored(scene.linkedSegments.size() + 1) {}
};

void meridianColours(const ShadingScene& scene, const CornerRows& at, MeridianRows& rows, uint8_t* left,
                     uint8_t* mirrored) {
    const uint32_t* point = scene.pointOf.data();
    const std::size_t count = scene.linkedSegments.size();
    for (std::size_t k = 0; k < count; ++k) {
        const uint32_t s = scene.linkedSegments[k], i = point[s], j = point[s + 1];
        rows.from.x[k + 1] = at.x[i];
        rows.from.y[k + 1] = at.y[i];
        rows.from.z[k + 1] = at.z[i];
        rows.to.x[k + 1] = at.x[j];
        rows.to.y[k + 1] = at.y[j];
        rows.to.z[k + 1] = at.z[j];
    }
    lineColours(scene.scale, rows.from, rows.to, 0, static_cast<int>(count), rows.left.data(), rows.mirrored.data());
    for (std::size_t k = 0; k < count; ++k) {
        const uint32_t s = scene.linkedSegments[k];
        left[s] = rows.left[k + 1];
        mirrored[s] = rows.mirrored[k + 1];
    }
}

// Every point at the two angles of one step: a point shared by two
// segments is worked out once, to the same values, and the corners at the
// second angle of one step are those at the first of the next (the same
// angle, worked out by the same operations), so each angle's are worked out
// once. With them the colours of the step's lines: the chord each point
// sweeps, the meridian of each segment, each on both halves.
struct StepCorners {
    CornerRows atA, atB;
    float atBTheta = 0;  // the angle of atB
    bool haveB = false;
    std::vector<uint8_t> chord, mirroredChord;        // each point from theta to theta + step
    std::vector<uint8_t> meridian, mirroredMeridian;  // 1..n-1: segment s at theta
    MeridianRows meridianRows;                        // for points not in order
    explicit StepCorners(const ShadingScene& scene)
        : atA(pointCount(scene)),
          atB(pointCount(scene)),
          chord(pointCount(scene) + 1),
          mirroredChord(pointCount(scene) + 1),
          meridian(scene.figure.count + 1),
          mirroredMeridian(scene.figure.count + 1),
          meridianRows(scene) {}
};

// The corners, their dots and the colours of the step from theta.
void stepAt(const ShadingScene& scene, float theta, StepCorners& corners) {
    const int n = pointCount(scene);
    auto take = [&](CornerRows& rows, float angle) {
        cornersAt(scene, angle, rows);
        wholeDots(rows, n);
    };
    if (corners.haveB && corners.atBTheta == theta) {
        std::swap(corners.atA, corners.atB);
    } else {
        take(corners.atA, theta);
    }
    const float next = theta + scene.stepAngle;
    take(corners.atB, next);
    corners.atBTheta = next;
    corners.haveB = true;
    lineColours(scene.scale, corners.atA, corners.atB, 0, n, corners.chord.data(), corners.mirroredChord.data());
    if (pointsInOrder(scene)) {
        lineColours(scene.scale, corners.atA, corners.atA, 1, n - 1, corners.meridian.data(),
                    corners.mirroredMeridian.data());
    } else {
        meridianColours(scene, corners.atA, corners.meridianRows, corners.meridian.data(),
                        corners.mirroredMeridian.data());
    }
}

// Every line of the patches at theta, in drawing order, into out, from the
// corners and colours of the step; returns how many.
std::size_t patchLines(const ShadingScene& scene, float theta, const StepCorners& c, LineToDraw* out) {
    const int n = scene.figure.count;
    const std::vector<int16_t>& order = theta < 180 ? scene.backHalfOrder : scene.frontHalfOrder;
    const float* link = scene.figure.link;
    const uint8_t* shown = scene.view.colour;
    const ScreenPair *a = c.atA.screen.data(), *b = c.atB.screen.data();
    auto line = [](float x1, float y1, float x2, float y2, int colour) { return LineToDraw{x1, y1, x2, y2, colour}; };
    LineToDraw* next = out;
    const uint32_t* point = scene.pointOf.data();
    for (int k = 1; k <= n - 1; ++k) {
        const int s = order[k];
        if (link[s] != 1) continue;
        const uint32_t first = point[s], second = point[s + 1];
        const ScreenPair p1 = a[first], p2 = a[second], p3 = b[first], p4 = b[second];
        // The meridian at theta, the chords swept by vertices s + 1 and s;
        // then the same mirrored.
        next[0] = line(p1.x, p1.y, p2.x, p2.y, shown[c.meridian[s]]);
        next[1] = line(p2.x, p2.y, p4.x, p4.y, shown[c.chord[second]]);
        next[2] = line(p1.x, p1.y, p3.x, p3.y, shown[c.chord[first]]);
        next[3] = line(p1.mirroredX, p1.mirroredY, p2.mirroredX, p2.mirroredY, shown[c.mirroredMeridian[s]]);
        next[4] = line(p2.mirroredX, p2.mirroredY, p4.mirroredX, p4.mirroredY, shown[c.mirroredChord[second]]);
        next[5] = line(p1.mirroredX, p1.mirroredY, p3.mirroredX, p3.mirroredY, shown[c.mirroredChord[first]]);
        next += 6;
    }
    return static_cast<std::size_t>(next - out);
}

// Every line at theta into out (room for linesPerAngle); returns how many.
std::size_t angleLines(const ShadingScene& scene, float theta, StepCorners& corners, LineToDraw* out) {
    stepAt(scene, theta, corners);
    return patchLines(scene, theta, corners, out);
}

// The lines that show at theta, as patchLines puts them together, drawn by
// their dots on plane (the screen's or a layer), each dot or'd with mark;
// returns how many.
template <bool kPointsInOrder>
std::size_t paintLines(const ShadingScene& scene, float theta, const StepCorners& c, uint8_t* plane, uint8_t mark) {
    const std::vector<uint32_t>& segments = theta < 180 ? scene.backHalfShown : scene.frontHalfShown;
    const uint8_t* shown = scene.view.colour;
    const uint8_t *meridianLevel = c.meridian.data(), *chordLevel = c.chord.data();
    const uint8_t *mirroredMeridianLevel = c.mirroredMeridian.data(), *mirroredChordLevel = c.mirroredChord.data();
    const ScreenPair *a = c.atA.screen.data(), *b = c.atB.screen.data();
    const WholePair *wa = c.atA.whole.data(), *wb = c.atB.whole.data();
    std::size_t count = 0;
    // One line from p to q; the ends' screen points (from and to: x, then y)
    // only for a far line.
    auto put = [&](const WholeDot& p, const WholeDot& q, const float* from, const float* to, uint8_t colour) {
        // The steps plus kDotLineReach in each half, the lower one's borrow
        // given back: short when each half is 0..7 and neither is 7.
        const uint32_t d = static_cast<uint32_t>(q.xy) - static_cast<uint32_t>(p.xy) + 0x00030003u;
        const bool steps = ((d & 0xfff8fff8u) == 0) & (((d + 0x00010001u) & 0x00080008u) == 0);
        if (steps & ((p.dot | q.dot) >= 0)) [[likely]] {
            dotLine(plane + p.dot, (d >> 16) * kDotLineSide + (d & 0xffff), static_cast<uint8_t>(colour | mark));
        } else {
            farLine(plane, from[0], from[1], to[0], to[1], colour, mark);
        }
    };
    const uint32_t* point = scene.pointOf.data();
    for (const uint32_t segment : segments) {
        const unsigned m = segment & 7;
        const uint32_t s = segment >> 3;
        const uint32_t i = kPointsInOrder ? s : point[s], j = kPointsInOrder ? s + 1 : point[s + 1];
        const WholePair &w1 = wa[i], &w2 = wa[j], &w3 = wb[i], &w4 = wb[j];
        const float *p1 = &a[i].x, *p2 = &a[j].x, *p3 = &b[i].x, *p4 = &b[j].x;
        if (m & kMeridianLine) put(w1.left, w2.left, p1, p2, shown[meridianLevel[s]]);
        if (m & kChordOfSecond) put(w2.left, w4.left, p2, p4, shown[chordLevel[j]]);
        if (m & kChordOfFirst) put(w1.left, w3.left, p1, p3, shown[chordLevel[i]]);
        if (m & kMeridianLine) put(w1.mirrored, w2.mirrored, p1 + 2, p2 + 2, shown[mirroredMeridianLevel[s]]);
        if (m & kChordOfSecond) put(w2.mirrored, w4.mirrored, p2 + 2, p4 + 2, shown[mirroredChordLevel[j]]);
        if (m & kChordOfFirst) put(w1.mirrored, w3.mirrored, p1 + 2, p3 + 2, shown[mirroredChordLevel[i]]);
        count += 2 * ((m & 1) + ((m >> 1) & 1) + (m >> 2));
    }
    return count;
}

// The lines that show at theta, drawn as paintLines draws them.
std::size_t paintAngle(const ShadingScene& scene, float theta, StepCorners& c, uint8_t* plane, uint8_t mark) {
    stepAt(scene, theta, c);
    return pointsInOrder(scene) ? paintLines<true>(scene, theta, c, plane, mark)
                                : paintLines<false>(scene, theta, c, plane, mark);
}

// ---- painting in parts -------------------------------------------------------
// The sweep cut into runs of angles, each painted by one thread exactly as
// the one-thread sweep paints it, but on a layer of its own; the layers then
// laid on the screen in the sweep's order. A dot takes the colour of the
// last line that reaches it, in the last run that does, so the picture is
// the one-thread one.

void paintInParts(const ShadingScene& scene, const std::vector<float>& angles, WorkerPool& pool) {
    const std::size_t count = angles.size();
    if (count == 0) return;
    // Two runs a thread, so that a thread late to start still takes its
    // share; each costs a layer to clear and to lay (256 KB), so at most 32.
    constexpr std::size_t kMostParts = 32;
    const std::size_t parts = std::min({count, 2 * static_cast<std::size_t>(pool.threads()), kMostParts});
    // Kept from one painting to the next (the display is painted by one
    // caller at a time).
    static std::vector<std::vector<uint8_t>> layers;
    if (layers.size() < parts) layers.resize(parts);
    std::vector<const uint8_t*> order(parts);
    for (std::size_t k = 0; k < parts; ++k) {
        layers[k].resize(kLayerSize);
        order[k] = layers[k].data();
    }
    std::vector<std::size_t> lines(parts, 0);
    pool.run(static_cast<int>(parts), [&](int part) {
        const std::size_t k = static_cast<std::size_t>(part);
        uint8_t* layer = layers[k].data();
        std::fill(layer, layer + kLayerSize, uint8_t{0});
        StepCorners corners(scene);
        for (std::size_t i = count * k / parts; i < count * (k + 1) / parts; ++i)
            lines[k] += paintAngle(scene, angles[i], corners, layer, 8);
    });
    const int bands = pool.threads();
    pool.run(bands, [&](int band) {
        layLayers(order.data(), parts, kScreenHeight * band / bands, kScreenHeight * (band + 1) / bands - 1);
    });
    std::size_t total = 0;
    for (std::size_t drawn : lines) total += drawn;
    noteLinesDrawn(total);
}

}  // namespace

namespace {

// The figure the solid of a profile with a folded piece is drawn from: each
// piece's meridian as measured, a folded one as the rings of its fold, each
// ring closed (element 0 unused, as in the profile).
void foldedFigure(std::vector<float>& r, std::vector<float>& h, std::vector<float>& link) {
    r = h = link = {0};
    auto add = [&](const std::vector<MeridianPoint>& points, bool closed) {
        for (std::size_t i = 0; i <= points.size(); ++i) {
            if (i == points.size() && !closed) break;
            const MeridianPoint& p = points[i % points.size()];
            r.push_back(static_cast<float>(p.r));
            h.push_back(static_cast<float>(p.y));
            link.push_back(i + 1 < points.size() + (closed ? 1 : 0) ? 1 : 0);
        }
    };
    for (const SolidPiece& piece : measureSolid(state::profile).pieces) {
        if (piece.crossesAxis || piece.points.size() < 2) continue;
        if (!piece.folded) {
            add(piece.points, false);
            continue;
        }
        for (const std::vector<MeridianPoint>& ring : piece.regions)
            if (ring.size() >= 2) add(ring, true);
    }
}

}  // namespace

ShadingScene prepareShading() {
    const float stepAngle = stepAngleTable[state::shadingStepIndex];
    const bool strong = state::strongContrast != 0;
    const Axis& axis = state::profile.axis;
    const int n = state::pointIndex();
    const bool folds = foldsOverAxis(state::profile);
    if (isDefaultAxis(axis) && !folds)
        return prepareShading({n, state::vertexX, state::vertexY, state::linkFlag}, stepAngle, strong);

    // The vertices in the axis' frame (element 0 unused, as in the profile),
    // or the solid's own meridians where a piece folds over the axis.
    const AxisFrame frame(axis);
    std::vector<float> r(n + 1, 0), h(n + 1, 0), link;
    if (folds) {
        foldedFigure(r, h, link);
    } else {
        for (int i = 1; i <= n; ++i) {
            const MeridianVertex v = meridianVertex(frame, state::vertexX[i], state::vertexY[i]);
            r[i] = v.r;
            h[i] = v.h;
        }
    }
    const int count = static_cast<int>(r.size()) - 1;
    ShadingScene scene =
        prepareShading({count, r.data(), h.data(), folds ? link.data() : state::linkFlag}, stepAngle, strong);
    scene.meridianR = std::move(r);  // the buffers stay where the figure points
    scene.meridianH = std::move(h);
    scene.meridianLink = std::move(link);
    scene.place = ScreenPlacement(axis);
    if (!strong && !isDefaultAxis(axis)) {
        // The reference box is the sheet as the axis' frame sees it, as it is
        // the sheet itself for the default axis.
        float radius = 0, top = -INFINITY, bottom = INFINITY;
        for (float x : {0.0f, 300.0f})
            for (float y : {-120.0f, 120.0f}) {
                const MeridianVertex c = meridianVertex(frame, x, y);
                radius = std::max(radius, std::fabs(c.r));
                top = std::max(top, c.h);
                bottom = std::min(bottom, c.h);
            }
        scene.light = shadingLight(radius, top, bottom);
        scene.scale = ShadeScale(scene.light);
    }
    return scene;
}

ShadingScene prepareShading(const ShadingFigure& figure, float stepAngle, bool strongContrast) {
    ShadingScene scene;
    const int n = figure.count;
    const float *x = figure.x, *y = figure.y;
    scene.figure = figure;
    scene.figure.count = n;
    scene.stepAngle = stepAngle;
    const int segments = n - 1;

    scene.meanRadius.assign(segments + 1, 0);
    scene.meanHeight.assign(segments + 1, 0);
    scene.backHalfOrder.assign(segments + 1, 0);
    scene.frontHalfOrder.assign(segments + 1, 0);
    for (int s = 1; s <= segments; ++s) {
        scene.meanRadius[s] = (x[s] + x[s + 1]) / 2;
        scene.meanHeight[s] = (y[s] + y[s + 1]) / 2;
        scene.backHalfOrder[s] = static_cast<int16_t>(s);
        scene.frontHalfOrder[s] = static_cast<int16_t>(s);
    }

    float radius = 300, top = 120, bottom = -120;
    if (strongContrast) {
        radius = 0;
        top = -9999;
        bottom = 9999;
        for (int i = 1; i <= n; ++i) {
            if (x[i] > radius) radius = x[i];
            if (y[i] > top) top = y[i];
            if (y[i] < bottom) bottom = y[i];
        }
    }
    scene.light = shadingLight(radius, top, bottom);
    scene.scale = ShadeScale(scene.light);

    if (n >= 3) {
        const std::vector<float>& r = scene.meanRadius;
        const std::vector<float>& h = scene.meanHeight;
        // Behind the axis the outer segments lie further back, in front the
        // inner ones; for equal radius the lower segment comes first.
        depthOrder(scene.backHalfOrder, segments, r.data(), h.data(), figure.link,
                   [&](int a, int b) { return r[a] > r[b] || (r[a] == r[b] && h[a] < h[b]); });
        depthOrder(scene.frontHalfOrder, segments, r.data(), h.data(), figure.link,
                   [&](int a, int b) { return r[a] < r[b] || (r[a] == r[b] && h[a] < h[b]); });
    }
    numberPoints(figure, scene);
    const ShownLines shown(figure, scene.pointOf, static_cast<uint32_t>(pointCount(scene)));
    scene.backHalfShown = shown.of(scene.backHalfOrder, segments);
    scene.frontHalfShown = shown.of(scene.frontHalfOrder, segments);
    return scene;
}

void drawShadedSweep(const ShadingScene& scene, LineSink line) {
    StepCorners corners(scene);
    std::vector<LineToDraw> lines(linesPerAngle(scene));
    for (float theta : sweepAngles(scene.stepAngle, 90, 270)) {
        const std::size_t n = angleLines(scene, theta, corners, lines.data());
        for (std::size_t i = 0; i < n; ++i) line(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, lines[i].colour);
    }
}

[[gnu::noinline]] void paintShadedSweep(const ShadingScene& scene, float fromAngle, float toAngle) {
    paintShadedSweep(scene, fromAngle, toAngle, WorkerPool::shared());
}

// Kept apart from the display, which waits for input: in the web page the
// waiting functions carry the cost of unwinding, the sweep must not.
[[gnu::noinline]] void paintShadedSweep(const ShadingScene& scene, float fromAngle, float toAngle, WorkerPool& pool) {
    const std::vector<float> angles = sweepAngles(scene.stepAngle, fromAngle, toAngle);
    // A trace needs every line in order through the one service.
    if (pool.threads() > 1 && !drawingTraced()) {
        paintInParts(scene, angles, pool);
        return;
    }
    StepCorners corners(scene);
    if (drawingTraced()) {
        std::vector<LineToDraw> lines(linesPerAngle(scene));
        for (float theta : angles) drawLines(lines.data(), angleLines(scene, theta, corners, lines.data()));
        return;
    }
    uint8_t* plane = planeForDots();
    for (float theta : angles) noteLinesDrawn(paintAngle(scene, theta, corners, plane, 0));
}

void setShadingPalette() {
    for (int n = 1; n < 8; ++n) setPalette(n, kShadingColours[n]);
}

void shadedSolidDisplay() {
    if (state::pointIndex() < 2) return;
    const ShadingScene scene = prepareShading();
    clearScreen();
    setShadingPalette();
    paintShadedSweep(scene);
    showReturnButtonAndWait("shading", kShadedPageStyle);
    resetPalette();
}
