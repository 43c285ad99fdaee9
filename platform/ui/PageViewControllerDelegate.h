#pragma once

#include <memory>
#include <vector>

namespace ui {

class PageViewController;
class ViewController;

// Hears the end of a transition the user drove with a swipe (never of one set from code).
class PageViewControllerDelegate {
  public:
    virtual ~PageViewControllerDelegate() = default;
    // `previous` holds the pages shown before the swipe; `completed` is false when the swipe
    // went back to them.
    virtual void DidFinishAnimating(
        PageViewController& /*pages*/, bool /*finished*/,
        const std::vector<std::shared_ptr<ViewController>>& /*previous*/, bool /*completed*/) {}
};

}  // namespace ui
