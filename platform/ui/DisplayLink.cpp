#include "platform/ui/DisplayLink.h"

#include <algorithm>
#include <vector>

#include "platform/core/MainQueue.h"

namespace ui {

namespace {
std::vector<DisplayLink*>& Links() {
    static std::vector<DisplayLink*> links;
    return links;
}
}  // namespace

DisplayLink::DisplayLink(Callback callback) : callback_(std::move(callback)) {
    Links().push_back(this);
    WakeLoop();
}

void DisplayLink::SetPaused(bool paused) {
    if (paused_ && !paused) WakeLoop();
    paused_ = paused;
}

// A loop with nothing queued may sleep (or a virtual clock jump) past the first frames.
void DisplayLink::WakeLoop() {
    core::MainQueue::Main().AsyncAfter(0, [] {});
}

DisplayLink::~DisplayLink() {
    auto& l = Links();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void DisplayLink::FireAll(double timestamp) {
    // A callback may destroy links (its own included): call only those still registered. The
    // copy's room is kept for the next frame (a nested call makes its own).
    static std::vector<DisplayLink*> spare;
    std::vector<DisplayLink*> snapshot;
    snapshot.swap(spare);
    snapshot.assign(Links().begin(), Links().end());
    struct GiveBack {
        std::vector<DisplayLink*>& snapshot;
        ~GiveBack() {
            snapshot.clear();
            if (spare.capacity() < snapshot.capacity()) spare.swap(snapshot);
        }
    } giveBack{snapshot};
    for (DisplayLink* link : snapshot) {
        auto& l = Links();
        if (std::find(l.begin(), l.end(), link) == l.end()) continue;
        if (!link->paused_ && link->callback_) {
            auto cb = link->callback_;
            cb(timestamp);
        }
    }
}

bool DisplayLink::AnyRunning() {
    return std::any_of(Links().begin(), Links().end(), [](DisplayLink* l) { return !l->paused_; });
}

}  // namespace ui
