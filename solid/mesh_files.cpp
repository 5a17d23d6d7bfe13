// The two model file formats slicers read: binary STL and Wavefront OBJ.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "solid/mesh.h"

namespace {

// The title as printable ASCII, for a header or a comment line.
std::string plainTitle(const std::string& title) {
    std::string plain;
    for (char c : title) plain += c >= 0x20 && c < 0x7f ? c : '_';
    return plain;
}

void putUint32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void putFloat(std::string& out, double v) { putUint32(out, std::bit_cast<uint32_t>(static_cast<float>(v))); }

void putNumber(std::string& out, double v) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    out.append(text, end);
}

}  // namespace

std::string stlBytes(const SolidMesh& mesh, const std::string& title) {
    for (const auto& v : mesh.vertices)
        for (double c : v)
            if (!std::isfinite(static_cast<float>(c))) return {};
    // Readers take a header beginning with "solid" for the text form.
    std::string header = "rokuro binary STL: " + plainTitle(title);
    header.resize(80, '\0');
    std::string out = header;
    out.reserve(84 + 50 * mesh.triangles.size());
    putUint32(out, static_cast<uint32_t>(mesh.triangles.size()));
    for (const auto& t : mesh.triangles) {
        for (double c : triangleNormal(mesh, t)) putFloat(out, c);
        for (uint32_t index : t)
            for (double c : mesh.vertices[index]) putFloat(out, c);
        out += std::string(2, '\0');
    }
    return out;
}

std::string objText(const SolidMesh& mesh, const std::string& title) {
    std::string out = "# rokuro: " + plainTitle(title) + "\n";
    for (const auto& v : mesh.vertices) {
        out += "v";
        for (double c : v) {
            out += ' ';
            putNumber(out, c);
        }
        out += '\n';
    }
    for (std::size_t s = 0; s < mesh.shellStarts.size(); ++s) {
        out += "o piece" + std::to_string(mesh.shellPieces[s]) + "\n";
        const std::size_t end = s + 1 < mesh.shellStarts.size() ? mesh.shellStarts[s + 1] : mesh.triangles.size();
        for (std::size_t i = mesh.shellStarts[s]; i < end; ++i) {
            out += "f";
            for (uint32_t index : mesh.triangles[i]) out += " " + std::to_string(index + 1);
            out += '\n';
        }
    }
    return out;
}
