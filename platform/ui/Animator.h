#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/AnimationCurve.h"
#include "platform/ui/AnimationGroup.h"
#include "platform/ui/AnimationTrack.h"

namespace ui {

// Runs view and layer property animations on the main queue's clock (virtual in tests).
//
// Inside Animate(...) every animatable property that changes gets an animation from its current
// presented value to the new model value; the model value changes at once. Outside an animate
// block or an animating Transaction, changes are immediate (there are no implicit animations).
// PerformWithoutAnimation makes everything inside immediate, including nested animate blocks,
// whose completions still run (finished = true). A block that animates nothing calls its
// completion right away.
class Animator {
  public:
    struct Context {
        double duration = 0;
        double delay = 0;
        AnimationCurve curve = AnimationCurve::kEaseInOut;
        bool disabled = false;
        std::shared_ptr<AnimationGroup> group;
    };

    static Animator& Shared();

    static void Animate(double duration, double delay, AnimationCurve curve,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void Animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {}) {
        Animate(duration, 0, AnimationCurve::kEaseInOut, animations, std::move(completion));
    }
    static void PerformWithoutAnimation(const std::function<void()>& changes);

    // Clock time in seconds (the main queue's clock), or the time of the frame being drawn.
    double Now() const;

    // A host drawing on a running clock brackets each frame with these. While a frame is drawn,
    // every presented value is of its time `now`; animations started since the last frame start
    // at it. The work between a change and its first frame (a relayout) then takes no steps off
    // the animation, and that frame shows what was shown before.
    void BeginFrame(double now);
    void EndFrame();

    // The context a property change should animate in, or nullptr for an immediate change.
    const Context* AnimatingContext() const;
    void PushContext(Context context);
    // Pops the innermost context; its group completes once its tracks have ended.
    void PopContext();
    Context* Innermost() { return contexts_.empty() ? nullptr : &contexts_.back(); }

    // Called by Animatable when it starts a track.
    void Register(const std::shared_ptr<AnimationTrack>& track);
    // Ends tracks whose time is over and runs due completions. The main loop calls it every turn.
    void Tick();
    bool HasRunningAnimations() const { return !tracks_.empty(); }
    // Removes every animation; completions run with finished = false.
    void RemoveAll();
    // Forgets every animation without running completions (a host going away: the objects the
    // completions refer to may already be gone).
    void DiscardAll();

  private:
    void TrackEnded(AnimationTrack& track, bool removed);
    void MaybeComplete(const std::shared_ptr<AnimationGroup>& group);

    std::vector<Context> contexts_;
    std::vector<std::shared_ptr<AnimationTrack>> tracks_;
    std::vector<std::shared_ptr<AnimationGroup>> dueCompletions_;
    // Once a host brackets frames: tracks started since the last frame, with the clock time then.
    bool framed_ = false;
    std::optional<double> frameTime_;
    std::vector<std::pair<std::weak_ptr<AnimationTrack>, double>> unframed_;
};

}  // namespace ui
