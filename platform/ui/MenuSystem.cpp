/*
 * Builds the main menu on demand and caches it together with the flat list of its key commands.
 * Attach and the setters only mark the cache dirty; the next call of MainMenu, TopLevelMenus or
 * KeyCommands runs Rebuild. That makes the platform's menus, lets the delegate edit them through a
 * MenuBuilder, then stores the root and the commands taken from it, so the two match.
 */
#include "platform/ui/MenuSystem.h"

#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/MenuIdentifier.h"

namespace ui {

MenuSystem& MenuSystem::Shared() {
    static MenuSystem system;
    return system;
}

void MenuSystem::Attach(const std::shared_ptr<ApplicationDelegate>& delegate) {
    delegate_ = delegate;
    dirty_ = true;
}

std::shared_ptr<Menu> MenuSystem::PlatformMenu() const {
    // A command given no handler carries only its action name, which a menu row sends through the
    // window's responder chain.
    auto command = [](const char* title, std::string input, uint32_t mods, std::string action,
                      KeyCommand::Handler handler = {}) {
        KeyCommand c;
        c.title = core::Localization::Tr(title, "main menu command");
        c.input = std::move(input);
        c.modifiers = mods;
        c.action = std::move(action);
        c.handler = std::move(handler);
        return c;
    };
    auto app = std::make_shared<Menu>(
        core::Localization::Tr("Tallivo", "main menu"), MenuIdentifier::kApplication,
        std::vector<Menu::Child>{
            command("Quit Tallivo", "q", kModCommand, "quit:", [](const KeyCommand&) {
                // As a window close: the save hooks run.
                if (auto* a = Application::Shared()) a->Terminate();
            })});
    auto edit = std::make_shared<Menu>(
        core::Localization::Tr("Edit", "main menu"), MenuIdentifier::kStandardEdit,
        std::vector<Menu::Child>{command("Cut", "x", kModCommand, "cut:"),
                                 command("Copy", "c", kModCommand, "copy:"),
                                 command("Paste", "v", kModCommand, "paste:"),
                                 command("Select All", "a", kModCommand, "selectAll:")});
    // The handler gets its own copy of the toggle, so a menu already built keeps the one it was
    // made with. SetFullScreenToggle marks the menu dirty for that reason.
    std::function<void()> toggle = fullScreen_;
    auto view = std::make_shared<Menu>(
        core::Localization::Tr("View", "main menu"), MenuIdentifier::kView,
        std::vector<Menu::Child>{command("Enter Full Screen", KeyCommand::kF11, 0,
                                         "toggleFullScreen:", [toggle](const KeyCommand&) {
                                             // Calling an empty std::function throws, and no
                                             // toggle may have been set yet.
                                             if (toggle) toggle();
                                         })});
    return std::make_shared<Menu>("", MenuIdentifier::kRoot,
                                  std::vector<Menu::Child>{app, edit, view});
}

void MenuSystem::Rebuild() {
    // Cleared before the delegate runs, so a SetNeedsRebuild() made inside BuildMenu is kept and
    // causes another build at the next access.
    dirty_ = false;
    MenuBuilder builder(PlatformMenu());
    // With no delegate, or one already destroyed, the platform's menu stands unedited.
    if (auto d = delegate_.lock()) d->BuildMenu(builder);
    menu_ = builder.Root();
    commands_ = menu_->AllKeyCommands();
}

std::shared_ptr<Menu> MenuSystem::MainMenu() {
    if (dirty_ || !menu_) Rebuild();
    return menu_;
}

std::vector<std::shared_ptr<Menu>> MenuSystem::TopLevelMenus() {
    std::vector<std::shared_ptr<Menu>> out;
    for (const auto& child : MainMenu()->Children())
        if (const auto* m = std::get_if<std::shared_ptr<Menu>>(&child); m && *m) out.push_back(*m);
    return out;
}

const std::vector<KeyCommand>& MenuSystem::KeyCommands() {
    // Called for its effect: it rebuilds a dirty menu and so refreshes commands_. The reference
    // returned is to that member, whose contents a later rebuild replaces.
    MainMenu();
    return commands_;
}

}  // namespace ui
