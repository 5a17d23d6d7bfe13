// The shaded solid display: the solid of revolution as short lines coloured
// by the distance of their midpoints from a point light, drawn back to front
// so nearer lines cover farther ones.
#include "shading/shading.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <cmath>
#include <string>

#include "animation/rotation.h"
#include "platform/services/platform.h"
#include "screen/page.h"
#include "shading/worker_pool.h"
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

ShadeScale::ShadeScale(const ShadingLight& light) : light_(light) {
    // The quotient rises with the distance (one subtraction and one division
    // by a positive width, each rounded monotonically), so each level starts
    // at one least float, found by halving the range of float bit patterns.
    inverseWidth_ = 1 / light.levelWidth;
    const bool rising = light.levelWidth > 0 && std::isfinite(inverseWidth_) && std::isfinite(light.levelWidth) &&
                        std::isfinite(light.nearDistanceSq);
    for (int k = 0; k < kSteps; ++k) {
        if (!rising) {
            least_[k] = 0;  // every distance goes the long way
            continue;
        }
        const float whole = static_cast<float>(kLowest + k);
        uint32_t lo = 0, hi = 0x7f800000u;  // 0 .. infinity
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            const float distanceSq = std::bit_cast<float>(mid);
            const float quotient = (distanceSq - light.nearDistanceSq) / light.levelWidth;
            if (quotient >= whole) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        least_[k] = std::bit_cast<float>(lo);
    }
    if (!rising) least_[kSteps - 1] = 0;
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

[[gnu::always_inline]] inline LineToDraw leftLine(const ShadeScale& light, const Corner& from, const Corner& to) {
    int colour = light.colour((from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2);
    return {from.screenX, from.screenY, to.screenX, to.screenY, colour};
}

[[gnu::always_inline]] inline LineToDraw mirroredLine(const ShadeScale& light, const Corner& from, const Corner& to) {
    int colour = light.colour((-from.x + -to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2);
    return {from.mirroredScreenX, from.screenY, to.mirroredScreenX, to.screenY, colour};
}

// The angles of the sweep, added up step by step from 90 as the sweep goes.
std::vector<float> sweepAngles(float step, float fromAngle, float toAngle) {
    std::vector<float> angles;
    for (float theta = 90; theta <= 270; theta += step)
        if (theta >= fromAngle && theta <= toAngle) angles.push_back(theta);
    return angles;
}

// Lines of one angle at most: six for every segment.
std::size_t linesPerAngle(const ShadingScene& scene) {
    return 6 * static_cast<std::size_t>(std::max(scene.vertexCount - 1, 0));
}

// Every vertex at the two angles of one step: a vertex shared by two
// segments is worked out once, to the same values.
struct StepCorners {
    std::vector<Corner> atA, atB;
    explicit StepCorners(int vertexCount) : atA(vertexCount + 1), atB(vertexCount + 1) {}
};

// The lines of the patches at theta, in drawing order, each handed to put.
template <class Put>
[[gnu::always_inline]] inline void angleLines(const ShadingScene& scene, float theta, StepCorners& corners, Put&& put) {
    const float pi = 3.14159f;
    const float step = scene.stepAngle;
    const int n = scene.vertexCount;
    const std::vector<int16_t>& order = theta < 180 ? scene.backHalfOrder : scene.frontHalfOrder;
    const float a = theta * pi / 180;
    const float b = (theta + step) * pi / 180;
    const float cosA = std::cos(a), sinA = std::sin(a);
    const float cosB = std::cos(b), sinB = std::sin(b);
    Corner* atA = corners.atA.data();
    Corner* atB = corners.atB.data();
    for (int i = 1; i <= n; ++i) {
        atA[i] = corner(scene.vertexX[i], scene.vertexY[i], cosA, sinA);
        atB[i] = corner(scene.vertexX[i], scene.vertexY[i], cosB, sinB);
    }
    const ShadeScale& scale = scene.scale;
    for (int k = 1; k <= n - 1; ++k) {
        const int s = order[k];
        if (scene.linkFlag[s] != 1) continue;
        const Corner &p1 = atA[s], &p2 = atA[s + 1], &p3 = atB[s], &p4 = atB[s + 1];
        put(leftLine(scale, p1, p2));
        put(leftLine(scale, p2, p4));
        put(leftLine(scale, p1, p3));
        put(mirroredLine(scale, p1, p2));
        put(mirroredLine(scale, p2, p4));
        put(mirroredLine(scale, p1, p3));
    }
}

// The lines at theta into out (room for linesPerAngle); returns how many.
std::size_t angleLines(const ShadingScene& scene, float theta, StepCorners& corners, LineToDraw* out) {
    LineToDraw* next = out;
    angleLines(scene, theta, corners, [&next](const LineToDraw& l) { *next++ = l; });
    return static_cast<std::size_t>(next - out);
}

// ---- painting in bands -------------------------------------------------------
// The angles go in chunks. For each chunk the threads first work out the
// angles' lines, each angle into slots of its own, one for each band of rows
// the line may touch; then each band's thread paints its slots, angle after
// angle, each in the sweep's order. A dot is only ever written by its band's
// thread, in the sweep's order, so the picture is the serial one.

class BandPainter {
public:
    BandPainter(const ShadingScene& scene, WorkerPool& pool) : scene_(scene), pool_(pool), room_(linesPerAngle(scene)) {
        // More bands than threads, so that a band of few lines leaves its
        // thread free for another; not so thin that many lines cross two.
        bands_ = std::min(2 * pool.threads(), kScreenHeight / kMinBandRows);
        bandRows_ = (kScreenHeight + bands_ - 1) / bands_;
        bands_ = (kScreenHeight + bandRows_ - 1) / bandRows_;
        for (int y = 0; y <= kScreenHeight; ++y)
            bandOfRow_[y] = static_cast<uint8_t>(std::min(y, kScreenHeight - 1) / bandRows_);
        chunk_ = 4 * pool.threads();
        // Made once, never cleared: only what is written is read.
        slots_.reset(new LineToDraw[std::size_t(chunk_) * bands_ * room_]);
        counts_.assign(std::size_t(chunk_) * bands_, 0);
        lines_.assign(chunk_, 0);
        for (int i = 0; i < chunk_; ++i) corners_.emplace_back(scene.vertexCount);
    }

    void paint(const std::vector<float>& angles) {
        const int total = static_cast<int>(angles.size());
        for (int first = 0; first < total; first += chunk_) {
            const int count = std::min(chunk_, total - first);
            pool_.run(count, [&](int j) { workOut(j, angles[first + j]); });
            pool_.run(bands_, [&](int band) { paintBand(band, count); });
            std::size_t lines = 0;
            for (int j = 0; j < count; ++j) lines += lines_[j];
            noteLinesDrawn(lines);
        }
    }

private:
    static constexpr int kMinBandRows = 8;

    LineToDraw* slot(int j, int band) const { return slots_.get() + (std::size_t(j) * bands_ + band) * room_; }

    void workOut(int j, float theta) {
        uint32_t* count = &counts_[std::size_t(j) * bands_];
        std::fill(count, count + bands_, 0);
        LineToDraw* first = slot(j, 0);
        const std::size_t room = room_;
        const uint8_t* bandOfRow = bandOfRow_;
        const int lastBand = bands_ - 1;
        std::size_t& lines = lines_[j];
        lines = 0;
        angleLines(scene_, theta, corners_[j], [&](const LineToDraw& l) {
            ++lines;
            // The line's dots lie in the rows from the nearest whole numbers
            // of its ends' y, so from floor(low) to floor(high) + 1.
            const float lo = std::min(l.y1, l.y2), hi = std::max(l.y1, l.y2);
            int from, to;
            if (lo >= 0 && hi < kScreenHeight) {
                from = bandOfRow[static_cast<int>(lo)];
                to = bandOfRow[static_cast<int>(hi) + 1];
            } else if (hi < -1 || lo > kScreenHeight) {
                return;  // no dot on the plane's rows
            } else {
                from = 0, to = lastBand;  // partly or wholly off, NaN: every band clips it
                if (lo >= 0) from = bandOfRow[std::min(static_cast<int>(lo), kScreenHeight)];
                if (hi < kScreenHeight && hi >= -1) to = bandOfRow[static_cast<int>(hi + 1)];
            }
            first[std::size_t(from) * room + count[from]++] = l;
            for (int b = from + 1; b <= to; ++b) first[std::size_t(b) * room + count[b]++] = l;
        });
    }

    void paintBand(int band, int count) const {
        const int top = band * bandRows_;
        const int bottom = std::min(top + bandRows_, kScreenHeight) - 1;
        for (int j = 0; j < count; ++j)
            drawLinesInRows(slot(j, band), counts_[std::size_t(j) * bands_ + band], top, bottom);
    }

    const ShadingScene& scene_;
    WorkerPool& pool_;
    std::size_t room_;
    int bands_ = 1, bandRows_ = kScreenHeight, chunk_ = 1;
    uint8_t bandOfRow_[kScreenHeight + 1] = {};
    std::unique_ptr<LineToDraw[]> slots_;  // chunk x bands x room
    std::vector<uint32_t> counts_;         // chunk x bands
    std::vector<StepCorners> corners_;     // chunk
    std::vector<std::size_t> lines_;       // chunk: the lines of each angle
};

}  // namespace

ShadingScene prepareShading() {
    ShadingScene scene;
    const int n = state::pointIndex();
    scene.vertexCount = n;
    scene.stepAngle = stepAngleTable[state::shadingStepIndex];
    const int segments = n - 1;

    scene.vertexX.assign(state::vertexX, state::vertexX + n + 1);
    scene.vertexY.assign(state::vertexY, state::vertexY + n + 1);
    scene.linkFlag.assign(state::linkFlag, state::linkFlag + n + 1);
    scene.meanRadius.assign(segments + 1, 0);
    scene.meanHeight.assign(segments + 1, 0);
    scene.backHalfOrder.assign(segments + 1, 0);
    scene.frontHalfOrder.assign(segments + 1, 0);
    for (int s = 1; s <= segments; ++s) {
        scene.meanRadius[s] = (state::vertexX[s] + state::vertexX[s + 1]) / 2;
        scene.meanHeight[s] = (state::vertexY[s] + state::vertexY[s + 1]) / 2;
        scene.backHalfOrder[s] = static_cast<int16_t>(s);
        scene.frontHalfOrder[s] = static_cast<int16_t>(s);
    }

    float radius = 300, top = 120, bottom = -120;
    if (state::strongContrast != 0) {
        radius = 0;
        top = -9999;
        bottom = 9999;
        for (int i = 1; i <= n; ++i) {
            if (state::vertexX[i] > radius) radius = state::vertexX[i];
            if (state::vertexY[i] > top) top = state::vertexY[i];
            if (state::vertexY[i] < bottom) bottom = state::vertexY[i];
        }
    }
    scene.light = shadingLight(radius, top, bottom);
    scene.scale = ShadeScale(scene.light);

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

void drawShadedSweep(const ShadingScene& scene, LineSink line) {
    StepCorners corners(scene.vertexCount);
    std::vector<LineToDraw> lines(linesPerAngle(scene));
    for (float theta : sweepAngles(scene.stepAngle, 90, 270)) {
        const std::size_t n = angleLines(scene, theta, corners, lines.data());
        for (std::size_t i = 0; i < n; ++i) line(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, lines[i].colour);
    }
}

void paintShadedSweep(const ShadingScene& scene, float fromAngle, float toAngle) {
    paintShadedSweep(scene, fromAngle, toAngle, WorkerPool::shared());
}

void paintShadedSweep(const ShadingScene& scene, float fromAngle, float toAngle, WorkerPool& pool) {
    const std::vector<float> angles = sweepAngles(scene.stepAngle, fromAngle, toAngle);
    // A trace needs every line in order through the one service.
    const bool banded = pool.threads() > 1 && !drawingTraced();
    if (banded) {
        BandPainter(scene, pool).paint(angles);
        return;
    }
    StepCorners corners(scene.vertexCount);
    std::vector<LineToDraw> lines(linesPerAngle(scene));
    for (float theta : angles) drawLines(lines.data(), angleLines(scene, theta, corners, lines.data()));
}

void shadedSolidDisplay() {
    if (state::pointIndex() < 2) return;
    const ShadingScene scene = prepareShading();
    clearScreen();
    setPalette(1, 1);
    setPalette(2, 4);
    setPalette(3, 5);
    setPalette(4, 2);
    setPalette(5, 3);
    setPalette(6, 6);
    setPalette(7, 7);
    paintShadedSweep(scene);
    showReturnButtonAndWait(kShadedPageStyle);
    resetPalette();
}
