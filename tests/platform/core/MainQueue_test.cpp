/*
 * Drives a main-thread work queue with a virtual clock, so timing is exact and no test sleeps.
 * Blocks posted without delay run in posting order on the next turn, and delayed ones run when the
 * clock reaches their due time. Advancing the clock runs the queue on the calling thread, stopping
 * at due times on the way. Other threads may post, but the blocks run where the queue is turned.
 */
#include "platform/core/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/RealClock.h"
#include "platform/core/VirtualClock.h"

namespace core {
namespace {

// The clock comes before the queue because the queue's initialiser uses it; both share ownership
// of it.
struct MainQueueTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    MainQueue queue{clock};
    std::vector<std::string> log;
    MainQueue::Block Record(std::string s) {
        return [this, s] { log.push_back(s); };
    }
};

TEST_F(MainQueueTest, AsyncRunsFifoOnNextTurnOnly) {
    queue.Async(Record("text"));
    queue.Async([this] {
        log.push_back("memory");
        // Posted while a turn is running, this block must wait: the first turn reports 2 blocks
        // and the next reports 1.
        queue.Async(Record("posted during turn"));
    });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(queue.RunQueued(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"text", "memory"}));
    EXPECT_TRUE(queue.HasQueued());
    EXPECT_EQ(queue.RunQueued(), 1u);
    EXPECT_EQ(log.back(), "posted during turn");
}

TEST_F(MainQueueTest, TimersRunByDueTimeThenPostingOrder) {
    queue.AsyncAfter(1.0, Record("b 1.0"));
    queue.AsyncAfter(0.5, Record("a 0.5"));
    queue.AsyncAfter(1.0, Record("c 1.0"));
    // A negative delay counts as due at once, hence the zero wait checked next.
    queue.AsyncAfter(-3, Record("now"));
    EXPECT_EQ(queue.TimeUntilNextTimer(), 0.0);
    // Time is now 0.49, which leaves 0.01 until the timer at 0.5. The next step reaches 1.0, where
    // b precedes c because it was posted first.
    clock->Advance(0.49);
    EXPECT_EQ(log, (std::vector<std::string>{"now"}));
    EXPECT_NEAR(*queue.TimeUntilNextTimer(), 0.01, 1e-12);
    clock->Advance(0.51);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "a 0.5", "b 1.0", "c 1.0"}));
    EXPECT_FALSE(queue.TimeUntilNextTimer().has_value());
}

TEST_F(MainQueueTest, AdvanceStopsAtEachDueTimeSoChainedTimersSeeTheirOwnTime) {
    std::vector<double> seen;
    queue.AsyncAfter(0.5, [&] {
        seen.push_back(clock->Now());
        queue.AsyncAfter(0.25, [&] { seen.push_back(clock->Now()); });
        // The minus sign marks the undelayed block. It runs with the clock still at 0.5, before
        // time moves on to the chained timer at 0.5 + 0.25 = 0.75.
        queue.Async([&] { seen.push_back(-clock->Now()); });
    });
    queue.AsyncAfter(2.0, [&] { seen.push_back(clock->Now()); });
    clock->Advance(1.0);
    EXPECT_EQ(seen, (std::vector<double>{0.5, -0.5, 0.75}));
    EXPECT_DOUBLE_EQ(clock->Now(), 1.0);
    clock->Advance(1.0);
    EXPECT_EQ(seen.back(), 2.0);
}

