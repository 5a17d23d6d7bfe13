// The screen, note, fatal-error and mouse-driver services over the shared
// screen model, and the backend they run on.
#include "platform/platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/pacing.h"
#include "platform/screen_model.h"
#include "platform/trace.h"

// ---- backend ---------------------------------------------------------------

namespace {

// Stands in until an executable installs its backend: no input, no output.
class NullBackend : public Backend {
public:
    void present(const Frame&) override {}
    bool takeKey(std::string&) override { return false; }
    PointerState takePointer() override { return {}; }
    void warpPointer(int, int) override {}
    void setPointerVisible(bool) override {}
    void waitInput(int) override {}
    void playTone(double, double, double) override {}
    uint64_t clockMs() override { return 0; }
    void sleepMs(int) override {}
    bool interactive() const override { return false; }
    void acknowledgeFatal() override {}
};

NullBackend nullBackend;
Backend* current = &nullBackend;
StateDumper stateDumper = nullptr;

void resetMouseDriver();

}  // namespace

// A new backend is a new machine: pacing and the mouse driver start afresh.
void installBackend(Backend* b) {
    current = b ? b : &nullBackend;
    pacing::reset();
    resetMouseDriver();
}

Backend& backend() { return *current; }

void setStateDumper(StateDumper dumper) { stateDumper = dumper; }

std::string stateJson() { return stateDumper ? stateDumper() : std::string("{}\n"); }

// ---- pacing ----------------------------------------------------------------

namespace pacing {

bool interactive = false;
bool dirty = false;
bool drewSinceInput = false;
unsigned opsUntilClockCheck = 1;

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr unsigned kOpsPerClockCheck = 2048;
double nextFrameMs = 0;
double nextStepMs = 0;
int idleStreak = 0;
// Empty polls sleep only once nothing has happened for this long: a wait
// loop reaches it at once, while a drawing that polls between steps that
// happen to draw nothing (the animation's first step of a cut profile) never
// does.
constexpr double kSpinMs = 3;
double lastActivityMs = 0;
uint32_t frameBuffer[kScreenWidth * kScreenHeight];
}  // namespace

void reset() {
    interactive = backend().interactive();
    dirty = true;
    drewSinceInput = false;
    opsUntilClockCheck = kOpsPerClockCheck;
    nextFrameMs = 0;
    nextStepMs = 0;
    idleStreak = 0;
    lastActivityMs = 0;
}

void presentNow() {
    screenModel().compose(frameBuffer);
    backend().present(Frame{frameBuffer, screenModel().pointerVisible});
    dirty = false;
    nextFrameMs = static_cast<double>(backend().clockMs()) + kFrameMs;
}

void frameCheck() {
    opsUntilClockCheck = kOpsPerClockCheck;
    if (dirty && static_cast<double>(backend().clockMs()) >= nextFrameMs) presentNow();
}

void noteInput(bool gotSomething) {
    if (!interactive) return;
    bool idle = !gotSomething && !drewSinceInput;
    drewSinceInput = false;
    idleStreak = idle ? idleStreak + 1 : 0;
    double now = static_cast<double>(backend().clockMs());
    if (!idle) lastActivityMs = now;
    if (dirty && now >= nextFrameMs) {
        presentNow();
        now = static_cast<double>(backend().clockMs());
    }
    // Empty polls in a row with nothing drawn between, for a few ms: the
    // program is waiting for input, so sleep until an event or the next frame.
    if (idleStreak >= 2 && now - lastActivityMs >= kSpinMs) {
        double until = dirty ? nextFrameMs - now : 16.0;
        int ms = static_cast<int>(std::ceil(std::clamp(until, 1.0, 16.0)));
        backend().waitInput(ms);
    }
}

}  // namespace pacing

