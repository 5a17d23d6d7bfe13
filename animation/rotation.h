#pragma once

struct ScreenPoint {
    float x;
    float y;
};

// Perspective mapping of a point of the solid to screen dots, shared by the
// rotation animation and the shaded display.
ScreenPoint viewProjection(float x, float y, float z);

// Command code 2.
void rotationAnimation();
