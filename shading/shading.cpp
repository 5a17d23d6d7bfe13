// The shaded solid display: the solid of revolution as short lines coloured
// by the distance of their midpoints from a point light, drawn back to front
// so nearer lines cover farther ones.
#include "shading/shading.h"

#include <cmath>
#include <string>

#include "animation/rotation.h"
#include "platform/services/platform.h"
#include "screen/page.h"
#include "state/globals.h"

ShadingLight shadingLight(float referenceRadius, float referenceTop, float referenceBottom) {
    const float r = referenceRadius;
    const float mid = (referenceTop + referenceBottom) / 2;
    ShadingLight light{};
    light.x = -3 * r;
    light.y = mid + 3 * (referenceTop - mid);
    light.z = -3 * r;

    const float root2 = std::sqrt(2.0f);
    // Nearest point of the box's top rim to the light, farthest of its bottom.
    const float nearX = -r * root2 / 2, nearY = referenceTop, nearZ = -r * root2 / 2;
    const float farX = r * root2 / 2, farY = referenceBottom, farZ = r * root2 / 2;
    auto distanceSq = [&](float x, float y, float z) {
        float dx = x - light.x, dy = y - light.y, dz = z - light.z;
        return dx * dx + dy * dy + dz * dz;
    };
    light.nearDistanceSq = distanceSq(nearX, nearY, nearZ);
    light.farDistanceSq = distanceSq(farX, farY, farZ);
    light.levelWidth = (light.farDistanceSq - light.nearDistanceSq) / 7;
    return light;
}

// Level 7 is nearest the light. A zero scale (every vertex on the axis at one
// height) shows everything at 7. Levels outside 0..7 count by their lowest
// three bits, so 8 draws black; a level that is not a finite number (from
// absurd figure data) draws black too.
int shadeColour(const ShadingLight& light, float x, float y, float z) {
    if (light.levelWidth == 0) return 7;
    float dx = x - light.x, dy = y - light.y, dz = z - light.z;
    float distanceSq = dx * dx + dy * dy + dz * dz;
    float quotient = (distanceSq - light.nearDistanceSq) / light.levelWidth;
    // Below 2^23 the floor and 7 - floor are exact as whole numbers.
    if (quotient > -8388608.0f && quotient < 8388608.0f) {
        int whole = static_cast<int>(quotient);  // towards zero
        if (static_cast<float>(whole) > quotient) --whole;
        return (7 - whole) & 7;
    }
    float level = 7 - std::floor(quotient);
    if (!std::isfinite(level)) return 0;
    float bits = std::fmod(level, 8.0f);  // exact, with the sign of level
    if (bits < 0) bits += 8;
    return static_cast<int>(bits);
}

