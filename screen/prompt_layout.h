// Where the drawing screen asks and tells: a prompt in a black band over
// rows 3-4 at the top left (its question on row 3, a hint on row 4, 40
// columns wide), and the message row 23 over the panel's first row.
#pragma once

#include "screen/layout.h"

constexpr Rect kPromptBand{0, 30, 319, 63};     // rows 3-4 of the left half
constexpr Rect kPromptRowBand{0, 30, 319, 49};  // row 3 alone
constexpr int kPromptRow = 3, kPromptHintRow = 4, kPromptColumns = 40;

constexpr Rect kRowMessageBand{0, 352, 639, 367};
constexpr int kRowMessageRow = 23;
