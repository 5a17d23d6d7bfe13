// The solid of the 500-vertex bench profile: its measurement, and the model
// at 180, 720 and 3600 steps (3600: about 3.6 million triangles) built and
// written as binary STL, and the writers alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_profile.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "state/globals.h"

namespace {

void measure(benchmark::State& state) {
    loadBenchProfile();
    for (auto _ : state) benchmark::DoNotOptimize(measureSolid(state::profile).volume);
}

// What rokuro export does but for the file: the mesh at the given steps and
// its STL bytes.
void stlModel(benchmark::State& state) {
    loadBenchProfile();
    const SolidMeasure m = measureSolid(state::profile);
    const int steps = static_cast<int>(state.range(0));
    std::size_t triangles = 0, bytes = 0;
    for (auto _ : state) {
        const SolidMesh mesh = buildSolidMesh(m, steps, 1);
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
BENCHMARK(stlModel)->Name("solid/stl_model")->Arg(180)->Arg(720)->Arg(3600)->Unit(benchmark::kMillisecond);

// The writers alone on a mesh made once: STL and OBJ.
void writeModel(benchmark::State& state) {
    loadBenchProfile();
    const SolidMesh mesh = buildSolidMesh(measureSolid(state::profile), static_cast<int>(state.range(0)), 1);
    const bool stl = state.range(1) == 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = stl ? stlBytes(mesh, "bench") : objText(mesh, "bench");
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(writeModel)
    ->Name("solid/write_stl")
    ->Args({180, 0})
    ->Args({720, 0})
    ->Args({3600, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(writeModel)
    ->Name("solid/write_obj")
    ->Args({180, 1})
    ->Args({720, 1})
    ->Args({3600, 1})
    ->Unit(benchmark::kMillisecond);
