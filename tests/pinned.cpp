/*
 * Decodes two PNG files into plain colour words, blanks a text row in both if asked, and counts
 * the dots that differ. Equal pictures return at once and write nothing, even in record mode.
 * Otherwise the copy and the diff are written first, and only then is the pinned file replaced or
 * the failure reported, so the diff shows the old picture against the new one.
 */
#include "tests/pinned.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/display/png.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace harness {

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB
};

// A file that cannot be opened leaves the picture as it was, which for a fresh one is 0 x 0
// without dots.
bool readPicture(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the begin call, which fills in the file's own format; libpng then converts
    // whatever the file holds to these words.
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    for (uint32_t& c : picture.rgb) c &= 0xFFFFFF;
    return true;
}

// Unset, empty and "0" mean off; any other value, even "no", turns recording on.
bool recording() {
    const char* env = std::getenv("ROKURO_RECORD");
    return env != nullptr && *env != '\0' && std::string(env) != "0";
}

// Changed dots red, the others dimmed; the dots of a picture of another size
// all count as changed.
void writeDiff(const Picture& actual, const Picture& pinned, const std::string& path) {
    std::vector<uint32_t> diff(actual.rgb.size());
    const bool sameSize = actual.width == pinned.width && actual.height == pinned.height;
    for (std::size_t i = 0; i < diff.size(); ++i) {
        const uint32_t c = actual.rgb[i];
        // The size is tested first, so pinned.rgb is not read past its end. The mask drops bits
        // shifted in from the neighbouring channel, and each channel ends between 0x20 and 0x5F:
        // white becomes 0x5F5F5F, which cannot be taken for the red.
        diff[i] = sameSize && pinned.rgb[i] == c ? ((c >> 2) & 0x3F3F3F) + 0x202020 : 0xFF0000;
    }
    writePng(path, diff.data(), actual.width, actual.height);
}

}  // namespace

std::string pinnedPath(const std::string& name) {
    return std::string(ROKURO_SOURCE_DIR) + "/tests/data/screens/" + name + ".png";
}

::testing::AssertionResult matchesPinned(const std::string& actualPath, const std::string& name, int skippedRow) {
    Picture actual, pinned;
    if (!readPicture(actualPath, actual))
        return ::testing::AssertionFailure() << name << ": no picture at " << actualPath;
    const bool havePinned = readPicture(pinnedPath(name), pinned);
    // Row 25 covers y 384 to 399. With 0 the loop ends before its first step, although y starts at
    // -16.
    for (Picture* p : {&actual, &pinned})
        for (int y = (skippedRow - 1) * 16; skippedRow > 0 && y < skippedRow * 16 && y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) p->rgb[static_cast<std::size_t>(y * p->width + x)] = 0;
    int changed = 0;
    if (havePinned && pinned.width == actual.width && pinned.height == actual.height) {
        for (std::size_t i = 0; i < actual.rgb.size(); ++i) changed += actual.rgb[i] != pinned.rgb[i];
    } else {
        changed = static_cast<int>(actual.rgb.size());
    }
    if (changed == 0) return ::testing::AssertionSuccess();

    const std::string dir = outputDir();
    const std::string copy = dir + "/" + name + "-actual.png", diff = dir + "/" + name + "-diff.png";
    std::error_code ec;
    fs::copy_file(actualPath, copy, fs::copy_options::overwrite_existing, ec);
    writeDiff(actual, pinned, diff);
    if (recording()) {
        // Copies the file itself, not the decoded dots, so the skipped row is pinned as it was
        // drawn and not as black.
        fs::copy_file(actualPath, pinnedPath(name), fs::copy_options::overwrite_existing, ec);
        if (ec) return ::testing::AssertionFailure() << name << ": cannot write " << pinnedPath(name);
        std::printf("recorded %s (%d dots changed; see %s)\n", pinnedPath(name).c_str(), changed, diff.c_str());
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << name << ": "
                                         << (havePinned ? std::to_string(changed) + " dot(s) differ from "
                                                        : std::string("nothing pinned at "))
                                         << pinnedPath(name) << "; see " << copy << " and " << diff
                                         << " (tools/record.sh rewrites the pinned picture after an intended change)";
}

}  // namespace harness
