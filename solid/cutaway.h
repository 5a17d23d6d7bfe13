// The solid cut open along a plane through the axis: how much a vessel holds,
// what it holds after firing, the cut faces, and the half model that lies
// flat on its cut. Double precision, one dot = one millimetre, no screen.
#pragma once

#include <vector>

#include "solid/geometry.h"
#include "solid/mesh.h"

// What a piece holds as a vessel: water poured in from above, up to the
// rim, where it would run over. The rim is the piece's highest level, and it
// must be reached off the axis (a top on the axis closes the solid). From the
// rim, the chain of segments down to an end of the piece on the axis below
// the rim, closed by the water surface at the rim's height and by the axis,
// bounds the water; the chain holds it only when no other segment of the
// piece enters that water or lies on its surface (a lid over it, or an
// inner surface with air trapped under it). Each end is tried from the
// highest vertex nearest it; where both hold, the smaller is the inside of
// the wall (the other runs round its outside).
enum class NoCapacity {
    None,
    TopOnAxis,  // the highest level is reached on the axis only
    NoLowEnd,   // no end of the piece lies on the axis below the rim
    Covered,    // some surface of the piece's own lies in or over the water
};

struct VesselCapacity {
    bool holds = false;
    NoCapacity why = NoCapacity::NoLowEnd;  // when it does not hold
    int rimVertex = 0;                      // profile vertex number of the rim
    double rimHeight = 0;
    double capacity = 0;  // cubic dots (mm^3)
};

VesselCapacity vesselCapacity(const SolidPiece& piece);

// The capacity with the vessel stood upright on its axis, open end up: for
// the default axis the sheet's up (vesselCapacity); for another, whichever
// way along the axis the piece holds water, its own direction first.
VesselCapacity uprightCapacity(const SolidPiece& piece, const Axis& axis);

// Clay shrinks by the fraction s in every direction when fired.
constexpr double kMinShrinkage = 0;
constexpr double kMaxShrinkage = 0.20;
constexpr double kStartShrinkage = 0.125;  // the common clay figure
double firedLength(double length, double shrinkage);
double firedCapacity(double capacity, double shrinkage);  // C (1 - s)^3

// The cut faces: for every piece with a volume, its closed region in the cut
// plane as loops of (radius, height). A piece touching the axis between two
// stretches off it gives one loop per stretch, closed along the axis; a piece
// whose meridian crosses itself gives one face per region it encloses, its
// outer ring as the loop (counter-clockwise) and the rings of the holes in it
// (clockwise). The face on the other side of the axis is the mirror image
// (radius negated).
struct CutFace {
    int piece;  // 1-based, as the pages count
    std::vector<MeridianPoint> loop;
    std::vector<std::vector<MeridianPoint>> holes;
    // Taken from the regions of a meridian crossing or touching itself.
    bool resolved = false;
};
std::vector<CutFace> cutFaces(const SolidMeasure& measure);

// The half model for printing: every piece's solid over half a turn, closed
// by its two cut faces, one closed, outward, vertex-manifold shell per cut
// face. It lies on the cut plane z = 0 with the solid above it, the
// profile's height along y. `steps` counts a full turn (kMinSteps..kMaxSteps);
// the half turn takes half of them, rounded up. Pieces crossing the axis must
// have been refused before.
SolidMesh buildHalfSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot);