void presentAnimationStep() {
    if (!pacing::interactive) return;
    pacing::presentNow();
    double now = static_cast<double>(backend().clockMs());
    if (pacing::nextStepMs > now) {
        backend().sleepMs(static_cast<int>(std::ceil(pacing::nextStepMs - now)));
        now = pacing::nextStepMs;
    }
    pacing::nextStepMs = now + pacing::kFrameMs;
}

// ---- screen ----------------------------------------------------------------

namespace {

constexpr double kFar = 0x1p60;  // coordinates beyond this are clipped first

inline uint8_t colourNumber(int colour) { return static_cast<uint8_t>(colour & 7); }

inline void plot(int64_t x, int64_t y, uint8_t c) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) screenModel().plane[y][x] = c;
}

// Liang-Barsky clip of a segment to the square |v| <= limit.
bool clipToSquare(double& x1, double& y1, double& x2, double& y2, double limit) {
    double t0 = 0, t1 = 1;
    double dx = x2 - x1, dy = y2 - y1;
    auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    if (!edge(-dx, x1 + limit) || !edge(dx, limit - x1) || !edge(-dy, y1 + limit) ||
        !edge(dy, limit - y1))
        return false;
    // The cut points lie on the square up to rounding, which may carry them
    // a hair outside it: clamp rather than lose the segment.
    auto cut = [limit](double v) { return std::clamp(std::nearbyint(v), -limit, limit); };
    double nx1 = cut(x1 + t0 * dx), ny1 = cut(y1 + t0 * dy);
    double nx2 = cut(x1 + t1 * dx), ny2 = cut(y1 + t1 * dy);
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
    return true;
}

// A line wholly on the plane: the same dots as the general case below,
// stepping a pointer with no branch per dot.
inline void planeLine(int x1, int y1, int x2, int y2, uint8_t c) {
    int dx = x2 - x1, dy = y2 - y1;
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -kScreenWidth : kScreenWidth;
    bool xMajor = adx >= ady;
    int n = xMajor ? adx : ady, b = xMajor ? ady : adx;
    int stepA = xMajor ? stepX : stepY, stepM = xMajor ? stepY : stepX;
    uint8_t* p = &screenModel().plane[y1][x1];
    // r - 2A, kept below zero: one add, one subtract and two selects a dot.
    int twoA = 2 * n, twoB = 2 * b, r = -n;
    int diagonal = stepA + stepM;
    // The pointer steps only between dots, so it never leaves the plane.
    *p = c;
    for (int t = 0; t < n; ++t) {
        r += twoB;
        int under = r - twoA;
        bool over = r >= 0;
        p += over ? diagonal : stepA;
        r = over ? under : r;
        *p = c;
    }
}

