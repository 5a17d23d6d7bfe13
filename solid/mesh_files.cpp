// The two model file formats slicers read: binary STL and Wavefront OBJ.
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

private:
    std::unique_ptr<char[]> buffer_;
    char* next_;
    // Held by reference, so the sink must outlive the writer.
    const ModelChunkSink& put_;
    bool ok_ = true;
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
    // Readers take a header beginning with "solid" for the text form.
    std::string header = "rokuro binary STL: " + plainTitle(title);
    // Cuts or zero-pads to exactly 80 bytes; the 19-character prefix leaves 61 for the title.
    header.resize(80, '\0');
    out.room(84);
    out.text(header);
    out.uint32(static_cast<uint32_t>(mesh.triangles.size()));
    for (const auto& t : mesh.triangles) {
        // Twelve 4-byte floats (normal and three corners) plus the two zero bytes of the attribute
        // count.
        if (!out.room(50)) return false;
        for (double c : triangleNormal(mesh, t)) out.single(c);
        for (uint32_t index : t)
            for (double c : mesh.vertices[index]) out.single(c);
        out.byte(0);
        out.byte(0);
    }
    return out.flush();
}

bool writeObj(const SolidMesh& mesh, const std::string& title, const ModelChunkSink& put) {
    ChunkWriter out(put);
    const std::string comment = "# rokuro: " + plainTitle(title) + "\n";
    // A title can be longer than the buffer, so it goes out in buffer-sized parts.
    for (std::size_t at = 0; at < comment.size(); at += ChunkWriter::kSize) {
        const std::size_t n = std::min(ChunkWriter::kSize, comment.size() - at);
        out.room(n);
        out.bytes(comment.data() + at, n);
    }
    for (const auto& v : mesh.vertices) {
        // The 'v', three times a space and up to 32 characters, and the line break.
        if (!out.room(1 + 3 * 33 + 1)) return false;
        out.byte('v');
        for (double c : v) {
            out.byte(' ');
            out.number(c);
        }
        out.byte('\n');
    }
    for (std::size_t s = 0; s < mesh.shellStarts.size(); ++s) {
        if (!out.room(64)) return false;
        out.text("o piece");
        out.number(mesh.shellPieces[s]);
        out.byte('\n');
        // A shell ends where the next starts, the last at the triangle count: starts {0, 12} with
        // 20 triangles give 0..11 and 12..19.
        const std::size_t end = s + 1 < mesh.shellStarts.size() ? mesh.shellStarts[s + 1] : mesh.triangles.size();
        for (std::size_t i = mesh.shellStarts[s]; i < end; ++i) {
            if (!out.room(1 + 3 * 12 + 1)) return false;
            out.byte('f');
            for (uint32_t index : mesh.triangles[i]) {
                out.byte(' ');
                // OBJ counts vertices from 1; widening first keeps the largest 32-bit index from
                // wrapping to 0.
                out.number(uint64_t{index} + 1);
            }
            out.byte('\n');
        }
    }
    return out.flush();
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
