#include "solid/mesh.h"

#include <cmath>
#include <numbers>

SweepTable sweepTable(int steps, int ringSize, double turn) {
    SweepTable table;
    table.steps = steps;
    table.cosines.resize(ringSize);
    table.sines.resize(ringSize);
    for (int k = 0; k < ringSize; ++k) {
        const double angle = turn * k / steps;
        table.cosines[k] = std::cos(angle);
        table.sines[k] = std::sin(angle);
    }
    return table;
}

namespace {

using Corners = std::array<std::array<double, 3>, 3>;

// Where ShellBuilder puts what it makes: into a SolidMesh, nowhere (only
// counting), or on to a MeshSink. Vertices are numbered in the order made.
struct IntoMesh {
    static constexpr bool kCorners = false;
    SolidMesh& mesh;
    uint32_t vertexCount() const { return static_cast<uint32_t>(mesh.vertices.size()); }
    void shell(int piece) {
        mesh.shellStarts.push_back(mesh.triangles.size());
        mesh.shellPieces.push_back(piece);
    }
    void vertex(const std::array<double, 3>& v) { mesh.vertices.push_back(v); }
    void triangle(const std::array<uint32_t, 3>& t, const Corners&) { mesh.triangles.push_back(t); }
};

struct Counting {
    static constexpr bool kCorners = false;
    MeshSize size;
    uint32_t vertexCount() const { return static_cast<uint32_t>(size.vertices); }
    void shell(int) {}
    void vertex(const std::array<double, 3>&) { ++size.vertices; }
    void triangle(const std::array<uint32_t, 3>&, const Corners&) { ++size.triangles; }
};

struct IntoSink {
    static constexpr bool kCorners = true;
    MeshSink& sink;
    bool corners = sink.wantsCorners();
    uint32_t count = 0;
    uint32_t vertexCount() const { return count; }
    void shell(int piece) { sink.shell(piece); }
    void vertex(const std::array<double, 3>& v) {
        ++count;
        sink.vertex(v);
    }
    void triangle(const std::array<uint32_t, 3>& t, const Corners& c) { sink.triangle(t, c); }
};

template <class Out>
class ShellBuilder {
public:
    ShellBuilder(Out& out, const SweepTable& table, double scale, bool reversed)
        : out_(out), cos_(table.cosines), sin_(table.sines), steps_(table.steps), scale_(scale), reversed_(reversed) {}

