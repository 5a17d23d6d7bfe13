// What keeping the last drawing adds to an edit: the figure's text, and its
// file written, synced and renamed in a state folder on tmpfs (/dev/shm),
// for an edit on its own (written at once) and for one in a burst (left to
// the helper thread). Two drawings of 500 vertices: whole numbers, as a
// drawing on the sheet has, and the bench profile's fractions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench_profile.h"
#include "files/figure_file.h"
#include "files/last_drawing.h"
#include "state/globals.h"

namespace {

void loadDrawing(bool whole) {
    loadBenchProfile();
    if (whole)
        for (int i = 1; i <= kMaxPoints; ++i) state::vertexX[i] = std::nearbyint(state::vertexX[i]);
}

// A state folder of its own on tmpfs, removed at the end.
struct ShmFolder {
    std::string dir;
    ShmFolder() {
        char pattern[] = "/dev/shm/rokuro-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~ShmFolder() { std::filesystem::remove_all(dir); }
};

void formatDrawing(benchmark::State& state) {
    loadDrawing(state.range(0) == 0);
    for (auto _ : state) benchmark::DoNotOptimize(figureFileText(state::profile).size());
}

// One edit (a vertex moved), its text and its keeping. Alone: each edit
// comes 110 ms after the last, so it is written and synced at once (the wait
// is not timed). In a burst: edits back to back.
void keepEdit(benchmark::State& state) {
    loadDrawing(state.range(0) == 0);
    const bool alone = state.range(1) == 1;
    ShmFolder folder;
    LastDrawingStore store(folder.dir + "/rokuro/last.qzt");
    store.keep(figureFileText(state::profile));  // the folder made, the lock taken
    float x = 0;
    for (auto _ : state) {
        if (alone) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(110));
            state.ResumeTiming();
        }
        state::vertexX[250] = x++;
        benchmark::DoNotOptimize(store.keep(figureFileText(state::profile)));
    }
    store.flush();
}

}  // namespace

BENCHMARK(formatDrawing)
    ->Name("last_drawing/format")
    ->ArgName("fractions")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(keepEdit)
    ->Name("last_drawing/edit_alone")
    ->ArgNames({"fractions", "alone"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(keepEdit)
    ->Name("last_drawing/edit_in_burst")
    ->ArgNames({"fractions", "alone"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);
