#include "solid/cutaway.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "solid/regions.h"

namespace {

// (pi / 3) times the frustum sum of the segments from point `from` to point
// `to` of the chain (either order): the volume between them, the axis and
// the levels of the two ends.
double chainVolume(const std::vector<MeridianPoint>& q, std::size_t from, std::size_t to) {
    if (from > to) std::swap(from, to);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const MeridianPoint &a = q[i], &b = q[i + 1];
        sum += (b.y - a.y) * (a.r * a.r + a.r * b.r + b.r * b.r);
    }
    return std::numbers::pi / 3 * sum;
}

// The frustum sum of a closed loop: positive when it runs counter-clockwise
// in the (radius, height) plane.
double loopSum(const std::vector<MeridianPoint>& loop) {
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const MeridianPoint &a = loop[i], &b = loop[(i + 1) % loop.size()];
        sum += (b.y - a.y) * (a.r * a.r + a.r * b.r + b.r * b.r);
    }
    return sum;
}

bool samePoint(const MeridianPoint& a, const MeridianPoint& b) { return a.r == b.r && a.y == b.y; }

// The loop cut where it touches the axis: each stretch off the axis, from a
// point on the axis to the next one, closed back along the axis. A loop that
// never touches the axis, or touches it once, stays whole.
std::vector<std::vector<MeridianPoint>> splitAtAxis(const std::vector<MeridianPoint>& loop) {
    const std::size_t n = loop.size();
    std::size_t start = n;
    for (std::size_t i = 0; i < n && start == n; ++i)
        if (loop[i].r == 0) start = i;
    if (start == n) return {loop};
    std::vector<std::vector<MeridianPoint>> parts;
    std::vector<MeridianPoint> part = {loop[start]};
    for (std::size_t k = 1; k <= n; ++k) {
        const MeridianPoint& q = loop[(start + k) % n];
        part.push_back(q);
        if (q.r != 0) continue;
        // Back on the axis: a stretch ends here (a step along the axis alone
        // is none). Touching at the height it left from closes it by itself.
        if (part.size() > 2) {
            if (samePoint(part.front(), part.back())) part.pop_back();
            parts.push_back(part);
        }
        part = {q};
    }
    return parts;
}

double cross(const MeridianPoint& o, const MeridianPoint& a, const MeridianPoint& b) {
    return (a.r - o.r) * (b.y - o.y) - (a.y - o.y) * (b.r - o.r);
}

// Whether p lies inside triangle abc or on its edges (abc turning `sign`).
bool inTriangle(const MeridianPoint& p, const MeridianPoint& a, const MeridianPoint& b, const MeridianPoint& c,
                double sign) {
    return sign * cross(a, b, p) >= 0 && sign * cross(b, c, p) >= 0 && sign * cross(c, a, p) >= 0;
}

