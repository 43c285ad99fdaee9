#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/KeyCommand.h"
#include "platform/ui/Menu.h"

namespace ui {

class ApplicationDelegate;

// The main menu: the platform's own (application menu with Quit, the standard Edit menu, a View
// menu with full screen), then the delegate's BuildMenu edits. Built once the window is shown
// and again after SetNeedsRebuild(). Its key commands work whether the menu bar is shown or not.
class MenuSystem {
  public:
    static MenuSystem& Shared();
    static void SetNeedsRebuild() { Shared().dirty_ = true; }

    // The delegate whose BuildMenu edits the main menu (held weakly); rebuilds.
    void Attach(const std::shared_ptr<ApplicationDelegate>& delegate);
    std::shared_ptr<Menu> MainMenu();
    // The top-level menus, in order (what the menu bar shows).
    std::vector<std::shared_ptr<Menu>> TopLevelMenus();
    // Every key command of the main menu, in menu order.
    const std::vector<KeyCommand>& KeyCommands();
    // The host toggles its window's full screen here.
    void SetFullScreenToggle(std::function<void()> toggle) {
        fullScreen_ = std::move(toggle);
        dirty_ = true;
    }

  private:
    MenuSystem() = default;
    std::shared_ptr<Menu> PlatformMenu() const;
    void Rebuild();

    std::weak_ptr<ApplicationDelegate> delegate_;
    std::shared_ptr<Menu> menu_;
    std::vector<KeyCommand> commands_;
    std::function<void()> fullScreen_;
    bool dirty_ = true;
};

}  // namespace ui
