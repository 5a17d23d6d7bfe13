#pragma once

#include <cstdint>
#include <vector>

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

// A figure to sweep: vertices 1..count of the arrays (element 0 unused), the
// link flag 1 joining vertex i to i + 1, as in the profile.
struct ShadingFigure {
    int count = 0;
    const float* x = nullptr;
    const float* y = nullptr;
    const float* link = nullptr;
};

// What the sweep needs, worked out from a figure and the settings.
struct ShadingScene {
    ShadingFigure figure;
    int vertexCount = 0;
    float stepAngle = 0;
    ShadingLight light{};
    std::vector<float> meanRadius, meanHeight;          // 1..vertexCount-1
    std::vector<int16_t> backHalfOrder, frontHalfOrder;  // 1..vertexCount-1
};

// Reads the profile, the shading step and the contrast (vertexCount >= 2).
ShadingScene prepareShading();
// The same for any figure (count >= 2; its arrays must outlive the scene).
ShadingScene prepareShading(const ShadingFigure& figure, float stepAngle, bool strongContrast);

using LineSink = void (*)(float x1, float y1, float x2, float y2, int colour);

// Draws the shaded solid from the back (90 degrees) to the front, left half
// and mirrored right half of every linked segment, through line. The last
// angle is 270 for the whole solid; 180 - step ends the sweep at the plane
// through the axis square to the view, leaving the back half.
void drawShadedSweep(const ShadingScene& scene, LineSink line, float lastAngle = 270);

// Palette entries 1..7 as the seven shades, darkest to brightest.
void setShadingPalette();
