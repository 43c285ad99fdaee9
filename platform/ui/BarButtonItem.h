#pragma once

#include <functional>
#include <string>

namespace ui {

// A button of a navigation bar: a system item drawn as a symbol, or a title. The bar makes its
// view (44 × 44 pt hit area at least) in the bar's tint colour; the handler runs on a tap or on
// Return while the button has keyboard focus. Handlers that name a controller bind it weakly
// (core::BindWeak).
class BarButtonItem {
  public:
    enum class SystemItem { kStop };
    using Handler = std::function<void()>;

    BarButtonItem(SystemItem item, Handler handler)
        : system_(true), item_(item), handler_(std::move(handler)) {}
    BarButtonItem(std::string title, Handler handler)
        : title_(std::move(title)), handler_(std::move(handler)) {}

    bool IsSystemItem() const { return system_; }
    SystemItem GetSystemItem() const { return item_; }
    const std::string& Title() const { return title_; }
    // Given to the button's view.
    const std::string& AccessibilityIdentifier() const { return identifier_; }
    void SetAccessibilityIdentifier(std::string id) { identifier_ = std::move(id); }

    void Trigger() const {
        if (handler_) handler_();
    }

  private:
    bool system_ = false;
    SystemItem item_ = SystemItem::kStop;
    std::string title_;
    std::string identifier_;
    Handler handler_;
};

}  // namespace ui
