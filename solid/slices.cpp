#include "solid/slices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Which edges a line at t counts where it passes through a vertex: those
// just below t (min < t <= max, the limit from below) or just above it
// (min <= t < max). Every vertex is then met once, and a sample at a span's
// upper end still finds the edges that end there.
enum class Side { Below, Above };

struct Crossing {
    double at;  // the other coordinate where the line meets the edge
    int sign;   // the edge's direction along the line's normal
};

// A piece's closed rings: its loop, or the regions it encloses.
using Rings = std::vector<std::vector<MeridianPoint>>;

// The edges of the rings, each kept with the stretch of the lines y = t
// (along the height, for discs) or r = t (along the radius, for shells) it
// spans, so that the crossings of one line look only at the edges that can
// reach it: the stretch of the lines is cut into bins, and each bin lists
// the edges that reach into it, in the rings' order.
class Edges {
public:
    Edges(const Rings& rings, bool alongHeight, int lines) {
        for (const std::vector<MeridianPoint>& loop : rings) {
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                const MeridianPoint &a = loop[i], &b = loop[(i + 1) % n];
                const double ua = alongHeight ? a.y : a.r, ub = alongHeight ? b.y : b.r;
                const double va = alongHeight ? a.r : a.y, vb = alongHeight ? b.r : b.y;
                // An edge along the line, or one with an end that is not a
                // number, meets no line.
                if (ua == ub || !(std::min(ua, ub) < std::max(ua, ub))) continue;
                edges_.push_back({ua, ub, va, vb});
            }
        }
        double lo = INFINITY, hi = -INFINITY;
        for (const Edge& e : edges_) {
            lo = std::min(lo, std::min(e.ua, e.ub));
            hi = std::max(hi, std::max(e.ua, e.ub));
        }
        // About a bin a line, fewer where edges would reach across many.
        int bins = std::clamp(lines, 1, 4096);
        if (!(std::isfinite(lo) && std::isfinite(hi) && hi > lo)) bins = 1;
        for (;; bins = (bins + 1) / 2) {
            from_ = lo;
            scale_ = bins > 1 ? bins / (hi - lo) : 0;
            bins_ = bins;
            std::size_t listed = 0;
            for (const Edge& e : edges_) listed += bin(std::max(e.ua, e.ub)) - bin(std::min(e.ua, e.ub)) + 1;
            if (bins == 1 || listed <= 8 * edges_.size() + static_cast<std::size_t>(bins)) break;
        }
        start_.assign(static_cast<std::size_t>(bins_) + 1, 0);
        for (const Edge& e : edges_)
            for (int b = bin(std::min(e.ua, e.ub)); b <= bin(std::max(e.ua, e.ub)); ++b) ++start_[b + 1];
        for (int b = 0; b < bins_; ++b) start_[b + 1] += start_[b];
        list_.resize(start_.back());
        std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
        for (uint32_t k = 0; k < edges_.size(); ++k) {
            const Edge& e = edges_[k];
            for (int b = bin(std::min(e.ua, e.ub)); b <= bin(std::max(e.ua, e.ub)); ++b) list_[next[b]++] = k;
        }
    }

    // The crossings with the line at t, in the rings' order. An edge meets
    // it only where min <= t <= max, and the bins rise with t, so the line's
    // bin lists every such edge.
    void crossings(double t, Side side, std::vector<Crossing>& out) const {
        out.clear();
        const int b = bin(t);
        for (uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
            const Edge& e = edges_[list_[k]];
            const double lo = std::min(e.ua, e.ub), hi = std::max(e.ua, e.ub);
            if (side == Side::Below ? !(lo < t && t <= hi) : !(lo <= t && t < hi)) continue;
            const double v = t == e.ua ? e.va : t == e.ub ? e.vb : e.va + (e.vb - e.va) * (t - e.ua) / (e.ub - e.ua);
            out.push_back({v, e.ub > e.ua ? 1 : -1});
        }
    }

