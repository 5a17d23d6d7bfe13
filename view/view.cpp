/*
 * Projects a point of the solid to screen dots by dividing its offset from the eye by its depth.
 */
#include "view/view.h"

// The depth must not be zero, so z has to stay off -eyeDistance. Screen y grows downward, hence
// the minus: the point (0, 0, 0) lands at -875 + 3920 * 1080 / 4000 = 183.4.
ScreenPoint viewProjection(float x, float y, float z) {
    float depth = z + eyeDistance;
    float screenX = projectionScale * x / depth + kAxisScreenX;
    float screenY = horizonScreenY - projectionScale * (y - eyeHeight) / depth;
    return {screenX, screenY};
}
