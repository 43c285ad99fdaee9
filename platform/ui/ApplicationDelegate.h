#pragma once

#include <string>

namespace ui {

class MenuBuilder;
class Window;

// What the program does at each step of its life. One object serves as application and scene
// delegate (there is one window).
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool WillFinishLaunching() { return true; }
    virtual bool DidFinishLaunching() { return true; }
    // The window exists; give it a root view controller here.
    virtual void SceneWillConnect(Window& /*window*/) {}
    // Edits the main menu; called once the window is shown and after
    // MenuSystem::SetNeedsRebuild().
    virtual void BuildMenu(MenuBuilder& /*builder*/) {}
    virtual void OpenUrl(const std::string& /*url*/) {}
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void SceneDidDisconnect() {}
    virtual void WillTerminate() {}
};

}  // namespace ui