private:
    struct Edge {
        double ua, ub;  // along the lines' normal: where the edge starts and ends
        double va, vb;  // along the lines
    };
    // Rising with t (each operation rounds monotonically); NaN in bin 0.
    int bin(double t) const {
        const double q = (t - from_) * scale_;
        if (!(q >= 0)) return 0;
        return q >= bins_ - 1 ? bins_ - 1 : static_cast<int>(q);
    }
    std::vector<Edge> edges_;
    std::vector<uint32_t> start_, list_;  // bin b's edges: list_[start_[b] .. start_[b + 1])
    double from_ = 0, scale_ = 0;
    int bins_ = 1;
};

// The crossings sorted and paired: the intervals inside the loop on the line,
// leaving out those of zero width.
std::vector<std::array<double, 2>> intervals(std::vector<Crossing>& cs) {
    std::sort(cs.begin(), cs.end(), [](const Crossing& a, const Crossing& b) { return a.at < b.at; });
    std::vector<std::array<double, 2>> out;
    for (std::size_t i = 0; i + 1 < cs.size(); i += 2)
        if (cs[i + 1].at > cs[i].at) out.push_back({cs[i].at, cs[i + 1].at});
    return out;
}

// The k-th of n+1 equally spaced points from `from` to `to`, the ends exact.
double spanPoint(double from, double to, int k, int n) {
    if (k == 0) return from;
    if (k == n) return to;
    return from + (to - from) * k / n;
}

struct Sample {
    double at;
    Side side;
};

// Where slice k (0-based) of n takes its sample, and which edges count there.
Sample samplePoint(double from, double to, int k, int n, SamplePoint sample) {
    switch (sample) {
        case SamplePoint::Upper: return {spanPoint(from, to, k + 1, n), Side::Below};
        case SamplePoint::Mid: return {from + (to - from) * (2 * k + 1) / (2.0 * n), Side::Above};
        default: return {spanPoint(from, to, k, n), Side::Above};
    }
}

// The least and the greatest radius of the solid over the slab y0..y1, or
// false where some height of it has a hole (more than one interval, or one
// off the axis). A height where the solid has no cross-section at all (the
// meridian runs along the axis there) is no hole: its radius is 0. Between
// the heights of vertices the radius is linear, so
// the extremes lie at the slab's ends or at vertices inside it, each taken
// as the limit from within the slab.
bool slabRadii(const Rings& loop, const Edges& edges, double y0, double y1, double& least, double& greatest) {
    std::vector<double> events = {y0, y1};
    for (const std::vector<MeridianPoint>& ring : loop)
        for (const MeridianPoint& q : ring)
            if (q.y > y0 && q.y < y1) events.push_back(q.y);
    std::sort(events.begin(), events.end());
    events.erase(std::unique(events.begin(), events.end()), events.end());

    std::vector<Crossing> cs;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        edges.crossings((events[i] + events[i + 1]) / 2, Side::Above, cs);
        const auto inside = intervals(cs);
        if (inside.size() > 1 || (inside.size() == 1 && inside[0][0] != 0)) return false;
    }
    least = INFINITY;
    greatest = 0;
    auto take = [&](double t, Side side) {
        edges.crossings(t, side, cs);
        double r = 0;
        for (const Crossing& c : cs) r = std::max(r, c.at);
        least = std::min(least, r);
        greatest = std::max(greatest, r);
    };
    for (double e : events) {
        if (e > y0) take(e, Side::Below);
        if (e < y1) take(e, Side::Above);
    }
    if (least == INFINITY) least = 0;
    return true;
}

