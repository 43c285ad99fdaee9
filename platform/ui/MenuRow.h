#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/ui/KeyCommand.h"

namespace ui {

class DeferredMenuElement;
class Menu;
class Window;

// One drawn row of a popup menu or a menu-bar menu.
struct MenuRow {
    std::string title;
    std::string identifier;     // accessibility identifier of the row's title; empty for none
    std::string keyEquivalent;  // "Ctrl+Backspace"; empty for none
    std::shared_ptr<gfx::Image> image;
    bool disabled = false;
    bool destructive = false;
    bool separatorBefore = false;   // first row of an inline group
    std::shared_ptr<Menu> submenu;  // the row opens this menu beside it
    std::function<void()> run;

    // The rows of `menu`: hidden actions and commands left out, inline menus as groups, other
    // menus as submenu rows (disabled when the menu is, or empty). A key command without a
    // handler is sent through `window`'s responder chain. Deferred elements are loaded here
    // (the menu is about to show): one that has its elements shows them, one still waiting
    // shows a disabled "Loading…" row and is added to `waiting`.
    static std::vector<MenuRow> From(
        const Menu& menu, const std::shared_ptr<Window>& window,
        std::vector<std::shared_ptr<DeferredMenuElement>>* waiting = nullptr);
    // How a key command is written beside its title ("Ctrl+Shift+C", "Backspace", "F11").
    static std::string KeyEquivalent(const KeyCommand& command);
};

}  // namespace ui
