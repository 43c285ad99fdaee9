/*
 * Supplies the base pages controller with the introduction's scene names.
 */
#include "app/settings/WhatsnewPagesController.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace settings {

std::vector<std::string> WhatsnewPagesController::PageIdentifiers() const {
    // The device's idiom, not the layout size.
    bool tablet = ui::Application::DeviceIdiom() == ui::Idiom::kTablet;
    // Page 1 has one scene for both idioms; for k = 2 a tablet gets "IntroPage2iPad" and a phone
    // "IntroPage2".
    std::vector<std::string> ids = {"IntroPage1"};
    for (int k = 2; k <= 5; ++k)
        ids.push_back("IntroPage" + std::to_string(k) + (tablet ? "iPad" : ""));
    return ids;
}

void WhatsnewPagesController::ViewDidLoad() {
    GetView()->SetAccessibilityIdentifier("whatsnew.pages");
    OnboardingPagesController::ViewDidLoad();
}

}  // namespace settings
