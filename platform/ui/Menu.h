#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/render/Image.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/MenuAction.h"

namespace ui {

class DeferredMenuElement;

// A titled list of actions, key commands, menus and deferred elements. A key command with an
// action and no handler is sent through the responder chain. A child menu opens as a submenu
// beside its row, or is shown in place as a group when it displays inline. Menus are values
// once made: edits make copies.
class Menu {
  public:
    using Child = std::variant<std::shared_ptr<MenuAction>, KeyCommand, std::shared_ptr<Menu>,
                               std::shared_ptr<DeferredMenuElement>>;
    enum Options : uint32_t { kDisplayInline = 1u << 0, kDisabled = 1u << 1 };

    Menu(std::string title, std::string identifier, std::vector<Child> children,
         std::shared_ptr<gfx::Image> image = nullptr)
        : title_(std::move(title)),
          identifier_(std::move(identifier)),
          children_(std::move(children)),
          image_(std::move(image)) {}

    const std::string& Title() const { return title_; }
    const std::string& Identifier() const { return identifier_; }
    const std::shared_ptr<gfx::Image>& Image() const { return image_; }
    const std::vector<Child>& Children() const { return children_; }
    // A copy with other children (same title, identifier and image).
    std::shared_ptr<Menu> ByReplacingChildren(std::vector<Child> children) const {
        auto copy = std::make_shared<Menu>(title_, identifier_, std::move(children), image_);
        copy->accessibilityId_ = accessibilityId_;
        copy->options_ = options_;
        return copy;
    }
    uint32_t GetOptions() const { return options_; }
    void SetOptions(uint32_t options) { options_ = options; }
    bool Has(Options o) const { return (options_ & o) != 0; }
    // The accessibility identifier of its title in a menu bar or of its submenu row; set before
    // the menu is handed on.
    const std::string& AccessibilityIdentifier() const { return accessibilityId_; }
    void SetAccessibilityIdentifier(std::string id) { accessibilityId_ = std::move(id); }
    // Every key command in this menu and its submenus, in menu order.
    std::vector<KeyCommand> AllKeyCommands() const;

  private:
    std::string title_;
    std::string identifier_;
    std::vector<Child> children_;
    std::shared_ptr<gfx::Image> image_;
    std::string accessibilityId_;
    uint32_t options_ = 0;
};

}  // namespace ui
