// The regions closed rings enclose, by the nonzero winding rule: rings that
// cross themselves or each other, double back over themselves or run round
// the same place twice are resolved into simple rings that bound exactly the
// points whose winding number is not zero. Pure, double precision, no
// library; used for profiles that cross themselves and for folding a region
// over the axis.
//
// How it works: every edge is split where it meets another (crossing,
// touching or overlapping), points closer than a tolerance (1e-11 times the
// rings' size) become one, edges lying on each other are added up by
// direction (running out and back, they cancel). The faces of this plane
// graph get their winding numbers from one face to the next (crossing an
// edge of count c from its right to its left adds c); each ring of another
// part of the graph adds its winding at a point of that part. The edges
// between a face of winding 0 and one of any other winding are the boundary;
// they are linked into rings keeping the region on their left, turning at
// every vertex into the edge that bounds the same corner of the region, so
// that two regions touching in a point are two rings. A ring that still
// passes a point twice is cut there into two.
//
// Unions: the union of several regions is the resolution of all their rings
// given with the same orientation (all counter-clockwise, say); the union of
// a ring and its mirror image is the resolution of the ring and the mirror
// image reversed (mirroring turns a ring round).
#pragma once

#include <array>
#include <vector>

#include "solid/meridian_point.h"

// A closed ring of points in a plane (r across, y up); the last point is
// joined back to the first, and is not repeated.
using PlaneRing = std::vector<MeridianPoint>;

struct ResolvedRing {
    // Simple: no two edges meet but neighbours at their shared point, no
    // three points in a row on one edge of the input (but where another
    // ring touches this one in a point, that point is a point of both). Counter-clockwise
    // (positive area) for an outer boundary, clockwise round a hole; the
    // region lies on the left of every edge.
    PlaneRing points;
    // For the edge from points[i] to points[i + 1]: the input edge it lies
    // on, numbered over all input rings in order (ring 0's edge j from its
    // point j to j + 1 is j, ring 1's follow), the first where several lie
    // on each other.
    std::vector<int> sources;
};

struct RingResolution {
    // Outer boundaries and holes, in no particular order; a hole lies inside
    // one of the outer boundaries. Empty when the rings enclose nothing.
    std::vector<ResolvedRing> rings;
    // Whether the winding goes beyond one sign and one turn: a face wound
    // twice or more, or faces wound both ways. Rings that only touch
    // themselves or each other in points, all running the same way round,
    // are not tangled.
    bool tangled = false;
    // Stretches where input edges ran out and back over each other and
    // cancelled: they enclose nothing, so no ring follows them.
    std::vector<std::array<MeridianPoint, 2>> cancelled;
};

RingResolution resolveNonzero(const std::vector<PlaneRing>& rings);

// Twice the signed area of a ring (positive counter-clockwise).
double ringArea2(const PlaneRing& ring);