bool discSlices(const Rings& loop, SamplePoint sample, int n, PieceSlices& out) {
    const double h = out.step;
    double sum = 0;
    const Edges edges(loop, true, n);
    std::vector<Crossing> cs;
    for (int k = 0; k < n; ++k) {
        const double bottom = spanPoint(out.from, out.to, k, n), top = spanPoint(out.from, out.to, k + 1, n);
        if (sample == SamplePoint::Inner || sample == SamplePoint::Outer) {
            double least = 0, greatest = 0;
            if (!slabRadii(loop, edges, bottom, top, least, greatest)) return false;
            const double r = sample == SamplePoint::Inner ? least : greatest;
            sum += h * kPi * r * r;
            if (r > 0) out.rects.push_back({k, 0, r, bottom, top});
            continue;
        }
        const Sample at = samplePoint(out.from, out.to, k, n, sample);
        edges.crossings(at.at, at.side, cs);
        for (const Crossing& c : cs) sum += h * kPi * c.sign * c.at * c.at;
        for (const auto& [inner, outer] : intervals(cs)) out.rects.push_back({k, inner, outer, bottom, top});
    }
    out.volume = std::fabs(sum);
    return true;
}

void shellSlices(const Rings& loop, SamplePoint sample, int n, PieceSlices& out) {
    const Edges edges(loop, false, n);
    std::vector<Crossing> cs;
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double inner = spanPoint(out.from, out.to, k, n), outer = spanPoint(out.from, out.to, k + 1, n);
        const Sample at = samplePoint(out.from, out.to, k, n, sample);
        edges.crossings(at.at, at.side, cs);
        double height = 0;
        for (const Crossing& c : cs) height += c.sign * c.at;
        // The tube drawn: 2 pi m H delta is exactly pi (outer^2 - inner^2) H.
        sum += 2 * kPi * ((inner + outer) / 2) * std::fabs(height) * out.step;
        for (const auto& [bottom, top] : intervals(cs)) out.rects.push_back({k, inner, outer, bottom, top});
    }
    out.volume = sum;
}

// Half-open cover test of a union of intervals.
bool covers(const std::vector<std::array<double, 2>>& set, double v) {
    for (const auto& i : set)
        if (v > i[0] && v < i[1]) return true;
    return false;
}

// The parts of the line where exactly one of the two unions lies: the
// boundary between two neighbouring slices.
std::vector<std::array<double, 2>> symmetricDifference(const std::vector<std::array<double, 2>>& a,
                                                       const std::vector<std::array<double, 2>>& b) {
    std::vector<double> ends;
    for (const auto* set : {&a, &b})
        for (const auto& i : *set) ends.insert(ends.end(), {i[0], i[1]});
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::vector<std::array<double, 2>> out;
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        const double m = (ends[i] + ends[i + 1]) / 2;
        if (covers(a, m) == covers(b, m)) continue;
        if (!out.empty() && out.back()[1] == ends[i])
            out.back()[1] = ends[i + 1];
        else
            out.push_back({ends[i], ends[i + 1]});
    }
    return out;
}

double signedArea(const std::vector<MeridianPoint>& loop) {
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const MeridianPoint &a = loop[i], &b = loop[(i + 1) % loop.size()];
        sum += a.r * b.y - b.r * a.y;
    }
    return sum / 2;
}

}  // namespace

std::vector<MeridianPoint> pieceLoop(const SolidPiece& piece) {
    std::vector<MeridianPoint> loop = piece.points;
    if (loop.empty()) return loop;
    if (piece.closed) {
        loop.pop_back();
    } else {
        loop.push_back({0, piece.points.back().y});
        loop.push_back({0, piece.points.front().y});
    }
    return loop;
}

