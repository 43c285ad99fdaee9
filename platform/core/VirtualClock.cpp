#include "platform/core/VirtualClock.h"

#include <algorithm>
#include <optional>

#include "platform/core/MainQueue.h"

namespace core {

namespace {
// A block or timer that keeps re-posting itself with no delay would otherwise hold time still
// forever; past this many turns at one instant, time moves on.
constexpr int kMaxTurnsPerInstant = 10000;
}  // namespace

void VirtualClock::Attach(MainQueue* queue) {
    if (std::find(queues_.begin(), queues_.end(), queue) == queues_.end()) queues_.push_back(queue);
}

void VirtualClock::Detach(MainQueue* queue) {
    std::erase(queues_, queue);
}

void VirtualClock::RunTurn() {
    if (turn_) {
        turn_();
        return;
    }
    // Copy: a block may create or destroy a queue.
    auto queues = queues_;
    for (MainQueue* q : queues) {
        if (std::find(queues_.begin(), queues_.end(), q) == queues_.end()) continue;
        q->RunQueued();
        if (std::find(queues_.begin(), queues_.end(), q) == queues_.end()) continue;
        q->RunDueTimers();
    }
}

bool VirtualClock::AnythingDueNow() const {
    const double now = now_.load();
    for (const MainQueue* q : queues_) {
        if (q->HasQueued()) return true;
        if (auto due = q->NextDueTime(); due && *due <= now) return true;
    }
    return false;
}

void VirtualClock::Advance(double dt) {
    const double target = now_.load() + std::max(0.0, dt);
    for (;;) {
        std::optional<double> next;
        for (const MainQueue* q : queues_) {
            if (auto due = q->NextDueTime(); due && (!next || *due < *next)) next = due;
        }
        if (!next || *next > target) break;
        now_.store(std::max(now_.load(), *next));
        int turns = 0;
        do {
            RunTurn();
        } while (AnythingDueNow() && ++turns < kMaxTurnsPerInstant);
        if (turns >= kMaxTurnsPerInstant) break;
    }
    now_.store(target);
    int turns = 0;
    do {
        RunTurn();
    } while (AnythingDueNow() && ++turns < kMaxTurnsPerInstant);
}

}  // namespace core
