// Line drawing on our plane side by side with what a developer would
// otherwise reach for: Cairo on an image surface with antialiasing off, and
// SDL2's software renderer on a surface. Every drawer gets the same lines;
// the peers get the end points already rounded to whole dots.
#include "bench/peers.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <stdexcept>

#include "bench/line_set.h"
#include "platform/services/platform.h"

namespace {

// The start palette, for the peers' colours.
constexpr uint32_t kStartRgb[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

}  // namespace

const LineSet& benchLineSet() {
    static const LineSet set = makeLineSet(1 << 16, 0x726F6B75726FULL);
    return set;
}

// ---- Cairo -----------------------------------------------------------------

CairoPlane::CairoPlane() {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: no context");
    // One-dot aliased lines whose square caps cover both end dots, as the
    // plane's lines do.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    for (int c = 0; c < 8; ++c) {
        sources_[c] = cairo_pattern_create_rgb(((kStartRgb[c] >> 16) & 255) / 255.0,
                                               ((kStartRgb[c] >> 8) & 255) / 255.0,
                                               (kStartRgb[c] & 255) / 255.0);
    }
}

CairoPlane::~CairoPlane() {
    for (cairo_pattern_t* p : sources_) cairo_pattern_destroy(p);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void CairoPlane::draw(const LineSet& set) {
    for (const WholeLine& l : set.whole) {
        cairo_set_source(cr_, sources_[l.colour]);
        // Pixel centres: a one-dot line through dot (x, y) runs along x + 0.5.
        cairo_move_to(cr_, l.x1 + 0.5, l.y1 + 0.5);
        cairo_line_to(cr_, l.x2 + 0.5, l.y2 + 0.5);
        cairo_stroke(cr_);
    }
    cairo_surface_flush(surface_);
}

const uint32_t* CairoPlane::pixels() const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

// ---- SDL2 software renderer ------------------------------------------------

SdlPlane::SdlPlane() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                              SDL_PIXELFORMAT_RGB888);
    if (!surface_) throw std::runtime_error(SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) throw std::runtime_error(SDL_GetError());
}

SdlPlane::~SdlPlane() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void SdlPlane::draw(const LineSet& set) {
    for (const WholeLine& l : set.whole) {
        uint32_t rgb = kStartRgb[l.colour];
        SDL_SetRenderDrawColor(renderer_, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
        SDL_RenderDrawLine(renderer_, l.x1, l.y1, l.x2, l.y2);
    }
    // The renderer batches its commands; make it draw them now.
    SDL_RenderFlush(renderer_);
}

// ---- lower bounds: the same dots with no line logic ------------------------

void writeDotsScattered(const LineSet& set, uint8_t* plane) {
    const uint32_t* offsets = set.dotOffsets.data();
    const uint8_t* colours = set.dotColours.data();
    size_t n = set.dotOffsets.size();
    for (size_t i = 0; i < n; ++i) plane[offsets[i]] = colours[i];
}

void writeDotsSequential(const LineSet& set, uint8_t* plane, uint8_t colour) {
    constexpr size_t kPlane = size_t{kScreenWidth} * kScreenHeight;
    size_t n = set.dotOffsets.size();
    while (n > 0) {
        size_t chunk = n < kPlane ? n : kPlane;
        std::memset(plane, colour, chunk);
        n -= chunk;
    }
}

// ---- benchmarks ------------------------------------------------------------

namespace {

void setLineCounters(benchmark::State& state, const LineSet& set) {
    double iterations = static_cast<double>(state.iterations());
    state.counters["lines_per_s"] =
        benchmark::Counter(iterations * set.lines.size(), benchmark::Counter::kIsRate);
    state.counters["dots_per_s"] =
        benchmark::Counter(iterations * set.dotOffsets.size(), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(set.lines.size());
    state.counters["dots"] = static_cast<double>(set.dotOffsets.size());
}

void benchCairo(benchmark::State& state, const LineSet& set) {
    CairoPlane plane;
    for (auto _ : state) {
        plane.draw(set);
        benchmark::DoNotOptimize(plane.pixels());
    }
    setLineCounters(state, set);
}

void benchSdl(benchmark::State& state, const LineSet& set) {
    SdlPlane plane;
    for (auto _ : state) plane.draw(set);
    setLineCounters(state, set);
}

// Our plane must hold exactly the set's dots, or the figures compare unlike
// work.
bool oursDrawsTheSet(const LineSet& set) {
    clearScreen();
    for (const BenchLine& l : set.lines) drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
    std::vector<uint8_t> expected(size_t{kScreenWidth} * kScreenHeight, 0);
    writeDotsScattered(set, expected.data());
    return std::memcmp(expected.data(), benchPlane(), expected.size()) == 0;
}

void benchOurs(benchmark::State& state, const LineSet& set) {
    startBenchScreen();
    if (!oursDrawsTheSet(set)) {
        state.SkipWithError("our plane differs from the reference dots of the set");
        return;
    }
    for (auto _ : state) {
        for (const BenchLine& l : set.lines) drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
        benchmark::ClobberMemory();
    }
    setLineCounters(state, set);
}

void benchScattered(benchmark::State& state, const LineSet& set) {
    std::vector<uint8_t> plane(size_t{kScreenWidth} * kScreenHeight);
    for (auto _ : state) {
        writeDotsScattered(set, plane.data());
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    setLineCounters(state, set);
}

void benchSequential(benchmark::State& state, const LineSet& set) {
    std::vector<uint8_t> plane(size_t{kScreenWidth} * kScreenHeight);
    uint8_t colour = 0;
    for (auto _ : state) {
        writeDotsSequential(set, plane.data(), ++colour);
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    setLineCounters(state, set);
}

}  // namespace

void registerLineDrawers(const std::string& prefix, const LineSet& (*set)(), benchmark::TimeUnit unit) {
    auto add = [&](const char* name, void (*fn)(benchmark::State&, const LineSet&)) {
        benchmark::RegisterBenchmark((prefix + "/" + name).c_str(),
                                     [fn, set](benchmark::State& state) { fn(state, set()); })
            ->Unit(unit);
    };
    add(kOurs, benchOurs);
    add(kCairo, benchCairo);
    add(kSdl, benchSdl);
    add(kDotsScattered, benchScattered);
    add(kDotsSequential, benchSequential);
}
