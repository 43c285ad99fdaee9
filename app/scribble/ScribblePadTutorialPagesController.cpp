/*
 * Creates the tutorial pages, hands the pager its neighbours for swiping and tracks which page is
 * shown. The list built in ViewDidLoad sets the order for everything else. Calls to ShowPage and
 * finished swipes both update the current index, but only a swipe is reported through
 * OnPageChanged.
 */
#include "app/scribble/ScribblePadTutorialPagesController.h"

#include <string>

#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace scribble {

void ScribblePadTutorialPagesController::ViewDidLoad() {
    ui::PageViewController::ViewDidLoad();
    auto self = std::static_pointer_cast<ScribblePadTutorialPagesController>(shared_from_this());
    SetDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(self));
    SetDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(self));
    pages.clear();
    // A page the storyboard cannot supply is left out, so the list may be shorter than five and
    // later pages move up.
    if (auto storyboard = GetStoryboard())
        for (int n = 1; n <= 5; ++n)
            if (auto page = storyboard->InstantiateViewController("IntroPage" + std::to_string(n)))
                pages.push_back(page);
    if (!pages.empty()) SetViewControllers({pages.front()}, NavigationDirection::kForward, false);
}

void ScribblePadTutorialPagesController::ShowPage(int index) {
    // Refusing the current index also ends the loop in which a reported swipe comes back here
    // through the owner's callback.
    if (index < 0 || index >= static_cast<int>(pages.size()) || index == current) return;
    SetViewControllers({pages[static_cast<std::size_t>(index)]}, NavigationDirection::kForward, true);
    current = index;
}

// Compares addresses, as the pager hands back the same objects that are in the list; -1 means the
// page is not one of them.
int ScribblePadTutorialPagesController::IndexOf(const ui::ViewController& page) const {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == &page) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<ui::ViewController> ScribblePadTutorialPagesController::ViewControllerBefore(
    ui::PageViewController&, ui::ViewController& page) {
    int i = IndexOf(page);
    // Null before the first page tells the pager that there is nothing to swipe to.
    return i > 0 ? pages[static_cast<std::size_t>(i - 1)] : nullptr;
}

std::shared_ptr<ui::ViewController> ScribblePadTutorialPagesController::ViewControllerAfter(
    ui::PageViewController&, ui::ViewController& page) {
    int i = IndexOf(page);
    // The test for i >= 0 matters: an unknown page has index -1, and -1 + 1 would otherwise offer
    // the first page.
    return i >= 0 && i + 1 < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(i + 1)] : nullptr;
}

void ScribblePadTutorialPagesController::DidFinishAnimating(
    ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>&, bool) {
    // The page on screen now: an abandoned swipe reports the one that stayed.
    if (ViewControllers().empty()) return;
    int i = IndexOf(*ViewControllers().front());
    if (i < 0) return;
    // Set before the callback, because the owner answers by calling ShowPage with this index,
    // which must then find it current.
    current = i;
    if (OnPageChanged) OnPageChanged(i);
}

}  // namespace scribble
