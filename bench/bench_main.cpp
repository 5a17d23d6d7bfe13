// Runs every benchmark in one go and ends with the ratios that matter: our
// plane against each peer drawing the same lines, and against the cost of
// writing the same dots with no line logic at all.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/peers.h"

namespace {

struct Figure {
    double cpuSeconds = 0;  // per iteration
    double linesPerSecond = 0;
    double lines = 0;
};

// The console shows the aggregates of repeated benchmarks (or the single
// run); the summary takes the fastest repetition of each, which on a busy
// machine is the one least disturbed by other work.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            bool repetition = run.repetitions > 1 && run.run_type == Run::RT_Iteration;
            if (!repetition) shown.push_back(run);
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            Figure f;
            f.cpuSeconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            if (auto it = run.counters.find("lines_per_s"); it != run.counters.end())
                f.linesPerSecond = it->second.value;
            if (auto it = run.counters.find("lines"); it != run.counters.end())
                f.lines = it->second.value;
            auto [it, fresh] = figures.try_emplace(run.run_name.function_name, f);
            if (!fresh && f.cpuSeconds < it->second.cpuSeconds) it->second = f;
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    std::map<std::string, Figure> figures;  // fastest repetition by name
};

const Figure* find(const std::map<std::string, Figure>& figures, const std::string& name) {
    auto it = figures.find(name);
    return it == figures.end() ? nullptr : &it->second;
}

void printSummary(const std::map<std::string, Figure>& figures) {
    std::printf("\nSummary (one core, fastest repetition; ratio > 1 means ours is faster)\n");
    for (const auto& [name, ours] : figures) {
        auto slash = name.rfind('/');
        if (slash == std::string::npos) continue;
        std::string group = name.substr(0, slash);
        std::string drawer = name.substr(slash + 1);
        if (drawer != kOurs && drawer != "ours_display") continue;
        if (ours.lines == 0) continue;
        std::printf("  %s/%s: %.3f ms, %.0f lines, %.1f M lines/s\n", group.c_str(), drawer.c_str(),
                    ours.cpuSeconds * 1e3, ours.lines, ours.linesPerSecond / 1e6);
        for (const char* peer : {kCairo, kSdl}) {
            if (const Figure* p = find(figures, group + "/" + peer))
                std::printf("    vs %-22s %7.2fx  (%.3f ms, %.1f M lines/s)\n", peer,
                            p->cpuSeconds / ours.cpuSeconds, p->cpuSeconds * 1e3,
                            p->linesPerSecond / 1e6);
        }
        if (drawer != kOurs) {
            // The sweep's own share: the same picture worked out with no drawing.
            if (const Figure* g = find(figures, group + "/geometry_only"))
                std::printf("    of which geometry and levels %7.3f ms (%.0f%%)\n", g->cpuSeconds * 1e3,
                            g->cpuSeconds / ours.cpuSeconds * 100);
            continue;
        }
        // How far the line logic is from the memory traffic alone.
        for (const char* bound : {kDotsScattered, kDotsSequential}) {
            if (const Figure* b = find(figures, group + "/" + bound))
                std::printf("    takes %7.2fx the time of %-20s (%.3f ms)\n",
                            ours.cpuSeconds / b->cpuSeconds, bound, b->cpuSeconds * 1e3);
        }
    }
    // Work done once per shown frame must fit far inside one.
    std::printf("  frame budget 16.7 ms:\n");
    for (const auto& [name, figure] : figures) {
        std::string lower;
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("compose") == std::string::npos && lower.find("step") == std::string::npos)
            continue;
        std::printf("    %-40s %8.3f ms  (%.1f%% of a frame)\n", name.c_str(), figure.cpuSeconds * 1e3,
                    figure.cpuSeconds / (1 / 60.0) * 100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerPeerBenchmarks();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.figures);
    benchmark::Shutdown();
    return 0;
}
