// The solid as a triangle mesh for 3D printing: one closed, consistently
// oriented shell per piece that has a volume, the surface swept in N steps
// round the axis, open ends off the axis capped with flat discs, outward
// facing by the right-hand rule. Millimetres, z up along the axis.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solid/geometry.h"

struct SolidMesh {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;  // vertex indices, counter-clockwise seen from outside
    std::vector<std::size_t> shellStarts;            // first triangle of each shell
    std::vector<int> shellPieces;                    // each shell's piece number, 1-based as the page counts
    int steps = 0;
};

constexpr int kMinSteps = 3;
constexpr int kMaxSteps = 3600;

// Builds the mesh of every piece with a volume, at steps (kMinSteps..kMaxSteps)
// round the axis and mmPerDot millimetres per dot. Pieces crossing the axis
// must have been refused before.
SolidMesh buildSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot);

// Where a mesh goes as it is made, for a file written without holding it:
// each shell's piece number before that shell's vertices and triangles, the
// vertices numbered from 0 in the order handed out, all in SolidMesh's order.
class MeshSink {
public:
    virtual ~MeshSink() = default;
    virtual void shell(int piece) = 0;
    virtual void vertex(const std::array<double, 3>& v) = 0;
    // A triangle's vertex numbers and its corners' places (all zero for a
    // sink that does not want them).
    virtual void triangle(const std::array<uint32_t, 3>& t, const std::array<std::array<double, 3>, 3>& corners) = 0;
    virtual bool wantsCorners() const { return true; }
};

// The same mesh handed to a sink as it is made, and its size.
void buildSolidMesh(const SolidMeasure& measure, int steps, double mmPerDot, MeshSink& out);
struct MeshSize {
    std::size_t vertices = 0, triangles = 0;
};
MeshSize solidMeshSize(const SolidMeasure& measure, int steps);

// The parts the mesh is built from, for models of part of the turn.

// The angles a sweep takes: ring vertex k of a point off the axis lies at
// angle turn * k / steps. A table of `steps` entries is a full turn, its last
// step closing onto vertex 0; one of steps + 1 entries ends at `turn`.
struct SweepTable {
    std::vector<double> cosines, sines;
    int steps = 0;
};
SweepTable sweepTable(int steps, int ringSize, double turn);

// Appends the surface a closed meridian loop (meridianLoop) sweeps through
// the table: a ring of vertices per point off the axis, an apex vertex per
// point on it (two where the loop touches the axis between points off it,
// when apartAtTouches), a band per step of the loop (a fan where one end
// lies on the axis, nothing along the axis), outward for a loop with a
// positive frustum sum, every triangle turned over when reversed. Gives each
// loop point's first vertex (its first apex).
std::vector<uint32_t> sweepMeridian(SolidMesh& mesh, const std::vector<MeridianPoint>& loop, const SweepTable& table,
                                    double mmPerDot, bool reversed, bool apartAtTouches);

// Whether the mesh survives a file's numbers: every coordinate finite in
// them, and every triangle's area, worked out in them from the rounded
// corners as a reader does (the squared length of its cross product), above 0
// and finite. Single precision for STL, double for OBJ.
enum class ModelPrecision { Single, Double };
enum class ModelFit { Fits, Overflows, Collapses };
ModelFit modelFit(const SolidMesh& mesh, ModelPrecision precision);

// The unit normal of a triangle by the right-hand rule.
std::array<double, 3> triangleNormal(const SolidMesh& mesh, const std::array<uint32_t, 3>& t);
std::array<double, 3> triangleNormal(const std::array<double, 3>& a, const std::array<double, 3>& b,
                                     const std::array<double, 3>& c);

// The signed volume the mesh encloses (positive for outward triangles).
double meshVolume(const SolidMesh& mesh);

// The model files are handed out in pieces of up to a megabyte, in order, to
// a sink that writes them on; it returns false to stop the writing.
using ModelChunkSink = std::function<bool(const char* bytes, std::size_t size)>;

// Whether every coordinate fits a single-precision number, as STL needs.
bool stlFits(const SolidMesh& mesh);
// The bytes of stlBytes and objText through the sink; false when the mesh
// does not fit STL (nothing is handed out) or the sink stopped.
bool writeStl(const SolidMesh& mesh, const std::string& title, const ModelChunkSink& put);
bool writeObj(const SolidMesh& mesh, const std::string& title, const ModelChunkSink& put);

// The model file of buildSolidMesh(measure, steps, mmPerDot) written as the
// mesh is made, without holding it (OBJ, whose vertices come first, makes it
// twice): the bytes of stlBytes or objText of that mesh
// when modelFit finds that it fits the format; otherwise modelFit's verdict,
// the sink having been handed at most part of the file. `written` is false
// when the sink stopped or the mesh does not fit.
enum class ModelFormat { Stl, Obj };
struct ModelWritten {
    ModelFit fit = ModelFit::Fits;
    bool written = false;
};
ModelWritten writeSolidModel(const SolidMeasure& measure, int steps, double mmPerDot, ModelFormat format,
                             const std::string& title, const ModelChunkSink& put);

// Binary STL: an 80-byte header (never starting with "solid"), the triangle
// count and 50 bytes per triangle, little-endian. Empty when a coordinate
// does not fit a single-precision number.
std::string stlBytes(const SolidMesh& mesh, const std::string& title);

// Wavefront OBJ with shared vertices, one object per shell; coordinates in
// the shortest text that reads back to the same double.
std::string objText(const SolidMesh& mesh, const std::string& title);
