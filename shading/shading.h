#pragma once

#include <cstdint>
#include <vector>

#include "view/view.h"

class WorkerPool;

// Command code 8.
void shadedSolidDisplay();

// The point light and the scale that turns squared distance into a level.
struct ShadingLight {
    float x, y, z;
    float nearDistanceSq;
    float farDistanceSq;
    float levelWidth;
};

// Light and scale for the reference box: a cylinder about the axis of the
// given radius from height bottom to height top.
ShadingLight shadingLight(float referenceRadius, float referenceTop, float referenceBottom);

// Colour number 0..7 of a line whose midpoint is (x, y, z): the brightness
// level by distance from the light, counted by its lowest three bits.
int shadeColour(const ShadingLight& light, float x, float y, float z);

// shadeColour for one light, without its division: the squared distance is
// compared with the least squared distance of each level, worked out once.
// The same colour for every point.
class ShadeScale {
public:
    explicit ShadeScale(const ShadingLight& light);
    [[gnu::always_inline]] int colour(float x, float y, float z) const {
        const float dx = x - light_.x, dy = y - light_.y, dz = z - light_.z;
        const float distanceSq = dx * dx + dy * dy + dz * dz;
        // NaN fails both and goes the long way.
        if (!(distanceSq >= least_[0] && distanceSq < least_[kSteps - 1])) return shadeColour(light_, x, y, z);
        // A first guess by the reciprocal is right to within one level; the
        // least distances of the guess and the next put it right.
        const float guess = (distanceSq - light_.nearDistanceSq) * inverseWidth_;
        int k = static_cast<int>(guess) - kLowest;
        k = k < 0 ? 0 : k > kSteps - 2 ? kSteps - 2 : k;
        k -= distanceSq < least_[k];
        k += distanceSq >= least_[k + 1];
        return (7 - (kLowest + k)) & 7;
    }

    // colour(), for a distance within the range the least distances cover,
    // found by counting the least distances it reaches: no branch and no
    // lookup by index, so that a loop over many points takes several at
    // once. kOutside for any other distance (and NaN), which colour() settles.
    static constexpr uint8_t kOutside = 8;
    [[gnu::always_inline]] uint8_t colourInRange(float x, float y, float z) const {
        const float dx = x - light_.x, dy = y - light_.y, dz = z - light_.z;
        const float distanceSq = dx * dx + dy * dy + dz * dz;
        static_assert(kSteps == 12);
        const float* l = least_;
        const float d = distanceSq;
        const int reached = 1 + (d >= l[1]) + (d >= l[2]) + (d >= l[3]) + (d >= l[4]) + (d >= l[5]) + (d >= l[6]) +
                            (d >= l[7]) + (d >= l[8]) + (d >= l[9]) + (d >= l[10]);
        // Written without && and ?: so that it compiles without branches.
        const int outside = 1 - ((d >= l[0]) & (d < l[kSteps - 1]));
        // The quotient's floor is kLowest + reached - 1.
        return static_cast<uint8_t>(((8 - kLowest - reached) & 7) | (outside << 3));
    }

private:
    // least_[k]: the least squared distance whose quotient reaches kLowest + k.
    static constexpr int kLowest = -2, kSteps = 12;
    ShadingLight light_;
    float inverseWidth_ = 0;
    float least_[kSteps];
};

// A figure to sweep: vertices 1..count of the arrays (element 0 unused), the
// link flag 1 joining vertex i to i + 1, as in the profile.
struct ShadingFigure {
    int count = 0;
    const float* x = nullptr;
    const float* y = nullptr;
    const float* link = nullptr;
};

// Where the sweep's lines go: the display's own screen points and levels, or
// (for a smaller picture on another page) every screen point moved to
// to + (point - from) * scale, and each level drawn in the colour given.
struct ShadingView {
    bool moved = false;
    float scale = 1, fromX = 0, fromY = 0, toX = 0, toY = 0;
    uint8_t colour[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    float x(float v) const { return toX + (v - fromX) * scale; }
    float y(float v) const { return toY + (v - fromY) * scale; }
};

// What the sweep needs, worked out from a figure and the settings.
struct ShadingScene {
    ShadingFigure figure;
    float stepAngle = 0;
    ShadingLight light{};
    ShadeScale scale{ShadingLight{}};
    std::vector<float> meanRadius, meanHeight;           // 1..figure.count-1
    std::vector<int16_t> backHalfOrder, frontHalfOrder;  // 1..figure.count-1
    // The segments of the two orders that show lines in the picture, in the
    // same order, each as segment * 8 + the bits of the lines it shows (see
    // shading.cpp). A line that a later one of the same angle draws again,
    // the same dots in the same colour, is covered by it whatever comes
    // between, and is left out of the painting (not out of drawShadedSweep,
    // nor of a trace).
    std::vector<uint32_t> backHalfShown, frontHalfShown;
    // The figure's points: vertices with the same coordinates, bit for bit,
    // have the same corners and colours at every angle and are worked out
    // as one point. Points 1.. in the order they first come; pointOf[i] is
    // vertex i's (i itself when no two vertices share a point).
    std::vector<float> pointR, pointH;
    std::vector<uint32_t> pointOf;
    std::vector<uint32_t> linkedSegments;  // when two share a point: the segments drawn, in order
    ShadingView view;                      // the display's own unless set after preparing
    // Where the picture goes on the screen (before any move of the view):
    // the axis where it lies on the sheet. Set by prepareShading() from the
    // profile's axis; the default moves nothing.
    ScreenPlacement place;
    // The profile in its axis' frame, when the figure is not the profile's
    // own arrays (an axis other than the default): the figure points into
    // these, so such a scene is moved, never copied.
    std::vector<float> meridianR, meridianH, meridianLink;
};

// Reads the profile (through its axis' frame; the solid's rings where a
// closed piece folds over the axis), the shading step and the contrast (at
// least 2 vertices).
ShadingScene prepareShading();
// The same for any figure (count >= 2; its arrays must outlive the scene).
ShadingScene prepareShading(const ShadingFigure& figure, float stepAngle, bool strongContrast);

using LineSink = void (*)(float x1, float y1, float x2, float y2, int colour);

// Draws the shaded solid from the back (90 degrees) to the front (270), left
// half and mirrored right half of every linked segment, through line.
void drawShadedSweep(const ShadingScene& scene, LineSink line);

// The same picture on the screen, the angles fromAngle <= theta <= toAngle
// of the sweep only (all of it by default): the same dots and, while a trace
// is written, the same drawLine calls in the same order. Without a trace the
// pool's threads paint runs of angles on layers of their own, laid on the
// screen in the sweep's order, so nearer lines still cover farther ones.
void paintShadedSweep(const ShadingScene& scene, float fromAngle = 90, float toAngle = 270);
void paintShadedSweep(const ShadingScene& scene, float fromAngle, float toAngle, WorkerPool& pool);

// The start-palette colour of each shade 0..7, darkest to brightest.
inline constexpr uint8_t kShadingColours[8] = {0, 1, 4, 5, 2, 3, 6, 7};
// Palette entries 1..7 as the seven shades (kShadingColours).
void setShadingPalette();
