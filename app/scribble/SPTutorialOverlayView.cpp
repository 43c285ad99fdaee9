#include "app/scribble/SPTutorialOverlayView.h"

#include "app/layout/Layout.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribbleServices.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace scribble {

void SPTutorialOverlayView::Setup() {
    SetBackgroundColor(ui::Color::Clear());
    SetAccessibilityIdentifier("scribblepad.tutorialoverlay");
    auto picture = ui::View::Make<ui::ImageView>(ui::ImageCatalog::Named("ScribblePadOnboarding"));
    picture->SetTranslatesAutoresizingMaskIntoConstraints(false);
    picture->SetContentMode(ui::ContentMode::kScaleAspectFit);
    picture->SetBackgroundColor(ui::Color::Clear());
    AddSubview(picture);
    ui::LayoutConstraint::Activate({
        picture->TopAnchor().ConstraintEqualTo(TopAnchor()),
        picture->BottomAnchor().ConstraintEqualTo(BottomAnchor()),
        picture->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        picture->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
    });
}

void SPTutorialOverlayView::TouchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (ScribbleServices::ShowTutorial) ScribbleServices::ShowTutorial(false);
}

void SPTutorialOverlayView::FadeOut() {
    auto self = SharedFromThis();
    ui::Animator::Animate(
        kFadeDuration, 0, ui::AnimationCurve::kEaseOut, [self] { self->SetAlpha(0); },
        [self](bool) { self->RemoveFromSuperview(); });
    if (auto pad = layout::Layout::View<ScribblePadView>(layout::ViewRef::kScribblePadView))
        pad->TutorialOverlay.reset();
}

}  // namespace scribble
