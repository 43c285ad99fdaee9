#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program/AppKeyCommands.h"
#include "app/program/SceneDelegate.h"
#include "platform/store/Container.h"
#include "platform/ui/ApplicationDelegate.h"

namespace ui {
class Window;
}

namespace program {

// The application's life: start-up, the one window's scene, saving when it leaves the
// foreground, the main menus and the deep links. One object serves as application and scene
// delegate; it forwards the scene callbacks to its SceneDelegate.
class AppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
  public:
    // Set at will-finish-launching and kept for the process (tests reset it).
    static std::shared_ptr<AppDelegate> Shared();

    std::weak_ptr<ui::Window> window;
    std::optional<AppKeyCommands> KeyCommands;
    // Commands that wait until the main screen exists.
    std::optional<std::string> typeOnLaunch;
    std::optional<std::string> uiOnLaunch;

    // URLs of the command line: run at scene connection, before the main screen exists.
    void SetLaunchUrls(std::vector<std::string> urls) { launchUrls_ = std::move(urls); }
    SceneDelegate& Scene() { return scene_; }
    // The scribble pad's page store, opened at will-finish-launching; null when it could not be
    // opened (the pages are then unavailable for the run, the calculator works as ever).
    std::unique_ptr<store::Container> persistentContainer;
    // Whether the main screen's first appearance runs the what's-new check. A window always
    // does; a headless run only when asked (--onboarding), so scripts start from a known screen.
    bool checksVersion = false;

    ~AppDelegate() override;

    bool WillFinishLaunching() override;
    bool DidFinishLaunching() override;
    void SceneWillConnect(ui::Window& window) override;
    void BuildMenu(ui::MenuBuilder& builder) override;
    void OpenUrl(const std::string& url) override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;

    static void ResetForTests();

  private:
    void OpenPageStore();

    SceneDelegate scene_;
    std::vector<std::string> launchUrls_;
};

}  // namespace program
