/*
 * Runs blocks and timers on the thread that calls RunQueued and RunDueTimers, while other threads
 * may post. Posting stores the block under mutex_ and then calls the wakeup function, so a waiting
 * host can look again. Blocks and the wakeup run with the mutex released, so they may call the
 * queue. timers_ holds the timers by due time and sequence number, timerKeys_ finds a timer's key
 * by its id, and the two must change together.
 */
#include "platform/core/MainQueue.h"

#include <algorithm>
#include <vector>

#include "platform/core/RealClock.h"

namespace core {

MainQueue::MainQueue(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = std::make_shared<RealClock>();
    clock_->Attach(this);
}

MainQueue::~MainQueue() {
    // The clock is shared and can outlive the queue, so it has to drop its pointer to it.
    clock_->Detach(this);
}

MainQueue& MainQueue::Main() {
    // Never destroyed: blocks posted from worker threads during exit must not touch a dead queue.
    static MainQueue* main = new MainQueue(std::make_shared<RealClock>());
    return *main;
}

void MainQueue::Async(Block fn) {
    if (!fn) return;
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(fn));
    }
    Wake();
}

MainQueue::TimerId MainQueue::AsyncAfter(double seconds, Block fn) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // A null block uses up an id but makes no timer, so Cancel returns false for it.
        if (!fn) return id;
        Key key{clock_->Now() + std::max(0.0, seconds), nextSeq_++};
        timers_.emplace(key, Timer{id, std::move(fn)});
        timerKeys_.emplace(id, key);
    }
    Wake();
    return id;
}

bool MainQueue::Cancel(TimerId id) {
    Block dropped;  // destroyed outside the lock: its captures may post again
    std::lock_guard lock(mutex_);
    auto it = timerKeys_.find(id);
    // Also the answer for a timer that has started to run, since RunDueTimers removes its key
    // first.
    if (it == timerKeys_.end()) return false;
    auto t = timers_.find(it->second);
    dropped = std::move(t->second.fn);
    timers_.erase(t);
    timerKeys_.erase(it);
    return true;
}

std::size_t MainQueue::RunQueued() {
    std::size_t count;
    {
        std::lock_guard lock(mutex_);
        // Fixes the number to run: with three queued, a block posted by the first waits for the
        // next call, so one that posts itself again cannot hold the loop.
        count = queued_.size();
    }
    std::size_t ran = 0;
    // One at a time, so a block that throws leaves the rest queued in order.
    while (ran < count) {
        Block fn;
        {
            std::lock_guard lock(mutex_);
            // A block may have run the queue itself and emptied it.
            if (queued_.empty()) break;
            fn = std::move(queued_.front());
            queued_.pop_front();
        }
        ++ran;
        fn();
    }
    return ran;
}

std::size_t MainQueue::RunDueTimers() {
    std::uint64_t seqLimit;
    {
        std::lock_guard lock(mutex_);
        seqLimit = nextSeq_;
    }
    std::size_t ran = 0;
    for (;;) {
        Block fn;
        {
            std::lock_guard lock(mutex_);
            const double now = clock_->Now();
            // Passes over due timers made during this run. With seqLimit 5, a due timer numbered 5
            // is skipped and one behind it numbered 3 still runs. Otherwise a zero-delay timer
            // that renews itself would keep the loop going.
            auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& entry) {
                return entry.first.due > now || entry.first.seq < seqLimit;
            });
            if (it == timers_.end() || it->first.due > now) break;
            fn = std::move(it->second.fn);
            timerKeys_.erase(it->second.id);
            timers_.erase(it);
        }
        ++ran;
        fn();
    }
    return ran;
}

std::optional<double> MainQueue::NextDueTime() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.due;
}

std::optional<double> MainQueue::TimeUntilNextTimer() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return std::max(0.0, timers_.begin()->first.due - clock_->Now());
}

bool MainQueue::HasQueued() const {
    std::lock_guard lock(mutex_);
    return !queued_.empty();
}

void MainQueue::SetWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(mutex_);
    wakeup_ = std::move(wakeup);
}

void MainQueue::Wake() {
    std::function<void()> wakeup;
    {
        std::lock_guard lock(mutex_);
        wakeup = wakeup_;
    }
    if (wakeup) wakeup();
}

MainQueue::WorkToken MainQueue::BeginBackgroundWork() {
    ++*work_;
    // The deleter works on its own copy of work_ and does not touch the queue through the pointer
    // it is given.
    return WorkToken(static_cast<const void*>(this), [work = work_](const void*) { --*work; });
}

void MainQueue::UseClock(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<RealClock>();
    std::lock_guard lock(mutex_);
    if (clock == clock_) return;
    const double oldNow = clock_->Now();
    const double newNow = clock->Now();
    std::map<Key, Timer> rebased;
    for (auto& [key, timer] : timers_) {
        // Keeps the time left: due at 105 with the old clock at 100 becomes 5 on a clock at 0. An
        // overdue timer falls due at once, and the kept sequence number tells apart those that
        // land on the same time.
        Key k{newNow + std::max(0.0, key.due - oldNow), key.seq};
        timerKeys_[timer.id] = k;
        rebased.emplace(k, std::move(timer));
    }
    timers_ = std::move(rebased);
    clock_->Detach(this);
    clock_ = std::move(clock);
    clock_->Attach(this);
}

}  // namespace core
