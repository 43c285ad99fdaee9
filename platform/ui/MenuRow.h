#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/ui/KeyCommand.h"

namespace ui {

class Menu;
class Window;

// One drawn row of a popup menu or a menu-bar menu.
struct MenuRow {
    std::string title;
    std::string identifier;  // accessibility identifier of the row's title; empty for none
    std::string keyEquivalent;  // "Ctrl+Backspace"; empty for none
    std::shared_ptr<gfx::Image> image;
    bool disabled = false;
    bool destructive = false;
    bool separatorBefore = false;  // first row of an inlined submenu
    std::function<void()> run;

    // The rows of `menu`: hidden actions and commands left out, submenus inlined as groups. A
    // key command without a handler is sent through `window`'s responder chain.
    static std::vector<MenuRow> From(const Menu& menu, const std::shared_ptr<Window>& window);
    // How a key command is written beside its title ("Ctrl+Shift+C", "Backspace", "F11").
    static std::string KeyEquivalent(const KeyCommand& command);
};

}  // namespace ui
