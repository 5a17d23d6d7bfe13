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

double signedArea2(const std::vector<MeridianPoint>& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const MeridianPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
        sum += a.r * b.y - b.r * a.y;
    }
    return sum;
}

// Whether p lies inside triangle abc or on its edges (abc turning `sign`).
// With `bridged`, a point at one of the corners does not count.
bool inTriangle(const MeridianPoint& p, const MeridianPoint& a, const MeridianPoint& b, const MeridianPoint& c,
                double sign, bool bridged) {
    if (bridged && (samePoint(p, a) || samePoint(p, b) || samePoint(p, c))) return false;
    return sign * cross(a, b, p) >= 0 && sign * cross(b, c, p) >= 0 && sign * cross(c, a, p) >= 0;
}

// Triangles covering a simple polygon, by cutting off ears; each has the
// polygon's turning sense and a non-zero area, and every edge of the polygon
// is an edge of one of them. A polygon that crosses itself still gets
// triangles on every edge, overlapping where it crosses. `careful` takes
// the ear whose smallest angle is the widest rather than the first found, so
// that points in a row on a long edge are not left over at the end; and
// passes points at a corner (a polygon bridged to its holes passes the
// bridges' ends twice).
std::vector<std::array<std::size_t, 3>> triangulate(const std::vector<MeridianPoint>& poly, double sign,
                                                    bool careful = false) {
    std::vector<std::size_t> left(poly.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    std::vector<std::array<std::size_t, 3>> out;
    auto smallestAngle = [](const MeridianPoint& a, const MeridianPoint& b, const MeridianPoint& c) {
        auto angle = [](const MeridianPoint& o, const MeridianPoint& p, const MeridianPoint& q) {
            return std::fabs(std::atan2(cross(o, p, q), (p.r - o.r) * (q.r - o.r) + (p.y - o.y) * (q.y - o.y)));
        };
        return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
    };
    while (left.size() >= 3) {
        const std::size_t m = left.size();
        std::size_t ear = m, widest = 0;
        double widestArea = -1, bestAngle = -1;
        for (std::size_t i = 0; i < m && (careful || ear == m); ++i) {
            const MeridianPoint &a = poly[left[(i + m - 1) % m]], &b = poly[left[i]], &c = poly[left[(i + 1) % m]];
            const double area = sign * cross(a, b, c);
            if (area > widestArea) widestArea = area, widest = i;
            if (area <= 0) continue;
            bool empty = true;
            for (std::size_t j = 0; j < m && empty; ++j) {
                if (j == i || j == (i + 1) % m || j == (i + m - 1) % m) continue;
                empty = !inTriangle(poly[left[j]], a, b, c, sign, careful);
            }
            if (!empty) continue;
            if (!careful) {
                ear = i;
            } else if (const double angle = smallestAngle(a, b, c); angle > bestAngle) {
                ear = i, bestAngle = angle;
            }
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

// The faces of a piece crossing itself: each outer ring of its regions with
// the holes that lie in it (in the smallest outer ring holding one of the
// hole's points that is not on that ring). Its rings are simple and touch
// the axis only where the region does, so nothing is split there.
void regionFaces(const std::vector<std::vector<MeridianPoint>>& regions, int number, std::vector<CutFace>& faces) {
    const std::size_t first = faces.size();
    std::vector<const std::vector<MeridianPoint>*> holes;
    for (const std::vector<MeridianPoint>& ring : regions) {
        if (ringFrustumSum(ring) > 0 || (ringFrustumSum(ring) == 0 && signedArea2(ring) > 0)) {
            faces.push_back({number, ring, {}, true});
        } else {
            holes.push_back(&ring);
        }
    }
    double size = 0;
    for (const std::vector<MeridianPoint>& ring : regions)
        for (const MeridianPoint& q : ring) size = std::max({size, q.r, std::fabs(q.y)});
    const double tol = 1e-12 * size;
    for (const std::vector<MeridianPoint>* hole : holes) {
        CutFace* owner = nullptr;
        for (std::size_t f = first; f < faces.size(); ++f) {
            const std::vector<MeridianPoint>& outer = faces[f].loop;
            for (const MeridianPoint& q : *hole) {
                if (!strictlyInside(outer, q, tol)) {
                    bool onOuter = false;
                    for (std::size_t i = 0; i < outer.size() && !onOuter; ++i)
                        onOuter = onSegment(q, outer[i], outer[(i + 1) % outer.size()], tol);
                    if (onOuter) continue;  // try another point of the hole
                    break;                  // outside this ring
                }
                if (!owner || std::fabs(signedArea2(outer)) < std::fabs(signedArea2(owner->loop))) owner = &faces[f];
                break;
            }
        }
        if (owner) owner->holes.push_back(*hole);
    }
}

bool segmentsCross(const MeridianPoint& a, const MeridianPoint& b, const MeridianPoint& c, const MeridianPoint& d) {
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether a polygon is simple: no point twice, and no two edges meeting but
// neighbours at their shared point.
bool simplePolygon(const std::vector<MeridianPoint>& poly) {
    const std::size_t n = poly.size();
    auto touches = [](const MeridianPoint& a, const MeridianPoint& b, const MeridianPoint& p) {
        return cross(a, b, p) == 0 && std::min(a.r, b.r) <= p.r && p.r <= std::max(a.r, b.r) &&
               std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const MeridianPoint &a = poly[i], &b = poly[(i + 1) % n];
        for (std::size_t j = 0; j < n; ++j) {
            // Point j on edge i, other than its own ends.
            if (j != i && j != (i + 1) % n && touches(a, b, poly[j])) return false;
            const bool neighbours = j == i || j == (i + 1) % n || (j + 1) % n == i;
            if (!neighbours && j > i && segmentsCross(a, b, poly[j], poly[(j + 1) % n])) return false;
        }
    }
    return true;
}

// A face's outer ring with its holes joined in by bridges: for each hole (the
// one reaching furthest out first), its outermost point is joined to the
// nearest point of the polygon so far that the segment between them passes
// no edge. The result runs along each bridge once each way; each entry names
// its ring (0 the outer one, 1 + h hole h) and point.
struct CapCorner {
    MeridianPoint p;
    std::size_t ring, index;
};

std::vector<CapCorner> bridgedPolygon(const CutFace& face, std::size_t choice) {
    std::vector<CapCorner> poly;
    for (std::size_t i = 0; i < face.loop.size(); ++i) poly.push_back({face.loop[i], 0, i});
    std::vector<std::size_t> order(face.holes.size());
    std::vector<std::size_t> outermost(face.holes.size(), 0);
    for (std::size_t h = 0; h < face.holes.size(); ++h) {
        order[h] = h;
        for (std::size_t i = 1; i < face.holes[h].size(); ++i)
            if (face.holes[h][i].r > face.holes[h][outermost[h]].r) outermost[h] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return face.holes[a][outermost[a]].r > face.holes[b][outermost[b]].r;
    });
    for (std::size_t h : order) {
        const std::vector<MeridianPoint>& hole = face.holes[h];
        // A bridge crosses no edge of the polygon so far or of any hole,
        // passes no corner of them, and runs inside the face.
        auto blocked = [&](const MeridianPoint& a, const MeridianPoint& b) {
            auto hits = [&](const MeridianPoint& c, const MeridianPoint& d) {
                return segmentsCross(a, b, c, d) || (!samePoint(c, a) && !samePoint(c, b) && onSegment(c, a, b, 0));
            };
            for (std::size_t i = 0; i < poly.size(); ++i)
                if (hits(poly[i].p, poly[(i + 1) % poly.size()].p)) return true;
            const MeridianPoint mid = {(a.r + b.r) / 2, (a.y + b.y) / 2};
            if (!strictlyInside(face.loop, mid, 0)) return true;
            for (const std::vector<MeridianPoint>& other : face.holes) {
                if (strictlyInside(other, mid, 0)) return true;
                for (std::size_t i = 0; i < other.size(); ++i)
                    if (hits(other[i], other[(i + 1) % other.size()])) return true;
            }
            return false;
        };
        // The corners the hole's outermost point sees, nearest first; the
        // `choice`-th of them (round again when there are fewer).
        const MeridianPoint& m = hole[outermost[h]];
        std::vector<std::pair<double, std::size_t>> seen;
        for (std::size_t i = 0; i < poly.size(); ++i)
            if (!blocked(m, poly[i].p)) seen.push_back({std::hypot(poly[i].p.r - m.r, poly[i].p.y - m.y), i});
        if (seen.empty()) continue;
        std::sort(seen.begin(), seen.end());
        const std::size_t best = seen[choice % seen.size()].second;
        std::vector<CapCorner> joined(poly.begin(), poly.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        for (std::size_t k = 0; k <= hole.size(); ++k) {
            const std::size_t i = (outermost[h] + k) % hole.size();
            joined.push_back({hole[i], 1 + h, i});
        }
        joined.insert(joined.end(), poly.begin() + static_cast<std::ptrdiff_t>(best), poly.end());
        poly = std::move(joined);
    }
    return poly;
}

}  // namespace

VesselCapacity uprightCapacity(const SolidPiece& piece, const Axis& axis) {
    const VesselCapacity asDrawn = vesselCapacity(piece);
    if (isDefaultAxis(axis) || asDrawn.holds) return asDrawn;
    SolidPiece turned = piece;
    for (MeridianPoint& p : turned.points) p.y = -p.y;
    const VesselCapacity upsideDown = vesselCapacity(turned);
    return upsideDown.holds ? upsideDown : asDrawn;
}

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
        if (piece.selfCrossing) {
            regionFaces(piece.regions, static_cast<int>(number) + 1, faces);
            continue;
        }
        std::vector<std::vector<MeridianPoint>> parts = splitAtAxis(meridianLoop(piece));
        const bool plain = std::all_of(parts.begin(), parts.end(), [&](const std::vector<MeridianPoint>& part) {
            return simplePolygon(part) && (loopSum(part) > 0) == (piece.signedVolume > 0);
        });
        if (!plain) {
            // A loop touching itself off the axis (a vertex on its own wall),
            // or with a stretch between two touches of the axis that runs
            // round a notch in the rest: the regions it encloses, parted
            // where it touches, notches as holes.
            std::vector<std::vector<MeridianPoint>> rings;
            for (ResolvedRing& ring : resolveNonzero({meridianLoop(piece)}).rings)
                rings.push_back(std::move(ring.points));
            regionFaces(rings, static_cast<int>(number) + 1, faces);
            continue;
        }
        for (std::vector<MeridianPoint>& part : parts)
            if (part.size() >= 3 && loopSum(part) != 0)
                faces.push_back({static_cast<int>(number) + 1, std::move(part), {}});
    }
    return faces;
}

namespace {

// The half of a face with holes: its outer ring (counter-clockwise) and each
// hole's ring (clockwise, so facing into the hole) swept as they run, the
// face at each end the outer ring with its holes bridged in.
void capWithHoles(SolidMesh& mesh, const CutFace& given, const SweepTable& table, int half, double mmPerDot) {
    // A hole touching the outer ring in a point joins it there: the loop runs
    // in at the point, round the hole and out again, passing the point
    // twice, so that each passage has a ring of vertices of its own.
    CutFace face = {given.piece, given.loop, {}, true};
    std::vector<std::vector<MeridianPoint>> apart = given.holes;
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t h = 0; h < apart.size() && !joined; ++h) {
            const std::vector<MeridianPoint>& hole = apart[h];
            for (std::size_t j = 0; j < face.loop.size() && !joined; ++j)
                for (std::size_t i = 0; i < hole.size() && !joined; ++i) {
                    if (!samePoint(face.loop[j], hole[i])) continue;
                    std::vector<MeridianPoint> round;
                    for (std::size_t k = 1; k <= hole.size(); ++k) round.push_back(hole[(i + k) % hole.size()]);
                    face.loop.insert(face.loop.begin() + static_cast<std::ptrdiff_t>(j) + 1, round.begin(),
                                     round.end());
                    apart.erase(apart.begin() + static_cast<std::ptrdiff_t>(h));
                    joined = true;
                }
        }
    }
    face.holes = std::move(apart);
    std::vector<const std::vector<MeridianPoint>*> rings = {&face.loop};
    for (const std::vector<MeridianPoint>& hole : face.holes) rings.push_back(&hole);
    std::vector<std::vector<uint32_t>> first;
    for (const std::vector<MeridianPoint>* ring : rings)
        first.push_back(sweepMeridian(mesh, *ring, table, mmPerDot, false, false));
    // The nearest bridges first; others where those leave the ears stuck on
    // points in a row (a whole cover has two triangles fewer than corners).
    std::vector<CapCorner> corners;
    std::vector<std::array<std::size_t, 3>> triangles;
    for (std::size_t choice = 0; choice < 4; ++choice) {
        corners = bridgedPolygon(face, choice);
        std::vector<MeridianPoint> points;
        for (const CapCorner& c : corners) points.push_back(c.p);
        triangles = triangulate(points, 1, true);
        if (triangles.size() + 2 == points.size()) break;
    }
    auto at = [&](std::size_t i, int k) {
        const CapCorner& c = corners[i];
        return c.p.r == 0 ? first[c.ring][c.index] : first[c.ring][c.index] + static_cast<uint32_t>(k);
    };
    for (const auto& [a, b, c] : triangles) {
        mesh.triangles.push_back({at(a, 0), at(b, 0), at(c, 0)});
        mesh.triangles.push_back({at(a, half), at(c, half), at(b, half)});
    }
}

}  // namespace

