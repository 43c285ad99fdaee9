/*
 * Simulates a throw by letting a dynamics animator move this view inside its superview. Setup
 * creates the animator and stores the event handler; each Throw replaces the previous behaviours
 * with gravity, an item behaviour and a collision boundary. Gravity steps, contacts and the
 * animator's pause all end in Report, which calls the handler. A throw ends through Stop, after a
 * nearly motionless contact, when the animator pauses or when called from outside.
 */
#include "app/tape/PhysicsCtrlView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/BindWeak.h"
#include "platform/core/Log.h"
#include "platform/ui/CollisionBehavior.h"
#include "platform/ui/DynamicAnimator.h"
#include "platform/ui/DynamicItemBehavior.h"
#include "platform/ui/GravityBehavior.h"

namespace tape {

PhysicsCtrlView::~PhysicsCtrlView() = default;

void PhysicsCtrlView::Setup(EventHandler handler) {
    auto super = Superview();
    if (!super) {
        core::Log::Warning("Physics view: set up before it has a superview; no throws");
        return;
    }
    SetTranslatesAutoresizingMaskIntoConstraints(false);
    SetBackgroundColor(ui::Color::Clear());
    auto self = std::static_pointer_cast<PhysicsCtrlView>(SharedFromThis());
    animator = std::make_unique<ui::DynamicAnimator>(super);
    // The delegate is weak because this view owns the animator; a strong link back would keep both
    // alive.
    animator->SetDelegate(std::weak_ptr<ui::DynamicAnimatorDelegate>(self));
    dynamicEventHandler = std::move(handler);
    lightImpactFeedback.emplace(media::ImpactStyle::kLight);
    heavyImpactFeedback.emplace(media::ImpactStyle::kMedium);
    lightImpactFeedback->Prepare();
    heavyImpactFeedback->Prepare();
}

// Up to a width of 320 the result is 20 points wide: 200 gives an inset of 90 on each side. Beyond
// that the inset stays at 150, so 400 leaves 100.
gfx::Rect PhysicsCtrlView::NarrowedFrame(const gfx::Rect& cover) {
    double inset = std::min(cover.Width() * 0.5 - 10, 150.0);
    return cover.InsetBy(inset, 0);
}

// The added 1 keeps the view falling at a magnitude of 0; from 9 upwards the result stays at 10.
double PhysicsCtrlView::GravityMagnitude(double magnitude) {
    return std::min(magnitude + 1, 10.0);
}

void PhysicsCtrlView::Throw(const ui::View& cover, const gfx::Rect& boundary, gfx::Point direction,
                            double magnitude) {
    if (!animator) {
        core::Log::Warning("Physics view: throw before set-up ignored");
        return;
    }
    SetFrame(NarrowedFrame(cover.Frame()));
    // Without this the previous throw's gravity would go on acting beside the new one.
    animator->RemoveAllBehaviors();

    auto self = std::static_pointer_cast<PhysicsCtrlView>(SharedFromThis());
    std::vector<std::shared_ptr<ui::View>> items{self};
    gravity = std::make_shared<ui::GravityBehavior>(items);
    gravity->SetAction(core::BindWeak(self, &PhysicsCtrlView::OnGravityStep));
    gravity->SetDirection(direction);
    gravity->SetMagnitude(GravityMagnitude(magnitude));

    diBehavior = std::make_shared<ui::DynamicItemBehavior>(items);
    diBehavior->SetAllowsRotation(false);
    diBehavior->SetElasticity(0.3);

    collision = std::make_shared<ui::CollisionBehavior>(items);
    collision->AddBoundary(kBoundary, boundary);
    collision->SetCollisionDelegate(std::weak_ptr<ui::CollisionBehaviorDelegate>(self));
    collision->SetCollisionMode(ui::CollisionBehavior::Mode::kBoundaries);

    animator->AddBehavior(collision);
    animator->AddBehavior(gravity);
    animator->AddBehavior(diBehavior);
}

// Callbacks are cut before the references are dropped, so a behaviour still held elsewhere cannot
// report a finished throw.
void PhysicsCtrlView::Stop() {
    if (animator) animator->RemoveAllBehaviors();
    diBehavior.reset();
    if (collision) {
        collision->SetCollisionDelegate({});
        collision.reset();
    }
    if (gravity) {
        gravity->SetAction({});
        gravity.reset();
    }
}

void PhysicsCtrlView::ImpactHaptic() {
    if (!diBehavior || !PlayHaptics) return;
    // Direction does not matter: -50 and 50 both give the light pulse.
    double s = std::abs(diBehavior->LinearVelocity(*this).y);
    if (s < 30) return;
    if (s < 70) {
        if (lightImpactFeedback) lightImpactFeedback->ImpactOccurred();
    } else if (heavyImpactFeedback) {
        heavyImpactFeedback->ImpactOccurred();
    }
}

void PhysicsCtrlView::BeganContact(ui::CollisionBehavior& /*behavior*/, ui::View& /*item*/,
                                   const std::string& /*boundary*/, gfx::Point /*point*/) {
    OnCollision();
}

void PhysicsCtrlView::DynamicAnimatorDidPause(ui::DynamicAnimator& /*animator*/) {
    // Reported before Stop, so the handler still finds the throw's behaviours in place.
    Report(EventType::kStopped);
    Stop();
}

void PhysicsCtrlView::OnCollision() {
    // The speed of arrival, before the handler can end the throw.
    double vy = diBehavior ? diBehavior->LinearVelocity(*this).y : 0;
    Report(EventType::kCollided);
    // A contact at 0.4 pt/s counts as rest and ends the throw; one at -25 bounces on. If the
    // handler has already stopped the throw, the second Stop has nothing left to clear.
    if (std::abs(vy) < 1) Stop();
}

void PhysicsCtrlView::OnGravityStep() {
    Report(EventType::kMoved);
}

void PhysicsCtrlView::Report(EventType event) {
    if (dynamicEventHandler) dynamicEventHandler(*this, event);
}

}  // namespace tape
