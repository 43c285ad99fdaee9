#include "app/settings/WhatsnewPagesController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace settings {

std::vector<std::string> WhatsnewPagesController::PageIdentifiers() const {
    // The device's idiom, not the layout size.
    bool tablet = ui::Application::DeviceIdiom() == ui::Idiom::kTablet;
    std::vector<std::string> ids = {"IntroPage1"};
    for (int k = 2; k <= 5; ++k) ids.push_back("IntroPage" + std::to_string(k) + (tablet ? "iPad" : ""));
    return ids;
}

void WhatsnewPagesController::ViewDidLoad() {
    auto self = std::static_pointer_cast<WhatsnewPagesController>(shared_from_this());
    SetDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(self));
    SetDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(self));
    GetView()->SetAccessibilityIdentifier("whatsnew.pages");
    pages.clear();
    if (auto storyboard = GetStoryboard())
        for (const auto& id : PageIdentifiers())
            if (auto page = storyboard->InstantiateViewController(id)) pages.push_back(page);
    if (!pages.empty()) SetViewControllers({pages.front()}, NavigationDirection::kForward, false);
}

void WhatsnewPagesController::GoToPage(std::size_t index) {
    if (index >= pages.size() || index == current) return;
    SetViewControllers({pages[index]}, NavigationDirection::kForward, true);
    current = index;
}

std::ptrdiff_t WhatsnewPagesController::IndexOf(const ui::ViewController& page) const {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == &page) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::shared_ptr<ui::ViewController> WhatsnewPagesController::ViewControllerBefore(
    ui::PageViewController&, ui::ViewController& page) {
    auto i = IndexOf(page);
    return i > 0 ? pages[static_cast<std::size_t>(i - 1)] : nullptr;
}

std::shared_ptr<ui::ViewController> WhatsnewPagesController::ViewControllerAfter(
    ui::PageViewController&, ui::ViewController& page) {
    auto i = IndexOf(page);
    return i >= 0 && static_cast<std::size_t>(i + 1) < pages.size()
               ? pages[static_cast<std::size_t>(i + 1)]
               : nullptr;
}

void WhatsnewPagesController::DidFinishAnimating(
    ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool) {
    // The page shown now, whether the swipe completed or went back.
    if (ViewControllers().empty()) return;
    auto i = IndexOf(*ViewControllers().front());
    if (i < 0) return;
    current = static_cast<std::size_t>(i);
    if (OnPageChanged) OnPageChanged(current);
}

}  // namespace settings
