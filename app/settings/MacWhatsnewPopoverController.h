#pragma once

#include "app/settings/WhatsnewPopoverController.h"

namespace settings {

// The introduction dialog around the desktop page table.
class MacWhatsnewPopoverController : public WhatsnewPopoverController {
  protected:
    const char* PagesScene() const override { return "MacWhatsnewPages"; }
};

}  // namespace settings
