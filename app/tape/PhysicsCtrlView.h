#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/media/ImpactFeedbackGenerator.h"
#include "platform/render/Point.h"
#include "platform/render/Rect.h"
#include "platform/ui/CollisionBehaviorDelegate.h"
#include "platform/ui/DynamicAnimator.h"
#include "platform/ui/DynamicAnimatorDelegate.h"
#include "platform/ui/View.h"

namespace ui {
class CollisionBehavior;
class DynamicItemBehavior;
class GravityBehavior;
}  // namespace ui

namespace tape {

// The invisible stand-in of the display during a throw: the dynamics move this view, and every
// step, boundary contact and the end of the motion go to one handler (the tape mover), which
// copies the view's top edge into the display's position. Plays impact haptics on fast contacts.
// Create with ui::View::Make<PhysicsCtrlView>(); Setup once it has a superview.
class PhysicsCtrlView : public ui::View,
                        public ui::CollisionBehaviorDelegate,
                        public ui::DynamicAnimatorDelegate {
  public:
    enum class EventType { kMoved, kCollided, kStopped };
    using EventHandler = std::function<void(ui::View& view, EventType event)>;

    static constexpr const char* kBoundary = "myphysics";

    std::shared_ptr<ui::DynamicItemBehavior> diBehavior;
    std::unique_ptr<ui::DynamicAnimator> animator;
    std::shared_ptr<ui::GravityBehavior> gravity;
    std::shared_ptr<ui::CollisionBehavior> collision;
    EventHandler dynamicEventHandler;
    std::optional<media::ImpactFeedbackGenerator> lightImpactFeedback;
    std::optional<media::ImpactFeedbackGenerator> heavyImpactFeedback;  // medium style
    bool PlayHaptics = true;

    PhysicsCtrlView() = default;
    ~PhysicsCtrlView() override;

    // Needs a superview (the dynamics' reference view); without one it logs and does nothing.
    void Setup(EventHandler handler);
    // Takes the place of `cover` (narrowed to at most 20 points, centred) and falls inside
    // `boundary` (superview coordinates) along `direction` with gravity min(magnitude + 1, 10).
    void Throw(const ui::View& cover, const gfx::Rect& boundary, gfx::Point direction,
               double magnitude);
    // Ends the current throw; harmless when none runs.
    void Stop();
    // One pulse for the current vertical speed: none below 30 pt/s, light below 70, else medium.
    void ImpactHaptic();

    // The frame a throw gives the physics view for a cover of that frame.
    static gfx::Rect NarrowedFrame(const gfx::Rect& cover);
    static double GravityMagnitude(double magnitude);

    void BeganContact(ui::CollisionBehavior& behavior, ui::View& item, const std::string& boundary,
                      gfx::Point point) override;
    void DynamicAnimatorDidPause(ui::DynamicAnimator& animator) override;

  private:
    void OnCollision();
    void OnGravityStep();
    void Report(EventType event);
};

}  // namespace tape
