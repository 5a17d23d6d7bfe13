// The volume of the solid as the integral is taught: sums of N discs or
// washers over slabs of height (V = pi * integral of r(y)^2 dy), of N
// cylindrical shells over bands of radius (V = 2 pi * integral of r h(r) dr),
// and Pappus' centroid theorem; per piece as the measurement counts pieces,
// in double precision. One dot is one millimetre. No screen.
#pragma once

#include <array>
#include <vector>

#include "solid/geometry.h"
#include "solid/mesh.h"

enum class SliceMethod { Discs, Shells };

// Where each slab (shell) takes its radius (height): at its lower end, its
// middle or its upper end; for discs also the least radius over the slab
// (inscribed) or the greatest (circumscribed).
enum class SamplePoint { Lower, Mid, Upper, Inner, Outer };

constexpr int kMinSlices = 1;
constexpr int kMaxSlices = 256;

// Why a sum has no value.
enum class SliceRefusal {
    None,
    HoleInSlab,  // inscribed or circumscribed discs where a slab has a hole
    DiscsOnly,   // inscribed or circumscribed asked of shells
};

// A rectangle of the meridian, radii inner..outer and heights bottom..top in
// dots, that turns into one disc, washer or shell.
struct SliceRect {
    int slice = 0;  // the slab or shell it belongs to, 0 .. N-1
    double inner = 0, outer = 0, bottom = 0, top = 0;
};

struct PieceSlices {
    int piece = 0;            // index into SolidMeasure::pieces
    double from = 0, to = 0;  // the slabs' span of height (discs), the shells' span of radius
    double step = 0;          // h or delta r: (to - from) / N
    double volume = 0;        // this piece's sum
    // Slice by slice, one for each pair of crossings (washers and tubes have
    // more than one where the meridian folds); none of zero width.
    std::vector<SliceRect> rects;
};

struct SliceSum {
    SliceMethod method = SliceMethod::Discs;
    SamplePoint sample = SamplePoint::Mid;
    int n = 0;
    SliceRefusal refusal = SliceRefusal::None;
    double volume = 0;                // the pieces' sums added
    std::vector<PieceSlices> pieces;  // every piece with a solid, in order
};

// The loop whose solid a piece's volume means: the piece's points (r >= 0);
// an open piece runs on to the axis at its last height and back to its
// first height along the axis.
std::vector<MeridianPoint> pieceLoop(const SolidPiece& piece);

// The sum of n slices (kMinSlices..kMaxSlices) of every piece that does not
// cross the axis. With a refusal the volume is 0 and there are no rects.
SliceSum sliceSum(const SolidMeasure& measure, SliceMethod method, SamplePoint sample, int n);

// Whether some slab (shell) of the sum has a step of a piece's meridian
// strictly inside it, not on one of its ends: a flat stretch (for discs) or
// an upright one (for shells) off the ends of the piece's span. There the
// midpoint sum does not improve by the square of N as N grows.
bool slicesStraddleAStep(const SolidMeasure& measure, const SliceSum& sum);

// Pappus: the area S of the loop in the meridian plane (square dots,
// positive), its centroid, and 2 pi r_G S, which equals the volume.
struct PappusFigures {
    double area = 0;
    double centroidR = 0;
    double centroidY = 0;
    double volume = 0;
};
PappusFigures pappus(const SolidPiece& piece);
// Over every piece with a solid: the areas added, the centroid of them all.
PappusFigures pappusTotal(const SolidMeasure& measure);

// A segment of the meridian plane, (r, y) to (r, y).
using MeridianSegment = std::array<MeridianPoint, 2>;

// The outline of the union of a piece's rects: the staircase the slices make,
// without the lines between slices that lie inside it or on the axis.
std::vector<MeridianSegment> sliceOutline(const PieceSlices& piece, SliceMethod method);

// Every rect as a body of its own to print: swept round its own axis in
// `steps` (kMinSteps..kMaxSteps), standing on z = 0, laid out in a square
// grid with gapMm between neighbours, piece by piece and slice by slice.
SolidMesh sliceBodies(const SliceSum& sum, int steps, double mmPerDot, double gapMm = 5);
