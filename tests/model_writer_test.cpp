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
#include "tests/anim_session.h"

namespace {

// Each byte outside 0x20 to 0x7E becomes one '_', so the length stays the same: the two high bytes
// in the test's title give "bench __ title". A high byte fails the condition whether char is
// signed (it is negative) or not.
std::string plainTitle(const std::string& title) {
    std::string plain;
    for (char c : title) plain += c >= 0x20 && c < 0x7f ? c : '_';
    return plain;
}

// Least significant byte first, whatever the host's order: 0x01020304 goes out as 04 03 02 01.
void putUint32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The formats written the simplest way, one value appended after another.
std::string plainStl(const SolidMesh& mesh, const std::string& title) {
    std::string out = "rokuro binary STL: " + plainTitle(title);
    // The header is exactly 80 bytes. The prefix takes 19, so a title is cut after 61 bytes, or
    // padded with zeros.
    out.resize(80, '\0');
    putUint32(out, static_cast<uint32_t>(mesh.triangles.size()));
    auto single = [&](double v) { putUint32(out, std::bit_cast<uint32_t>(static_cast<float>(v))); };
    for (const auto& t : mesh.triangles) {
        for (double c : triangleNormal(mesh, t)) single(c);
        for (uint32_t index : t)
            for (double c : mesh.vertices[index]) single(c);
        // Twelve floats and these two bytes make 50 bytes a triangle. The length is given because
        // a literal of two zero bytes would append nothing.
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
            // Without a precision, to_chars gives the shortest digits that read back as the same
            // double. It writes no terminator, hence the append up to ptr.
            out.append(text, std::to_chars(text, text + sizeof text, c).ptr);
        }
        out += '\n';
    }
    for (std::size_t s = 0; s < mesh.shellStarts.size(); ++s) {
        out += "o piece" + std::to_string(mesh.shellPieces[s]) + "\n";
        // Only a shell's start is stored: it ends where the next one starts, and the last at the
        // end of the triangles.
        const std::size_t end = s + 1 < mesh.shellStarts.size() ? mesh.shellStarts[s + 1] : mesh.triangles.size();
        for (std::size_t i = mesh.shellStarts[s]; i < end; ++i) {
            out += "f";
            // OBJ counts vertices from 1 and through the whole file, so the numbers do not start
            // again at a new object.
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
        // The long title stretches only the OBJ comment line, since the STL header keeps 61 bytes
        // of it.
        for (const std::string& title : {std::string("bench \x82\xa0 title"), longTitle}) {
            EXPECT_EQ(stlBytes(mesh, title), plainStl(mesh, title)) << steps << " steps";
            EXPECT_EQ(objText(mesh, title), plainObj(mesh, title)) << steps << " steps";
        }
    }
    const SolidMesh mesh = buildSolidMesh(m, 90, 0.5);
    ASSERT_GT(stlBytes(mesh, "t").size(), 3u << 20);  // several buffers' worth

    // A sink that refuses stops the writing and is reported.
    int pieces = 0;
    // Takes the first piece and refuses the second; a count of exactly 2 shows that the writer did
    // not call again after the refusal.
    const ModelChunkSink refuse = [&](const char*, std::size_t) { return ++pieces < 2; };
    EXPECT_FALSE(writeStl(mesh, "t", refuse));
    EXPECT_EQ(pieces, 2);
    // The sink shares this counter: left at 2, it would refuse the first OBJ piece and end at 3.
    pieces = 0;
    EXPECT_FALSE(writeObj(mesh, "t", refuse));
    EXPECT_EQ(pieces, 2);
}

TEST(ModelWriters, SolidWrittenAsItIsMadeGivesTheHeldMeshsFileAndVerdict) {
    // Profiles whose meshes have rings and apexes, two shells, and a loop
    // touching the axis between points off it (two apexes at one place).
    const struct {
        const char* name;
        std::vector<Vertex> profile;
    } figures[] = {
        {"cone on the axis", {{0, 30, 1}, {40, -30, 1}, {0, -30, 0}}},
        {"touching the axis", kDiabolo},
        {"two pieces", {{0, -60, 1}, {40, -60, 1}, {40, -20, 0}, {30, 0, 1}, {40, 50, 1}, {20, 100, 0}}},
    };
    for (const auto& f : figures) {
        setProfile(f.profile);
        const SolidMeasure m = measureSolid(state::profile);
        for (int steps : {3, 37}) {
            const SolidMesh mesh = buildSolidMesh(m, steps, 0.5);
            // These counts come from the measure and the steps alone. STL puts its triangle count
            // ahead of the triangles, so it is needed before they are all made.
            const MeshSize size = solidMeshSize(m, steps);
            EXPECT_EQ(size.vertices, mesh.vertices.size()) << f.name;
            EXPECT_EQ(size.triangles, mesh.triangles.size()) << f.name;
            for (ModelFormat format : {ModelFormat::Stl, ModelFormat::Obj}) {
                std::string bytes;
                const ModelWritten w = writeSolidModel(m, steps, 0.5, format, "t", [&](const char* p, std::size_t n) {
                    bytes.append(p, n);
                    return true;
                });
                EXPECT_TRUE(w.written) << f.name;
                EXPECT_EQ(w.fit, ModelFit::Fits) << f.name;
                EXPECT_EQ(bytes, format == ModelFormat::Stl ? stlBytes(mesh, "t") : objText(mesh, "t")) << f.name;
            }
        }
    }

    // The bench profile at 90 steps: several buffers' worth, and a sink that
    // refuses stops it.
    loadBenchProfile();
    const SolidMeasure bench = measureSolid(state::profile);
    std::string bytes;
    int pieces = 0;
    EXPECT_TRUE(writeSolidModel(bench, 90, 1, ModelFormat::Stl, "b", [&](const char* p, std::size_t n) {
                    ++pieces;
                    bytes.append(p, n);
                    return true;
                }).written);
    EXPECT_GT(pieces, 3);
    EXPECT_EQ(bytes, stlBytes(buildSolidMesh(bench, 90, 1), "b"));
    pieces = 0;
    const ModelChunkSink refuse = [&](const char*, std::size_t) { return ++pieces < 2; };
    EXPECT_FALSE(writeSolidModel(bench, 90, 1, ModelFormat::Stl, "b", refuse).written);
    EXPECT_EQ(pieces, 2);

    // Scales whose numbers the formats cannot hold: the held mesh's verdict,
    // and nothing past the point where it showed.
    setProfile({{0, 30, 1}, {40, -30, 1}, {0, -30, 0}});
    const SolidMeasure cone = measureSolid(state::profile);
    // A scale of 1e37 takes the radius 40 to 4e38, past the largest float (about 3.4e38). At the
    // other three the coordinates still fit their format, but a product of two of them does not:
    // 1e-170 squared is 1e-340, below the smallest double (about 4.9e-324).
    const struct {
        double scale;
        ModelFormat format;
        ModelFit fit;
    } unfit[] = {
        {1e37, ModelFormat::Stl, ModelFit::Overflows},
        {1e-30, ModelFormat::Stl, ModelFit::Collapses},
        {1e300, ModelFormat::Obj, ModelFit::Overflows},
        {1e-170, ModelFormat::Obj, ModelFit::Collapses},
    };
    for (const auto& u : unfit) {
        // STL stores floats, while the OBJ text carries doubles in full, so the same scale can fit
        // one format and not the other.
        const ModelPrecision precision = u.format == ModelFormat::Stl ? ModelPrecision::Single : ModelPrecision::Double;
        ASSERT_EQ(modelFit(buildSolidMesh(cone, 12, u.scale), precision), u.fit) << u.scale;
        std::size_t handed = 0;
        const ModelWritten w = writeSolidModel(cone, 12, u.scale, u.format, "u", [&](const char*, std::size_t n) {
            handed += n;
            return true;
        });
        EXPECT_EQ(w.fit, u.fit) << u.scale;
        EXPECT_FALSE(w.written) << u.scale;
        // The sink never refuses, so written is false because of the fit alone. No byte may have
        // gone out by then, or a useless file would be begun.
        EXPECT_EQ(handed, 0u) << u.scale;
    }
}
