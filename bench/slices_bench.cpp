// The approximation page's picture for the 500-vertex bench profile, cut
// into 256 shells: the page's texts and sheet and the shells' solid swept at
// the default step (2 degrees) and the finest (0.25), on one thread.
#include <benchmark/benchmark.h>

#include "bench/bench_profile.h"
#include "bench/peers.h"
#include "measure/slices_page.h"
#include "state/globals.h"

namespace {

void shellsPage(benchmark::State& state) {
    startBenchScreen();
    loadBenchProfile();
    state::shadingStepIndex = static_cast<int16_t>(state.range(0));
    state::strongContrast = 0;
    const SliceChoice choice{SliceMethod::Shells, SamplePoint::Mid, 256};
    for (auto _ : state) {
        drawSlicesPicture(choice);
        benchmark::ClobberMemory();
    }
    state.counters["step_index"] = static_cast<double>(state.range(0));
}

}  // namespace

// Step index 4 is 2 degrees, 1 is 0.25 degrees.
BENCHMARK(shellsPage)->Name("slices/shells_256_2deg")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(shellsPage)->Name("slices/shells_256_0.25deg")->Arg(1)->Unit(benchmark::kMillisecond);
