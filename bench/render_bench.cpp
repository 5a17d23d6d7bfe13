// One step of the rotation animation for the 500-vertex bench profile at the
// finest step angle: every segment and every vertex path of the step, with
// the input poll after each vertex. The window shows one step per frame, so
// this must stay far inside one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include "animation/rotation.h"
#include "bench/bench_profile.h"
#include "bench/peers.h"
#include "screen/mouse.h"
#include "state/globals.h"

namespace {

void animationStep(benchmark::State& state) {
    startBenchScreen();
    mouseReset();
    loadBenchProfile();
    state::rotationStepIndex = 1;
    RotationRun run;
    run.startRevolution();
    run.drawStep(1);
    float sweepAngle = 1;
    for (auto _ : state) {
        sweepAngle = sweepAngle >= 361 ? 1.25f : sweepAngle + 0.25f;
        benchmark::DoNotOptimize(run.drawStep(sweepAngle));
    }
    const double lines = 2.0 * (kMaxPoints - 1) + 1;
    state.counters["lines"] = lines;
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(animationStep)->Name("animation_step/ours")->Unit(benchmark::kMicrosecond);
