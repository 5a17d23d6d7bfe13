// The window's own logic that needs no SDL, kept apart so that it can be
// tested on its own: the tone's samples, the kana marker's picture and place
// in the margin, and the screenshot's file name.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "backends/window/keymap.h"

namespace window {

// A soft square tone of `seconds` at `rate` samples a second: its first odd
// harmonics only, so it rings rather than buzzes, with a 5 ms attack and
// release.
std::vector<int16_t> toneSamples(double frequency, double seconds, int rate);

// "カナ" as 32 x 16 pixels, 0x00RRGGBB, white strokes on black.
constexpr int kMarkerWidth = 32;
constexpr int kMarkerHeight = 16;
std::vector<uint32_t> kanaMarkerPicture();

// Where the marker goes in a window of the given output size showing the
// picture at `view`: the bottom right corner of the wider of the bottom and
// the right strip of margin, as large as the picture's dots but no larger
// than the strip. Empty (w 0) without a margin.
keymap::Viewport kanaMarkerPlace(const keymap::Viewport& view, int outputWidth, int outputHeight);

// rokuro-YYYYMMDD-HHMMSS.png for the local time `now`; while `taken` says a
// name is in use, the next one with "-2", "-3" ... before the extension.
std::string screenshotName(std::time_t now, const std::function<bool(const std::string&)>& taken);

// The window's kept settings: $XDG_CONFIG_HOME/rokuro/window.conf (else
// ~/.config/rokuro/window.conf), lines "name=value". Whether the key strip
// is shown ("strip=off" hides it; shown when the file or the line is
// missing or cannot be read), and keeping that choice (quietly not kept
// when the file cannot be written).
std::string windowSettingsPath();
bool stripSetting();
// The language kept there ("lang=en" or "lang=ja"; written by hand), "" when
// none: ROKURO_LANG and --lang go before it.
std::string languageSetting();
void keepStripSetting(bool shown);

}  // namespace window
