#pragma once

#include <functional>

namespace ui {

// The animations started by one animate block or transaction, and its completion: called once,
// after the last of them ends, with finished = false when any of them was removed early.
struct AnimationGroup {
    std::function<void(bool finished)> completion;
    int running = 0;
    bool closed = false;  // the block that starts animations has returned
    bool removed = false;
    bool done = false;
};

}  // namespace ui
