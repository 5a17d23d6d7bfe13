// Runs every benchmark in one go and ends with the ratios that matter: our
// plane against each peer drawing the same lines, and against the cost of
// writing the same dots with no line logic at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/peers.h"

namespace {

struct Figure {
    double cpuSeconds = 0;  // per iteration; wall-clock time for the threaded ones
    double linesPerSecond = 0;
    double lines = 0;
    double differing = -1;  // dots of a peer's picture unlike ours
    std::map<std::string, double> counters;
};

// Every repetition's time of one benchmark, for the fastest and the median.
struct Times {
    std::vector<double> seconds;
    double min() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        if (seconds.empty()) return 0;
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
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
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            Figure f;
            // The threaded benchmarks count the wall clock (they say how
            // many threads they use, or that they use it); the rest the
            // process's CPU time.
            const bool threaded = run.counters.count("threads") != 0 || run.counters.count("wall_clock") != 0;
            f.cpuSeconds =
                (threaded ? run.real_accumulated_time : run.cpu_accumulated_time) / static_cast<double>(run.iterations);
            if (auto it = run.counters.find("dots_differing"); it != run.counters.end()) f.differing = it->second.value;
            if (auto it = run.counters.find("lines_per_s"); it != run.counters.end())
                f.linesPerSecond = it->second.value;
            if (auto it = run.counters.find("lines"); it != run.counters.end()) f.lines = it->second.value;
            for (const auto& [key, counter] : run.counters) f.counters[key] = counter.value;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            times[name].seconds.push_back(f.cpuSeconds);
            auto [it, fresh] = figures.try_emplace(name, f);
            if (!fresh && f.cpuSeconds < it->second.cpuSeconds) it->second = f;
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    std::map<std::string, Figure> figures;  // fastest repetition by name
    std::map<std::string, Times> times;     // every repetition by name
};

const Figure* find(const std::map<std::string, Figure>& figures, const std::string& name) {
    auto it = figures.find(name);
    return it == figures.end() ? nullptr : &it->second;
}

void printSummary(const std::map<std::string, Figure>& figures) {
    std::printf(
        "\nSummary (fastest repetition; ratio > 1 means ours is faster; each peer's picture is\n"
        "compared with ours dot by dot)\n");
    for (const auto& [name, ours] : figures) {
        auto slash = name.rfind('/');
        if (slash == std::string::npos) continue;
        std::string group = name.substr(0, slash);
        std::string drawer = name.substr(slash + 1);
        if (drawer != kOurs && drawer != "ours_display") continue;
        if (ours.lines == 0) continue;
        const char* what = drawer == kOurs ? "lines" : "whole display, one thread";
        std::printf("  %s/%s (%s): %.3f ms, %.0f lines, %.1f M lines/s\n", group.c_str(), drawer.c_str(), what,
                    ours.cpuSeconds * 1e3, ours.lines, ours.linesPerSecond / 1e6);
        if (drawer != kOurs) {
            // The sweep handing every line on (as for a trace), drawing none.
            if (const Figure* g = find(figures, group + "/geometry_only"))
                std::printf("    every line handed to a sink, none drawn %7.3f ms\n", g->cpuSeconds * 1e3);
            const Figure* bound = find(figures, group + "/" + kDotsScattered);
            for (int threads : {1, 2, 4, 8}) {
                const Figure* t = find(figures, group + "/threads_" + std::to_string(threads));
                if (!t) continue;
                std::printf("    painted by %d thread%s %8.3f ms (wall clock), %5.2fx faster than one", threads,
                            threads == 1 ? " " : "s", t->cpuSeconds * 1e3, ours.cpuSeconds / t->cpuSeconds);
                if (bound) std::printf(", %5.2fx the dot bound", t->cpuSeconds / bound->cpuSeconds);
                std::printf("\n");
            }
            continue;
        }
        for (const char* peer : {kPlain, kOursPerCall, kSdl, kCairo, kCairoRuns}) {
            const Figure* p = find(figures, group + "/" + peer);
            if (!p) continue;
            std::printf("    vs %-22s %7.2fx  (%.3f ms, %.1f M lines/s", peer, p->cpuSeconds / ours.cpuSeconds,
                        p->cpuSeconds * 1e3, p->linesPerSecond / 1e6);
            if (p->differing >= 0) std::printf(", %.0f dots differ", p->differing);
            std::printf(")\n");
        }
        // How far the line logic is from the memory traffic alone.
        for (const char* bound : {kDotsScattered, kDotsSequential}) {
            if (const Figure* b = find(figures, group + "/" + bound))
                std::printf("    takes %7.2fx the time of %-20s (%.3f ms)\n", ours.cpuSeconds / b->cpuSeconds, bound,
                            b->cpuSeconds * 1e3);
        }
    }
    // Work done once per shown frame must fit far inside one.
    std::printf("  frame budget 16.7 ms:\n");
    for (const auto& [name, figure] : figures) {
        std::string lower;
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("compose") == std::string::npos && lower.find("step") == std::string::npos) continue;
        std::printf("    %-40s %8.3f ms  (%.1f%% of a frame)\n", name.c_str(), figure.cpuSeconds * 1e3,
                    figure.cpuSeconds / (1 / 60.0) * 100);
    }
    std::printf("  model files:\n");
    for (const auto& [name, figure] : figures)
        if (name.rfind("solid/", 0) == 0) std::printf("    %-40s %8.3f ms\n", name.c_str(), figure.cpuSeconds * 1e3);
}

