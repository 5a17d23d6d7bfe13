// The constant tables of the settings, indexed 1..12 (element 0 is unused).
#pragma once

// Degrees per step of the rotation animation and the shaded display.
inline constexpr float stepAngleTable[13] = {0, 0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 9, 10, 15, 20};

// Grid spacings in dots.
inline constexpr float gridSpacingTable[13] = {0, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 40, 60};