// Triangles covering a simple polygon, by cutting off ears; each has the
// polygon's turning sense and a non-zero area, and every edge of the polygon
// is an edge of one of them. A polygon that crosses itself still gets
// triangles on every edge, overlapping where it crosses.
std::vector<std::array<std::size_t, 3>> triangulate(const std::vector<MeridianPoint>& poly, double sign) {
    std::vector<std::size_t> left(poly.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    std::vector<std::array<std::size_t, 3>> out;
    while (left.size() >= 3) {
        const std::size_t m = left.size();
        std::size_t ear = m, widest = 0;
        double widestArea = -1;
        for (std::size_t i = 0; i < m && ear == m; ++i) {
            const MeridianPoint &a = poly[left[(i + m - 1) % m]], &b = poly[left[i]], &c = poly[left[(i + 1) % m]];
            const double area = sign * cross(a, b, c);
            if (area > widestArea) widestArea = area, widest = i;
            if (area <= 0) continue;
            bool empty = true;
            for (std::size_t j = 0; j < m && empty; ++j) {
                if (j == i || j == (i + 1) % m || j == (i + m - 1) % m) continue;
                empty = !inTriangle(poly[left[j]], a, b, c, sign);
            }
            if (empty) ear = i;
        }
        if (ear == m) {
            // No clean ear (the polygon crosses itself): the widest corner.
            if (widestArea <= 0) break;
            ear = widest;
        }
        out.push_back({left[(ear + m - 1) % m], left[ear], left[(ear + 1) % m]});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    return out;
}

}  // namespace

namespace {

bool onSegment(const MeridianPoint& p, const MeridianPoint& a, const MeridianPoint& b, double tol) {
    const double length = std::hypot(b.r - a.r, b.y - a.y);
    if (length == 0) return std::hypot(p.r - a.r, p.y - a.y) <= tol;
    if (std::fabs(cross(a, b, p)) > tol * length) return false;
    const double t = ((p.r - a.r) * (b.r - a.r) + (p.y - a.y) * (b.y - a.y)) / length;
    return t >= -tol && t <= length + tol;
}

// Whether p lies inside the polygon, off its edges (the nonzero rule).
bool strictlyInside(const std::vector<MeridianPoint>& poly, const MeridianPoint& p, double tol) {
    int winding = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const MeridianPoint &a = poly[i], &b = poly[(i + 1) % poly.size()];
        if (onSegment(p, a, b, tol)) return false;
        if (a.y <= p.y && b.y > p.y && cross(a, b, p) > 0) ++winding;
        if (a.y > p.y && b.y <= p.y && cross(a, b, p) < 0) --winding;
    }
    return winding != 0;
}

// Whether segment a-b passes through the inside of the polygon: a point of
// it inside, or crossing an edge from one side to the other.
bool enters(const std::vector<MeridianPoint>& poly, const MeridianPoint& a, const MeridianPoint& b, double tol) {
    const MeridianPoint mid = {(a.r + b.r) / 2, (a.y + b.y) / 2};
    if (strictlyInside(poly, a, tol) || strictlyInside(poly, b, tol) || strictlyInside(poly, mid, tol)) return true;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const MeridianPoint &c = poly[i], &d = poly[(i + 1) % poly.size()];
        const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    }
    return false;
}

}  // namespace

