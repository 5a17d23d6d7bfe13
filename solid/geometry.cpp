#include "solid/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "solid/regions.h"

namespace {

// Whether the piece's wall passes from one side of the closing disc at
// height y, radius R, to the other inside the disc. The wall may run in the
// disc's plane for a while; touching the plane and turning back is no cut.
bool wallCutsDisc(const std::vector<MeridianPoint>& q, double y, double radius) {
    int side = 0;                          // side of the last vertex off the plane
    const MeridianPoint* last = nullptr;   // that vertex
    bool onPlane = false, inside = false;  // vertices in the plane since, and one inside the disc
    for (const MeridianPoint& p : q) {
        const int s = p.y > y ? 1 : p.y < y ? -1 : 0;
        if (s == 0) {
            onPlane = true;
            inside = inside || p.r < radius;
            continue;
        }
        if (side == -s) {
            const double t = (y - last->y) / (p.y - last->y);
            if (onPlane ? inside : last->r + t * (p.r - last->r) < radius) return true;
        }
        side = s;
        last = &p;
        onPlane = inside = false;
    }
    return false;
}

// The flat surface at each height, once: horizontal steps of the loop
// running outward count +1 over their radii, inward -1; where the count is
// not 0 there is surface.
double flatSurface(const std::vector<MeridianPoint>& loop) {
    struct Event {
        double y, r;
        int delta;
    };
    std::vector<Event> events;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const MeridianPoint &a = loop[i], &b = loop[(i + 1) % loop.size()];
        if (a.y != b.y || a.r == b.r) continue;
        const int direction = b.r > a.r ? 1 : -1;
        events.push_back({a.y, std::min(a.r, b.r), direction});
        events.push_back({a.y, std::max(a.r, b.r), -direction});
    }
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.y != b.y ? a.y < b.y : a.r < b.r; });
    double area = 0;
    int count = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        count += events[i].delta;
        if (i + 1 < events.size() && events[i + 1].y == events[i].y && count != 0)
            area += std::numbers::pi * (events[i + 1].r * events[i + 1].r - events[i].r * events[i].r);
    }
    return area;
}

// A point of a ring on the axis that a sloped edge reaches, with no flat
// edge off the axis there: the solid comes to a point on the axis.
bool apexAt(const std::vector<MeridianPoint>& ring, std::size_t i) {
    const std::size_t n = ring.size();
    if (n < 3 || ring[i].r != 0) return false;
    bool sloped = false;
    for (const MeridianPoint& q : {ring[(i + n - 1) % n], ring[(i + 1) % n]}) {
        if (q.r == 0) continue;
        if (q.y == ring[i].y) return false;
        sloped = true;
    }
    return sloped;
}

// The numbers of a piece whose meridian crosses itself, from the regions it
// encloses: the volume from their rings' frustum sums, the swept surface of
// the boundary's drawn parts as the lateral area, of its closing discs as
// their area, of all of it as the whole surface.
void measureRegions(const RingResolution& resolution, int drawnEdges, SolidPiece& piece) {
    piece.lateralArea = piece.discArea = piece.totalSurface = 0;
    double sum = 0;
    for (const ResolvedRing& ring : resolution.rings) {
        const std::vector<MeridianPoint>& q = ring.points;
        sum += ringFrustumSum(q);
        for (std::size_t i = 0; i < q.size(); ++i) {
            const MeridianPoint &a = q[i], &b = q[(i + 1) % q.size()];
            const double swept = std::numbers::pi * (a.r + b.r) * std::hypot(b.r - a.r, b.y - a.y);
            piece.totalSurface += swept;
            if (ring.sources[i] < drawnEdges) {
                piece.lateralArea += swept;
            } else if (a.y == b.y) {
                piece.discArea += swept;
            }
            if (touchesAxisAt(q, i)) piece.pointContacts.push_back(q[i].y);
        }
        piece.regions.push_back(q);
    }
    piece.signedVolume = std::numbers::pi / 3 * sum;
    piece.volume = std::fabs(piece.signedVolume);
    if (piece.volume == 0) piece.totalSurface = piece.lateralArea;
}

