// The two model file formats slicers read: binary STL and Wavefront OBJ.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "solid/mesh.h"

namespace {

// The title as printable ASCII, for a header or a comment line.
std::string plainTitle(const std::string& title) {
    // Bytes from 0x20 to 0x7e stay and any other becomes one '_', so a line break in the title
    // can't end the OBJ comment line early, and a two-byte UTF-8 letter turns into two
    // underscores.
    std::string plain;
    for (char c : title) plain += c >= 0x20 && c < 0x7f ? c : '_';
    return plain;
}

// Output gathered in one buffer of a fixed size, made once, and handed on
// whenever the next item might not fit.
class ChunkWriter {
public:
    static constexpr std::size_t kSize = std::size_t{1} << 20;

    explicit ChunkWriter(const ModelChunkSink& put) : buffer_(new char[kSize]), next_(buffer_.get()), put_(put) {}

    // Makes room for n bytes (at most kSize); false once the sink refused.
    bool room(std::size_t n) {
        if (static_cast<std::size_t>(buffer_.get() + kSize - next_) >= n) return ok_;
        // Flushing empties the buffer, so n bytes fit afterwards even when the sink refused; that
        // is why a caller may ignore the result and still write in bounds.
        return flush();
    }
    bool flush() {
        // After a refusal ok_ stays false, so the sink isn't called again and later flushes keep
        // reporting failure.
        if (ok_ && next_ != buffer_.get()) ok_ = put_(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
        next_ = buffer_.get();
        return ok_;
    }

    // No bounds check here or in the writers below: a preceding room() must have covered the
    // bytes.
    void bytes(const char* p, std::size_t n) {
        std::memcpy(next_, p, n);
        next_ += n;
    }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
    void byte(char c) { *next_++ = c; }

    void uint32(uint32_t v) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(next_, &v, 4);
            next_ += 4;
        } else {
            // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
            for (int i = 0; i < 4; ++i) *next_++ = static_cast<char>((v >> (8 * i)) & 0xff);
        }
    }
    void single(double v) { uint32(std::bit_cast<uint32_t>(static_cast<float>(v))); }

    // The shortest text that reads back to the same number.
    template <class Number>
    void number(Number v) {
        // The 32 only limits to_chars, which adds no terminator; the shortest form of a double
        // needs at most 24 characters.
        next_ = std::to_chars(next_, next_ + 32, v).ptr;
    }

    // A coordinate in that text; the same number as the last one of its
    // column (a ring's heights, its apexes' zeros) copies that one's text.
    void coordinate(int column, double v) {
        Remembered& last = last_[column];
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        if (last.size == 0 || last.bits != bits) {
            last.bits = bits;
            last.size =
                static_cast<std::size_t>(std::to_chars(last.text, last.text + sizeof last.text, v).ptr - last.text);
        }
        // The whole of the text buffer, a fixed size that copies in a few
        // instructions; room() left space for it.
        std::memcpy(next_, last.text, sizeof last.text);
        next_ += last.size;
    }

private:
    std::unique_ptr<char[]> buffer_;
    char* next_;
    const ModelChunkSink& put_;
    bool ok_ = true;
    struct Remembered {
        uint64_t bits = 0;
        std::size_t size = 0;
        char text[32] = {};
    };
    Remembered last_[3];
};

// modelFit's checks, one vertex and one triangle at a time as they come: a
// coordinate that is not finite in the file's numbers; a triangle whose
// squared cross product, worked out in them from its rounded corners, is not
// finite or not above 0. The verdict is modelFit's: any such coordinate,
// else the first such triangle.
template <class Number>
class FitCheck {
public:
    void vertex(const std::array<double, 3>& v) {
        for (double c : v)
            if (!std::isfinite(static_cast<Number>(c))) overflows_ = true;
    }
    void triangle(const std::array<double, 3>& p, const std::array<double, 3>& q, const std::array<double, 3>& r) {
        if (triangles_ != ModelFit::Fits) return;
        const auto round = [](const std::array<double, 3>& v) {
            return std::array<Number, 3>{static_cast<Number>(v[0]), static_cast<Number>(v[1]),
                                         static_cast<Number>(v[2])};
        };
        const auto a = round(p), b = round(q), c = round(r);
        const Number u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Number v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Number n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const Number square = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (!std::isfinite(square)) {
            triangles_ = ModelFit::Overflows;
        } else if (!(square > 0)) {
            triangles_ = ModelFit::Collapses;
        }
    }
    bool fits() const { return !overflows_ && triangles_ == ModelFit::Fits; }
    ModelFit verdict() const { return overflows_ ? ModelFit::Overflows : triangles_; }

private:
    bool overflows_ = false;
    ModelFit triangles_ = ModelFit::Fits;
};

