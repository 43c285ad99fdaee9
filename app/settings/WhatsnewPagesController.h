#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PageViewController.h"
#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"

namespace settings {

// The introduction's five pages, made from the screen that holds this controller, swiped or
// stepped through by the dialog around it. It is its own data source and delegate.
class WhatsnewPagesController : public ui::PageViewController,
                                public ui::PageViewControllerDataSource,
                                public ui::PageViewControllerDelegate {
  public:
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    std::size_t current = 0;
    // Told the new index after a swipe.
    std::function<void(std::size_t)> OnPageChanged;

    void ViewDidLoad() override;
    // Shows the page at `index`, always sliding forward; nothing for the shown page or an index
    // past the last.
    void GoToPage(std::size_t index);

    // The scenes of pages 1 to 5: phone pages, or the tablet's on the tablet idiom.
    virtual std::vector<std::string> PageIdentifiers() const;

    std::shared_ptr<ui::ViewController> ViewControllerBefore(ui::PageViewController& pagesView,
                                                             ui::ViewController& page) override;
    std::shared_ptr<ui::ViewController> ViewControllerAfter(ui::PageViewController& pagesView,
                                                            ui::ViewController& page) override;
    void DidFinishAnimating(ui::PageViewController& pagesView, bool finished,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previous,
                            bool completed) override;

  private:
    std::ptrdiff_t IndexOf(const ui::ViewController& page) const;
};

}  // namespace settings