// Whether the resolution of a piece's loop changes what it encloses: faces
// wound twice or both ways, or a sloped wall doubling back over itself. A
// flat stretch or one along the axis running out and back (the closing disc
// over the other one) encloses nothing either way and changes no number.
bool needsRegions(const RingResolution& resolution) {
    if (resolution.tangled) return true;
    for (const auto& [a, b] : resolution.cancelled)
        if (a.y != b.y && (a.r != 0 || b.r != 0)) return true;
    return false;
}

// The part of a closed ring (signed r) on one side of the axis, the other
// side cut off along the axis (Sutherland-Hodgman; where the ring leaves that
// side more than once, the cut runs out and back along the axis, which
// encloses nothing). The far side is mirrored and turned round, so both
// parts keep the ring's sense.
std::vector<MeridianPoint> sideOfRing(const std::vector<MeridianPoint>& ring, bool nearSide) {
    std::vector<MeridianPoint> part;
    const double sign = nearSide ? 1 : -1;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const MeridianPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
        const double ra = sign * a.r, rb = sign * b.r;
        if (ra >= 0) part.push_back({ra, a.y});
        if ((ra > 0 && rb < 0) || (ra < 0 && rb > 0)) part.push_back({0, a.y + ra / (ra - rb) * (b.y - a.y)});
    }
    if (!nearSide) std::reverse(part.begin(), part.end());
    return part;
}

// The fold of a closed piece across the axis (signed radii, the last point
// the first again): the union of its two sides, both on the near side.
void measureFold(std::vector<MeridianPoint> ring, SolidPiece& piece) {
    ring.pop_back();
    const std::vector<MeridianPoint> nearPart = sideOfRing(ring, true), farPart = sideOfRing(ring, false);
    const RingResolution resolution = resolveNonzero({nearPart, farPart});
    piece.folded = piece.selfCrossing = piece.closed = true;
    // Every edge of both parts is drawn; the cuts along the axis sweep nothing.
    measureRegions(resolution, static_cast<int>(nearPart.size() + farPart.size()), piece);
    const std::vector<MeridianPoint>& q = piece.points;
    double lowest = q[0].y, highest = q[0].y;
    for (const MeridianPoint& m : q) {
        lowest = std::min(lowest, m.y);
        highest = std::max(highest, m.y);
        piece.greatestRadius = std::max(piece.greatestRadius, m.r);
    }
    piece.height = highest - lowest;
}

void measurePiece(const Profile& p, double tolerance, SolidPiece& piece) {
    const AxisFrame frame(p.axis);
    bool left = false, right = false;
    std::vector<MeridianPoint> signedPoints;
    for (int i = piece.firstVertex; i <= piece.lastVertex; ++i) {
        const AxisPoint a = frame.toFrame(p.vertexX[i], p.vertexY[i]);
        left = left || a.r > tolerance;
        right = right || a.r < -tolerance;
        // A piece wholly on the far side of the axis sweeps the same solid as
        // its mirror image, so the radius is the distance either way.
        piece.points.push_back({std::fabs(a.r) <= tolerance ? 0 : std::fabs(a.r), a.z});
        signedPoints.push_back({std::fabs(a.r) <= tolerance ? 0 : a.r, a.z});
    }
    if (left && right) {
        // A closed piece folds over the axis; an open one has no solid.
        const MeridianPoint &first = signedPoints.front(), &last = signedPoints.back();
        if (signedPoints.size() > 3 && first.r == last.r && first.y == last.y)
            measureFold(std::move(signedPoints), piece);
        else
            piece.crossesAxis = true;
        return;
    }

    const std::vector<MeridianPoint>& q = piece.points;
    piece.closed = q.size() > 2 && q.front().r == q.back().r && q.front().y == q.back().y;
    double lowest = q[0].y, highest = q[0].y, sum = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        lowest = std::min(lowest, q[i].y);
        highest = std::max(highest, q[i].y);
        piece.greatestRadius = std::max(piece.greatestRadius, q[i].r);
        if (i + 1 == q.size()) break;
        const MeridianPoint &a = q[i], &b = q[i + 1];
        piece.lateralArea += std::numbers::pi * (a.r + b.r) * std::hypot(b.r - a.r, b.y - a.y);
        sum += (b.y - a.y) * (a.r * a.r + a.r * b.r + b.r * b.r);
    }
    piece.height = highest - lowest;
    piece.signedVolume = std::numbers::pi / 3 * sum;
    piece.volume = std::fabs(piece.signedVolume);
    if (!piece.closed) {
        piece.discArea = std::numbers::pi * (q.front().r * q.front().r + q.back().r * q.back().r);
        piece.discCutsWall = (q.front().r > 0 && wallCutsDisc(q, q.front().y, q.front().r)) ||
                             (q.back().r > 0 && wallCutsDisc(q, q.back().y, q.back().r));
    }

    const std::vector<MeridianPoint> loop = meridianLoop(piece);
    if (piece.volume == 0) {
        piece.totalSurface = piece.lateralArea;
    } else {
        piece.totalSurface = flatSurface(loop);
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const MeridianPoint &a = loop[i], &b = loop[(i + 1) % loop.size()];
            if (a.y != b.y) piece.totalSurface += std::numbers::pi * (a.r + b.r) * std::hypot(b.r - a.r, b.y - a.y);
        }
    }
    // The loop as drawn, closed along the axis for an open piece: its edges
    // up to drawnEdges are the drawn segments.
    std::vector<MeridianPoint> drawn = q;
    const int drawnEdges = static_cast<int>(q.size()) - 1;
    if (piece.closed) {
        drawn.pop_back();
    } else {
        drawn.push_back({0, q.back().y});
        drawn.push_back({0, q.front().y});
    }
    const RingResolution resolution = resolveNonzero({drawn});
    if (needsRegions(resolution)) {
        piece.selfCrossing = true;
        measureRegions(resolution, drawnEdges, piece);
        return;
    }
    for (std::size_t i = 0; i < loop.size(); ++i)
        if (touchesAxisAt(loop, i)) piece.pointContacts.push_back(loop[i].y);
}

