/*
 * Works out the caret's visibility from the time since Restart, while a one-shot timer that
 * re-arms itself only triggers the redraws.
 */
#include "platform/ui/CaretBlink.h"

#include <cmath>

#include "platform/core/MainQueue.h"

namespace ui {

namespace {
double Now() {
    return core::MainQueue::Main().GetClock()->Now();
}
}  // namespace

void CaretBlink::Restart() {
    running_ = true;
    start_ = Now();
    Schedule();
}

void CaretBlink::Stop() {
    running_ = false;
    if (timer_) core::MainQueue::Main().Cancel(timer_);
    timer_ = 0;
}

void CaretBlink::Schedule() {
    auto& queue = core::MainQueue::Main();
    if (timer_) queue.Cancel(timer_);
    timer_ = 0;
    if (!running_) return;
    double t = Now() - start_;
    // Delay to the next multiple of kHalfPeriod: at t = 0.7 it is 2 * 0.5 - 0.7 = 0.3. The 1e-9
    // keeps a timer that fires a hair early from aiming at the same switch again.
    double next = (std::floor(t / kHalfPeriod + 1e-9) + 1) * kHalfPeriod - t;
    // The owner stops the blink before it goes, so the timer never outlives it.
    timer_ = queue.AsyncAfter(next, [this] {
        timer_ = 0;
        if (redraw_) redraw_();
        Schedule();
    });
}

bool CaretBlink::IsOn() const {
    if (!running_) return false;
    double t = Now() - start_ + 1e-9;
    return std::fmod(t, 2 * kHalfPeriod) < kHalfPeriod;
}

}  // namespace ui
