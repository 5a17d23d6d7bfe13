#pragma once

#include <cstdint>
#include <vector>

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

// What the sweep needs, worked out from the profile and the settings; the
// sweep reads nothing else.
struct ShadingScene {
    int vertexCount = 0;
    float stepAngle = 0;
    ShadingLight light{};
    std::vector<float> vertexX, vertexY, linkFlag;       // 1..vertexCount, the profile's
    std::vector<float> meanRadius, meanHeight;          // 1..vertexCount-1
    std::vector<int16_t> backHalfOrder, frontHalfOrder;  // 1..vertexCount-1
};

// Reads the profile, the shading step and the contrast (vertexCount >= 2).
ShadingScene prepareShading();

using LineSink = void (*)(float x1, float y1, float x2, float y2, int colour);

// Draws the shaded solid from the back (90 degrees) to the front (270), left
// half and mirrored right half of every linked segment, through line.
void drawShadedSweep(const ShadingScene& scene, LineSink line);

// The same picture on the screen, the angles fromAngle <= theta <= toAngle
// of the sweep only (all of it by default): the same dots and, while a trace
// is written, the same drawLine calls in the same order. Without a trace the
// lines are worked out and painted by the pool's threads, in bands of rows,
// each band in the sweep's order, so nearer lines still cover farther ones.
void paintShadedSweep(const ShadingScene& scene, float fromAngle = 90, float toAngle = 270);
void paintShadedSweep(const ShadingScene& scene, float fromAngle, float toAngle, WorkerPool& pool);
