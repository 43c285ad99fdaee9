#pragma once

#include <string>
#include <vector>

#include "app/onboarding/OnboardingPagesController.h"

namespace settings {

// The introduction's five pages, in the dialog around it.
class WhatsnewPagesController : public OnboardingPagesController {
  public:
    void ViewDidLoad() override;
    // The scenes of pages 1 to 5: phone pages, or the tablet's on the tablet idiom.
    std::vector<std::string> PageIdentifiers() const override;
};

}  // namespace settings
