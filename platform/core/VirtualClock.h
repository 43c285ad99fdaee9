#pragma once

// Usage (tests):
//   auto clock = std::make_shared<core::VirtualClock>();
//   core::MainQueue queue(clock);
//   queue.AsyncAfter(0.5, [&] { ... });
//   clock->Advance(0.5);  // stops at every due timer in order and runs a loop turn there
// A headless host installs its whole loop turn with SetTurn() so layout and rendering happen
// between timers exactly as in the windowed loop.

#include <atomic>
#include <functional>
#include <vector>

#include "platform/core/Clock.h"

namespace core {

class VirtualClock : public Clock {
  public:
    explicit VirtualClock(double start = 0.0) : now_(start) {}
    ~VirtualClock() override = default;

    double Now() const override { return now_.load(); }

    // Moves time forward by dt seconds (negative dt is treated as 0). Time stops at the due time
    // of every timer of an attached queue that falls due within dt, in order, and one loop turn
    // runs there; at the end, turns run until no queued block or due timer is left.
    void Advance(double dt);

    // What one loop turn is. Default: every attached queue runs its queued blocks, then its
    // due timers. A replacement must run the attached queues' due timers too.
    void SetTurn(std::function<void()> turn) { turn_ = std::move(turn); }

    void Attach(MainQueue* queue) override;
    void Detach(MainQueue* queue) override;

  private:
    void RunTurn();
    bool AnythingDueNow() const;

    std::atomic<double> now_;  // read by worker threads that schedule timers
    std::function<void()> turn_;
    std::vector<MainQueue*> queues_;
};

}  // namespace core
