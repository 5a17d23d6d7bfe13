// The drawn figure on its own, for the modules that read or write profiles
// without the rest of the program's state (the figure file parser, the fuzz
// target, the geometry of the solid).
#pragma once

#include "state/axis.h"

constexpr int kMaxPoints = 500;

// The drawn figure. Element 0 of vertexX/vertexY is never written and reads
// (0, 0); linkFlag(i) = 1 joins vertex i to vertex i + 1. The axis it turns
// about is kept with it (saved, loaded, undone and redone with it).
struct Profile {
    float pointCount = 0;
    float vertexX[kMaxPoints + 1] = {};
    float vertexY[kMaxPoints + 1] = {};
    float linkFlag[kMaxPoints + 1] = {};
    Axis axis;
};

// pointCount as an array index, always within 0..500.
inline int pointIndex(const Profile& p) {
    float n = p.pointCount;
    if (!(n > 0)) return 0;
    if (n > kMaxPoints) return kMaxPoints;
    return static_cast<int>(n);
}
