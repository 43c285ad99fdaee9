#pragma once

#include <memory>

namespace ui {

class PageViewController;
class ViewController;

// The pages on either side of a shown one; null means no page there.
class PageViewControllerDataSource {
  public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> ViewControllerBefore(PageViewController& pages,
                                                                 ViewController& page) = 0;
    virtual std::shared_ptr<ViewController> ViewControllerAfter(PageViewController& pages,
                                                                ViewController& page) = 0;
};

}  // namespace ui
