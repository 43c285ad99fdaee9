/*
 * Shows the tutorial picture over the pad until a touch asks ScribbleServices to end the tutorial.
 * Setup has to run first, since KeepPictureBelow constrains the picture made there. FadeOut
 * animates the overlay away and clears the pad's reference to it.
 */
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
    // The picture's wishes are weaker than the pad's weak wish for its strip's top (100): the
    // picture yields to where the pad puts its buttons, never the other way round.
    for (auto axis : {ui::LayoutAxis::kHorizontal, ui::LayoutAxis::kVertical}) {
        picture->SetContentHuggingPriority(1, axis);
        picture->SetContentCompressionResistancePriority(1, axis);
    }
    // Filling the height is a wish that gives way to the required limits. In an overlay 800 high
    // with the top held at 150, the centred picture shrinks to 500, losing the same amount below
    // as above.
    auto fill = picture->HeightAnchor().ConstraintEqualTo(HeightAnchor());
    fill->SetPriority(50);
    ui::LayoutConstraint::Activate({
        picture->TopAnchor().ConstraintGreaterThanOrEqualTo(TopAnchor()),
        picture->CenterYAnchor().ConstraintEqualTo(CenterYAnchor()),
        fill,
        picture->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        picture->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
    });
    picture_ = picture;
}

void SPTutorialOverlayView::KeepPictureBelow(const ui::LayoutAnchor& top) {
    // Each call adds a limit and removes none, so the lowest one given decides.
    ui::LayoutConstraint::Activate({picture_->TopAnchor().ConstraintGreaterThanOrEqualTo(top)});
}

void SPTutorialOverlayView::TouchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (ScribbleServices::ShowTutorial) ScribbleServices::ShowTutorial(false);
}

void SPTutorialOverlayView::FadeOut() {
    // The animation closures hold this reference, so the overlay survives until it is removed
    // although the pad's own reference is reset below.
    auto self = SharedFromThis();
    ui::Animator::Animate(
        kFadeDuration, 0, ui::AnimationCurve::kEaseOut, [self] { self->SetAlpha(0); },
        [self](bool) { self->RemoveFromSuperview(); });
    if (auto pad = layout::Layout::View<ScribblePadView>(layout::ViewRef::kScribblePadView))
        pad->TutorialOverlay.reset();
}

}  // namespace scribble
