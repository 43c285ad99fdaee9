#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program/AppContext.h"
#include "app/program/SceneDelegate.h"
#include "platform/ui/ApplicationDelegate.h"

namespace program {

// The application's life: start-up, the one window's scene, saving when it leaves the
// foreground, the main menus and the deep links. One object serves as application and scene
// delegate; it forwards the scene callbacks to its SceneDelegate.
class AppDelegate : public ui::ApplicationDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
  public:
    AppDelegate();

    // URLs of the command line: run at scene connection, before the main screen exists.
    void SetLaunchUrls(std::vector<std::string> urls) { launchUrls_ = std::move(urls); }
    SceneDelegate& Scene() { return scene_; }
    // What the application owns for the run; the page store opens at will-finish-launching.
    AppContext& Context() { return *context_; }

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
    void WillTerminate() override;

  private:
    std::unique_ptr<AppContext> context_;
    SceneDelegate scene_;
    std::vector<std::string> launchUrls_;
};

}  // namespace program
