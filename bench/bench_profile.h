// The figure the picture benchmarks draw: 500 linked vertices spanning the
// whole drawing sheet, from the top edge to the bottom edge, swinging
// between the axis and the sheet's left edge three half-times.
#pragma once

#include <cmath>

#include "state/globals.h"

inline void loadBenchProfile() {
    state::profile = Profile{};
    state::pointCount = kMaxPoints;
    for (int i = 1; i <= kMaxPoints; ++i) {
        float t = static_cast<float>(i - 1) / (kMaxPoints - 1);
        state::vertexX[i] = 150.0f - 150.0f * std::cos(3.0f * 3.14159265f * t);
        state::vertexY[i] = 120.0f - 240.0f * t;
        state::linkFlag[i] = i < kMaxPoints ? 1.0f : 0.0f;
    }
}
