/*
 * Carries a colour choice from a swatch back to whoever opened the popover. SetSource configures
 * the popover before it is presented, LoadView builds the swatches, and a press stores the colour,
 * reports it and asks the presenter to close. OnDismiss waits for ViewDidDisappear, so closing
 * without a choice reaches it too.
 */
#include "app/scribble/SPColorPopoverController.h"

#include "app/scribble/SPColorControl.h"
#include "app/scribble/SPColorPopoverView.h"
#include "platform/ui/PopoverArrowDirection.h"
#include "platform/ui/PopoverPresentationController.h"

namespace scribble {

void SPColorPopoverController::SetSource(const std::shared_ptr<ui::View>& view) {
    source = view;
    SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
    auto popover = GetPopoverPresentationController();
    // Needs a controller already owned by a shared_ptr, as make_shared gives; the same holds for
    // LoadView.
    popover->SetDelegate(std::static_pointer_cast<SPColorPopoverController>(shared_from_this()));
    popover->SetSourceView(view);
    popover->SetSourceRect(std::nullopt);
    popover->SetCanOverlapSourceViewRect(true);
    popover->SetPermittedArrowDirections(ui::kArrowUp);
}

void SPColorPopoverController::LoadView() {
    auto view = ui::View::Make<SPColorPopoverView>(
        std::static_pointer_cast<SPColorPopoverController>(shared_from_this()));
    view->SetAccessibilityIdentifier("colorpopover");
    // Reads CurrentColor to ring the matching swatch, so the opener sets that colour before the
    // view loads.
    view->MakeSwatches();
    SetView(view);
}

void SPColorPopoverController::ViewDidLayoutSubviews() {
    if (auto view = std::dynamic_pointer_cast<SPColorPopoverView>(GetView()))
        SetPreferredContentSize(view->PreferredSize());
    ui::ViewController::ViewDidLayoutSubviews();
}

void SPColorPopoverController::OnColorPressed(SPColorControl& swatch) {
    // Stored before the callback, which takes no argument and has to read the choice from here.
    CurrentColor = swatch.Color;
    if (auto view = std::dynamic_pointer_cast<SPColorPopoverView>(GetView()))
        view->SelectColor(CurrentColor);
    if (OnColorChosen) OnColorChosen();
    if (auto presenter = PresentingViewController()) presenter->Dismiss(true);
}

void SPColorPopoverController::ViewDidDisappear(bool animated) {
    if (OnDismiss) OnDismiss();
    ui::ViewController::ViewDidDisappear(animated);
}

void SPColorPopoverController::WillTransitionToTraitCollection(const ui::TraitCollection& next) {
    ui::ViewController::WillTransitionToTraitCollection(next);
    Dismiss(true);
}

}  // namespace scribble
