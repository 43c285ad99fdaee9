#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui {

class BarButtonItem;

// What a navigation bar shows for one controller: its title (the controller's own title unless
// set here) and an optional button at the trailing edge. Each controller has its own item.
class NavigationItem {
  public:
    const std::optional<std::string>& Title() const { return title_; }
    void SetTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::shared_ptr<BarButtonItem>& RightBarButtonItem() const { return right_; }
    void SetRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { right_ = std::move(item); }

  private:
    std::optional<std::string> title_;
    std::shared_ptr<BarButtonItem> right_;
};

}  // namespace ui
