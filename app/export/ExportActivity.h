#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/share/Activity.h"

namespace exports {

// What the application's three share activities have in common: the type
// "com.brimloft.calculator.<name>", a localized title, a symbol at the label size, the action
// category, and offered only when an item is a file. Made fresh for every share sheet.
class ExportActivity : public share::Activity, public std::enable_shared_from_this<ExportActivity> {
  public:
    static constexpr std::string_view kTypePrefix = "com.brimloft.calculator.";

    ExportActivity(std::string shortType, std::string title, std::string symbol);

    std::string ActivityType() const override { return type_; }
    std::string ActivityTitle() const override;
    std::shared_ptr<gfx::Image> ActivityImage() const override;
    Category ActivityCategory() const override { return Category::kAction; }
    bool CanPerform(const std::vector<share::ActivityItem>& items) const override;

  protected:
    // A one-button alert on the main screen.
    static void ShowFailure(const std::string& title, const std::string& message);

  private:
    std::string type_;
    std::string title_;
    std::string symbol_;
};

}  // namespace exports
