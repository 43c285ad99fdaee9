#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/PopoverPresentationControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace scribble {

class SPColorControl;

// The pad's ink colour picker: a popover below the colour button with a swatch per palette
// colour. A tap makes that colour current, calls OnColorChosen and closes; OnDismiss follows
// once the popover is gone, however it closed. Made afresh for every opening.
//
//   auto picker = std::make_shared<SPColorPopoverController>();
//   picker->CurrentColor = color;
//   picker->OnColorChosen = [..] { use(picker->CurrentColor); };
//   picker->SetSource(colorButton);
//   presenter.Present(picker, true);
class SPColorPopoverController : public ui::ViewController,
                                 public ui::PopoverPresentationControllerDelegate {
  public:
    std::function<void()> OnDismiss = [] {};
    std::function<void()> OnColorChosen = [] {};
    std::weak_ptr<ui::View> source;
    ui::Color CurrentColor = ui::Color::Black();

    // A popover anchored at `view`, arrow up only, allowed to overlap it.
    virtual void SetSource(const std::shared_ptr<ui::View>& view);
    virtual void OnColorPressed(SPColorControl& swatch);

    void LoadView() override;
    void ViewDidLayoutSubviews() override;
    void ViewDidDisappear(bool animated) override;
    // A size class change closes the popover.
    void WillTransitionToTraitCollection(const ui::TraitCollection& next) override;
    // A popover on compact widths too.
    ui::ModalPresentationStyle AdaptivePresentationStyle(ui::PopoverPresentationController&,
                                                         const ui::TraitCollection&) override {
        return ui::ModalPresentationStyle::kNone;
    }
};

}  // namespace scribble
