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

class ShellBuilder {
public:
    ShellBuilder(SolidMesh& mesh, const SweepTable& table, double scale, bool reversed)
        : mesh_(mesh), cos_(table.cosines), sin_(table.sines), steps_(table.steps), scale_(scale),
          reversed_(reversed) {}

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
        const uint32_t start = static_cast<uint32_t>(mesh_.vertices.size());
        if (q.r == 0) {
            mesh_.vertices.push_back({0, 0, q.y * scale_});
            return start;
        }
        for (int k = 0; k < ringSize(); ++k)
            mesh_.vertices.push_back({q.r * scale_ * cos_[k], q.r * scale_ * sin_[k], q.y * scale_});
        return start;
    }

    uint32_t ringVertex(uint32_t first, const MeridianPoint& q, int k) const {
        return q.r == 0 ? first : first + static_cast<uint32_t>(k % ringSize());
    }

    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        if (reversed_) std::swap(b, c);
        mesh_.triangles.push_back({a, b, c});
    }

    // The surface swept by the step a -> b of the loop: a fan where one end
    // lies on the axis, two triangles per step elsewhere; nothing on the axis.
    void band(const MeridianPoint& a, uint32_t firstA, const MeridianPoint& b, uint32_t firstB) {
        if (a.r == 0 && b.r == 0) return;
        for (int k = 0; k < steps_; ++k) {
            const uint32_t a0 = ringVertex(firstA, a, k), a1 = ringVertex(firstA, a, k + 1);
            const uint32_t b0 = ringVertex(firstB, b, k), b1 = ringVertex(firstB, b, k + 1);
            if (a.r == 0) {
                triangle(a0, b1, b0);
            } else if (b.r == 0) {
                triangle(a0, a1, b0);
            } else {
                triangle(a0, a1, b1);
                triangle(a0, b1, b0);
            }
        }
    }

    SolidMesh& mesh_;
    const std::vector<double>& cos_;
    const std::vector<double>& sin_;
    int steps_;
    double scale_;
    bool reversed_;
};

}  // namespace

std::vector<uint32_t> sweepMeridian(SolidMesh& mesh, const std::vector<MeridianPoint>& loop, const SweepTable& table,
                                    double mmPerDot, bool reversed, bool apartAtTouches) {
    return ShellBuilder(mesh, table, mmPerDot, reversed).build(loop, apartAtTouches);
}

SolidMesh buildSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot) {
    SolidMesh mesh;
    mesh.steps = steps;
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
            mesh.shellStarts.push_back(mesh.triangles.size());
            mesh.shellPieces.push_back(static_cast<int>(number) + 1);
            // The triangles face outward when the meridian runs up the
            // outside (a positive frustum sum); otherwise every one is turned
            // over. Regions' rings run outward as they are: counter-clockwise
            // round the solid, clockwise round a hole (facing into it).
            const bool reversed = !piece.selfCrossing && piece.signedVolume < 0;
            sweepMeridian(mesh, loop, table, mmPerDot, reversed, true);
        }
    }
    return mesh;
}

std::array<double, 3> triangleNormal(const SolidMesh& mesh, const std::array<uint32_t, 3>& t) {
    const auto &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0)
        for (double& x : n) x /= length;
    return n;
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

namespace {

// The triangles' corners rounded to the file's numbers, and each triangle's
// cross product worked out in them as a reader does.
template <class Number>
ModelFit fitIn(const SolidMesh& mesh) {
    auto corner = [&](uint32_t index) {
        const auto& v = mesh.vertices[index];
        return std::array<Number, 3>{static_cast<Number>(v[0]), static_cast<Number>(v[1]), static_cast<Number>(v[2])};
    };
    for (const auto& v : mesh.vertices)
        for (double c : v)
            if (!std::isfinite(static_cast<Number>(c))) return ModelFit::Overflows;
    for (const auto& t : mesh.triangles) {
        const auto a = corner(t[0]), b = corner(t[1]), c = corner(t[2]);
        const Number u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Number v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Number n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const Number square = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (!std::isfinite(square)) return ModelFit::Overflows;
        if (!(square > 0)) return ModelFit::Collapses;
    }
    return ModelFit::Fits;
}

}  // namespace

ModelFit modelFit(const SolidMesh& mesh, ModelPrecision precision) {
    return precision == ModelPrecision::Single ? fitIn<float>(mesh) : fitIn<double>(mesh);
}
