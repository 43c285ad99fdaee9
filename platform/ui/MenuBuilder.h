#pragma once

#include <memory>
#include <string>

#include "platform/ui/Menu.h"

namespace ui {

// Edits a main menu by identifier. Menus are values: every edit makes new copies of the menus
// on the path to the change, and Root() is the edited menu.
class MenuBuilder {
  public:
    explicit MenuBuilder(std::shared_ptr<Menu> root) : root_(std::move(root)) {}

    const std::shared_ptr<Menu>& Root() const { return root_; }
    // Null when no menu has the identifier.
    std::shared_ptr<Menu> MenuFor(const std::string& identifier) const;
    void ReplaceMenu(const std::string& identifier, std::shared_ptr<Menu> menu);
    void InsertSiblingMenuBefore(std::shared_ptr<Menu> menu, const std::string& identifier);
    void InsertSiblingMenuAfter(std::shared_ptr<Menu> menu, const std::string& identifier);
    void RemoveMenu(const std::string& identifier);

  private:
    enum class Edit { kReplace, kBefore, kAfter, kRemove };
    void Apply(const std::string& identifier, Edit edit, std::shared_ptr<Menu> menu);

    std::shared_ptr<Menu> root_;
};

}  // namespace ui
