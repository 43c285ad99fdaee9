#pragma once

// Usage:
//   core::MainQueue::Main().Async([weak = weak_from_this()] { if (auto self = weak.lock()) ...; });
//   core::MainQueue::Main().AsyncAfter(0.5, fn);        // runs once 0.5 s of clock time passed
// A host loop, once per turn (after input and gestures, before the layout pass):
//   queue.RunQueued();  queue.RunDueTimers();
//   then sleeps at most queue.TimeUntilNextTimer() (nullopt: no timer) or until SetWakeup fires.
// Async/AsyncAfter/Cancel may be called from any thread; everything else is for the main thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/core/Clock.h"

namespace core {

class MainQueue {
  public:
    using Block = std::function<void()>;
    using TimerId = std::uint64_t;

    explicit MainQueue(std::shared_ptr<Clock> clock);
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // The process-wide queue the application's code posts to. It starts on a RealClock; the
    // headless host and UI tests switch it to a VirtualClock with UseClock().
    static MainQueue& Main();

    // Runs fn on the main thread on the next loop turn; blocks run in the order they were posted.
    void Async(Block fn);

    // Runs fn once `seconds` of clock time have passed (negative counts as 0). Timers run in
    // order of due time, equal due times in the order they were posted.
    TimerId AsyncAfter(double seconds, Block fn);

    // Drops a timer that has not run yet; false when it already ran or was cancelled.
    bool Cancel(TimerId id);

    // Runs the blocks that were queued when the call began; blocks they post wait for the next
    // turn. Returns how many ran.
    std::size_t RunQueued();

    // Runs the timers that are due now and were scheduled before the call began. Returns how many
    // ran.
    std::size_t RunDueTimers();

    // Seconds until the earliest timer is due (0 when one is already due); nullopt without timers.
    std::optional<double> TimeUntilNextTimer() const;
    // Clock time of the earliest timer; nullopt without timers.
    std::optional<double> NextDueTime() const;
    bool HasQueued() const;

    // Called (on the posting thread) after each Async/AsyncAfter, so a host blocked waiting for
    // input can wake up. Set it before worker threads start posting.
    void SetWakeup(std::function<void()> wakeup);

    // A job on another thread whose completion will be posted here holds a token from its start
    // until that completion has been posted (copies share one hold; the last one dropped ends
    // it). The headless host waits for held tokens without moving its virtual clock, so runs
    // that touch the network or a recognizer finish in a known order. Any thread.
    using WorkToken = std::shared_ptr<const void>;
    WorkToken BeginBackgroundWork();
    bool HasBackgroundWork() const { return *work_ > 0; }

    // Switches to another clock; pending timers keep their remaining delay.
    void UseClock(std::shared_ptr<Clock> clock);
    const std::shared_ptr<Clock>& GetClock() const { return clock_; }

  private:
    struct Key {
        double due;
        std::uint64_t seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };
    struct Timer {
        TimerId id;
        Block fn;
    };

    void Wake();

    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::deque<Block> queued_;
    std::map<Key, Timer> timers_;
    std::map<TimerId, Key> timerKeys_;
    std::uint64_t nextSeq_ = 0;
    TimerId nextId_ = 1;
    std::function<void()> wakeup_;
    // Shared with the tokens' deleters, which may outlive a test's queue.
    std::shared_ptr<std::atomic<int>> work_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace core