// The line's dots: stepping t = 0..A along the major axis from (x1, y1), the
// minor coordinate advances by floor((2tB + A) / 2A) with B the minor
// extent. Dots off the plane are skipped by computing the first and last t
// on it, so far-away end points cost nothing.
void rasterLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t c) {
    bool onPlane = x1 >= 0 && x1 < kScreenWidth && y1 >= 0 && y1 < kScreenHeight && x2 >= 0 &&
                   x2 < kScreenWidth && y2 >= 0 && y2 < kScreenHeight;
    if (onPlane) {
        planeLine(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2), c);
        return;
    }
    int64_t dx = x2 - x1, dy = y2 - y1;
    bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int64_t a0 = xMajor ? x1 : y1, m0 = xMajor ? y1 : x1;
    int64_t dA = xMajor ? dx : dy, dM = xMajor ? dy : dx;
    int sa = dA < 0 ? -1 : 1, sm = dM < 0 ? -1 : 1;
    int64_t A = dA < 0 ? -dA : dA, B = dM < 0 ? -dM : dM;
    int64_t sizeA = xMajor ? kScreenWidth : kScreenHeight;
    int64_t sizeM = xMajor ? kScreenHeight : kScreenWidth;

    if (A == 0) {
        plot(x1, y1, c);
        return;
    }

    using i128 = __int128;
    // t range where the major coordinate is on the plane.
    int64_t tlo, thi;
    if (sa > 0) {
        tlo = std::max<int64_t>(0, -a0);
        thi = std::min<int64_t>(A, sizeA - 1 - a0);
    } else {
        tlo = std::max<int64_t>(0, a0 - (sizeA - 1));
        thi = std::min<int64_t>(A, a0);
    }
    if (tlo > thi) return;
    // Narrow it to where the minor offset q(t) keeps the minor coordinate on
    // the plane: q in [qlo, qhi].
    int64_t qlo = sm > 0 ? -m0 : m0 - (sizeM - 1);
    int64_t qhi = sm > 0 ? sizeM - 1 - m0 : m0;
    if (qhi < 0 || qlo > B) return;
    if (B == 0) {
        if (qlo > 0 || qhi < 0) return;
    } else {
        auto ceilDiv = [](i128 p, i128 q) { return p >= 0 ? (p + q - 1) / q : -((-p) / q); };
        // q(t) >= k  <=>  t >= ceil((2Ak - A) / 2B)
        if (qlo > 0) tlo = std::max<int64_t>(tlo, static_cast<int64_t>(ceilDiv(i128(2) * A * qlo - A, i128(2) * B)));
        // q(t) <= k  <=>  t <= ceil((2A(k+1) - A) / 2B) - 1
        if (qhi < B) thi = std::min<int64_t>(thi, static_cast<int64_t>(ceilDiv(i128(2) * A * (qhi + 1) - A, i128(2) * B) - 1));
        if (tlo > thi) return;
    }
    i128 num = i128(2) * tlo * B + A;
    i128 twoA = i128(2) * A;
    int64_t q = static_cast<int64_t>(num / twoA);
    i128 r = num % twoA;
    int64_t a = a0 + sa * tlo;
    for (int64_t t = tlo; t <= thi; ++t) {
        int64_t m = m0 + sm * q;
        if (xMajor) {
            plot(a, m, c);
        } else {
            plot(m, a, c);
        }
        a += sa;
        r += 2 * B;
        if (r >= twoA) {
            r -= twoA;
            ++q;
        }
    }
}

void lineDots(double x1, double y1, double x2, double y2, uint8_t c) {
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
    x1 = std::nearbyint(x1), y1 = std::nearbyint(y1);
    x2 = std::nearbyint(x2), y2 = std::nearbyint(y2);
    if (std::fabs(x1) > kFar || std::fabs(y1) > kFar || std::fabs(x2) > kFar || std::fabs(y2) > kFar) {
        // An infinite end point stands for a very far one in its direction.
        auto finite = [](double& v) {
            if (std::isinf(v)) v = v > 0 ? 1e300 : -1e300;
        };
        finite(x1), finite(y1), finite(x2), finite(y2);
        if (!clipToSquare(x1, y1, x2, y2, kFar)) return;
    }
    rasterLine(static_cast<int64_t>(x1), static_cast<int64_t>(y1), static_cast<int64_t>(x2),
               static_cast<int64_t>(y2), c);
}

// A coordinate as a whole dot, clamped far outside the plane; false for NaN.
bool dot(double v, int64_t& out) {
    if (std::isnan(v)) return false;
    v = std::nearbyint(v);
    out = static_cast<int64_t>(std::clamp(v, -kFar, kFar));
    return true;
}

void boxOutline(float x1, float y1, float x2, float y2, uint8_t c) {
    lineDots(x1, y1, x2, y1, c);
    lineDots(x2, y1, x2, y2, c);
    lineDots(x2, y2, x1, y2, c);
    lineDots(x1, y2, x1, y1, c);
}

}  // namespace

void selectScreenMode() {
    if (!fontAvailable()) {
        std::fprintf(stderr, "%s\n", fontMissingMessage().c_str());
        throw ProgramEnd{1};
    }
    ScreenModel& s = screenModel();
    s.clearPlane();
    s.clearText();
    s.textColour = 7;
    s.resetPalette();
    pacing::noteDrawing();
}

