#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace ui {

// One button of an alert or action sheet: a title, a style and a handler that runs after the
// alert has closed.
class AlertAction {
  public:
    enum class Style { kDefault, kCancel, kDestructive };
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(std::string title, Style style, Handler handler = {})
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::string& Title() const { return title_; }
    Style GetStyle() const { return style_; }
    // Default: the tint (system blue), system red for destructive actions.
    Color TitleColor() const;
    void SetTitleColor(std::optional<Color> color) { titleColor_ = std::move(color); }
    void Run() {
        if (handler_) handler_(*this);
    }

  private:
    std::string title_;
    Style style_;
    Handler handler_;
    std::optional<Color> titleColor_;
};

}  // namespace ui
