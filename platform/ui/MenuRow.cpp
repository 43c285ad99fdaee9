/*
 * Turns a menu tree into the flat list of rows that a popup draws. MenuRow::From passes the menu's
 * children to AddRows, which appends to one shared vector and calls itself for inline menus and
 * for deferred elements that have loaded, so nested groups land in the same list. A visible child
 * becomes a row with its text, its flags and either a closure to run or a submenu to open.
 * Separators are flags on a group's first row, not rows of their own.
 */
#include "platform/ui/MenuRow.h"

#include <cctype>

#include "platform/core/Localization.h"
#include "platform/ui/DeferredMenuElement.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace ui {

std::string MenuRow::KeyEquivalent(const KeyCommand& c) {
    // Key names as the desktop names them in the user's language ("Strg+Rücktaste").
    auto key = [](const char* name) { return core::Localization::Tr(name, "key name"); };
    std::string out;
    // Command and Control share one name here, so a command with both bits set still shows a
    // single "Ctrl+".
    if (c.modifiers & (kModCommand | kModControl)) out += key("Ctrl") + "+";
    if (c.modifiers & kModAlternate) out += key("Alt") + "+";
    if (c.modifiers & kModShift) out += key("Shift") + "+";
    // The keypad mark is a prefix of the key itself and takes no plus sign: "5" with Control and
    // the keypad bit reads "Ctrl+Num 5" in English.
    if (c.modifiers & kModNumericPad) out += "Num ";
    const std::string& in = c.input;
    if (in == "\r") {
        out += key("Return");
    } else if (in == "\b") {
        out += key("Backspace");
    } else if (in == KeyCommand::kEscape) {
        out += key("Esc");
    } else if (in == " ") {
        out += key("Space");
    } else if (in == KeyCommand::kUpArrow) {
        out += key("Up Arrow");
    } else if (in == KeyCommand::kDownArrow) {
        out += key("Down Arrow");
    } else if (in == KeyCommand::kLeftArrow) {
        out += key("Left Arrow");
    } else if (in == KeyCommand::kRightArrow) {
        out += key("Right Arrow");
    } else if (in.size() == 1) {
        // std::toupper is undefined for negative values, hence the cast through unsigned char.
        // Longer inputs, such as a character of several UTF-8 bytes or a named key, go to the last
        // branch unchanged.
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(in[0])));
    } else {
        out += in;
    }
    return out;
}

namespace {

// `group` says that the children belong to an inline menu, so their first visible row needs a
// separator. `waiting` may be null when the caller does not want the elements still loading.
void AddRows(const std::vector<Menu::Child>& children, const std::shared_ptr<Window>& window,
             std::vector<MenuRow>& rows, bool group,
             std::vector<std::shared_ptr<DeferredMenuElement>>* waiting) {
    bool first = true;
    for (const auto& child : children) {
        MenuRow row;
        if (const auto* a = std::get_if<std::shared_ptr<MenuAction>>(&child)) {
            // Skipping leaves `first` as it is, so a group whose first action is hidden puts its
            // separator on the next row shown.
            if (!*a || (*a)->Has(MenuAction::kHidden)) continue;
            auto action = *a;
            row.title = action->Title();
            row.identifier = action->Identifier();
            row.image = action->Image();
            row.disabled = action->Has(MenuAction::kDisabled);
            row.destructive = action->Has(MenuAction::kDestructive);
            row.run = [action] { action->Run(); };
        } else if (const auto* c = std::get_if<KeyCommand>(&child)) {
            if (c->hidden) continue;
            row.title = c->title.empty() ? c->discoverabilityTitle : c->title;
            row.identifier = c->identifier;
            row.keyEquivalent = MenuRow::KeyEquivalent(*c);
            KeyCommand command = *c;
            // The row's closure holds the window weakly, so a menu left open does not keep it
            // alive; once the window is gone the command does nothing.
            std::weak_ptr<Window> weak = window;
            if (!command.handler && window)
                row.disabled = !window->TargetForAction(command.action, nullptr);
            row.run = [command, weak] {
                if (command.handler) {
                    command.handler(command);
                } else if (auto w = weak.lock()) {
                    w->SendAction(command.action, nullptr);
                }
            };
        } else if (const auto* m = std::get_if<std::shared_ptr<Menu>>(&child); m && *m) {
            if ((*m)->Has(Menu::kDisplayInline)) {
                // The old size is the index of the group's first row. With three rows before and
                // two added, rows[3] gets the separator; if the group added nothing, rows[3] does
                // not exist, hence the size check. A group at the very top gets no line.
                size_t before = rows.size();
                AddRows((*m)->Children(), window, rows, true, waiting);
                if (rows.size() > before && before > 0) rows[before].separatorBefore = true;
                continue;
            }
            row.title = (*m)->Title();
            row.identifier = (*m)->AccessibilityIdentifier();
            row.image = (*m)->Image();
            row.disabled = (*m)->Has(Menu::kDisabled) || (*m)->Children().empty();
            row.submenu = *m;
        } else if (const auto* d = std::get_if<std::shared_ptr<DeferredMenuElement>>(&child);
                   d && *d) {
            (*d)->Load();
            // Loaded elements take the place of the deferred one and inherit `group`, as if they
            // had been listed there directly. `first` is cleared only when they gave at least one
            // row.
            if ((*d)->IsLoaded()) {
                size_t before = rows.size();
                AddRows((*d)->Elements(), window, rows, group, waiting);
                if (group && first && rows.size() > before && before > 0)
                    rows[before].separatorBefore = true;
                if (rows.size() > before) first = false;
                continue;
            }
            row.title = core::Localization::Tr("Loading…", "menu row of elements still loading");
            row.identifier = (*d)->AccessibilityIdentifier();
            row.disabled = true;
            if (waiting) waiting->push_back(*d);
        } else {
            continue;
        }
        // An empty list means this row opens the whole menu, where a line above it would separate
        // nothing.
        row.separatorBefore = group && first && !rows.empty();
        first = false;
        rows.push_back(std::move(row));
    }
}

}  // namespace

std::vector<MenuRow> MenuRow::From(const Menu& menu, const std::shared_ptr<Window>& window,
                                   std::vector<std::shared_ptr<DeferredMenuElement>>* waiting) {
    std::vector<MenuRow> rows;
    AddRows(menu.Children(), window, rows, false, waiting);
    return rows;
}

}  // namespace ui
