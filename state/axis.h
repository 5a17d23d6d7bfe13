// The axis the profile turns about: a line on the sheet, kept with the
// figure, and the frame it gives every point of the sheet. Pure.
//
// The line is given in the figure's own coordinates (x dots left of the
// sheet's right edge, y dots above its centre line; 1 dot = 1 mm) by a point
// and a direction. Its frame gives a point of the sheet two coordinates:
//   r  its signed distance from the line, positive on the left of the
//      direction as the figure's coordinates turn (for the default axis the
//      sheet's side: r = x);
//   z  its position along the line, growing with the direction (for the
//      default axis the height: z = y).
// The solid of revolution is the figure swept round the line; everything
// that measures or draws it takes the figure through this frame, in double.
//
// The default axis, the vertical line x = 0 pointing up (the sheet's right
// edge), gives r = x and z = y exactly, bit for bit.
#pragma once

#include <cmath>

struct Axis {
    float x = 0, y = 0;    // a point of the line
    float dx = 0, dy = 1;  // its direction: not both zero, any length
};

// The default axis: x = 0, upwards.
inline bool isDefaultAxis(const Axis& a) { return a.x == 0 && a.y == 0 && a.dx == 0 && a.dy == 1; }

// Same point, same direction, value for value.
inline bool sameAxis(const Axis& a, const Axis& b) { return a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy; }

// Whether the values make a line: finite, and a direction that is not zero.
inline bool isUsableAxis(const Axis& a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.dx) && std::isfinite(a.dy) &&
           (a.dx != 0 || a.dy != 0) && std::isfinite(std::hypot(static_cast<double>(a.dx), a.dy));
}

// The vertical line x = h, upwards (h = 0 is the default axis).
inline Axis verticalAxis(float h) { return {h, 0, 0, 1}; }

// The horizontal line y = k, pointing to the right on the screen (towards
// smaller x), so that r is the height above it: r = y - k, z = -x. k = 0 is
// the x-axis through the sheet's middle.
inline Axis horizontalAxis(float k) { return {0, k, -1, 0}; }

// The line through two different points, from the first towards the second;
// a vertical or horizontal one takes the form of the two above.
inline Axis axisThrough(float x1, float y1, float x2, float y2) {
    if (x1 == x2 && y1 != y2) return y2 > y1 ? verticalAxis(x1) : Axis{x1, 0, 0, -1};
    if (y1 == y2 && x1 != x2) return x2 < x1 ? horizontalAxis(y1) : Axis{0, y1, 1, 0};
    return {x1, y1, x2 - x1, y2 - y1};
}

// A point of the frame.
struct AxisPoint {
    double r = 0;  // signed distance from the line
    double z = 0;  // position along it
};

// The frame of one axis, worked out once: the unit direction (u) and the
// unit normal on its left (n = (u.y, -u.x) in the figure's coordinates, whose
// x runs leftwards on the screen).
class AxisFrame {
public:
    explicit AxisFrame(const Axis& a) : ox_(a.x), oy_(a.y) {
        const double length = std::hypot(static_cast<double>(a.dx), static_cast<double>(a.dy));
        ux_ = a.dx / length;
        uy_ = a.dy / length;
        // A line along x or y keeps its frame exact: differences and signs only.
        kind_ = a.dx == 0 ? Vertical : a.dy == 0 ? Horizontal : Oblique;
        sign_ = kind_ == Vertical ? (a.dy > 0 ? 1 : -1) : kind_ == Horizontal ? (a.dx < 0 ? 1 : -1) : 1;
    }

    AxisPoint toFrame(double x, double y) const {
        const double px = x - ox_, py = y - oy_;
        switch (kind_) {
            case Vertical: return sign_ > 0 ? AxisPoint{px, py} : AxisPoint{-px, -py};
            case Horizontal: return sign_ > 0 ? AxisPoint{py, -px} : AxisPoint{-py, px};
            default: return {px * uy_ - py * ux_, px * ux_ + py * uy_};
        }
    }

    // The point of the sheet with frame coordinates (r, z): x, y.
    void toSheet(double r, double z, double& x, double& y) const {
        switch (kind_) {
            case Vertical:
                x = ox_ + sign_ * r;
                y = oy_ + sign_ * z;
                return;
            case Horizontal:
                x = ox_ - sign_ * z;
                y = oy_ + sign_ * r;
                return;
            default: x = ox_ + z * ux_ + r * uy_; y = oy_ + z * uy_ - r * ux_;
        }
    }

    // The unit direction in the figure's coordinates.
    double ux() const { return ux_; }
    double uy() const { return uy_; }

private:
    enum Kind { Vertical, Horizontal, Oblique };
    double ox_, oy_, ux_ = 0, uy_ = 1;
    Kind kind_ = Vertical;
    int sign_ = 1;
};
