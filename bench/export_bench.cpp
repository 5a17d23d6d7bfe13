// `rokuro export` of the 500-vertex bench profile at 3600 steps (about 3.6
// million triangles) into a file on tmpfs, STL and OBJ, each beside a plain
// fwrite of the same bytes to the same place: the bound of a writer that
// had its bytes ready.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_profile.h"
#include "commands/cli.h"
#include "files/figure_file.h"
#include "state/globals.h"

namespace {

// A directory of our own on tmpfs (or /tmp where there is none), holding
// the bench profile as a figure file.
const std::string& scratch() {
    static const std::string dir = [] {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/rokuro-bench-XXXXXX" : "/tmp/rokuro-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) return std::string("/tmp");
        loadBenchProfile();
        const std::string text = figureFileText(state::profile);
        if (FILE* f = std::fopen((pattern + "/bench.qzt").c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        std::atexit([] {
            for (const char* name : {"/bench.qzt", "/bench.stl", "/bench.obj", "/plain.stl", "/plain.obj"})
                std::remove((scratch() + name).c_str());
            rmdir(scratch().c_str());
        });
        return pattern;
    }();
    return dir;
}

bool exportModel(const std::string& extension) {
    const std::string figure = scratch() + "/bench.qzt", out = scratch() + "/bench." + extension;
    std::vector<std::string> args = {"rokuro", "export", figure, out, "--steps", "3600"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return runSolidCommand(static_cast<int>(argv.size()), argv.data()) == 0;
}

void exportBench(benchmark::State& state, const std::string& extension) {
    for (auto _ : state)
        if (!exportModel(extension)) {
            state.SkipWithError("rokuro export failed");
            return;
        }
    state.counters["bytes"] = 0;
    if (FILE* f = std::fopen((scratch() + "/bench." + extension).c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        state.counters["bytes"] = static_cast<double>(std::ftell(f));
        std::fclose(f);
    }
}

// The exported file's bytes, read back once, written again with fwrite.
void plainWrite(benchmark::State& state, const std::string& extension) {
    if (!exportModel(extension)) {
        state.SkipWithError("rokuro export failed");
        return;
    }
    std::string bytes;
    if (FILE* f = std::fopen((scratch() + "/bench." + extension).c_str(), "rb")) {
        char block[1 << 16];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
        std::fclose(f);
    }
    const std::string out = scratch() + "/plain." + extension;
    for (auto _ : state) {
        FILE* f = std::fopen(out.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            state.SkipWithError("cannot write the plain copy");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK_CAPTURE(exportBench, stl, std::string("stl"))->Name("export/stl_3600/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainWrite, stl, std::string("stl"))->Name("export/stl_3600/plain_fwrite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportBench, obj, std::string("obj"))->Name("export/obj_3600/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainWrite, obj, std::string("obj"))->Name("export/obj_3600/plain_fwrite")->Unit(benchmark::kMillisecond);
