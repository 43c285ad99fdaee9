/*
 * Runs the memory popover from presentation to closing. PrepareAsPopover comes before presenting,
 * and LoadView picks the filled or the empty panel from the calculator's memory. A press on a row
 * or on the button calls the owner's callback first and then closes the panel; a change of size or
 * traits closes it without one. OnDismiss is called from ViewDidDisappear, so it follows whichever
 * way the panel was closed.
 */
#include "app/tape/MemoryPopoverController.h"

#include "app/controls/MainScreen.h"
#include "app/engine/Calculator.h"
#include "app/layout/Layout.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverPresentationController.h"

namespace tape {

void MemoryPopoverController::PrepareAsPopover(const std::shared_ptr<ui::View>& sourceView) {
    // The style is set first, as the popover presentation controller asked for next belongs to it.
    SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
    if (auto popover = GetPopoverPresentationController()) {
        // Needs a controller already owned by a shared pointer, so this cannot be called from a
        // constructor.
        popover->SetDelegate(std::weak_ptr<ui::PopoverPresentationControllerDelegate>(
            std::static_pointer_cast<MemoryPopoverController>(shared_from_this())));
        popover->SetCanOverlapSourceViewRect(true);
    }
    SetSource(sourceView);
}

void MemoryPopoverController::SetSource(const std::shared_ptr<ui::View>& sourceView) {
    // Remembered even when there is no popover to move.
    source = sourceView;
    auto popover = GetPopoverPresentationController();
    if (!popover) return;
    popover->SetSourceView(sourceView);
    // Beside the key on a landscape phone with the scientific keypad; below it elsewhere.
    layout::LG sideways = layout::LG::Create(true)
                              .With(layout::LProp::kSize, "iphone")
                              .With(layout::LProp::kVarCalc, "withScience");
    popover->SetPermittedArrowDirections(layout::Layout::Matches(sideways, true) ? ui::kArrowLeft
                                                                                 : ui::kArrowUp);
}

void MemoryPopoverController::PickNumber(const ui::Button& row) {
    auto view = std::dynamic_pointer_cast<MemoryPopoverView>(GetView());
    // The number the row shows, even when the memory changed while the panel was open.
    std::optional<num::BigFloat> number = view ? view->RowNumber(row.Tag()) : std::nullopt;
    // A row without a number just closes the panel.
    if (number && OnNumber) OnNumber(*number);
    DismissSelf();
}

void MemoryPopoverController::HandleButton() {
    auto view = std::dynamic_pointer_cast<MemoryPopoverView>(GetView());
    if (!view) return;
    // The owner learns which panel's button was pressed and is called while the rows are still in
    // place.
    if (OnButton) OnButton(view->variant);
    if (view->variant == MemoryPopoverView::Variant::kFilled) {
        // The rows are collected first because removing them changes the container's own list
        // during the loop.
        auto rows = view->Container->Subviews();
        for (const auto& row : rows) row->RemoveFromSuperview();
        // Laying out inside the animation makes the emptied panel close up gradually instead of
        // jumping.
        ui::Animator::Animate(0.5, 0, ui::AnimationCurve::kEaseOut,
                              [&view] { view->LayoutIfNeeded(); });
    }
    DismissSelf();
}

void MemoryPopoverController::LoadView() {
    engine::Calculator* calc =
        controls::MainScreen::Shared() ? controls::MainScreen::Shared()->Calc() : nullptr;
    // Without a screen or calculator the panel is the empty one. The choice is made once, on
    // loading, and HandleButton later goes by the view's variant.
    auto variant = calc && !calc->Memory.memData.empty() ? MemoryPopoverView::Variant::kFilled
                                                         : MemoryPopoverView::Variant::kEmpty;
    auto view = ui::View::Make<MemoryPopoverView>(
        std::static_pointer_cast<MemoryPopoverController>(shared_from_this()));
    view->Build(variant);
    SetView(view);
}

void MemoryPopoverController::ViewDidLayoutSubviews() {
    if (auto view = std::dynamic_pointer_cast<MemoryPopoverView>(GetView())) {
        // The popover's size follows the panel's content after each layout pass.
        SetPreferredContentSize(view->PreferredSize());
    }
}

void MemoryPopoverController::ViewDidDisappear(bool animated) {
    if (OnDismiss) OnDismiss();
    ui::ViewController::ViewDidDisappear(animated);
}

void MemoryPopoverController::WillTransitionToTraitCollection(const ui::TraitCollection& next) {
    ui::ViewController::WillTransitionToTraitCollection(next);
    // The arrow direction was chosen for the old layout, so the panel closes rather than stay with
    // an outdated one.
    DismissSelf();
}

void MemoryPopoverController::ViewWillTransitionToSize(gfx::Size size) {
    ui::ViewController::ViewWillTransitionToSize(size);
    DismissSelf();
}

ui::ModalPresentationStyle MemoryPopoverController::AdaptivePresentationStyle(
    ui::PopoverPresentationController& /*popover*/, const ui::TraitCollection& /*traits*/) {
    // Keeps the panel a popover at compact widths, where it would otherwise adapt to a larger
    // presentation.
    return ui::ModalPresentationStyle::kNone;
}

void MemoryPopoverController::DismissSelf() {
    // The presenter is asked to close what it presented; the controller's own Dismiss serves when
    // there is no presenter.
    if (auto presenting = PresentingViewController()) {
        presenting->Dismiss(true);
    } else {
        Dismiss(true);
    }
}

}  // namespace tape
