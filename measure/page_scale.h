// The scales the measure pages draw their pictures at when they fit them to
// their rooms: from 4：1 (a small figure enlarged) down to 1：10, the
// picture's size to the solid's at 1 dot = 1 mm.
#pragma once

#include <string>

struct PageScale {
    int picture = 1, solid = 1;
    float factor() const { return static_cast<float>(picture) / static_cast<float>(solid); }
};

// The largest scale whose factor is at most `most` (1：10 when none is).
PageScale largestScaleUpTo(float most);

// "3：2", or "3:2" in English.
std::string scaleText(const PageScale& scale);
