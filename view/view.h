// The view the pictures of the solid share: the camera in front of the axis,
// a meridian point turned about the axis, and where the axis lies on the
// screen. The rotation animation, the shaded display, the slices' solid and
// the cut-away all draw through it.
//
// The solid's own frame: x across the view (right positive), y the height
// along the axis, z the depth (away from the eye positive); the axis is the
// line x = z = 0, shown upright at screen x kAxisScreenX.
#pragma once

#include "state/sheet.h"

struct ScreenPoint {
    float x;
    float y;
};

// A point of the solid in the frame above.
struct SolidPoint {
    float x, y, z;
};

// The pinhole eye behind viewProjection: 4000 dots in front of the axis and
// 1080 above the sheet's centre line, looking horizontally.
constexpr float eyeDistance = 4000;
constexpr float eyeHeight = 1080;
constexpr float projectionScale = 3920;
constexpr float horizonScreenY = -875;

// Perspective mapping of a point of the solid to screen dots.
ScreenPoint viewProjection(float x, float y, float z);
inline ScreenPoint viewProjection(const SolidPoint& p) { return viewProjection(p.x, p.y, p.z); }

// The screen x of the point (x, y, z) mirrored across the plane x = 0: its
// depth, and so its screen y, is that of the point itself.
inline float mirroredScreenX(float x, float z) { return projectionScale * -x / (z + eyeDistance) + kAxisScreenX; }

// The meridian point at distance r from the axis and height h, turned about
// the axis to the angle whose cosine and sine are given (angle 0 lies to the
// right, 90 degrees straight back).
inline SolidPoint turnedPoint(float r, float h, float cosAngle, float sinAngle) {
    return {r * cosAngle, h, r * sinAngle};
}

// The meridian point in the plane through the axis square to the view, on
// the right (side 1) or on the left (side -1).
inline SolidPoint pointInViewPlane(float r, float h, float side) { return {side * r, h, 0}; }
