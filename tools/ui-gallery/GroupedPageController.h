#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

// The grouped page: a navigation controller with a settings-like grouped table pushed over a
// first page (so the bar has a back button) and a close button; the table has a header, a
// wrapped footer, switches on and off, a stepper, disclosure, checkmark and image rows, and one
// row with the keyboard focus ring.
class GroupedPageController : public ui::NavigationController {
  public:
    GroupedPageController();
    void ViewDidLoad() override;
};
