#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PageViewController.h"
#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"

namespace settings {

// An onboarding dialog's pages, made from scenes of the screen that holds this controller, swiped
// without wrapping or stepped through by the dialog around it. Its own data source and delegate.
class OnboardingPagesController : public ui::PageViewController,
                                  public ui::PageViewControllerDataSource,
                                  public ui::PageViewControllerDelegate {
  public:
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    int current = 0;
    // Told the index of the page on screen after a swipe, completed or not.
    std::function<void(int)> OnPageChanged;

    // The scenes of the pages, in order.
    virtual std::vector<std::string> PageIdentifiers() const = 0;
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

}  // namespace settings
