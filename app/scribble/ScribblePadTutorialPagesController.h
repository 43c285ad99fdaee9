#pragma once

#include <string>
#include <vector>

#include "app/onboarding/OnboardingPagesController.h"

namespace scribble {

// The tutorial's five pages: "IntroPage1" to "IntroPage5" of its screen.
class ScribblePadTutorialPagesController : public settings::OnboardingPagesController {
  public:
    std::vector<std::string> PageIdentifiers() const override {
        return {"IntroPage1", "IntroPage2", "IntroPage3", "IntroPage4", "IntroPage5"};
    }
};

}  // namespace scribble