VesselCapacity vesselCapacity(const SolidPiece& piece) {
    VesselCapacity best;
    if (piece.crossesAxis || piece.points.size() < 2) return best;
    const std::vector<MeridianPoint>& q = piece.points;
    // Towards each end, the rim is the highest vertex nearest that end.
    double top = q[0].y;
    std::size_t rimTowardsFirst = 0, rimTowardsLast = 0;
    bool topOffAxis = q[0].r > 0;
    for (std::size_t i = 1; i < q.size(); ++i) {
        if (q[i].y > top) {
            top = q[i].y;
            rimTowardsFirst = rimTowardsLast = i;
            topOffAxis = q[i].r > 0;
        } else if (q[i].y == top) {
            rimTowardsLast = i;
            topOffAxis = topOffAxis || q[i].r > 0;
        }
    }
    if (!topOffAxis) {
        best.why = NoCapacity::TopOnAxis;
        return best;
    }
    double size = 0;
    for (const MeridianPoint& p : q) size = std::max({size, p.r, std::fabs(p.y)});
    const double tol = 1e-12 * size;
    const std::size_t last = q.size() - 1;
    const std::pair<std::size_t, std::size_t> chains[] = {{rimTowardsFirst, 0}, {rimTowardsLast, last}};
    for (const auto& [rim, end] : chains) {
        if (q[end].r != 0 || !(q[end].y < top)) continue;
        // The water: the chain from the rim to the end, up the axis and
        // along the surface back to the rim.
        const std::size_t from = std::min(rim, end), to = std::max(rim, end);
        std::vector<MeridianPoint> water(q.begin() + static_cast<std::ptrdiff_t>(from),
                                         q.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        if (rim > end) std::reverse(water.begin(), water.end());
        water.push_back({0, top});
        bool covered = false;
        for (std::size_t i = 0; i + 1 < q.size() && !covered; ++i) {
            if (i >= from && i < to) continue;  // the chain's own segments
            const MeridianPoint &a = q[i], &b = q[i + 1];
            // A flat segment on the water surface between the axis and the
            // rim is a lid.
            const bool lid = a.y == top && b.y == top && std::min(a.r, b.r) < q[rim].r && std::max(a.r, b.r) > 0 &&
                             std::max(a.r, b.r) - std::min(a.r, b.r) > tol;
            covered = lid || enters(water, a, b, tol);
        }
        if (covered) {
            if (!best.holds) best.why = NoCapacity::Covered;
            continue;
        }
        double capacity = std::fabs(chainVolume(q, rim, end));
        if (piece.selfCrossing) {
            // A chain crossing itself holds what it encloses.
            double sum = 0;
            for (const ResolvedRing& ring : resolveNonzero({water}).rings) sum += loopSum(ring.points);
            capacity = std::numbers::pi / 3 * std::fabs(sum);
        }
        if (best.holds && capacity >= best.capacity) continue;
        best.holds = true;
        best.why = NoCapacity::None;
        best.rimVertex = piece.firstVertex + static_cast<int>(rim);
        best.rimHeight = top;
        best.capacity = capacity;
    }
    return best;
}

double firedLength(double length, double shrinkage) { return length * (1 - shrinkage); }

double firedCapacity(double capacity, double shrinkage) {
    const double f = 1 - shrinkage;
    return capacity * f * f * f;
}

std::vector<CutFace> cutFaces(const SolidMeasure& measure) {
    std::vector<CutFace> faces;
    for (std::size_t number = 0; number < measure.pieces.size(); ++number) {
        const SolidPiece& piece = measure.pieces[number];
        if (piece.crossesAxis || piece.volume == 0) continue;
        for (const std::vector<MeridianPoint>& ring : solidRings(piece))
            for (std::vector<MeridianPoint>& part : splitAtAxis(ring))
                if (part.size() >= 3 && loopSum(part) != 0)
                    faces.push_back({static_cast<int>(number) + 1, std::move(part)});
    }
    return faces;
}

SolidMesh buildHalfSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot) {
    const int half = (steps + 1) / 2;
    SweepTable table = sweepTable(half, half + 1, std::numbers::pi);
    // Both ends exactly in the cut plane.
    table.cosines[half] = -1;
    table.sines[half] = 0;

    SolidMesh mesh;
    mesh.steps = steps;
    for (const CutFace& face : cutFaces(measure)) {
        const std::vector<MeridianPoint>& loop = face.loop;
        const bool reversed = loopSum(loop) < 0;
        mesh.shellStarts.push_back(mesh.triangles.size());
        mesh.shellPieces.push_back(face.piece);
        const std::vector<uint32_t> first = sweepMeridian(mesh, loop, table, mmPerDot, reversed, false);
        // The face at angle 0 faces away from the half solid, as does the one
        // at half a turn, which is its mirror image and so runs the other way.
        // A point on the axis is the same apex vertex in both.
        auto at = [&](std::size_t i, int k) { return loop[i].r == 0 ? first[i] : first[i] + static_cast<uint32_t>(k); };
        for (const auto& [a, b, c] : triangulate(loop, reversed ? -1 : 1)) {
            if (reversed) {
                mesh.triangles.push_back({at(a, 0), at(c, 0), at(b, 0)});
                mesh.triangles.push_back({at(a, half), at(b, half), at(c, half)});
            } else {
                mesh.triangles.push_back({at(a, 0), at(b, 0), at(c, 0)});
                mesh.triangles.push_back({at(a, half), at(c, half), at(b, half)});
            }
        }
    }
    // (x, y, z) -> (-x, z, y) turns the model without mirroring it: the cut
    // plane becomes z = 0 with the solid above it, the heights run along y.
    for (auto& v : mesh.vertices) v = {-v[0], v[2], v[1]};
    return mesh;
}