// Pieces (or regions of one piece) that come to a point at the same place of
// the axis meet there in a point, as a piece pinched at the axis does.
void markApexContacts(SolidMeasure& m) {
    struct Apex {
        std::size_t piece, ring;
        double y;
    };
    std::vector<Apex> apexes;
    for (std::size_t n = 0; n < m.pieces.size(); ++n) {
        const SolidPiece& piece = m.pieces[n];
        if (piece.crossesAxis || piece.volume == 0) continue;
        const std::vector<std::vector<MeridianPoint>> rings = solidRings(piece);
        for (std::size_t k = 0; k < rings.size(); ++k)
            for (std::size_t i = 0; i < rings[k].size(); ++i)
                if (apexAt(rings[k], i)) apexes.push_back({n, k, rings[k][i].y});
    }
    for (const Apex& a : apexes)
        for (const Apex& b : apexes) {
            if ((a.piece == b.piece && a.ring == b.ring) || a.y != b.y) continue;
            std::vector<double>& contacts = m.pieces[a.piece].pointContacts;
            if (std::find(contacts.begin(), contacts.end(), a.y) == contacts.end()) contacts.push_back(a.y);
        }
}

}  // namespace

bool touchesAxisAt(const std::vector<MeridianPoint>& loop, std::size_t i) {
    const std::size_t n = loop.size();
    return n > 2 && loop[i].r == 0 && loop[(i + n - 1) % n].r > 0 && loop[(i + 1) % n].r > 0;
}

std::vector<std::vector<MeridianPoint>> solidRings(const SolidPiece& piece) {
    if (piece.selfCrossing) return piece.regions;
    return {meridianLoop(piece)};
}

double ringFrustumSum(const std::vector<MeridianPoint>& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const MeridianPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
        sum += (b.y - a.y) * (a.r * a.r + a.r * b.r + b.r * b.r);
    }
    return sum;
}