template <class Number>
ModelFit fitIn(const SolidMesh& mesh) {
    FitCheck<Number> check;
    for (const auto& v : mesh.vertices) check.vertex(v);
    if (!check.fits()) return check.verdict();
    for (const auto& t : mesh.triangles) {
        check.triangle(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]]);
        if (!check.fits()) break;
    }
    return check.verdict();
}

// Readers take a header beginning with "solid" for the text form.
std::string stlHeader(const std::string& title) {
    std::string header = "rokuro binary STL: " + plainTitle(title);
    header.resize(80, '\0');
    return header;
}

// Binary STL, a triangle at a time: its normal, its corners, no attributes.
void putStlTriangle(ChunkWriter& out, const std::array<double, 3>& a, const std::array<double, 3>& b,
                    const std::array<double, 3>& c) {
    for (double x : triangleNormal(a, b, c)) out.single(x);
    for (const auto* corner : {&a, &b, &c})
        for (double x : *corner) out.single(x);
    out.byte(0);
    out.byte(0);
}

void putObjComment(ChunkWriter& out, const std::string& title) {
    const std::string comment = "# rokuro: " + plainTitle(title) + "\n";
    for (std::size_t at = 0; at < comment.size(); at += ChunkWriter::kSize) {
        const std::size_t n = std::min(ChunkWriter::kSize, comment.size() - at);
        out.room(n);
        out.bytes(comment.data() + at, n);
    }
}

void putObjVertex(ChunkWriter& out, const std::array<double, 3>& v) {
    out.byte('v');
    for (int column = 0; column < 3; ++column) {
        out.byte(' ');
        out.coordinate(column, v[column]);
    }
    out.byte('\n');
}

void putObjShell(ChunkWriter& out, int piece) {
    out.text("o piece");
    out.number(piece);
    out.byte('\n');
}

void putObjFace(ChunkWriter& out, const std::array<uint32_t, 3>& t) {
    out.byte('f');
    for (uint32_t index : t) {
        out.byte(' ');
        out.number(uint64_t{index} + 1);
    }
    out.byte('\n');
}

// A vertex line: three coordinates of at most 32 characters, each copied as 32.
constexpr std::size_t kObjVertexRoom = 1 + 3 * 33 + 1, kObjShellRoom = 64, kObjFaceRoom = 1 + 3 * 12 + 1;

// STL as the mesh is made: checked, and written while it fits.
class StlStream final : public MeshSink {
public:
    explicit StlStream(ChunkWriter& out) : out_(out) {}
    void shell(int) override {}
    void vertex(const std::array<double, 3>& v) override { check.vertex(v); }
    void triangle(const std::array<uint32_t, 3>&, const std::array<std::array<double, 3>, 3>& c) override {
        check.triangle(c[0], c[1], c[2]);
        if (check.fits() && out_.room(50)) putStlTriangle(out_, c[0], c[1], c[2]);
    }
    FitCheck<float> check;  // what the writer found so far

private:
    ChunkWriter& out_;
};

// OBJ as the mesh is made: the vertices in the first making (and every
// triangle checked), the shells and faces in the second.
class ObjVertices final : public MeshSink {
public:
    explicit ObjVertices(ChunkWriter& out) : out_(out) {}
    void shell(int) override {}
    void vertex(const std::array<double, 3>& v) override {
        check.vertex(v);
        if (check.fits() && out_.room(kObjVertexRoom)) putObjVertex(out_, v);
    }
    void triangle(const std::array<uint32_t, 3>&, const std::array<std::array<double, 3>, 3>& c) override {
        check.triangle(c[0], c[1], c[2]);
    }
    FitCheck<double> check;  // what the writer found so far

private:
    ChunkWriter& out_;
};

