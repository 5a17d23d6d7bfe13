// The key strip under the picture: a row of buttons for the keys of the
// screen that is up, in the program's own style (magenta boxes framed in
// yellow, white labels, yellow keys), drawn in plane dots and scaled with the
// picture. Its drawing and its hit-test read the same layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace window {

constexpr int kStripWidth = 640;
constexpr int kStripHeight = 40;  // dots under the 400 of the picture

// One button of the strip: its box in strip dots (both corners included)
// and the key it stands for.
struct StripButton {
    int left, top, right, bottom;
    ScreenKey key;
};

// The strip of a screen: on the drawing screen the keys it has no button
// for; on any other screen all of its keys (their buttons there are a text
// row high). A key listed twice is shown once. Left to right, in one row of
// up to six or two rows, as wide as the room allows, at most 160 dots each;
// each shows its label and its key on one text row.
std::vector<StripButton> stripLayout(const ScreenKeys& keys);

// The strip as kStripWidth x kStripHeight pixels, 0x00RRGGBB.
std::vector<uint32_t> stripPicture(const std::vector<StripButton>& buttons);

// The button holding strip dot (x, y), or null.
const StripButton* stripButtonAt(const std::vector<StripButton>& buttons, int x, int y);

}  // namespace window
