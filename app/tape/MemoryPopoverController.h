#pragma once

#include <functional>
#include <memory>

#include "app/tape/MemoryPopoverView.h"
#include "platform/number/BigFloat.h"
#include "platform/ui/PopoverPresentationControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class View;
}  // namespace ui

namespace tape {

// The memory panel, presented as a popover from the memory key. One per press; the main screen
// installs the three callbacks and presents it.
class MemoryPopoverController : public ui::ViewController,
                                public ui::PopoverPresentationControllerDelegate {
  public:
    std::function<void()> OnDismiss = [] {};
    std::function<void(const num::BigFloat&)> OnNumber;
    std::function<void(MemoryPopoverView::Variant)> OnButton;
    std::weak_ptr<ui::View> source;

    MemoryPopoverController() = default;

    void PrepareAsPopover(const std::shared_ptr<ui::View>& sourceView);
    // Callable while shown: the popover moves to the new source.
    void SetSource(const std::shared_ptr<ui::View>& sourceView);
    void PickNumber(const ui::Button& row);
    void HandleButton();

    void LoadView() override;
    void ViewDidLayoutSubviews() override;
    void ViewDidDisappear(bool animated) override;
    void WillTransitionToTraitCollection(const ui::TraitCollection& next) override;
    void ViewWillTransitionToSize(gfx::Size size) override;
    ui::ModalPresentationStyle AdaptivePresentationStyle(
        ui::PopoverPresentationController& popover, const ui::TraitCollection& traits) override;

  private:
    void DismissSelf();
};

}  // namespace tape
