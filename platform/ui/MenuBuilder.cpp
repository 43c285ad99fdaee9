/*
 * Edits a tree of menus by identifier. The public edits all go through Apply, which walks the tree
 * depth first, rebuilds the menus between the root and the first match, and then replaces `root_`.
 * Menus off that path are shared with the tree before the edit.
 */
#include "platform/ui/MenuBuilder.h"

#include "platform/core/Log.h"

namespace ui {

namespace {

// A menu is tested before its children, so with duplicate identifiers the outer or earlier one is
// found.
std::shared_ptr<Menu> Find(const std::shared_ptr<Menu>& menu, const std::string& id) {
    if (!menu) return nullptr;
    if (menu->Identifier() == id) return menu;
    for (const auto& child : menu->Children())
        if (const auto* m = std::get_if<std::shared_ptr<Menu>>(&child))
            if (auto found = Find(*m, id)) return found;
    return nullptr;
}

}  // namespace

std::shared_ptr<Menu> MenuBuilder::MenuFor(const std::string& identifier) const {
    return Find(root_, identifier);
}

void MenuBuilder::ReplaceMenu(const std::string& identifier, std::shared_ptr<Menu> menu) {
    Apply(identifier, Edit::kReplace, std::move(menu));
}

void MenuBuilder::InsertSiblingMenuBefore(std::shared_ptr<Menu> menu,
                                          const std::string& identifier) {
    Apply(identifier, Edit::kBefore, std::move(menu));
}

void MenuBuilder::InsertSiblingMenuAfter(std::shared_ptr<Menu> menu,
                                         const std::string& identifier) {
    Apply(identifier, Edit::kAfter, std::move(menu));
}

void MenuBuilder::RemoveMenu(const std::string& identifier) {
    Apply(identifier, Edit::kRemove, nullptr);
}

void MenuBuilder::Apply(const std::string& identifier, Edit edit, std::shared_ptr<Menu> menu) {
    bool done = false;
    // Rewrites `m` when the target is among its descendants; null when it is not.
    std::function<std::shared_ptr<Menu>(const Menu&)> rewrite = [&](const Menu& m) {
        std::vector<Menu::Child> children;
        bool changed = false;
        for (const auto& child : m.Children()) {
            const auto* sub = std::get_if<std::shared_ptr<Menu>>(&child);
            if (!done && sub && *sub && (*sub)->Identifier() == identifier) {
                // Once set, `done` stops the search, so later menus with the same identifier are
                // copied over as they are.
                done = changed = true;
                if (edit == Edit::kAfter) children.push_back(child);
                // With a null `menu`, an insertion leaves the target alone, but a replacement
                // drops it just as a removal does.
                if (edit != Edit::kRemove && menu) children.emplace_back(menu);
                if (edit == Edit::kBefore) children.push_back(child);
                continue;
            }
            if (!done && sub && *sub) {
                if (auto replaced = rewrite(**sub)) {
                    children.emplace_back(replaced);
                    changed = true;
                    continue;
                }
            }
            children.push_back(child);
        }
        // Null tells the caller to keep its pointer to the existing menu.
        return changed ? m.ByReplacingChildren(std::move(children)) : nullptr;
    };
    // The root has no parent to rewrite, so only a replacement can target it. Other edits naming
    // it look among its descendants and log the warning when none matches.
    if (root_ && root_->Identifier() == identifier && edit == Edit::kReplace && menu) {
        root_ = std::move(menu);
        return;
    }
    if (root_)
        if (auto edited = rewrite(*root_)) root_ = edited;
    if (!done) core::Log::Warning("main menu: no menu with identifier " + identifier);
}

}  // namespace ui
