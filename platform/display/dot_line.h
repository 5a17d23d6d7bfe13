// Lines by whole dots. A picture of millions of short lines whose ends are
// shared by several lines rounds each end once, and hands each line to the
// drawing as its first dot and its shape.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/backend/screen_size.h"

namespace raster::detail {

// The nearest whole number, an exact half to the even one, by an addition:
// below 2^22 in size, v + 1.5 * 2^23 lies where floats are one apart, so the
// sum is v rounded, half to even, plus the even 1.5 * 2^23, and its bits less
// those of 1.5 * 2^23 are the whole number. Larger sizes, infinities and NaN
// give 2^22 - 1 or more in size. No branch, so a loop over many values takes
// several at once.
inline int32_t nearestDotByAddition(float v) {
    const float shifted = v + 0x1.8p23f;
    return static_cast<int32_t>(std::bit_cast<uint32_t>(shifted) - 0x4b400000u);
}

}  // namespace raster::detail

// A line of at most kDotLineReach whole steps each way, both ends on the
// plane: `from` is y * kScreenWidth + x of its first dot, `shape`
// (dy + kDotLineReach) * kDotLineSide + dx + kDotLineReach for the steps
// (dx, dy) to its last; the dots are those drawLine draws between the two.
// Any other line has the shape kFarLine and is line number `from` of a list
// of its own. The colour counts by its lowest three bits.
inline constexpr int kDotLineReach = 3;
inline constexpr int kDotLineSide = 2 * kDotLineReach + 1;
inline constexpr uint16_t kFarLine = 0xffff;
// No byte-sized fields: a store of a byte may alias anything, and a loop that
// puts the records together would read all it uses again after each.
struct DotLine {
    int32_t from;
    uint16_t shape;
    uint16_t colour;
};

// The dot a coordinate rounds to, as the drawing rounds it, where it is on
// the plane; a value off the plane for any other (and NaN).
inline int32_t wholeDot(float v) { return raster::detail::nearestDotByAddition(v); }
