// The view the pictures of the solid share: the camera in front of the axis,
// a meridian point turned about the axis, and where the axis lies on the
// screen. The rotation animation, the shaded display, the slices' solid and
// the cut-away all draw through it.
//
// The solid's own frame: x across the view (right positive), y the height
// along the axis, z the depth (away from the eye positive); the axis is the
// line x = z = 0, shown upright at screen x kAxisScreenX. A profile enters it
// through its axis' frame (state/axis.h): radius r, height z along the axis.
// The picture so made is then placed on the screen (ScreenPlacement) so that
// the axis lies where it lies on the sheet.
#pragma once

#include "state/axis.h"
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

// Perspective mapping of a point of the solid to screen dots. Inline, so that
// loops over many points (the shaded sweep's corners) take several at once.
inline ScreenPoint viewProjection(float x, float y, float z) {
    const float depth = z + eyeDistance;
    const float screenX = projectionScale * x / depth + kAxisScreenX;
    const float screenY = horizonScreenY - projectionScale * (y - eyeHeight) / depth;
    return {screenX, screenY};
}
inline ScreenPoint viewProjection(const SolidPoint& p) { return viewProjection(p.x, p.y, p.z); }

// viewProjection of a point and the screen x of the point mirrored across
// the plane x = 0 (its depth, and so its screen y, is that of the point
// itself), projectionScale * -x / depth + kAxisScreenX, with one division
// fewer: the mirror image's quotient is the point's negated, to the bit (a
// product and a quotient change only their sign with an operand's).
struct MirroredProjection {
    float x, y, mirroredX;
};
inline MirroredProjection viewProjectionAndMirror(const SolidPoint& p) {
    const float depth = p.z + eyeDistance;
    const float across = projectionScale * p.x / depth;
    return {across + kAxisScreenX, horizonScreenY - projectionScale * (p.y - eyeHeight) / depth,
            -across + kAxisScreenX};
}

// The meridian point at distance r from the axis and height h, turned about
// the axis to the angle whose cosine and sine are given (angle 0 lies to the
// right, 90 degrees straight back).
inline SolidPoint turnedPoint(float r, float h, float cosAngle, float sinAngle) {
    return {r * cosAngle, h, r * sinAngle};
}

// The meridian point in the plane through the axis square to the view, on
// the right (side 1) or on the left (side -1).
inline SolidPoint pointInViewPlane(float r, float h, float side) { return {side * r, h, 0}; }

// A vertex of the profile as the pictures take it: (r, z) of the axis'
// frame, as single precision; for the default axis the vertex itself.
struct MeridianVertex {
    float r, h;
};
inline MeridianVertex meridianVertex(const AxisFrame& frame, float x, float y) {
    const AxisPoint a = frame.toFrame(x, y);
    return {static_cast<float>(a.r), static_cast<float>(a.z)};
}

// Where a picture drawn with the axis upright at kAxisScreenX goes on the
// screen: the whole picture moved (turned and shifted, never scaled) as the
// sheet is when its default axis is carried onto the figure's axis. The
// point of the default axis at height z comes to the point of the figure's
// axis at position z along it. For the default axis nothing moves.
class ScreenPlacement {
public:
    ScreenPlacement() = default;
    explicit ScreenPlacement(const Axis& axis) : moves_(!isDefaultAxis(axis)), frame_(axis) {}

    bool moves() const { return moves_; }
    ScreenPoint operator()(ScreenPoint p) const {
        if (!moves_) return p;
        double x = 0, y = 0;
        frame_.toSheet(kAxisScreenX - static_cast<double>(p.x), kCentreLineScreenY - static_cast<double>(p.y), x, y);
        return {static_cast<float>(kAxisScreenX - x), static_cast<float>(kCentreLineScreenY - y)};
    }

private:
    bool moves_ = false;
    AxisFrame frame_{Axis{}};
};
