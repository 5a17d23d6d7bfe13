// The solid of the 500-vertex bench profile: its measurement, and the model
// at the finest step of the shaded display (1440 steps, about 1.4 million
// triangles) built and written as binary STL.
#include <benchmark/benchmark.h>

#include "bench/bench_profile.h"
#include "state/globals.h"
#include "solid/geometry.h"
#include "solid/mesh.h"

namespace {

void measure(benchmark::State& state) {
    loadBenchProfile();
    for (auto _ : state) benchmark::DoNotOptimize(measureSolid(state::profile).volume);
}

void stlModel(benchmark::State& state) {
    loadBenchProfile();
    const SolidMeasure m = measureSolid(state::profile);
    std::size_t triangles = 0, bytes = 0;
    for (auto _ : state) {
        const SolidMesh mesh = buildSolidMesh(m, 1440, 1);
        const std::string stl = stlBytes(mesh, "bench");
        triangles = mesh.triangles.size();
        bytes = stl.size();
        benchmark::DoNotOptimize(stl.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

BENCHMARK(measure)->Name("solid/measure")->Unit(benchmark::kMicrosecond);
BENCHMARK(stlModel)->Name("solid/stl_model_1440")->Unit(benchmark::kMillisecond);
