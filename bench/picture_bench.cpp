// The program's real pictures on our platform: the shaded solid of a
// 500-vertex profile at the finest step under both contrasts, its lines
// replayed through every drawer, and the composition of plane, palette and
// text layer into the shown picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_profile.h"
#include "bench/peers.h"
#include "platform/backend/backend.h"
#include "platform/display/screen_model.h"
#include "platform/services/backend_support.h"
#include "platform/services/platform.h"
#include "shading/shading.h"
#include "shading/worker_pool.h"
#include "state/globals.h"

namespace {

// Never waits and never sounds; every key asked for is "B", which ends the
// shaded display's wait at once. The pointer stays still with no button down.
class BenchBackend : public Backend {
public:
    void present(const Frame&) override {}
    bool takeKey(std::string& key) override {
        key.assign(1, 'B');
        return true;
    }
    PointerState takePointer() override { return {}; }
    void warpPointer(int, int) override {}
    void setPointerVisible(bool) override {}
    void waitInput(int) override {}
    void playTone(double, double, double) override {}
    uint64_t clockMs() override { return ++clock_; }
    void sleepMs(int) override {}
    bool interactive() const override { return false; }
    void acknowledgeFatal() override {}

private:
    uint64_t clock_ = 0;
};

// The shaded display's inputs: the bench profile at 0.25 degrees.
void setUpShading(int16_t contrast) {
    startBenchScreen();
    loadBenchProfile();
    state::shadingStepIndex = 1;
    state::strongContrast = contrast;
}

LineSet* captured = nullptr;

void captureLine(float x1, float y1, float x2, float y2, int colour) {
    captured->lines.push_back({x1, y1, x2, y2, colour});
}

// The display's lines, exactly as its sweep hands them to drawLine.
LineSet capturePicture(int16_t contrast) {
    setUpShading(contrast);
    LineSet set;
    captured = &set;
    drawShadedSweep(prepareShading(), captureLine);
    captured = nullptr;
    completeLineSet(set);
    return set;
}

const LineSet& weakPicture() {
    static const LineSet set = capturePicture(0);
    return set;
}

const LineSet& strongPicture() {
    static const LineSet set = capturePicture(1);
    return set;
}

// The display must leave on the plane what its captured lines draw (the
// return button aside), or the picture's figures would compare unlike work.
bool displayDrawsThePicture(const LineSet& set) {
    clearScreen();
    for (const BenchLine& l : set.lines) drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
    const auto& plane = screenModel().plane;
    std::vector<uint8_t> expected(&plane[0][0], &plane[0][0] + sizeof plane);
    shadedSolidDisplay();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if ((x > 135 || y < 384) && plane[y][x] != expected[size_t{kScreenWidth} * y + x]) return false;
    return !set.lines.empty();
}

// The picture's lines, and lines a second over the iterations run.
void setPictureCounters(benchmark::State& state, const LineSet& set) {
    double iterations = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(set.lines.size());
    state.counters["lines_per_s"] = benchmark::Counter(iterations * set.lines.size(), benchmark::Counter::kIsRate);
}

void benchDisplay(benchmark::State& state, int16_t contrast, const LineSet& (*picture)()) {
    const LineSet& set = picture();
    setUpShading(contrast);
    if (!displayDrawsThePicture(set)) {
        state.SkipWithError("the display's picture differs from its captured lines");
        return;
    }
    for (auto _ : state) {
        shadedSolidDisplay();
        benchmark::ClobberMemory();
    }
    setPictureCounters(state, set);
}

// The display's picture painted by a pool of the given threads: the sweep's
// preparation, the clearing and palette, and the painting.
void benchThreads(benchmark::State& state, int16_t contrast, const LineSet& (*picture)(), int threads) {
    const LineSet& set = picture();
    setUpShading(contrast);
    WorkerPool pool(threads);
    auto paint = [&] {
        const ShadingScene scene = prepareShading();
        clearScreen();
        setShadingPalette();
        paintShadedSweep(scene, 90, 270, pool);
    };
    // The same dots as the lines drawn one by one.
    clearScreen();
    for (const BenchLine& l : set.lines) drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
    const std::vector<uint8_t> serial(benchPlane(), benchPlane() + size_t{kScreenWidth} * kScreenHeight);
    paint();
    if (!std::equal(serial.begin(), serial.end(), benchPlane())) {
        state.SkipWithError("the picture painted in parts differs from the serial one");
        return;
    }
    for (auto _ : state) {
        paint();
        benchmark::ClobberMemory();
    }
    setPictureCounters(state, set);
    state.counters["threads"] = threads;
}

int64_t colourSum = 0;

void countLine(float, float, float, float, int colour) { colourSum += colour; }

// The sweep as a trace or a line sink takes it, every line handed on one by
// one and none drawn: sines and cosines, projection, levels and the function
// call per line.
void benchGeometry(benchmark::State& state, int16_t contrast, const LineSet& (*picture)()) {
    const LineSet& set = picture();
    setUpShading(contrast);
    const ShadingScene scene = prepareShading();
    for (auto _ : state) {
        drawShadedSweep(scene, countLine);
        benchmark::DoNotOptimize(colourSum);
    }
    setPictureCounters(state, set);
}

// A busy screen to compose: the weak-contrast picture on the plane, the
// shading palette, and every text cell written, with full-width characters,
// half-width katakana and reverse-video rows.
void benchCompose(benchmark::State& state) {
    const LineSet& set = weakPicture();
    startBenchScreen();
    clearScreen();
    for (const BenchLine& l : set.lines) drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
    setShadingPalette();
    const std::string& row = "回転終了後中断[X] ﾎﾞﾀﾝ 描画画面に戻る[B] ABCDEFGHIJ 0123456789 "_sj;
    for (int r = 1; r <= kTextRows; ++r) {
        setTextColor(r % 3 == 0 ? 8 + r % 8 : r % 8);
        moveTextCursor(r, 1);
        printText(row.substr(0, kTextColumns));
    }
    std::vector<uint32_t> rgb(size_t{kScreenWidth} * kScreenHeight);
    for (auto _ : state) {
        screenModel().compose(rgb.data());
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The display, its geometry, every drawer and the painting by threads, for
// one contrast's picture, as "prefix/...".
void registerPicture(const std::string& prefix, int16_t contrast, const LineSet& (*picture)()) {
    benchmark::RegisterBenchmark((prefix + "/ours_display").c_str(), [=](benchmark::State& s) {
        benchDisplay(s, contrast, picture);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "/geometry_only").c_str(), [=](benchmark::State& s) {
        benchGeometry(s, contrast, picture);
    })->Unit(benchmark::kMillisecond);
    registerLineDrawers(prefix, picture, benchmark::kMillisecond);
    for (int threads : {1, 2, 4, 8})
        benchmark::RegisterBenchmark((prefix + "/threads_" + std::to_string(threads)).c_str(),
                                     [=](benchmark::State& s) { benchThreads(s, contrast, picture, threads); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

}  // namespace

void startBenchScreen() {
    static BenchBackend bench;
    static bool started = false;
    if (!started) {
        installBackend(&bench);
        selectScreenMode();
        started = true;
    }
    // Tracing would format every call; the figures are for the plain path.
    setTraceFile(nullptr);
    setTraceCapture(nullptr);
}

const uint8_t* benchPlane() { return &screenModel().plane[0][0]; }

void registerPeerBenchmarks() {
    registerLineDrawers("lines", benchLineSet, benchmark::kMicrosecond);
    registerPicture("shaded_weak", 0, weakPicture);
    registerPicture("shaded_strong", 1, strongPicture);
    benchmark::RegisterBenchmark("compose/ours", benchCompose)->Unit(benchmark::kMicrosecond);
}
