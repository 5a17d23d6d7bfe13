// `rokuro export` of the 500-vertex bench profile at 3600 steps (about 3.6
// million triangles) into a file on tmpfs, STL and OBJ, each beside a plain
// fwrite of the same bytes to the same place: the bound of a writer that
// had its bytes ready. Wall-clock times (the export writes on a thread of
// its own). And the peak memory of the program itself doing it, against the
// file's size.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
// the bench profile as a figure file; removed with what the benchmarks put
// there when the run ends.
const std::string& scratch() {
    // Never destroyed, so that the removal at exit can still name it.
    static const std::string& dir = *new std::string([] {
        std::string pattern =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm/rokuro-bench-XXXXXX" : "/tmp/rokuro-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) return std::string("/tmp");
        loadBenchProfile();
        const std::string text = figureFileText(state::profile);
        if (FILE* f = std::fopen((pattern + "/bench.qzt").c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return pattern;
    }());
    static const bool removedAtExit = [] {
        std::atexit([] {
            for (const char* name : {"/bench.qzt", "/bench.stl", "/bench.obj", "/plain.stl", "/plain.obj", "/peak.txt"})
                std::remove((dir + name).c_str());
            if (dir != "/tmp") rmdir(dir.c_str());
        });
        return true;
    }();
    (void)removedAtExit;
    return dir;
}

bool exportModel(const std::string& extension) {
    const std::string figure = scratch() + "/bench.qzt", out = scratch() + "/bench." + extension;
    std::vector<std::string> args = {"rokuro", "export", figure, out, "--steps", "3600"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return runSolidCommand(static_cast<int>(argv.size()), argv.data()) == 0;
}

double fileSize(const std::string& path) {
    double size = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        size = static_cast<double>(std::ftell(f));
        std::fclose(f);
    }
    return size;
}

void exportBench(benchmark::State& state, const std::string& extension) {
    for (auto _ : state)
        if (!exportModel(extension)) {
            state.SkipWithError("rokuro export failed");
            return;
        }
    state.counters["bytes"] = fileSize(scratch() + "/bench." + extension);
    state.counters["wall_clock"] = 1;
}

// The rokuro beside this benchmark, run as `rokuro export` of the bench
// profile under /usr/bin/time: its peak resident memory over the file it
// wrote. (Through time's own child, as a process spawned from this large
// one would count this one's memory as its own.)
void peakMemory(benchmark::State& state, const std::string& extension) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    program = program.substr(0, program.rfind('/') + 1) + "rokuro";
    const std::string figure = scratch() + "/bench.qzt", out = scratch() + "/bench." + extension;
    const std::string report = scratch() + "/peak.txt";
    const char* time = "/usr/bin/time";
    std::vector<std::string> args = {time, "-f", "%M", "-o", report, program, "export", figure, out, "--steps", "3600"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    double peak = 0;
    for (auto _ : state) {
        pid_t child = 0;
        if (access(program.c_str(), X_OK) != 0 || access(time, X_OK) != 0 ||
            posix_spawn(&child, time, nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("needs /usr/bin/time and rokuro beside the benchmark");
            return;
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("rokuro export failed");
            return;
        }
        double kilobytes = 0;
        if (FILE* f = std::fopen(report.c_str(), "r")) {
            if (std::fscanf(f, "%lf", &kilobytes) != 1) kilobytes = 0;
            std::fclose(f);
        }
        peak = std::max(peak, kilobytes * 1024);
    }
    const double bytes = fileSize(out);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["peak_per_file"] = bytes > 0 ? peak / bytes : 0;
    state.counters["wall_clock"] = 1;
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
    state.counters["wall_clock"] = 1;
}

}  // namespace

BENCHMARK_CAPTURE(exportBench, stl, std::string("stl"))
    ->Name("export/stl_3600/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(plainWrite, stl, std::string("stl"))
    ->Name("export/stl_3600/plain_fwrite")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(exportBench, obj, std::string("obj"))
    ->Name("export/obj_3600/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(plainWrite, obj, std::string("obj"))
    ->Name("export/obj_3600/plain_fwrite")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(peakMemory, stl, std::string("stl"))
    ->Name("export/stl_3600/peak_memory")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
