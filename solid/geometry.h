// What the solid of revolution of a profile measures: per piece (a maximal
// run of linked segments) and in total, the lateral area, the volume, the
// closing discs, the whole surface, the height and the greatest radius, in
// double precision from the stored vertices, taken through the frame of the
// profile's axis (state/axis.h: r the distance from the axis, the height y
// the position z along it). One dot is one millimetre.
#pragma once

#include <cstddef>
#include <vector>

#include "solid/meridian_point.h"
#include "state/profile.h"

// A vertex closer to the axis than this times the figure's size (its largest
// coordinate) lies on the axis: a radius that small is rounding left over
// from whatever computed the figure, and as a ring it would give triangles
// without area.
constexpr double kAxisTolerance = 1e-9;

struct SolidPiece {
    int firstVertex = 0;  // profile vertex numbers, 1-based
    int lastVertex = 0;
    // Vertices on both sides of the axis: no solid, and no numbers below.
    bool crossesAxis = false;
    // The last vertex equals the first: the piece encloses its solid itself.
    bool closed = false;
    std::vector<MeridianPoint> points;  // firstVertex..lastVertex, r = |x| (0 within the tolerance)

    double height = 0;  // highest minus lowest vertex
    double greatestRadius = 0;
    double lateralArea = 0;  // the swept surface
    double discArea = 0;     // the flat discs closing open ends off the axis
    // The surface of the solid: the swept surface off the flat parts, and
    // every flat surface once (where two closing discs overlap, as under an
    // open washer, the overlap is no surface). A piece without volume: its
    // swept surface.
    double totalSurface = 0;
    double volume = 0;  // the solid bounded by the surface and the discs
    // (pi / 3) times the signed frustum sum; its sign says which way the
    // meridian runs round the solid.
    double signedVolume = 0;
    // A closing disc passes through the piece's own wall: the volume is the
    // net one (the part the disc cuts off on the far side counts negative).
    bool discCutsWall = false;
    // Heights where the meridian touches the axis between two stretches off
    // it, or where it and another piece (or two of its regions) come to a
    // point on the axis from both sides: there the solid pinches to one point
    // (two solids meet in a point).
    std::vector<double> pointContacts;
    // The closed meridian crosses itself, runs round part of what it
    // encloses twice, or doubles back over its own wall: then every number
    // and model is taken from the regions it encloses by the nonzero winding
    // rule (what a printer fills), not from the loop.
    bool selfCrossing = false;
    // Those regions' boundaries (resolveNonzero): outer rings
    // counter-clockwise, holes clockwise. Empty unless selfCrossing.
    std::vector<std::vector<MeridianPoint>> regions;
    // A closed piece with vertices on both sides of the axis: it sweeps the
    // solid of its fold, the part beyond the axis mirrored onto the near
    // side and the union of both taken. Its regions are that union's (and
    // selfCrossing is set, so that everything takes them); its points are
    // the drawn vertices at their distances from the axis.
    bool folded = false;

    int vertexCount() const { return lastVertex - firstVertex + 1; }
};

struct SolidMeasure {
    std::vector<SolidPiece> pieces;
    // Totals over the pieces that have a solid.
    double height = 0;  // over every vertex of those pieces
    double greatestRadius = 0;
    double lateralArea = 0;
    double discArea = 0;
    double totalSurface = 0;
    double volume = 0;
    bool anyCrossesAxis = false;
};

SolidMeasure measureSolid(const Profile& profile);

// Whether some closed piece has vertices on both sides of the axis (and so
// is measured as its fold), without measuring.
bool foldsOverAxis(const Profile& profile);

// The meridian of a piece as a closed loop: an open piece runs on from its
// last point to the axis (the end disc), down the axis and out to its first
// point (the start disc); a closed piece is a loop already. Repeated points
// are dropped, so every step of the loop has a length.
std::vector<MeridianPoint> meridianLoop(const SolidPiece& piece);

// The closed rings bounding a piece's solid: its regions where it crosses
// itself, else its meridian loop alone.
std::vector<std::vector<MeridianPoint>> solidRings(const SolidPiece& piece);

// The frustum sum of a closed ring: positive when it runs counter-clockwise
// in the (radius, height) plane; (pi / 3) times it is the signed volume.
double ringFrustumSum(const std::vector<MeridianPoint>& ring);

// Whether point i of such a loop (of more than two points) lies on the axis
// between two points off it: two cones meeting in a point there.
bool touchesAxisAt(const std::vector<MeridianPoint>& loop, std::size_t i);

// The volume of the solid made of N flat facets round the axis (every circle
// an inscribed regular N-gon): V * N sin(2 pi / N) / (2 pi).
double facetedVolume(double volume, int steps);

// Steps of a full turn at a step angle in degrees (2 -> 180).
int stepsForAngle(float degrees);