SliceSum sliceSum(const SolidMeasure& measure, SliceMethod method, SamplePoint sample, int n) {
    SliceSum sum;
    sum.method = method;
    sum.sample = sample;
    sum.n = n = std::clamp(n, kMinSlices, kMaxSlices);
    const bool extreme = sample == SamplePoint::Inner || sample == SamplePoint::Outer;
    if (method == SliceMethod::Shells && extreme) {
        sum.refusal = SliceRefusal::DiscsOnly;
        return sum;
    }
    for (std::size_t i = 0; i < measure.pieces.size(); ++i) {
        const SolidPiece& piece = measure.pieces[i];
        if (piece.crossesAxis) continue;
        const Rings loop = piece.selfCrossing ? piece.regions : Rings{pieceLoop(piece)};
        PieceSlices slices;
        slices.piece = static_cast<int>(i);
        const bool discs = method == SliceMethod::Discs;
        bool first = true;
        for (const std::vector<MeridianPoint>& ring : loop)
            for (const MeridianPoint& q : ring) {
                const double at = discs ? q.y : q.r;
                slices.from = first ? at : std::min(slices.from, at);
                slices.to = first ? at : std::max(slices.to, at);
                first = false;
            }
        slices.step = (slices.to - slices.from) / n;
        if (discs) {
            if (!discSlices(loop, sample, n, slices)) {
                sum = SliceSum{method, sample, n, SliceRefusal::HoleInSlab, 0, {}};
                return sum;
            }
        } else {
            shellSlices(loop, sample, n, slices);
        }
        sum.volume += slices.volume;
        sum.pieces.push_back(std::move(slices));
    }
    return sum;
}

bool slicesStraddleAStep(const SolidMeasure& measure, const SliceSum& sum) {
    if (sum.refusal != SliceRefusal::None) return false;
    const bool discs = sum.method == SliceMethod::Discs;
    for (const PieceSlices& slices : sum.pieces) {
        const SolidPiece& piece = measure.pieces[slices.piece];
        const Rings loop = piece.selfCrossing ? piece.regions : Rings{pieceLoop(piece)};
        for (const std::vector<MeridianPoint>& ring : loop)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const MeridianPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
                // A step: the meridian running across the slabs at one level.
                const double at = discs ? a.y : a.r;
                if ((discs ? b.y : b.r) != at || (discs ? a.r == b.r : a.y == b.y)) continue;
                if (!(at > slices.from && at < slices.to)) continue;
                bool onAnEnd = false;
                for (int k = 1; k < sum.n && !onAnEnd; ++k) onAnEnd = spanPoint(slices.from, slices.to, k, sum.n) == at;
                if (!onAnEnd) return true;
            }
    }
    return false;
}

PappusFigures pappus(const SolidPiece& piece) {
    PappusFigures f;
    if (piece.crossesAxis) return f;
    const Rings loop = piece.selfCrossing ? piece.regions : Rings{pieceLoop(piece)};
    double s = 0;
    for (const std::vector<MeridianPoint>& ring : loop) s += signedArea(ring);
    if (s == 0) return f;
    double sumR = 0, sumY = 0;
    for (const std::vector<MeridianPoint>& ring : loop)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const MeridianPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
            const double c = a.r * b.y - b.r * a.y;
            sumR += (a.r + b.r) * c;
            sumY += (a.y + b.y) * c;
        }
    f.area = std::fabs(s);
    f.centroidR = sumR / (6 * s);
    f.centroidY = sumY / (6 * s);
    // 2 pi r_G S; for a loop that crosses itself the net moment may have
    // the other sign than the net area.
    f.volume = kPi / 3 * std::fabs(sumR);
    return f;
}

PappusFigures pappusTotal(const SolidMeasure& measure) {
    PappusFigures total;
    double momentR = 0, momentY = 0;
    for (const SolidPiece& piece : measure.pieces) {
        const PappusFigures f = pappus(piece);
        total.area += f.area;
        momentR += f.centroidR * f.area;
        momentY += f.centroidY * f.area;
        total.volume += f.volume;
    }
    if (total.area > 0) {
        total.centroidR = momentR / total.area;
        total.centroidY = momentY / total.area;
    }
    return total;
}

