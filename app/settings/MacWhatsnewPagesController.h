#pragma once

#include "app/settings/WhatsnewPagesController.h"

namespace settings {

// The introduction's pages for a desktop screen definition: the same pages whatever the idiom.
class MacWhatsnewPagesController : public WhatsnewPagesController {
  public:
    std::vector<std::string> PageIdentifiers() const override {
        return {"IntroPage1", "IntroPage2", "IntroPage3", "IntroPage4iPad", "IntroPage5"};
    }
};

}  // namespace settings
