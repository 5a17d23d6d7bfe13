// The model files written through one buffer give, byte for byte, what the
// plain one-append-at-a-time writers give, across buffer boundaries too.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <string>

#include "bench/bench_profile.h"
#include "solid/geometry.h"
#include "solid/mesh.h"

namespace {

std::string plainTitle(const std::string& title) {
    std::string plain;
    for (char c : title) plain += c >= 0x20 && c < 0x7f ? c : '_';
    return plain;
}

void putUint32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The formats written the simplest way, one value appended after another.
std::string plainStl(const SolidMesh& mesh, const std::string& title) {
    std::string out = "rokuro binary STL: " + plainTitle(title);
    out.resize(80, '\0');
    putUint32(out, static_cast<uint32_t>(mesh.triangles.size()));
    auto single = [&](double v) { putUint32(out, std::bit_cast<uint32_t>(static_cast<float>(v))); };
    for (const auto& t : mesh.triangles) {
        for (double c : triangleNormal(mesh, t)) single(c);
        for (uint32_t index : t)
            for (double c : mesh.vertices[index]) single(c);
        out += std::string(2, '\0');
    }
    return out;
}

std::string plainObj(const SolidMesh& mesh, const std::string& title) {
    std::string out = "# rokuro: " + plainTitle(title) + "\n";
    for (const auto& v : mesh.vertices) {
        out += "v";
        for (double c : v) {
            char text[32];
            out += ' ';
            out.append(text, std::to_chars(text, text + sizeof text, c).ptr);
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

}  // namespace

TEST(ModelWriters, SameBytesAsThePlainWritersAcrossBufferBoundaries) {
    loadBenchProfile();
    // Two pieces: the bench profile cut in the middle.
    state::linkFlag[250] = 0;
    const SolidMeasure m = measureSolid(state::profile);
    const std::string longTitle(3 << 20, 'x');  // a comment line longer than the buffer
    for (int steps : {3, 90}) {
        const SolidMesh mesh = buildSolidMesh(m, steps, 0.5);
        ASSERT_GT(mesh.shellStarts.size(), 1u);
        for (const std::string& title : {std::string("bench \x82\xa0 title"), longTitle}) {
            EXPECT_EQ(stlBytes(mesh, title), plainStl(mesh, title)) << steps << " steps";
            EXPECT_EQ(objText(mesh, title), plainObj(mesh, title)) << steps << " steps";
        }
    }
    const SolidMesh mesh = buildSolidMesh(m, 90, 0.5);
    ASSERT_GT(stlBytes(mesh, "t").size(), 3u << 20);  // several buffers' worth

    // A sink that refuses stops the writing and is reported.
    int pieces = 0;
    const ModelChunkSink refuse = [&](const char*, std::size_t) { return ++pieces < 2; };
    EXPECT_FALSE(writeStl(mesh, "t", refuse));
    EXPECT_EQ(pieces, 2);
    pieces = 0;
    EXPECT_FALSE(writeObj(mesh, "t", refuse));
    EXPECT_EQ(pieces, 2);
}
