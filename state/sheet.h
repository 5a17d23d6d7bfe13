// Coordinates on the drawing sheet. A profile vertex (x, y) lies x dots left
// of the rotation axis and y dots above the sheet's centre line, and shows
// at screen dot (320 - x, 200 - y); the mapping is its own inverse.
#pragma once

#include <cmath>

#include "state/globals.h"

constexpr float kAxisScreenX = 320;
constexpr float kCentreLineScreenY = 200;

inline float sheetToScreenX(float x) { return kAxisScreenX - x; }
inline float sheetToScreenY(float y) { return kCentreLineScreenY - y; }
inline float screenToSheetX(float x) { return kAxisScreenX - x; }
inline float screenToSheetY(float y) { return kCentreLineScreenY - y; }

// The nearest grid coordinate to v: v / gridSpacing rounded half to even,
// times gridSpacing.
inline float snapToGrid(float v) { return std::nearbyint(v / state::gridSpacing) * state::gridSpacing; }
