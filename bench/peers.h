// The drawers compared by the benchmarks, and the hooks that tie them into
// one run with a summary of the ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/line_set.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
struct SDL_Surface;
struct SDL_Renderer;

// The seeded line set of the throughput comparison.
const LineSet& benchLineSet();

// Cairo: an RGB24 image surface, antialiasing off, one-dot lines.
class CairoPlane {
public:
    CairoPlane();
    ~CairoPlane();
    CairoPlane(const CairoPlane&) = delete;
    CairoPlane& operator=(const CairoPlane&) = delete;
    void draw(const LineSet& set);
    // One path and one stroke for each run of lines of the same colour.
    void drawRuns(const LineSet& set);
    const uint32_t* pixels() const;
    // The picture as colour numbers of the start palette (255 for none).
    std::vector<uint8_t> colours() const;

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    cairo_pattern_t* sources_[8];
};

// SDL2's software renderer drawing into a 32-bit surface.
class SdlPlane {
public:
    SdlPlane();
    ~SdlPlane();
    SdlPlane(const SdlPlane&) = delete;
    SdlPlane& operator=(const SdlPlane&) = delete;
    void draw(const LineSet& set);
    std::vector<uint8_t> colours() const;

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

// A plain textbook Bresenham on a byte-per-dot plane, as anyone would write
// it: whole end points, one dot a step, each dot checked against the plane.
class PlainPlane {
public:
    void draw(const LineSet& set);
    const std::vector<uint8_t>& colours() const { return plane_; }

private:
    std::vector<uint8_t> plane_ = std::vector<uint8_t>(std::size_t{640} * 400);
};

// The memory traffic alone: the set's on-plane dots written at their own
// places from a list, or as many bytes written in a row.
void writeDotsScattered(const LineSet& set, uint8_t* plane);
void writeDotsSequential(const LineSet& set, uint8_t* plane, uint8_t colour);

// Readies our platform's screen for drawing in this process: a silent
// backend, the screen mode, no trace.
void startBenchScreen();
// Our plane's colour numbers, 640 x 400 bytes row by row.
const uint8_t* benchPlane();

// Names of the drawers within one group of benchmarks ("group/drawer").
inline constexpr const char* kOurs = "ours";
inline constexpr const char* kCairo = "cairo";
inline constexpr const char* kCairoRuns = "cairo_runs";
inline constexpr const char* kPlain = "plain_bresenham";
inline constexpr const char* kOursPerCall = "ours_drawLine";
inline constexpr const char* kSdl = "sdl_software";
inline constexpr const char* kDotsScattered = "dots_only_scattered";
inline constexpr const char* kDotsSequential = "dots_only_memset";

// Registers the drawers on one line set as "prefix/drawer". Each peer's
// benchmark reports in "dots_differing" how many dots of its picture differ
// from ours.
void registerLineDrawers(const std::string& prefix, const LineSet& (*set)(), benchmark::TimeUnit unit);

// Adds the shaded pictures, the composition and the line set benchmarks.
void registerPeerBenchmarks();
