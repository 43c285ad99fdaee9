#pragma once

// Usage:
//   ASSERT_TRUE(test::PumpUntil([&] { return result.has_value(); }));  // the main queue's work
//   test::PumpUntil([&] { return shown(); }, 10, [&] { host.RunTurn(); });

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/MainQueue.h"

namespace test {

// Runs `turn` (by default the main queue's queued work) every 2 ms of real time until `done`
// holds, for work that finishes on other threads (network, child processes, recognition). False
// when `seconds` passed first.
inline bool PumpUntil(
    const std::function<bool()>& done, double seconds = 10,
    const std::function<void()>& turn = [] { core::MainQueue::Main().RunQueued(); }) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace test