SolidMesh buildHalfSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot) {
    const int half = (steps + 1) / 2;
    SweepTable table = sweepTable(half, half + 1, std::numbers::pi);
    if (steps % 2) {
        // An odd count has no vertex at half a turn: the cut through the
        // axis and vertex 0 meets the middle of the facet opposite, at
        // cos(pi / N) of the radius. The half keeps the full model's facets
        // up to there, so that it is exactly half of it.
        const SweepTable full = sweepTable(steps, half, 2 * std::numbers::pi);
        std::copy(full.cosines.begin(), full.cosines.end(), table.cosines.begin());
        std::copy(full.sines.begin(), full.sines.end(), table.sines.begin());
        table.cosines[half] = -std::cos(std::numbers::pi / steps);
    } else {
        table.cosines[half] = -1;
    }
    // Both ends exactly in the cut plane.
    table.sines[half] = 0;

    SolidMesh mesh;
    mesh.steps = steps;
    for (const CutFace& face : cutFaces(measure)) {
        mesh.shellStarts.push_back(mesh.triangles.size());
        mesh.shellPieces.push_back(face.piece);
        if (!face.holes.empty()) {
            capWithHoles(mesh, face, table, half, mmPerDot);
            continue;
        }
        const std::vector<MeridianPoint>& loop = face.loop;
        const bool reversed = loopSum(loop) < 0;
        const std::vector<uint32_t> first = sweepMeridian(mesh, loop, table, mmPerDot, reversed, false);
        // The face at angle 0 faces away from the half solid, as does the one
        // at half a turn, which is its mirror image and so runs the other way.
        // A point on the axis is the same apex vertex in both.
        auto at = [&](std::size_t i, int k) { return loop[i].r == 0 ? first[i] : first[i] + static_cast<uint32_t>(k); };
        for (const auto& [a, b, c] : triangulate(loop, reversed ? -1 : 1, face.resolved)) {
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