class ObjFaces final : public MeshSink {
public:
    explicit ObjFaces(ChunkWriter& out) : out_(out) {}
    void shell(int piece) override {
        if (out_.room(kObjShellRoom)) putObjShell(out_, piece);
    }
    void vertex(const std::array<double, 3>&) override {}
    bool wantsCorners() const override { return false; }
    void triangle(const std::array<uint32_t, 3>& t, const std::array<std::array<double, 3>, 3>&) override {
        if (out_.room(kObjFaceRoom)) putObjFace(out_, t);
    }

private:
    ChunkWriter& out_;
};

}  // namespace

bool stlFits(const SolidMesh& mesh) {
    for (const auto& v : mesh.vertices)
        for (double c : v)
            if (!std::isfinite(static_cast<float>(c))) return false;
    return true;
}

bool writeStl(const SolidMesh& mesh, const std::string& title, const ModelChunkSink& put) {
    if (!stlFits(mesh)) return false;
    ChunkWriter out(put);
    out.room(84);
    out.text(stlHeader(title));
    out.uint32(static_cast<uint32_t>(mesh.triangles.size()));
    for (const auto& t : mesh.triangles) {
        if (!out.room(50)) return false;
        putStlTriangle(out, mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]]);
    }
    return out.flush();
}

bool writeObj(const SolidMesh& mesh, const std::string& title, const ModelChunkSink& put) {
    ChunkWriter out(put);
    putObjComment(out, title);
    for (const auto& v : mesh.vertices) {
        if (!out.room(kObjVertexRoom)) return false;
        putObjVertex(out, v);
    }
    for (std::size_t s = 0; s < mesh.shellStarts.size(); ++s) {
        if (!out.room(kObjShellRoom)) return false;
        putObjShell(out, mesh.shellPieces[s]);
        const std::size_t end = s + 1 < mesh.shellStarts.size() ? mesh.shellStarts[s + 1] : mesh.triangles.size();
        for (std::size_t i = mesh.shellStarts[s]; i < end; ++i) {
            if (!out.room(kObjFaceRoom)) return false;
            putObjFace(out, mesh.triangles[i]);
        }
    }
    return out.flush();
}

ModelWritten writeSolidModel(const SolidMeasure& measure, int steps, double mmPerDot, ModelFormat format,
                             const std::string& title, const ModelChunkSink& put) {
    ChunkWriter out(put);
    ModelWritten result;
    if (format == ModelFormat::Stl) {
        out.room(84);
        out.text(stlHeader(title));
        out.uint32(static_cast<uint32_t>(solidMeshSize(measure, steps).triangles));
        StlStream stream(out);
        buildSolidMesh(measure, steps, mmPerDot, stream);
        result.fit = stream.check.verdict();
    } else {
        putObjComment(out, title);
        ObjVertices vertices(out);
        buildSolidMesh(measure, steps, mmPerDot, vertices);
        result.fit = vertices.check.verdict();
        if (result.fit == ModelFit::Fits) {
            ObjFaces faces(out);
            buildSolidMesh(measure, steps, mmPerDot, faces);
        }
    }
    // Nothing more of a model that does not fit.
    result.written = result.fit == ModelFit::Fits && out.flush();
    return result;
}

ModelFit modelFit(const SolidMesh& mesh, ModelPrecision precision) {
    return precision == ModelPrecision::Single ? fitIn<float>(mesh) : fitIn<double>(mesh);
}

std::string stlBytes(const SolidMesh& mesh, const std::string& title) {
    std::string out;
    // The exact file size: 12 triangles make 684 bytes.
    out.reserve(84 + 50 * mesh.triangles.size());
    if (!writeStl(mesh, title, [&](const char* p, std::size_t n) {
            out.append(p, n);
            return true;
        }))
        return {};
    return out;
}

std::string objText(const SolidMesh& mesh, const std::string& title) {
    std::string out;
    writeObj(mesh, title, [&](const char* p, std::size_t n) {
        out.append(p, n);
        return true;
    });
    return out;
}