TEST_F(MainQueueTest, TimerScheduledByDueTimerWithNoDelayWaitsForNextTurn) {
    queue.AsyncAfter(0, [&] {
        log.push_back("first");
        queue.AsyncAfter(0, Record("second"));
    });
    // A pass takes the timers due when it starts. If it also took those added meanwhile, a timer
    // that reposts itself with no delay would keep it running forever.
    EXPECT_EQ(queue.RunDueTimers(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_EQ(queue.RunDueTimers(), 1u);
}

TEST_F(MainQueueTest, CancelledTimerNeverRuns) {
    auto id = queue.AsyncAfter(1, Record("cancelled"));
    queue.AsyncAfter(1, Record("kept"));
    EXPECT_TRUE(queue.Cancel(id));
    EXPECT_FALSE(queue.Cancel(id));
    clock->Advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
}

TEST_F(MainQueueTest, WeakCaptureSkipsDeadOwner) {
    auto owner = std::make_shared<int>(7);
    // A weak pointer does not keep the owner alive, so the block still runs but finds nothing to
    // lock.
    queue.AsyncAfter(1, [weak = std::weak_ptr<int>(owner), this] {
        if (auto o = weak.lock()) log.push_back("alive");
    });
    owner.reset();
    clock->Advance(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(MainQueueTest, ThrowingBlockLeavesTheRestQueuedInOrder) {
    queue.Async([] { throw std::runtime_error("boom"); });
    queue.Async(Record("after"));
    // The exception reaches the caller and the throwing block is used up, so the next turn runs
    // exactly one block.
    EXPECT_THROW(queue.RunQueued(), std::runtime_error);
    EXPECT_EQ(queue.RunQueued(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST_F(MainQueueTest, SelfReschedulingZeroDelayTimerDoesNotHangAdvance) {
    // The function refers to itself by reference, so it must outlive whatever turn runs the timer.
    std::function<void()> again = [&] { queue.AsyncAfter(0, again); };
    queue.AsyncAfter(0, again);
    clock->Advance(1);  // returns
    SUCCEED();
}

TEST_F(MainQueueTest, CustomTurnRunsBetweenTimers) {
    int turns = 0;
    // This turn runs both queued blocks and due timers itself.
    clock->SetTurn([&] {
        ++turns;
        queue.RunQueued();
        queue.RunDueTimers();
    });
    queue.AsyncAfter(0.1, Record("a"));
    queue.AsyncAfter(0.2, Record("b"));
    clock->Advance(1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(turns, 3);  // at 0.1, at 0.2, at 1.0
}

TEST_F(MainQueueTest, WorkerThreadsPostSafelyAndWakeTheLoop) {
    std::atomic<int> wakeups{0};
    // Four workers post 250 pairs of blocks: 4 × 250 × 2 = 2000, with one wakeup per post. The
    // counter is atomic because workers can raise it at the same time.
    queue.SetWakeup([&] { ++wakeups; });
    std::atomic<int> ran{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                queue.Async([&] { ++ran; });
                // The longest delay is 0.249 seconds, within the one second advanced below.
                queue.AsyncAfter(0.001 * i, [&] { ++ran; });
            }
        });
    }
    for (auto& w : workers) w.join();
    clock->Advance(1);
    EXPECT_EQ(ran, 2000);
    EXPECT_EQ(wakeups, 2000);
}

TEST_F(MainQueueTest, PerThreadOrderIsKeptForWorkerPosts) {
    std::vector<int> seen;
    std::thread worker([&] {
        // The vector needs no lock: the worker merely posts, and the blocks run on this thread
        // after the join.
        for (int i = 0; i < 100; ++i) queue.Async([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    queue.RunQueued();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(MainQueueTest, UseClockKeepsRemainingDelay) {
    queue.AsyncAfter(2.0, Record("late"));
    clock->Advance(1.5);
    auto other = std::make_shared<VirtualClock>(100.0);
    // At 1.5 of 2.0 seconds, 0.5 remain. On the new clock, which starts at 100, the timer is
    // therefore due at 100.5, reached by the steps of 0.4 and 0.1.
    queue.UseClock(other);
    clock->Advance(10);  // the old clock no longer drives this queue
    EXPECT_TRUE(log.empty());
    other->Advance(0.4);
    EXPECT_TRUE(log.empty());
    other->Advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST(RealClockTest, IsMonotonic) {
    RealClock clock;
    double a = clock.Now();
    double b = clock.Now();
    // Equal readings are allowed, as two calls can fall within one clock tick.
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
}

TEST(MainQueueMainTest, IsOneProcessWideQueue) {
    EXPECT_EQ(&MainQueue::Main(), &MainQueue::Main());
}

}  // namespace
}  // namespace core
