// A point of the meridian plane: radius from the axis and height, in dots.
#pragma once

struct MeridianPoint {
    double r = 0;
    double y = 0;
};