void clearScreen() {
    if (traceEnabled) traceCall("clearScreen", {});
    screenModel().clearPlane();
    screenModel().clearText();
    pacing::noteDrawing();
}

void setTextColor(int colour) {
    if (traceEnabled) traceCall("setTextColor", {static_cast<double>(colour)});
    screenModel().textColour = colour & 15;
}

void moveTextCursor(int row, int column) {
    if (traceEnabled) traceCall("moveTextCursor", {static_cast<double>(row), static_cast<double>(column)});
    screenModel().row = std::clamp(row, 1, kTextRows) - 1;
    screenModel().column = std::clamp(column, 1, kTextColumns) - 1;
}

void printText(const std::string& s) {
    if (traceEnabled) traceCallText("printText", s);
    screenModel().write(s);
    pacing::noteDrawing();
}

void printLine(const std::string& s) {
    if (traceEnabled) traceCallText("printLine", s);
    screenModel().write(s);
    screenModel().newLine();
    pacing::noteDrawing();
}

namespace {
// Half to even in the default rounding mode without a library call: adding
// and taking away 2^23 leaves the nearest whole number, ties to even.
inline float wholeDot(float v) {
    float a = std::fabs(v);
    if (!(a < 0x1p23f)) return v;  // already whole, infinite or NaN
    return std::copysign((a + 0x1p23f) - 0x1p23f, v);
}

}  // namespace

void drawLine(float x1, float y1, float x2, float y2, int colour) {
    if (traceEnabled) traceCall("drawLine", {x1, y1, x2, y2, static_cast<double>(colour)});
    float a = wholeDot(x1), b = wholeDot(y1), c = wholeDot(x2), d = wholeDot(y2);
    // NaN fails every comparison and takes the general path.
    if (a >= 0 && a < kScreenWidth && c >= 0 && c < kScreenWidth && b >= 0 && b < kScreenHeight &&
        d >= 0 && d < kScreenHeight) {
        planeLine(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d),
                  colourNumber(colour));
    } else {
        lineDots(x1, y1, x2, y2, colourNumber(colour));
    }
    pacing::noteDrawing();
}

void drawBox(float x1, float y1, float x2, float y2, int colour) {
    if (traceEnabled) traceCall("drawBox", {x1, y1, x2, y2, static_cast<double>(colour)});
    boxOutline(x1, y1, x2, y2, colourNumber(colour));
    pacing::noteDrawing();
}

void fillBox(float x1, float y1, float x2, float y2, int colour) {
    if (traceEnabled) traceCall("fillBox", {x1, y1, x2, y2, static_cast<double>(colour)});
    pacing::noteDrawing();
    int64_t ax, ay, bx, by;
    if (!dot(x1, ax) || !dot(y1, ay) || !dot(x2, bx) || !dot(y2, by)) return;
    int64_t left = std::max<int64_t>(std::min(ax, bx), 0);
    int64_t right = std::min<int64_t>(std::max(ax, bx), kScreenWidth - 1);
    int64_t top = std::max<int64_t>(std::min(ay, by), 0);
    int64_t bottom = std::min<int64_t>(std::max(ay, by), kScreenHeight - 1);
    if (left > right || top > bottom) return;
    auto& plane = screenModel().plane;
    for (int64_t y = top; y <= bottom; ++y) std::memset(&plane[y][left], colourNumber(colour), right - left + 1);
}

void setPoint(float x, float y, int colour) {
    if (traceEnabled) traceCall("setPoint", {x, y, static_cast<double>(colour)});
    int64_t px, py;
    if (dot(x, px) && dot(y, py)) plot(px, py, colourNumber(colour));
    pacing::noteDrawing();
}

