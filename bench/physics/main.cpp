// Runs both worlds on the same scene and prints each per-frame figure and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {
// Prints the usual console table and also keeps one time per benchmark for main to compare once
// all runs are done.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The median of repeated runs where there are repetitions (a shared machine is noisy), else
    // the one run.
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the table; without this call the results would only be collected.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // The run name leaves out the aggregate's suffix, so single runs and their median
            // share one key.
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                perFrameUs[name] = r.GetAdjustedRealTime();
                // Once set, later single runs can't replace the median. Until then each single run
                // overwrites the last.
                fromMedian[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !fromMedian[name]) {
                perFrameUs[name] = r.GetAdjustedRealTime();
            }
        }
    }
    // Times come in each benchmark's own unit, so these are microseconds only for benchmarks
    // registered with kMicrosecond.
    std::map<std::string, double> perFrameUs;
    std::map<std::string, bool> fromMedian;
};
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Zero means the benchmark did not run, for example because a command-line filter left it out;
    // the printing below skips such entries.
    double ours = 0, oursEveryLayer = 0, controller = 0, tunedTeleported = 0, tunedSwept = 0;
    for (const auto& [name, us] : reporter.perFrameUs) {
        // A match at position 0 tests for a prefix, needed because Benchmark appends settings such
        // as the minimum time and repetitions to the name.
        if (name.rfind("BM_OurWorld/gameFilter:1", 0) == 0) ours = us;
        if (name.rfind("BM_OurWorld/gameFilter:0", 0) == 0) oursEveryLayer = us;
        if (name.rfind("BM_BulletCharacterController", 0) == 0) controller = us;
        if (name.rfind("BM_BulletTuned/sweptWeapons:0", 0) == 0) tunedTeleported = us;
        if (name.rfind("BM_BulletTuned/sweptWeapons:1", 0) == 0) tunedSwept = us;
    }
    // Copies ours, so it has to be defined after the loop that fills it. With ours at 200 us, a
    // peer at 500 us prints 2.5x.
    auto ratio = [ours](const char* what, double us) {
        if (ours > 0 && us > 0) std::printf("  %-64s %8.2f us  %5.1fx ours\n", what, us, us / ours);
    };
    if (ours > 0) {
        std::printf("\nfull-match frame, medians of the repeated runs: ours %.2f us\n", ours);
        ratio("Bullet, tuned collision world, weapons teleported", tunedTeleported);
        ratio("Bullet, tuned collision world, weapons swept (our work)", tunedSwept);
        ratio("Bullet, character controllers in a dynamics world", controller);
    }
    if (oursEveryLayer > 0)
        std::printf("without the game's layer filter (every layer meets every other): ours %.2f us\n",
                    oursEveryLayer);
    benchmark::Shutdown();
    return 0;
}
