/*
 * Makes the pages once at load, then keeps `current` in step with the page on screen by two
 * routes. ShowPage moves to a page and sets `current` itself. A swipe takes its neighbours from
 * ViewControllerBefore and ViewControllerAfter and ends in DidFinishAnimating, which sets
 * `current` and tells OnPageChanged. Both routes index `pages`, so its order is the order of the
 * dialog.
 */
#include "app/onboarding/OnboardingPagesController.h"

#include "platform/ui/Storyboard.h"

namespace settings {

void OnboardingPagesController::ViewDidLoad() {
    ui::PageViewController::ViewDidLoad();
    auto self = std::static_pointer_cast<OnboardingPagesController>(shared_from_this());
    SetDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(self));
    SetDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(self));
    pages.clear();
    // A scene that gives no controller is skipped, so an index counts the pages made, not the
    // identifiers: if the second of three fails, the third becomes page 1.
    if (auto storyboard = GetStoryboard())
        for (const auto& id : PageIdentifiers())
            if (auto page = storyboard->InstantiateViewController(id)) pages.push_back(page);
    if (!pages.empty()) SetViewControllers({pages.front()}, NavigationDirection::kForward, false);
}

void OnboardingPagesController::ShowPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size()) || index == current) return;
    SetViewControllers({pages[static_cast<std::size_t>(index)]}, NavigationDirection::kForward,
                       true);
    // OnPageChanged is not called from here; the caller already knows the index it asked for.
    current = index;
}

// Compares by object identity; -1 means the page is not in the list.
int OnboardingPagesController::IndexOf(const ui::ViewController& page) const {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == &page) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<ui::ViewController> OnboardingPagesController::ViewControllerBefore(
    ui::PageViewController&, ui::ViewController& page) {
    int i = IndexOf(page);
    return i > 0 ? pages[static_cast<std::size_t>(i - 1)] : nullptr;
}

std::shared_ptr<ui::ViewController> OnboardingPagesController::ViewControllerAfter(
    ui::PageViewController&, ui::ViewController& page) {
    int i = IndexOf(page);
    // The check for i >= 0 matters: an unknown page gives -1, and -1 + 1 would otherwise return
    // the first page.
    return i >= 0 && i + 1 < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(i + 1)]
                                                            : nullptr;
}

void OnboardingPagesController::DidFinishAnimating(
    ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool) {
    // The page on screen now: an abandoned swipe reports the one that stayed.
    if (ViewControllers().empty()) return;
    int i = IndexOf(*ViewControllers().front());
    if (i < 0) return;
    current = i;
    if (OnPageChanged) OnPageChanged(i);
}

}  // namespace settings
