#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/PageViewController.h"
#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"

namespace scribble {

// The tutorial's five pages ("IntroPage1" to "IntroPage5" of its screen), swiped without
// wrapping or stepped through by the controller around it. Its own data source and delegate.
class ScribblePadTutorialPagesController : public ui::PageViewController,
                                           public ui::PageViewControllerDataSource,
                                           public ui::PageViewControllerDelegate {
  public:
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    int current = 0;
    // Told the index of the page on screen after a swipe, completed or not.
    std::function<void(int)> OnPageChanged;

    // Shows page `index`, always sliding in forward; nothing for the shown page or past the end.
    void ShowPage(int index);

    void ViewDidLoad() override;
    std::shared_ptr<ui::ViewController> ViewControllerBefore(ui::PageViewController& pagesView,
                                                             ui::ViewController& page) override;
    std::shared_ptr<ui::ViewController> ViewControllerAfter(ui::PageViewController& pagesView,
                                                            ui::ViewController& page) override;
    void DidFinishAnimating(ui::PageViewController& pagesView, bool finished,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previous,
                            bool completed) override;

  private:
    int IndexOf(const ui::ViewController& page) const;
};

}  // namespace scribble
