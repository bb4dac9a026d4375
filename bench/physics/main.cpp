// Runs both worlds on the same scene and prints each per-frame figure and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The median of repeated runs where there are repetitions (a shared machine is noisy), else
    // the one run.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                perFrameUs[name] = r.GetAdjustedRealTime();
                fromMedian[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !fromMedian[name]) {
                perFrameUs[name] = r.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> perFrameUs;
    std::map<std::string, bool> fromMedian;
};
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = 0, oursEveryLayer = 0, bullet = 0;
    for (const auto& [name, us] : reporter.perFrameUs) {
        if (name.rfind("BM_OurWorld/gameFilter:1", 0) == 0) ours = us;
        if (name.rfind("BM_OurWorld/gameFilter:0", 0) == 0) oursEveryLayer = us;
        if (name.rfind("BM_Bullet", 0) == 0) bullet = us;
    }
    if (ours > 0 && bullet > 0)
        std::printf("\nfull-match frame (medians of the repeated runs): ours %.2f us, Bullet %.2f us, "
                    "Bullet / ours = %.1fx\n",
                    ours, bullet, bullet / ours);
    if (oursEveryLayer > 0)
        std::printf("without the game's layer filter (every layer meets every other): ours %.2f us\n",
                    oursEveryLayer);
    benchmark::Shutdown();
    return 0;
}