    std::vector<uint32_t> build(const std::vector<MeridianPoint>& loop, bool apartAtTouches) {
        // Where the loop touches the axis between two points off it, two
        // cones meet in a point: each gets an apex of its own, so that every
        // vertex keeps a single fan (no bow-tie).
        const std::size_t n = loop.size();
        std::vector<uint32_t> in(n), out(n);
        for (std::size_t i = 0; i < n; ++i) {
            in[i] = out[i] = pointVertices(loop[i]);
            if (apartAtTouches && touchesAxisAt(loop, i)) out[i] = pointVertices(loop[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            band(loop[i], out[i], loop[j], in[j]);
        }
        return in;
    }

private:
    int ringSize() const { return static_cast<int>(cos_.size()); }

    // A point on the axis is one apex vertex; any other point is a ring of N
    // vertices, all from the one table, so the last step closes exactly onto
    // the first.
    uint32_t pointVertices(const MeridianPoint& q) {
        const uint32_t start = out_.vertexCount();
        if (q.r == 0) {
            out_.vertex({0, 0, q.y * scale_});
            return start;
        }
        for (int k = 0; k < ringSize(); ++k)
            out_.vertex({q.r * scale_ * cos_[k], q.r * scale_ * sin_[k], q.y * scale_});
        return start;
    }

    // Vertex k of the point's ring (its apex on the axis): its number and,
    // worked out as pointVertices does, its place.
    struct RingCorner {
        uint32_t index;
        const MeridianPoint* q;
        int k;
    };
    RingCorner ringVertex(uint32_t first, const MeridianPoint& q, int k) const {
        const int ring = k % ringSize();
        return {q.r == 0 ? first : first + static_cast<uint32_t>(ring), &q, ring};
    }
    std::array<double, 3> place(const RingCorner& c) const {
        const MeridianPoint& q = *c.q;
        if (q.r == 0) return {0, 0, q.y * scale_};
        return {q.r * scale_ * cos_[c.k], q.r * scale_ * sin_[c.k], q.y * scale_};
    }

    // A triangle of ring corners with their places (when the output takes
    // them).
    struct Placed {
        RingCorner at;
        std::array<double, 3> place;
    };
    Placed placed(const RingCorner& c) const {
        if constexpr (Out::kCorners) {
            if (out_.corners) return {c, place(c)};
        }
        return {c, {}};
    }

    void triangle(const Placed& a, const Placed* b, const Placed* c) {
        if (reversed_) std::swap(b, c);
        out_.triangle({a.at.index, b->at.index, c->at.index}, Corners{a.place, b->place, c->place});
    }

    // The surface swept by the step a -> b of the loop: a fan where one end
    // lies on the axis, two triangles per step elsewhere; nothing on the axis.
    // The corners at k + 1 are those at k of the next step.
    void band(const MeridianPoint& a, uint32_t firstA, const MeridianPoint& b, uint32_t firstB) {
        if (a.r == 0 && b.r == 0) return;
        Placed a0 = placed(ringVertex(firstA, a, 0)), b0 = placed(ringVertex(firstB, b, 0));
        for (int k = 0; k < steps_; ++k) {
            const Placed a1 = placed(ringVertex(firstA, a, k + 1)), b1 = placed(ringVertex(firstB, b, k + 1));
            if (a.r == 0) {
                triangle(a0, &b1, &b0);
            } else if (b.r == 0) {
                triangle(a0, &a1, &b0);
            } else {
                triangle(a0, &a1, &b1);
                triangle(a0, &b1, &b0);
            }
            a0 = a1;
            b0 = b1;
        }
    }

    Out& out_;
    const std::vector<double>& cos_;
    const std::vector<double>& sin_;
    int steps_;
    double scale_;
    bool reversed_;
};

template <class Out>
void buildSolid(const SolidMeasure& measure, int steps, double mmPerDot, Out& out) {
    const SweepTable table = sweepTable(steps, steps, 2 * std::numbers::pi);
    for (std::size_t number = 0; number < measure.pieces.size(); ++number) {
        const SolidPiece& piece = measure.pieces[number];
        // A piece without volume (a flat disc, a line on the axis) has no
        // shell a printer could fill.
        if (piece.crossesAxis || piece.volume == 0) continue;
        // One shell for each ring of the piece: its loop, or the outer rings
        // and holes of the regions a meridian crossing itself encloses.
        for (const std::vector<MeridianPoint>& loop : solidRings(piece)) {
            if (loop.size() < 2) continue;
            out.shell(static_cast<int>(number) + 1);
            // The triangles face outward when the meridian runs up the
            // outside (a positive frustum sum); otherwise every one is turned
            // over. Regions' rings run outward as they are: counter-clockwise
            // round the solid, clockwise round a hole (facing into it).
            const bool reversed = !piece.selfCrossing && piece.signedVolume < 0;
            ShellBuilder<Out>(out, table, mmPerDot, reversed).build(loop, true);
        }
    }
}

}  // namespace

std::vector<uint32_t> sweepMeridian(SolidMesh& mesh, const std::vector<MeridianPoint>& loop, const SweepTable& table,
                                    double mmPerDot, bool reversed, bool apartAtTouches) {
    IntoMesh out{mesh};
    return ShellBuilder<IntoMesh>(out, table, mmPerDot, reversed).build(loop, apartAtTouches);
}

MeshSize solidMeshSize(const SolidMeasure& measure, int steps) {
    Counting count;
    buildSolid(measure, steps, 1, count);
    return count.size;
}

SolidMesh buildSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot) {
    SolidMesh mesh;
    mesh.steps = steps;
    // Made in place: the arrays sized once, up front.
    const MeshSize size = solidMeshSize(measure, steps);
    mesh.vertices.reserve(size.vertices);
    mesh.triangles.reserve(size.triangles);
    IntoMesh out{mesh};
    buildSolid(measure, steps, mmPerDot, out);
    return mesh;
}

void buildSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot, MeshSink& sink) {
    IntoSink out{sink};
    buildSolid(measure, steps, mmPerDot, out);
}

std::array<double, 3> triangleNormal(const std::array<double, 3>& a, const std::array<double, 3>& b,
                                     const std::array<double, 3>& c) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0)
        for (double& x : n) x /= length;
    return n;
}

std::array<double, 3> triangleNormal(const SolidMesh& mesh, const std::array<uint32_t, 3>& t) {
    return triangleNormal(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]]);
}

double meshVolume(const SolidMesh& mesh) {
    double sum = 0;
    for (const auto& t : mesh.triangles) {
        const auto &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
        sum += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return sum / 6;
}
