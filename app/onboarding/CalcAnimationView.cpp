#include "app/onboarding/CalcAnimationView.h"

#include "platform/media/AnimationView.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace settings {

void CalcAnimationView::DidMoveToWindow() {
    // Once, in the first window: a view reads its style through its superviews up to the
    // window, so only there does it know the style the user sees.
    if (!setUp_ && GetWindow()) Setup();
}

void CalcAnimationView::Setup() {
    setUp_ = true;
    const char* suffix = Traits().style == ui::InterfaceStyle::kDark ? "dark" : "light";
    auto player = ui::View::Make<media::AnimationView>(animationBaseName + "_" + suffix);
    player->SetContentMode(ui::ContentMode::kScaleAspectFit);
    player->SetLoopMode(media::AnimationView::LoopMode::kLoop);
    player->SetAnimationSpeed(0.5);
    player->SetTranslatesAutoresizingMaskIntoConstraints(false);
    if (!AccessibilityIdentifier().empty())
        player->SetAccessibilityIdentifier(AccessibilityIdentifier() + ".player");
    AddSubview(player);
    ui::LayoutConstraint::Activate({
        player->TopAnchor().ConstraintEqualTo(TopAnchor()),
        player->BottomAnchor().ConstraintEqualTo(BottomAnchor()),
        player->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        player->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
    });
    aniView = player;
    player->Play();
}

}  // namespace settings
