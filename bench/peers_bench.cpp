// Line drawing on our plane side by side with what a developer would
// otherwise reach for: Cairo on an image surface with antialiasing off, and
// SDL2's software renderer on a surface. Every drawer gets the same lines;
// the peers get the end points already rounded to whole dots.
#include "bench/peers.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "bench/line_set.h"
#include "platform/services/platform.h"

namespace {

// The start palette, for the peers' colours.
constexpr uint32_t kStartRgb[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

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
                                               ((kStartRgb[c] >> 8) & 255) / 255.0, (kStartRgb[c] & 255) / 255.0);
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

void CairoPlane::drawRuns(const LineSet& set) {
    const std::vector<WholeLine>& lines = set.whole;
    for (std::size_t i = 0; i < lines.size();) {
        const int colour = lines[i].colour;
        cairo_set_source(cr_, sources_[colour]);
        for (; i < lines.size() && lines[i].colour == colour; ++i) {
            cairo_move_to(cr_, lines[i].x1 + 0.5, lines[i].y1 + 0.5);
            cairo_line_to(cr_, lines[i].x2 + 0.5, lines[i].y2 + 0.5);
        }
        cairo_stroke(cr_);
    }
    cairo_surface_flush(surface_);
}

namespace {

// Colour numbers of 0x00RRGGBB pixels; 255 for a colour not in the palette.
std::vector<uint8_t> colourNumbers(const uint8_t* rows, int pitch) {
    std::vector<uint8_t> out(size_t{kScreenWidth} * kScreenHeight, 255);
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(rows + size_t(y) * pitch);
        for (int x = 0; x < kScreenWidth; ++x)
            for (uint8_t c = 0; c < 8; ++c)
                if ((row[x] & 0xFFFFFF) == kStartRgb[c]) out[size_t(y) * kScreenWidth + x] = c;
    }
    return out;
}

}  // namespace

std::vector<uint8_t> CairoPlane::colours() const {
    cairo_surface_flush(surface_);
    return colourNumbers(cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_));
}

const uint32_t* CairoPlane::pixels() const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

// ---- SDL2 software renderer ------------------------------------------------

SdlPlane::SdlPlane() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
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

std::vector<uint8_t> SdlPlane::colours() const {
    return colourNumbers(static_cast<const uint8_t*>(surface_->pixels), surface_->pitch);
}

// ---- the plain Bresenham ---------------------------------------------------

void PlainPlane::draw(const LineSet& set) {
    uint8_t* plane = plane_.data();
    for (const WholeLine& l : set.whole) {
        int x = l.x1, y = l.y1;
        const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
        const int sx = l.x2 < l.x1 ? -1 : 1, sy = l.y2 < l.y1 ? -1 : 1;
        const uint8_t c = static_cast<uint8_t>(l.colour);
        // The minor axis moves once the error, counted from half a step
        // (A), passes a whole one (2A): ties advance.
        if (dx >= dy) {
            int error = dx;
            for (int t = 0; t <= dx; ++t, x += sx) {
                if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) plane[y * kScreenWidth + x] = c;
                error += 2 * dy;
                if (error >= 2 * dx) error -= 2 * dx, y += sy;
            }
        } else {
            int error = dy;
            for (int t = 0; t <= dy; ++t, y += sy) {
                if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) plane[y * kScreenWidth + x] = c;
                error += 2 * dx;
                if (error >= 2 * dy) error -= 2 * dy, x += sx;
            }
        }
    }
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
    state.counters["lines_per_s"] = benchmark::Counter(iterations * set.lines.size(), benchmark::Counter::kIsRate);
    state.counters["dots_per_s"] = benchmark::Counter(iterations * set.dotOffsets.size(), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(set.lines.size());
    state.counters["dots"] = static_cast<double>(set.dotOffsets.size());
}

void drawOurs(const LineSet& set) {
    static_assert(sizeof(BenchLine) == sizeof(LineToDraw));
    drawLines(reinterpret_cast<const LineToDraw*>(set.lines.data()), set.lines.size());
}

// Our picture of the set, as colour numbers, from a cleared plane.
std::vector<uint8_t> ourPicture(const LineSet& set) {
    startBenchScreen();
    clearScreen();
    drawOurs(set);
    return std::vector<uint8_t>(benchPlane(), benchPlane() + size_t{kScreenWidth} * kScreenHeight);
}

void reportDifferences(benchmark::State& state, const LineSet& set, const std::vector<uint8_t>& peer) {
    const std::vector<uint8_t> ours = ourPicture(set);
    double differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != peer[i];
    state.counters["dots_differing"] = differing;
}

// Cairo one stroke a line (draw) or one stroke a run of one colour
// (drawRuns); its picture is checked against ours first.
template <void (CairoPlane::*Draw)(const LineSet&)>
void benchCairo(benchmark::State& state, const LineSet& set) {
    {
        CairoPlane check;
        (check.*Draw)(set);
        reportDifferences(state, set, check.colours());
    }
    CairoPlane plane;
    for (auto _ : state) {
        (plane.*Draw)(set);
        benchmark::DoNotOptimize(plane.pixels());
    }
    setLineCounters(state, set);
}

void benchSdl(benchmark::State& state, const LineSet& set) {
    {
        SdlPlane check;
        check.draw(set);
        reportDifferences(state, set, check.colours());
    }
    SdlPlane plane;
    for (auto _ : state) plane.draw(set);
    setLineCounters(state, set);
}

void benchPlain(benchmark::State& state, const LineSet& set) {
    {
        PlainPlane check;
        check.draw(set);
        reportDifferences(state, set, check.colours());
    }
    PlainPlane plane;
    for (auto _ : state) {
        plane.draw(set);
        benchmark::DoNotOptimize(plane.colours().data());
        benchmark::ClobberMemory();
    }
    setLineCounters(state, set);
}

// Our plane must hold exactly the set's dots, or the figures compare unlike
// work.
bool oursDrawsTheSet(const LineSet& set) {
    std::vector<uint8_t> expected(size_t{kScreenWidth} * kScreenHeight, 0);
    writeDotsScattered(set, expected.data());
    return ourPicture(set) == expected;
}

// Ours as the shaded display hands its lines over: one batch.
void benchOurs(benchmark::State& state, const LineSet& set) {
    if (!oursDrawsTheSet(set)) {
        state.SkipWithError("our plane differs from the reference dots of the set");
        return;
    }
    for (auto _ : state) {
        drawOurs(set);
        benchmark::ClobberMemory();
    }
    setLineCounters(state, set);
}

// Ours one drawLine call a line, as the other screens draw.
void benchOursPerCall(benchmark::State& state, const LineSet& set) {
    startBenchScreen();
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
        benchmark::RegisterBenchmark((prefix + "/" + name).c_str(), [fn, set](benchmark::State& state) {
            fn(state, set());
        })->Unit(unit);
    };
    add(kOurs, benchOurs);
    add(kOursPerCall, benchOursPerCall);
    add(kPlain, benchPlain);
    add(kCairo, benchCairo<&CairoPlane::draw>);
    add(kCairoRuns, benchCairo<&CairoPlane::drawRuns>);
    add(kSdl, benchSdl);
    add(kDotsScattered, benchScattered);
    add(kDotsSequential, benchSequential);
}
