#include "animation/rotation.h"

ScreenPoint viewProjection(float x, float y, float z) { return {x, y + z}; }

void rotationAnimation() {}