std::vector<MeridianSegment> sliceOutline(const PieceSlices& piece, SliceMethod method) {
    const bool discs = method == SliceMethod::Discs;
    // The slices that have rects: where each starts and ends along the span,
    // and its intervals across it.
    struct Slice {
        double start, end;
        std::vector<std::array<double, 2>> across;
    };
    std::vector<Slice> slices;
    int last = -1;
    for (const SliceRect& r : piece.rects) {
        if (r.slice != last) {
            slices.push_back(discs ? Slice{r.bottom, r.top, {}} : Slice{r.inner, r.outer, {}});
            last = r.slice;
        }
        slices.back().across.push_back(discs ? std::array<double, 2>{r.inner, r.outer}
                                             : std::array<double, 2>{r.bottom, r.top});
    }
    std::vector<MeridianSegment> out;
    if (slices.empty()) return out;
    // A segment across the span at `along`: at a height for discs, at a
    // radius for shells. None on the axis.
    auto across = [&](double along, double a, double b) {
        if (!discs && along == 0) return;
        out.push_back(discs ? MeridianSegment{{{a, along}, {b, along}}} : MeridianSegment{{{along, a}, {along, b}}});
    };
    const std::vector<std::array<double, 2>> none;
    for (std::size_t k = 0; k <= slices.size(); ++k) {
        // Between two slices that meet, where only one of them lies; a slice
        // with no neighbour on a side is closed by all of its intervals there.
        const Slice* below = k > 0 ? &slices[k - 1] : nullptr;
        const Slice* above = k < slices.size() ? &slices[k] : nullptr;
        if (below && above && below->end != above->start) {
            for (const auto& i : below->across) across(below->end, i[0], i[1]);
            below = nullptr;
        }
        const double at = above ? above->start : below->end;
        for (const auto& i : symmetricDifference(below ? below->across : none, above ? above->across : none))
            across(at, i[0], i[1]);
    }
    // The sides along each slice; for discs none on the axis.
    for (const Slice& s : slices)
        for (const auto& i : s.across)
            for (double a : i) {
                if (discs && a == 0) continue;
                out.push_back(discs ? MeridianSegment{{{a, s.start}, {a, s.end}}}
                                    : MeridianSegment{{{s.start, a}, {s.end, a}}});
            }
    return out;
}

SolidMesh sliceBodies(const SliceSum& sum, int steps, double mmPerDot, double gapMm) {
    std::vector<SliceRect> rects;
    std::vector<int> pieceNumbers;  // each rect's piece, 1-based as the mesh numbers them
    double widest = 0;
    for (const PieceSlices& p : sum.pieces)
        for (const SliceRect& r : p.rects)
            if (r.outer > r.inner && r.top > r.bottom) {
                rects.push_back(r);
                pieceNumbers.push_back(p.piece + 1);
                widest = std::max(widest, r.outer);
            }
    SolidMesh all;
    all.steps = steps;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rects.size()))));
    const double cell = 2 * widest * mmPerDot + gapMm;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const SliceRect& r = rects[i];
        // The rect as a closed piece, counter-clockwise in (r, y), measured
        // and meshed as any drawn piece is.
        Profile ring;
        const float corners[5][2] = {{static_cast<float>(r.inner), static_cast<float>(r.bottom)},
                                     {static_cast<float>(r.outer), static_cast<float>(r.bottom)},
                                     {static_cast<float>(r.outer), static_cast<float>(r.top)},
                                     {static_cast<float>(r.inner), static_cast<float>(r.top)},
                                     {static_cast<float>(r.inner), static_cast<float>(r.bottom)}};
        ring.pointCount = 5;
        for (int v = 0; v < 5; ++v) {
            ring.vertexX[v + 1] = corners[v][0];
            ring.vertexY[v + 1] = corners[v][1];
            ring.linkFlag[v + 1] = v < 4 ? 1 : 0;
        }
        const SolidMesh body = buildSolidMesh(measureSolid(ring), steps, mmPerDot);
        const double dx = static_cast<double>(i % columns) * cell;
        const double dy = static_cast<double>(i / columns) * cell;
        const double dz = -static_cast<float>(r.bottom) * mmPerDot;
        const uint32_t base = static_cast<uint32_t>(all.vertices.size());
        for (const auto& v : body.vertices) all.vertices.push_back({v[0] + dx, v[1] + dy, v[2] + dz});
        all.shellStarts.push_back(all.triangles.size());
        all.shellPieces.push_back(pieceNumbers[i]);
        for (const auto& t : body.triangles) all.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
    return all;
}
