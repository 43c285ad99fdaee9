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

// The frames of an animation run again and again: the worst time seen at each frame index, and
// every frame for the median. Report gives frame_1_ms..frame_5_ms (the slowest indices first),
// frame_median_ms and frames_over_16ms (indices whose worst missed a 60 Hz frame).
class AnimationFrames {
  public:
    void Add(const std::vector<double>& frames) {
        if (worst_.size() < frames.size()) worst_.resize(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            worst_[i] = std::max(worst_[i], frames[i]);
            all_.Add(frames[i]);
        }
    }
    // The worst time seen at frame index i (0 when no run had that frame).
    double WorstAt(size_t i) const { return i < worst_.size() ? worst_[i] : 0; }
    // Counters at0_ms..at<count-1>_ms: the worst of each of the first frames, in their order.
    void ReportInOrder(benchmark::State& state, size_t count) const {
        for (size_t i = 0; i < count; ++i)
            state.counters["at" + std::to_string(i) + "_ms"] = WorstAt(i);
    }
    void Report(benchmark::State& state) const {
        std::vector<double> worst = worst_;
        std::sort(worst.rbegin(), worst.rend());
        for (size_t i = 0; i < worst.size() && i < 5; ++i)
            state.counters["frame_" + std::to_string(i + 1) + "_ms"] = worst[i];
        state.counters["frame_median_ms"] = all_.Median();
        state.counters["frames_over_16ms"] = static_cast<double>(
            std::count_if(worst.begin(), worst.end(), [](double ms) { return ms > 1000.0 / 60; }));
    }

  private:
    std::vector<double> worst_;  // per frame index
    FrameTimes all_;
};

}  // namespace bench
