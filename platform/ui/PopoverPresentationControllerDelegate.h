#pragma once

#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

class PopoverPresentationController;

// Hears about a popover: whether it adapts on a compact width, and when the user closed it.
class PopoverPresentationControllerDelegate {
  public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    // kNone keeps the popover on a compact width; anything else shows it as a sheet.
    virtual ModalPresentationStyle AdaptivePresentationStyle(
        PopoverPresentationController& /*popover*/, const TraitCollection& /*traits*/) {
        return ModalPresentationStyle::kSheet;
    }
    // After a tap outside or Escape closed it.
    virtual void PopoverDidDismiss(PopoverPresentationController& /*popover*/) {}
};

}  // namespace ui
