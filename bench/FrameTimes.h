#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

// The times of single frames, reported as the worst and the median frame in milliseconds: a
// stutter shows in the worst, the usual cost in the median.
class FrameTimes {
  public:
    // Runs one frame and keeps its time.
    template <typename F>
    double Time(F&& frame) {
        auto start = std::chrono::steady_clock::now();
        frame();
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ms_.push_back(ms);
        return ms;
    }
    void Add(double ms) { ms_.push_back(ms); }

    double Worst() const { return ms_.empty() ? 0 : *std::max_element(ms_.begin(), ms_.end()); }
    double Median() const {
        if (ms_.empty()) return 0;
        std::vector<double> sorted = ms_;
        auto middle = sorted.begin() + static_cast<long>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        return *middle;
    }
    // Counters <name>_worst_ms and <name>_median_ms.
    void Report(benchmark::State& state, const std::string& name = "frame") const {
        state.counters[name + "_worst_ms"] = Worst();
        state.counters[name + "_median_ms"] = Median();
    }

  private:
    std::vector<double> ms_;
};

}  // namespace bench