namespace {

// Exchange sort over positions 1..n: an entry that comes strictly before the
// one standing at position i is swapped into it.
template <class Before>
void exchangeSort(std::vector<int16_t>& order, int n, Before before) {
    for (int i = 1; i <= n - 1; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (before(order[j], order[i])) std::swap(order[i], order[j]);
}

struct Corner {
    float x, y, z;           // point of the solid
    float screenX, screenY;  // its screen point
    float mirroredScreenX;   // screen x of the point with x negated
};

Corner corner(float radius, float height, float cosAngle, float sinAngle) {
    Corner c;
    c.x = radius * cosAngle;
    c.y = height;
    c.z = radius * sinAngle;
    ScreenPoint s = viewProjection(c.x, c.y, c.z);
    c.screenX = s.x;
    c.screenY = s.y;
    // The mirror image shares the depth and so the screen y.
    const float depth = c.z + eyeDistance;
    c.mirroredScreenX = projectionScale * -c.x / depth + axisScreenX;
    return c;
}

void drawLeftLine(const ShadingLight& light, LineSink line, const Corner& from, const Corner& to) {
    int colour = shadeColour(light, (from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2);
    line(from.screenX, from.screenY, to.screenX, to.screenY, colour);
}

void drawMirroredLine(const ShadingLight& light, LineSink line, const Corner& from,
                      const Corner& to) {
    int colour = shadeColour(light, (-from.x + -to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2);
    line(from.mirroredScreenX, from.screenY, to.mirroredScreenX, to.screenY, colour);
}

}  // namespace

ShadingScene prepareShading() {
    return prepareShading({state::pointIndex(), state::vertexX, state::vertexY, state::linkFlag},
                          stepAngleTable[state::shadingStepIndex], state::strongContrast != 0);
}

ShadingScene prepareShading(const ShadingFigure& figure, float stepAngle, bool strongContrast) {
    ShadingScene scene;
    const int n = figure.count;
    const float *x = figure.x, *y = figure.y;
    scene.figure = figure;
    scene.vertexCount = n;
    scene.stepAngle = stepAngle;
    const int segments = n - 1;

    scene.meanRadius.assign(segments + 1, 0);
    scene.meanHeight.assign(segments + 1, 0);
    scene.backHalfOrder.assign(segments + 1, 0);
    scene.frontHalfOrder.assign(segments + 1, 0);
    for (int s = 1; s <= segments; ++s) {
        scene.meanRadius[s] = (x[s] + x[s + 1]) / 2;
        scene.meanHeight[s] = (y[s] + y[s + 1]) / 2;
        scene.backHalfOrder[s] = static_cast<int16_t>(s);
        scene.frontHalfOrder[s] = static_cast<int16_t>(s);
    }

    float radius = 300, top = 120, bottom = -120;
    if (strongContrast) {
        radius = 0;
        top = -9999;
        bottom = 9999;
        for (int i = 1; i <= n; ++i) {
            if (x[i] > radius) radius = x[i];
            if (y[i] > top) top = y[i];
            if (y[i] < bottom) bottom = y[i];
        }
    }
    scene.light = shadingLight(radius, top, bottom);

    if (n >= 3) {
        const std::vector<float>& r = scene.meanRadius;
        const std::vector<float>& h = scene.meanHeight;
        // Behind the axis the outer segments lie further back, in front the
        // inner ones; for equal radius the lower segment comes first.
        exchangeSort(scene.backHalfOrder, segments, [&](int a, int b) {
            return r[a] > r[b] || (r[a] == r[b] && h[a] < h[b]);
        });
        exchangeSort(scene.frontHalfOrder, segments, [&](int a, int b) {
            return r[a] < r[b] || (r[a] == r[b] && h[a] < h[b]);
        });
    }
    return scene;
}

void drawShadedSweep(const ShadingScene& scene, LineSink line, float lastAngle) {
    const float pi = 3.14159f;
    const float step = scene.stepAngle;
    const int n = scene.vertexCount;
    const ShadingFigure& figure = scene.figure;
    // Every vertex at the two angles of the current step; a vertex shared by
    // two segments is worked out once, to the same values.
    std::vector<Corner> atA(n + 1), atB(n + 1);
    for (float theta = 90; theta <= lastAngle; theta += step) {
        const std::vector<int16_t>& order = theta < 180 ? scene.backHalfOrder : scene.frontHalfOrder;
        const float a = theta * pi / 180;
        const float b = (theta + step) * pi / 180;
        const float cosA = std::cos(a), sinA = std::sin(a);
        const float cosB = std::cos(b), sinB = std::sin(b);
        for (int i = 1; i <= n; ++i) {
            atA[i] = corner(figure.x[i], figure.y[i], cosA, sinA);
            atB[i] = corner(figure.x[i], figure.y[i], cosB, sinB);
        }
        for (int k = 1; k <= n - 1; ++k) {
            const int s = order[k];
            if (figure.link[s] != 1) continue;
            const Corner &p1 = atA[s], &p2 = atA[s + 1], &p3 = atB[s], &p4 = atB[s + 1];
            drawLeftLine(scene.light, line, p1, p2);
            drawLeftLine(scene.light, line, p2, p4);
            drawLeftLine(scene.light, line, p1, p3);
            drawMirroredLine(scene.light, line, p1, p2);
            drawMirroredLine(scene.light, line, p2, p4);
            drawMirroredLine(scene.light, line, p1, p3);
        }
    }
}

void setShadingPalette() {
    setPalette(1, 1);
    setPalette(2, 4);
    setPalette(3, 5);
    setPalette(4, 2);
    setPalette(5, 3);
    setPalette(6, 6);
    setPalette(7, 7);
}

void shadedSolidDisplay() {
    if (state::pointIndex() < 2) return;
    const ShadingScene scene = prepareShading();
    clearScreen();
    setShadingPalette();
    drawShadedSweep(scene, &drawLine);
    showReturnButtonAndWait(kShadedPageStyle);
    resetPalette();
}
