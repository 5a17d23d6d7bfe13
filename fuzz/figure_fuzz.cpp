// libFuzzer target for the figure-file reader and the number text.
//
// Any input: the reader never stores past the profile and refuses counts
// above 500. A profile it accepts writes back to text that reads to the same
// values within the 7-digit rounding (its axis a line, read back as the same
// line), and once loaded from such text a profile saves and loads back
// exactly. The first four bytes as a single: its number text reads back to a
// value within the 7-digit rounding, whose text is the same again.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/figure_file.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Within the rounding to 7 significant digits.
bool near(float back, float value) { return std::fabs(back - value) <= std::fabs(value) * 6e-7f + 1e-45f; }

float readBack(const std::string& text) {
    Profile p;
    check(parseFigureText("2," + text + ",0,0,0,0,0", p) == FileError::None);
    return p.vertexX[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto* p = new Profile;  // on the heap, so a stray write is caught
    if (parseFigureText(text, *p) == FileError::None) {
        check(!(p->pointCount > kMaxPoints) && p->pointCount == std::floor(p->pointCount));
        if (p->pointCount >= 2) {
            auto* once = new Profile;
            auto* twice = new Profile;
            check(parseFigureText(figureFileText(*p), *once) == FileError::None);
            check(parseFigureText(figureFileText(*once), *twice) == FileError::None);
            check(once->pointCount == p->pointCount && twice->pointCount == p->pointCount);
            for (int k = 1; k <= p->pointCount; ++k) {
                check(near(once->vertexX[k], p->vertexX[k]) && twice->vertexX[k] == once->vertexX[k]);
                check(near(once->vertexY[k], p->vertexY[k]) && twice->vertexY[k] == once->vertexY[k]);
                check(near(once->linkFlag[k], p->linkFlag[k]) && twice->linkFlag[k] == once->linkFlag[k]);
            }
            // The axis: a line, written back and read to the same line.
            check(isUsableAxis(p->axis) && isUsableAxis(once->axis) && sameAxis(twice->axis, once->axis));
            check(near(once->axis.x, p->axis.x) && near(once->axis.y, p->axis.y));
            check(near(once->axis.dx, p->axis.dx) && near(once->axis.dy, p->axis.dy));
            delete twice;
            delete once;
        }
    }
    delete p;

    if (size >= 4) {
        float value;
        std::memcpy(&value, data, 4);
        if (std::isfinite(value)) {
            std::string written = figureNumberText(value);
            float back = readBack(written);
            check(near(back, value));
            check(figureNumberText(back) == written);
        }
    }
    return 0;
}