int pointColor(float x, float y) {
    int64_t px, py;
    if (!dot(x, px) || !dot(y, py)) return 0;
    if (px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight) return 0;
    return screenModel().plane[py][px];
}

void drawCircle(float cx, float cy, float radius, int colour) {
    if (traceEnabled) traceCall("drawCircle", {cx, cy, radius, static_cast<double>(colour)});
    pacing::noteDrawing();
    int64_t x0, y0, r;
    if (!dot(cx, x0) || !dot(cy, y0) || !dot(std::fabs(radius), r)) return;
    // Larger circles than this never come up; they are not drawn rather than
    // stalling the program.
    constexpr int64_t kMaxRadius = 1 << 24;
    if (r > kMaxRadius) return;
    if (x0 + r < 0 || x0 - r >= kScreenWidth || y0 + r < 0 || y0 - r >= kScreenHeight) return;
    uint8_t c = colourNumber(colour);
    // Midpoint circle: one octant computed, mirrored into all eight.
    int64_t x = 0, y = r, d = 1 - r;
    while (x <= y) {
        plot(x0 + x, y0 + y, c), plot(x0 - x, y0 + y, c), plot(x0 + x, y0 - y, c), plot(x0 - x, y0 - y, c);
        plot(x0 + y, y0 + x, c), plot(x0 - y, y0 + x, c), plot(x0 + y, y0 - x, c), plot(x0 - y, y0 - x, c);
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
}

void setPalette(int entry, int colour) {
    if (traceEnabled) traceCall("setPalette", {static_cast<double>(entry), static_cast<double>(colour)});
    screenModel().palette[entry & 7] = colourNumber(colour);
    pacing::noteDrawing();
}

void resetPalette() {
    if (traceEnabled) traceCall("resetPalette", {});
    screenModel().resetPalette();
    pacing::noteDrawing();
}

// ---- keyboard and notes ----------------------------------------------------

std::string readKey() {
    std::string key;
    bool got = backend().takeKey(key);
    pacing::noteInput(got);
    return got ? key : std::string();
}

void playNote(const std::string& note) {
    if (traceEnabled) traceCallText("playNote", note);
    // Octave 4 at the default tempo 120: a quarter note lasts 0.5 s, of which
    // 7/8 sounds.
    double frequency = note == "C" ? 261.6255653 : 440.0;
    if (pacing::interactive && pacing::dirty) pacing::presentNow();
    backend().playTone(frequency, 0.4375, 0.5);
}

// ---- fatal errors ----------------------------------------------------------

const std::string& errorMessage(int code) {
    static std::map<int, std::string> messages;
    auto it = messages.find(code);
    if (it != messages.end()) return it->second;
    const char* text = nullptr;
    switch (code) {
        case kErrFileNotFound: text = "ファイルが見つかりません(ERR=53)"; break;
        case kErrDiskFull: text = "ディスクに書き込むスペースがありません(ERR=61)"; break;
        case kErrReadPastEnd: text = "ファイルの終わりに達しました(ERR=62)"; break;
        case kErrBadFileName: text = "ファイル名が不適切です(ERR=64)"; break;
        case kErrDeviceUnavailable: text = "デバイスが準備されていません(ERR=68)"; break;
        case kErrWriteProtected: text = "ディスクが書き込み禁止です(ERR=70)"; break;
        case kErrDiskNotReady: text = "ディスクが準備されていません(ERR=71)"; break;
        case kErrPathNotFound: text = "パス名が見つかりません(ERR=76)"; break;
    }
    std::string message = text ? sjis(text) : sjis("エラーが発生しました(ERR=" + std::to_string(code) + ")");
    return messages.emplace(code, std::move(message)).first->second;
}

void fatalError(int code) {
    const std::string& message = errorMessage(code);
    std::fprintf(stderr, "rokuro: %s\n", utf8(message).c_str());
    // The report: the bottom row as a white band with the message in black.
    ScreenModel& s = screenModel();
    s.textColour = 15;
    s.row = kTextRows - 1;
    s.column = 0;
    std::string band = message;
    if (band.size() < kTextColumns) band.append(kTextColumns - band.size(), ' ');
    s.write(band.substr(0, kTextColumns));
    s.row = kTextRows - 1;
    s.column = 0;
    s.textColour = 7;
    pacing::noteDrawing();
    if (pacing::interactive) pacing::presentNow();
    backend().acknowledgeFatal();
    throw ProgramEnd{3};
}

// ---- mouse driver ----------------------------------------------------------

namespace {

struct MouseDriver {
    int16_t minX = 0, maxX = kScreenWidth - 1, minY = 0, maxY = kScreenHeight - 1;
    PointerState last;
    int16_t presses[2] = {}, releases[2] = {};
    int16_t pressX[2] = {}, pressY[2] = {}, releaseX[2] = {}, releaseY[2] = {};

    int16_t clampX(int x) const { return static_cast<int16_t>(std::clamp<int>(x, minX, maxX)); }
    int16_t clampY(int y) const { return static_cast<int16_t>(std::clamp<int>(y, minY, maxY)); }
    int16_t buttons() const { return static_cast<int16_t>((last.left ? 1 : 0) | (last.right ? 2 : 0)); }

    void see(const PointerState& p) {
        bool down[2] = {p.left, p.right}, was[2] = {last.left, last.right};
        for (int b = 0; b < 2; ++b) {
            if (down[b] && !was[b]) ++presses[b], pressX[b] = clampX(p.x), pressY[b] = clampY(p.y);
            if (!down[b] && was[b]) ++releases[b], releaseX[b] = clampX(p.x), releaseY[b] = clampY(p.y);
        }
        last = p;
    }
};

MouseDriver driver;

void resetMouseDriver() { driver = MouseDriver{}; }

}  // namespace

void mouseInterrupt(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    switch (ax) {
        case 0:
            if (!backend().hasMouse()) {
                ax = 0;
                bx = 0;
                return;
            }
            driver = MouseDriver{};
            screenModel().pointerVisible = false;
            backend().setPointerVisible(false);
            ax = -1;
            bx = 2;
            return;
        case 1:
        case 2:
            screenModel().pointerVisible = ax == 1;
            backend().setPointerVisible(ax == 1);
            return;
        case 3: {
            PointerState p = backend().takePointer();
            // Only a button change is news to the program's wait loops: the
            // pointer itself is drawn by the window system, and counting its
            // motion as activity would keep a waiting program spinning.
            bool buttons = p.left != driver.last.left || p.right != driver.last.right;
            driver.see(p);
            pacing::noteInput(buttons);
            bx = driver.buttons();
            cx = driver.clampX(p.x);
            dx = driver.clampY(p.y);
            return;
        }
        case 4: {
            if (traceEnabled) traceCall("mouseSetPosition", {static_cast<double>(cx), static_cast<double>(dx)});
            int16_t x = driver.clampX(cx), y = driver.clampY(dx);
            backend().warpPointer(x, y);
            driver.last.x = x;
            driver.last.y = y;
            return;
        }
        case 5:
        case 6: {
            int b = bx == 1 ? 1 : 0;
            bool press = ax == 5;
            ax = driver.buttons();
            bx = press ? driver.presses[b] : driver.releases[b];
            cx = press ? driver.pressX[b] : driver.releaseX[b];
            dx = press ? driver.pressY[b] : driver.releaseY[b];
            (press ? driver.presses[b] : driver.releases[b]) = 0;
            return;
        }
        case 7:
        case 8: {
            int16_t lo = std::min(cx, dx), hi = std::max(cx, dx);
            (ax == 7 ? driver.minX : driver.minY) = lo;
            (ax == 7 ? driver.maxX : driver.maxY) = hi;
            return;
        }
        default:  // 10 (text pointer) and anything else: nothing to show
            return;
    }
}
