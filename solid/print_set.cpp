/*
 * Turns a stack of slices, solid discs or nested shells, into ring-shaped bodies in millimetres,
 * judges whether they can be printed, and builds one mesh per printer bed. Planning comes first:
 * it fixes the scale, sizes every body, records the first refusal and, if there is none, gives
 * each body a bed and a centre. The mesh step then relies on those placements and sweeps each body
 * round its own axis before moving it into place. A refused plan yields no meshes, though it still
 * carries the sizes and volumes worked out.
 */
#include "solid/print_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGap = 5;  // mm between neighbouring bodies on a bed
// A wall of exactly the thinnest width prints; the slabs' ends carry
// rounding of a few ulps.
constexpr double kThinnest = kThinnestWall - 1e-9;

// Lays the bodies out in rows, in order, starting a new bed where a row
// would leave it; then centres each bed's bodies on the bed.
int layOut(std::vector<PrintBody>& bodies, double width, double depth) {
    double x = 0, y = 0, rowHeight = 0;
    int bed = 0;
    for (PrintBody& b : bodies) {
        const double d = 2 * b.outer;
        // The x > 0 test keeps a body that opens a row from wrapping again. On a bed 200 wide,
        // bodies 80 across start at 0 and 85; the third would reach 250, so it opens a row at y =
        // 85.
        if (x > 0 && x + d > width) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        // Checked for each body, since a larger one later in a row can overrun the depth by
        // itself. Bodies already placed in that row stay on the old bed.
        if (y > 0 && y + d > depth) {
            ++bed;
            x = y = rowHeight = 0;
        }
        b.bed = bed;
        b.x = x + b.outer;
        b.y = y + b.outer;
        x += d + kGap;
        rowHeight = std::max(rowHeight, d);
    }
    const int beds = bodies.empty() ? 0 : bed + 1;
    for (int k = 0; k < beds; ++k) {
        // The bed number rises only just before a body is placed, so every bed holds at least one
        // and these infinities are always replaced.
        double left = INFINITY, right = -INFINITY, front = INFINITY, back = -INFINITY;
        for (const PrintBody& b : bodies)
            if (b.bed == k) {
                left = std::min(left, b.x - b.outer);
                right = std::max(right, b.x + b.outer);
                front = std::min(front, b.y - b.outer);
                back = std::max(back, b.y + b.outer);
            }
        const double dx = (width - (right - left)) / 2 - left, dy = (depth - (back - front)) / 2 - front;
        for (PrintBody& b : bodies)
            if (b.bed == k) {
                b.x += dx;
                b.y += dy;
            }
    }
    return beds;
}

}  // namespace

// Gives the scale cut down to three significant digits, so the widest body stays within the
// shorter bed side. For 7 dots on a 220 by 200 bed the exact quotient is 28.571, the unit 0.1 and
// the result 28.5, which makes 199.5 mm. A width that is zero, negative or NaN gives 1.
double scaleFittingBed(double widestDots, double bedWidth, double bedDepth) {
    if (!(widestDots > 0)) return 1;
    const double exact = std::min(bedWidth, bedDepth) / widestDots;
    const double unit = std::pow(10.0, std::floor(std::log10(exact)) - 2);
    double scale = std::floor(exact / unit) * unit;
    // Three digits may round up past the exact quotient; step back one.
    while (scale * widestDots > std::min(bedWidth, bedDepth)) scale -= unit;
    return scale;
}

PrintPlan planPrint(const SliceSum& sum, const PrintSettings& settings) {
    PrintPlan plan;
    const bool discs = sum.method == SliceMethod::Discs;
    double widestDots = 0;
    for (const PieceSlices& p : sum.pieces)
        for (const SliceRect& r : p.rects)
            if (r.outer > r.inner && r.top > r.bottom) widestDots = std::max(widestDots, 2 * r.outer);
    if (widestDots == 0) {
        plan.refusal = PrintRefusal::Nothing;
        return plan;
    }
    const double s =
        settings.fitToBed ? scaleFittingBed(widestDots, settings.bedWidth, settings.bedDepth) : settings.mmPerDot;
    plan.mmPerDot = s;
    const double hole = settings.rodHole / 2;
    for (const PieceSlices& p : sum.pieces)
        for (const SliceRect& r : p.rects) {
            if (!(r.outer > r.inner && r.top > r.bottom)) continue;
            PrintBody b;
            b.piece = p.piece + 1;
            b.order = r.slice + 1;
            b.outer = r.outer * s;
            b.height = (r.top - r.bottom) * s;
            b.inner = r.inner * s;
            // Volume before any rod hole or clearance is taken out, so that the sum describes the
            // sliced solid and the difference can be reported as removed.
            const double round = kPi * (b.outer * b.outer - b.inner * b.inner) * b.height;
            bool rodMade = false;
            // A disc whose own hole already takes the rod keeps it; a smaller hole, or none, is
            // widened to the rod's radius.
            if (discs && hole > 0 && b.inner < hole) {
                b.inner = hole;
                rodMade = true;
            } else if (!discs && r.inner > 0) {
                b.inner += settings.clearance;
            }
            plan.sumVolume += round;
            plan.widest = std::max(plan.widest, 2 * b.outer);
            plan.tallest = std::max(plan.tallest, b.height);
            // Only the first refusal is kept, but the loop goes on so that the totals and extremes
            // cover every body.
            if (plan.refusal == PrintRefusal::None) {
                if (b.height < kThinnest)
                    plan.refusal = PrintRefusal::TooThin;
                else if (b.outer - b.inner < kThinnest)
                    plan.refusal = rodMade && b.outer - r.inner * s >= kThinnest ? PrintRefusal::RodTooWide
                                                                                 : PrintRefusal::TooThin;
            }
            // The clamp covers a hole wider than the body, which then counts as wholly removed.
            // With outer 10, inner 0, a rod radius of 2 and height 1, the removed volume is 100 pi
            // less 96 pi, or 4 pi.
            plan.removed += round - kPi * std::max(0.0, b.outer * b.outer - b.inner * b.inner) * b.height;
            plan.bodies.push_back(b);
        }
    if (plan.refusal == PrintRefusal::None && (plan.widest > settings.bedWidth || plan.widest > settings.bedDepth))
        plan.refusal = PrintRefusal::WiderThanBed;
    if (plan.refusal == PrintRefusal::None) plan.beds = layOut(plan.bodies, settings.bedWidth, settings.bedDepth);
    return plan;
}

