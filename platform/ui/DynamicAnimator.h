#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Point.h"
#include "platform/render/Size.h"

namespace ui {

class DisplayLink;
class DynamicAnimatorDelegate;
class DynamicBehavior;
class View;

// Moves views (items) by simple physics: gravity, rectangular boundaries with bounces, item
// velocities. It steps once per displayed frame on the main loop's clock, in fixed sub-steps
// of 1/240 s counted from the moment the behaviours were added (per sub-step v += a·h, then
// x += v·h), so a run depends only on clock time. An item is moved by setting its frame
// origin. Coordinates are the reference view's (held weakly; once it is gone the animator does
// nothing).
//
// Per frame, contact reports come first, in the order they happened, then every behaviour's
// action once. An item bouncing too slowly to leave a boundary within one sub-step comes to
// rest on it. The animator pauses (its delegate told once) at the first frame that finds no
// behaviours or every item at rest; adding a behaviour resumes it. A running animator keeps the
// main loop making frames.
class DynamicAnimator {
  public:
    static constexpr double kStep = 1.0 / 240;

    explicit DynamicAnimator(const std::shared_ptr<View>& referenceView);
    ~DynamicAnimator();
    DynamicAnimator(const DynamicAnimator&) = delete;
    DynamicAnimator& operator=(const DynamicAnimator&) = delete;

    std::shared_ptr<View> ReferenceView() const { return reference_.lock(); }
    void AddBehavior(std::shared_ptr<DynamicBehavior> behavior);
    void RemoveBehavior(const DynamicBehavior* behavior);
    void RemoveAllBehaviors();
    const std::vector<std::shared_ptr<DynamicBehavior>>& Behaviors() const { return behaviors_; }
    bool IsRunning() const { return running_; }
    // Simulated time since the behaviours were added (sub-steps run × kStep).
    double ElapsedTime() const { return steps_ * kStep; }
    void SetDelegate(std::weak_ptr<DynamicAnimatorDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // An item's velocity (points per second, reference view axes).
    gfx::Point LinearVelocity(const View& item) const;
    void AddLinearVelocity(gfx::Point velocity, const View& item);

  private:
    struct ItemState {
        std::weak_ptr<View> view;
        gfx::Point position;  // frame origin, reference view coordinates
        gfx::Size size;
        gfx::Point velocity;
        // Boundary identifier → in contact; a few, searched on every sub-step.
        std::vector<std::pair<std::string, bool>> touching;
        bool& Touching(const std::string& boundary);
        gfx::Point acceleration;  // sum of its gravities this sub-step
    };
    // A gravity or collision behaviour and the indices of its items in items_.
    struct Group {
        size_t behavior;  // index in behaviors_
        std::vector<size_t> items;
    };
    struct Contact;

    void Frame(double now);
    void SubStep(std::vector<Contact>& contacts);
    void ApplyContact(const Contact& contact);
    // Items of the current behaviours get a state (read from their frames); the others lose it.
    // Also works out, once per change of behaviours rather than per sub-step, what acts on each.
    void SyncItems(bool readFrames);
    // `ref`: the reference view, held by the caller for the frame.
    void ReadFrame(ItemState& state, const View& view, const View* ref) const;
    void ReadFrames(const View& ref);
    void WriteFrames(const View& ref);
    void Pause(bool tellDelegate);
    ItemState* Find(const View& item);

    std::weak_ptr<View> reference_;
    std::weak_ptr<DynamicAnimatorDelegate> delegate_;
    std::vector<std::shared_ptr<DynamicBehavior>> behaviors_;
    std::vector<ItemState> items_;
    std::vector<Group> gravities_, colliders_;                      // in the behaviours' order
    std::vector<std::shared_ptr<DynamicBehavior>> frameBehaviors_;  // whose actions a frame runs
    std::unique_ptr<DisplayLink> link_;
    bool running_ = false;
    bool atRest_ = false;
    double start_ = 0;  // clock time the behaviours were added
    long steps_ = 0;
};

}  // namespace ui
