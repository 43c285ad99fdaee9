/*
 * Collects key commands depth first, so a submenu's commands land where the submenu sits among its
 * siblings; null submenus and other kinds of children add nothing.
 */
#include "platform/ui/Menu.h"

namespace ui {

std::vector<KeyCommand> Menu::AllKeyCommands() const {
    std::vector<KeyCommand> out;
    for (const auto& child : children_) {
        if (const auto* c = std::get_if<KeyCommand>(&child)) {
            out.push_back(*c);
        } else if (const auto* m = std::get_if<std::shared_ptr<Menu>>(&child); m && *m) {
            auto inner = (*m)->AllKeyCommands();
            out.insert(out.end(), inner.begin(), inner.end());
        }
    }
    return out;
}

}  // namespace ui
