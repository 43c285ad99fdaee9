#pragma once

#include <functional>
#include <vector>

namespace ui {

// The animations started by one animate block or transaction, and its completion: called once,
// after the last of them ends, with finished = false when any of them was removed early.
struct AnimationGroup {
    std::function<void(bool finished)> completion;
    // Run once the group has ended, before the completion (views moved by code settle back).
    std::vector<std::function<void()>> settle;
    int running = 0;
    bool closed = false;  // the block that starts animations has returned
    bool removed = false;
    bool done = false;
};

}  // namespace ui