PrintPlan planPrint(const SolidMeasure& measure, const SliceSum& sum, const PrintSettings& settings) {
    PrintPlan plan = planPrint(sum, settings);
    if (plan.refusal != PrintRefusal::TooThin && plan.refusal != PrintRefusal::RodTooWide) return plan;
    // Counting down makes the first count that plans without refusal the largest one. Each try
    // slices the solid afresh and, when fitting to the bed, finds its own scale.
    for (int n = sum.n - 1; n >= kMinSlices; --n)
        if (planPrint(sliceSum(measure, sum.method, sum.sample, n), settings).refusal == PrintRefusal::None) {
            plan.largestN = n;
            break;
        }
    return plan;
}

NotchDepths notchDepths(const PrintBody& body) {
    const double deep = std::min(1.5, 0.3 * (body.outer - body.inner));
    return {deep, deep / 2};
}

std::vector<SolidMesh> printBeds(const PrintPlan& plan, int steps) {
    std::vector<SolidMesh> beds(static_cast<std::size_t>(plan.refusal == PrintRefusal::None ? plan.beds : 0));
    const SweepTable table = sweepTable(steps, steps, 2 * kPi);
    // Notch slots every 10 degrees or so, at least one step apart.
    const int spacing = std::max(1, steps / 36);
    for (SolidMesh& bed : beds) bed.steps = steps;
    for (const PrintBody& b : plan.bodies) {
        if (b.bed >= static_cast<int>(beds.size())) continue;
        SolidMesh& mesh = beds[static_cast<std::size_t>(b.bed)];
        // The body's meridian counter-clockwise in (r, z): out along the
        // bottom, up the rim, in along the top, down the inside (or the axis).
        const std::vector<MeridianPoint> loop = {{b.inner, 0}, {b.outer, 0}, {b.outer, b.height}, {b.inner, b.height}};
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        mesh.shellStarts.push_back(mesh.triangles.size());
        mesh.shellPieces.push_back(b.piece);
        // Scale 1, because the bodies are already in millimetres. Entries 1 and 2 of the result
        // are the first vertices of the rim's bottom and top rings, which the notches index into.
        const std::vector<uint32_t> first = sweepMeridian(mesh, loop, table, 1, false, false);
        // The order on the rim: the tens deep, a slot left free, the units
        // shallow. A body whose marks would not fit round its rim keeps none.
        const int tens = b.order / 10, units = b.order % 10;
        const int slots = tens + units + (tens > 0 && units > 0 ? 1 : 0);
        // Order 23 takes 2 + 1 + 3 = 6 slots; at 72 steps the spacing is 2, so deep notches fall
        // on ring vertices 0 and 2 and shallow ones on 6, 8 and 10. The strict comparison keeps
        // every index inside the ring and leaves more than one spacing between the last slot and
        // the first.
        if (slots * spacing < steps) {
            const NotchDepths depth = notchDepths(b);
            int slot = 0;
            auto notch = [&](double d) {
                for (uint32_t corner : {first[1], first[2]}) {
                    auto& v = mesh.vertices[corner + static_cast<uint32_t>(slot * spacing)];
                    // Scaling x and y pulls the vertex in to radius outer - d. That holds only
                    // while the body is still centred on the origin, so the notches must be cut
                    // before the shift below.
                    const double k = (b.outer - d) / b.outer;
                    v[0] *= k;
                    v[1] *= k;
                }
                ++slot;
            };
            for (int i = 0; i < tens; ++i) notch(depth.deep);
            if (tens > 0 && units > 0) ++slot;
            for (int i = 0; i < units; ++i) notch(depth.shallow);
        }
        // Starting at base moves this body alone; earlier bodies on the same bed are already in
        // place.
        for (std::size_t v = base; v < mesh.vertices.size(); ++v) {
            mesh.vertices[v][0] += b.x;
            mesh.vertices[v][1] += b.y;
        }
    }
    return beds;
}

// The bed index counts from 0 and is printed from 1. Text beyond the buffer is cut off, still
// terminated.
std::string printBedTitle(const SliceSum& sum, const PrintPlan& plan, const PrintSettings& settings, int bed,
                          int steps) {
    char text[128];
    std::snprintf(text, sizeof text, "%d %s, bed %d of %d, %gx%g mm, %d steps, %g mm per dot", sum.n,
                  sum.method == SliceMethod::Discs ? "discs" : "shells", bed + 1, plan.beds, settings.bedWidth,
                  settings.bedDepth, steps, plan.mmPerDot);
    return text;
}