// The figures the program is held to, each against its peer or bound in
// this run: the fastest repetitions' ratio and the medians'.
void printTargets(const std::map<std::string, Times>& times) {
    auto find = [&](const std::string& name) -> const Times* {
        auto it = times.find(name);
        return it == times.end() || it->second.seconds.empty() ? nullptr : &it->second;
    };
    std::printf("\nTargets (fastest / median of the repetitions, each against its peer or bound in this run):\n");
    auto against = [&](const char* what, const std::string& ours, const std::string& peer, double most) {
        const Times* a = find(ours);
        const Times* b = find(peer);
        if (!a || !b) return;
        const double fastest = a->min() / b->min(), median = a->median() / b->median();
        std::printf("  %-58s %8.3f / %8.3f ms against %8.3f / %8.3f ms: %5.2fx / %5.2fx (at most %.1fx: %s)\n", what,
                    a->min() * 1e3, a->median() * 1e3, b->min() * 1e3, b->median() * 1e3, fastest, median, most,
                    fastest <= most ? "met" : "not met");
    };
    for (const char* contrast : {"shaded_weak", "shaded_strong"}) {
        const std::string group = contrast;
        const std::string bound = group + "/" + kDotsScattered;
        against((group + ", one thread, whole display / dot bound").c_str(), group + "/ours_display", bound, 6);
        against((group + ", 8 threads / dot bound").c_str(), group + "/threads_8", bound, 1.5);
    }
    against("slices page, 256 shells at 2 deg / dot bound", "slices/shells_256_2deg/4",
            std::string("shaded_weak/") + kDotsScattered, 3);
    against("slices page, 256 shells at 0.25 deg / finest display", "slices/shells_256_0.25deg/1",
            "shaded_weak/ours_display", 1);
    against("export 500 x 3600 STL / plain fwrite of its bytes", "export/stl_3600/ours", "export/stl_3600/plain_fwrite",
            2);
    against("export 500 x 3600 OBJ / plain fwrite of its bytes", "export/obj_3600/ours", "export/obj_3600/plain_fwrite",
            3);
    // What keeping the last drawing adds to an edit: a bound of its own.
    for (const auto& [name, t] : times) {
        if (name.rfind("last_drawing/edit_", 0) != 0 || t.seconds.empty()) continue;
        std::printf("  %-58s %8.3f / %8.3f ms (median at most 0.3 ms: %s)\n", name.c_str(), t.min() * 1e3,
                    t.median() * 1e3, t.median() <= 0.3e-3 ? "met" : "not met");
    }
}

void printPeakMemory(const std::map<std::string, Figure>& figures) {
    for (const auto& [name, figure] : figures) {
        auto it = figure.counters.find("peak_per_file");
        if (it == figure.counters.end()) continue;
        std::printf("  %-58s %8.1f MB for a file of %.1f MB: %5.2fx (at most 1.0x: %s)\n",
                    "export 500 x 3600 STL, peak memory / file", figure.counters.at("peak_MB"),
                    figure.counters.at("file_MB"), it->second, it->second <= 1 ? "met" : "not met");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The program's own display runs on one thread here (the threaded
    // figures use pools of their own), unless told otherwise.
    setenv("ROKURO_THREADS", "1", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerPeerBenchmarks();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.figures);
    printTargets(reporter.times);
    printPeakMemory(reporter.figures);
    benchmark::Shutdown();
    return 0;
}