std::vector<MeridianPoint> meridianLoop(const SolidPiece& piece) {
    std::vector<MeridianPoint> loop = piece.points;
    if (loop.empty()) return loop;
    if (piece.closed) {
        loop.pop_back();
    } else {
        if (loop.back().r > 0) loop.push_back({0, loop.back().y});
        if (loop.front().r > 0) loop.push_back({0, loop.front().y});
    }
    auto same = [](const MeridianPoint& a, const MeridianPoint& b) { return a.r == b.r && a.y == b.y; };
    std::vector<MeridianPoint> distinct;
    for (const MeridianPoint& q : loop)
        if (distinct.empty() || !same(q, distinct.back())) distinct.push_back(q);
    while (distinct.size() > 1 && same(distinct.back(), distinct.front())) distinct.pop_back();
    // A flat stretch that runs out and back over itself (a closing disc over
    // the other one, as under an open washer, or over the piece's own flat
    // end) encloses nothing: the loop goes straight on, so that the model has
    // no sheet of two faces there and no apex that only the sheet reaches.
    for (bool changed = true; changed && distinct.size() > 2;) {
        changed = false;
        for (std::size_t i = 0; i < distinct.size() && distinct.size() > 2; ++i) {
            const std::size_t n = distinct.size(), before = (i + n - 1) % n, after = (i + 1) % n;
            const MeridianPoint &a = distinct[before], &p = distinct[i], &b = distinct[after];
            if (a.y != p.y || b.y != p.y || (p.r - a.r) * (b.r - p.r) >= 0) continue;
            // Going on to the point after the turn when it is the point
            // before: both go.
            if (same(a, b)) distinct.erase(distinct.begin() + static_cast<std::ptrdiff_t>(std::max(i, after)));
            distinct.erase(distinct.begin() + static_cast<std::ptrdiff_t>(same(a, b) ? std::min(i, after) : i));
            changed = true;
        }
    }
    return distinct;
}

// How near the axis a vertex counts as on it: kAxisTolerance of the
// figure's size in the axis' frame.
static double axisTolerance(const Profile& p, const AxisFrame& frame, int n) {
    double size = 0;
    for (int i = 1; i <= n; ++i) {
        const AxisPoint a = frame.toFrame(p.vertexX[i], p.vertexY[i]);
        size = std::max({size, std::fabs(a.r), std::fabs(a.z)});
    }
    return kAxisTolerance * size;
}

bool foldsOverAxis(const Profile& p) {
    const int n = pointIndex(p);
    const AxisFrame frame(p.axis);
    const double tolerance = axisTolerance(p, frame, n);
    for (int i = 1; i < n;) {
        if (p.linkFlag[i] != 1) {
            ++i;
            continue;
        }
        const int first = i;
        bool left = false, right = false;
        for (;; ++i) {
            const double r = frame.toFrame(p.vertexX[i], p.vertexY[i]).r;
            left = left || r > tolerance;
            right = right || r < -tolerance;
            if (i >= n || p.linkFlag[i] != 1) break;
        }
        if (left && right && i - first >= 3 && p.vertexX[first] == p.vertexX[i] && p.vertexY[first] == p.vertexY[i])
            return true;
    }
    return false;
}

SolidMeasure measureSolid(const Profile& p) {
    SolidMeasure m;
    const int n = pointIndex(p);
    const AxisFrame frame(p.axis);
    const double tolerance = axisTolerance(p, frame, n);
    double lowest = 0, highest = 0;
    bool any = false;
    for (int i = 1; i < n;) {
        if (p.linkFlag[i] != 1) {
            ++i;
            continue;
        }
        SolidPiece piece;
        piece.firstVertex = i;
        while (i < n && p.linkFlag[i] == 1) ++i;
        piece.lastVertex = i;
        measurePiece(p, tolerance, piece);
        if (piece.crossesAxis) {
            m.anyCrossesAxis = true;
        } else {
            for (const MeridianPoint& q : piece.points) {
                lowest = any ? std::min(lowest, q.y) : q.y;
                highest = any ? std::max(highest, q.y) : q.y;
                any = true;
            }
            m.greatestRadius = std::max(m.greatestRadius, piece.greatestRadius);
            m.lateralArea += piece.lateralArea;
            m.discArea += piece.discArea;
            m.totalSurface += piece.totalSurface;
            m.volume += piece.volume;
        }
        m.pieces.push_back(std::move(piece));
    }
    m.height = highest - lowest;
    markApexContacts(m);
    return m;
}

double facetedVolume(double volume, int steps) {
    const double turn = 2 * std::numbers::pi;
    return volume * steps * std::sin(turn / steps) / turn;
}

int stepsForAngle(float degrees) { return static_cast<int>(std::nearbyint(360.0 / degrees)); }
