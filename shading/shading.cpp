// The shaded solid display: the solid of revolution as short lines coloured
// by the distance of their midpoints from a point light, drawn back to front
// so nearer lines cover farther ones.
#include "shading/shading.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "animation/rotation.h"
#include "platform/services/platform.h"
#include "screen/keys.h"
#include "screen/layout.h"
#include "screen/mouse.h"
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

LineToDraw leftLine(const ShadingLight& light, const Corner& from, const Corner& to) {
    int colour = shadeColour(light, (from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2);
    return {from.screenX, from.screenY, to.screenX, to.screenY, colour};
}

LineToDraw mirroredLine(const ShadingLight& light, const Corner& from, const Corner& to) {
    int colour = shadeColour(light, (-from.x + -to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2);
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

// The lines of the patches at theta, in drawing order, into out (room for
// linesPerAngle); returns how many.
std::size_t angleLines(const ShadingScene& scene, float theta, StepCorners& corners, LineToDraw* out) {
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
    LineToDraw* next = out;
    for (int k = 1; k <= n - 1; ++k) {
        const int s = order[k];
        if (scene.linkFlag[s] != 1) continue;
        const Corner &p1 = atA[s], &p2 = atA[s + 1], &p3 = atB[s], &p4 = atB[s + 1];
        *next++ = leftLine(scene.light, p1, p2);
        *next++ = leftLine(scene.light, p2, p4);
        *next++ = leftLine(scene.light, p1, p3);
        *next++ = mirroredLine(scene.light, p1, p2);
        *next++ = mirroredLine(scene.light, p2, p4);
        *next++ = mirroredLine(scene.light, p1, p3);
    }
    return static_cast<std::size_t>(next - out);
}

// ---- painting in bands -------------------------------------------------------
// The angles go in chunks. For each chunk the threads first work out the
// angles' lines, each angle into its own slot, sorted there by the bands of
// rows they may touch; then each band's thread paints the chunk's lines that
// reach it, angle after angle in the slot's order. A dot is only ever
// written by its band's thread, in the sweep's order, so the picture is the
// serial one.

constexpr int kMinBandRows = 8;

struct AngleSlot {
    std::vector<LineToDraw> lines;   // room for linesPerAngle
    std::vector<uint8_t> firstBand, lastBand;  // per line
    std::vector<uint16_t> listed;    // line numbers, band after band
    std::vector<uint32_t> bandStart; // bands + 1 entries into listed
    std::vector<uint32_t> fill;      // bands, the next free place of each
    StepCorners corners;
    std::size_t count = 0;

    AngleSlot(std::size_t room, int vertexCount, int bands)
        : lines(room), firstBand(room), lastBand(room), listed(room * 2), bandStart(bands + 1), fill(bands),
          corners(vertexCount) {}
};

class BandPainter {
public:
    BandPainter(const ShadingScene& scene, WorkerPool& pool)
        : scene_(scene), pool_(pool), room_(linesPerAngle(scene)) {
        bands_ = std::min(3 * pool.threads(), kScreenHeight / kMinBandRows);
        bandRows_ = (kScreenHeight + bands_ - 1) / bands_;
        bands_ = (kScreenHeight + bandRows_ - 1) / bandRows_;
        for (int y = 0; y < kScreenHeight; ++y) bandOfRow_[y] = static_cast<uint8_t>(y / bandRows_);
        chunk_ = 8 * pool.threads();
        slots_.reserve(chunk_);
        for (int i = 0; i < chunk_; ++i) slots_.emplace_back(room_, scene.vertexCount, bands_);
    }

    void paint(const std::vector<float>& angles) {
        const int total = static_cast<int>(angles.size());
        for (int first = 0; first < total; first += chunk_) {
            const int count = std::min(chunk_, total - first);
            pool_.run(count, [&](int j) { workOut(slots_[j], angles[first + j]); });
            pool_.run(bands_, [&](int band) { paintBand(band, count); });
            std::size_t lines = 0;
            for (int j = 0; j < count; ++j) lines += slots_[j].count;
            noteLinesDrawn(lines);
        }
    }

private:
    // The first and last band a line's dots may fall in: its rows lie between
    // its end points' rows. A line with no dot on the plane's rows is in
    // none (first > last); one with ends beyond any number is in every band.
    void bandsOf(const LineToDraw& l, uint8_t& first, uint8_t& last) const {
        const float lo = std::min(l.y1, l.y2), hi = std::max(l.y1, l.y2);
        if (!(lo >= -1e6f && hi <= 1e6f)) {  // NaN, infinite or huge
            first = 0, last = static_cast<uint8_t>(bands_ - 1);
            return;
        }
        if (hi < -1 || lo > kScreenHeight) {
            first = 1, last = 0;
            return;
        }
        const int top = std::clamp(static_cast<int>(std::floor(lo)), 0, kScreenHeight - 1);
        const int bottom = std::clamp(static_cast<int>(std::ceil(hi)), 0, kScreenHeight - 1);
        first = bandOfRow_[top], last = bandOfRow_[bottom];
    }

    void workOut(AngleSlot& slot, float theta) const {
        const std::size_t n = angleLines(scene_, theta, slot.corners, slot.lines.data());
        slot.count = n;
        uint32_t* start = slot.bandStart.data();
        std::fill(start, start + bands_ + 1, 0);
        std::size_t listed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            uint8_t first, last;
            bandsOf(slot.lines[i], first, last);
            slot.firstBand[i] = first, slot.lastBand[i] = last;
            for (int b = first; b <= last; ++b) ++start[b + 1];
            listed += last >= first ? last - first + 1 : 0;
        }
        if (slot.listed.size() < listed) slot.listed.resize(listed);
        for (int b = 0; b < bands_; ++b) start[b + 1] += start[b];
        // Stable: within a band the lines keep the sweep's order.
        uint32_t* fill = slot.fill.data();
        for (int b = 0; b < bands_; ++b) fill[b] = start[b];
        for (std::size_t i = 0; i < n; ++i)
            for (int b = slot.firstBand[i]; b <= slot.lastBand[i]; ++b)
                slot.listed[fill[b]++] = static_cast<uint16_t>(i);
    }

    void paintBand(int band, int count) const {
        const int top = band * bandRows_;
        const int bottom = std::min(top + bandRows_, kScreenHeight) - 1;
        for (int j = 0; j < count; ++j) {
            const AngleSlot& slot = slots_[j];
            const uint32_t from = slot.bandStart[band], to = slot.bandStart[band + 1];
            drawLinesInRows(slot.lines.data(), slot.listed.data() + from, to - from, top, bottom);
        }
    }

    const ShadingScene& scene_;
    WorkerPool& pool_;
    std::size_t room_;
    int bands_ = 1, bandRows_ = kScreenHeight, chunk_ = 1;
    uint8_t bandOfRow_[kScreenHeight] = {};
    std::vector<AngleSlot> slots_;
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
    // Line numbers within an angle are 16 bits; a trace needs every line in
    // order through the one service.
    const bool banded = pool.threads() > 1 && !drawingTraced() && linesPerAngle(scene) <= 65535;
    if (banded) {
        BandPainter(scene, pool).paint(angles);
        return;
    }
    StepCorners corners(scene.vertexCount);
    std::vector<LineToDraw> lines(linesPerAngle(scene));
    for (float theta : angles) drawLines(lines.data(), angleLines(scene, theta, corners, lines.data()));
}

namespace {

// The one button of the display, in the lower left corner.
const Button& returnButton() {
    static const Button button{{0, 384, 135, 399}, 'B', 25, 1, "描画画面に戻る"_sj, "[B]"_sj};
    return button;
}

void drawReturnButton() {
    const Button& b = returnButton();
    fillBox(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, 3);
    drawBox(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, 6);
    setTextColor(7);
    moveTextCursor(b.row, b.column);
    printText(b.label);
    setTextColor(6);
    printText(b.hint);
}

// Waits for [B] or a left click released on the return button. Other keys
// are read and dropped, the right button is ignored.
void waitForReturn() {
    for (;;) {
        std::string key;
        mouseShowCursor();
        MouseState mouse;
        do {
            key = readKey();
            mouse = mouseGetState();
        } while (!isCommandKey(key, returnButton().key) && mouse.left == 0);
        const bool wasDown = mouse.left != 0;
        // One more look at the mouse even after a key, then on to the release.
        mouse = mouseWaitForRelease(mouseGetState());
        mouseHideCursor();
        const bool releasedOnButton = wasDown && returnButton().rect.contains(mouse.x, mouse.y);
        if (releasedOnButton || isCommandKey(key, returnButton().key)) return;
    }
}

}  // namespace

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
    drawReturnButton();
    waitForReturn();
    resetPalette();
}
