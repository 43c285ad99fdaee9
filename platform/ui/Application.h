#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Idiom.h"

namespace ui {

class Responder;
class Window;

// The running program's life cycle. Hosts report launch, focus, minimise, URLs and the end;
// this keeps the order of the delegate's callbacks right and calls each step once.
class Application {
  public:
    enum class State { kNotRunning, kInactive, kActive, kBackground, kTerminated };

    Application(std::shared_ptr<ApplicationDelegate> delegate, std::shared_ptr<Window> window);
    ~Application();

    // The application that launched last (null before any).
    static Application* Shared();
    // The emulated device class (phone or tablet), fixed at launch by the host.
    static Idiom DeviceIdiom();
    static void SetDeviceIdiom(Idiom idiom);

    // will-finish, did-finish, scene connect, window shown, URLs opened, then active.
    void Launch(const std::vector<std::string>& urls = {});
    void OpenUrl(const std::string& url);
    // Performs `action` on the first responder of the chain that can (Window::SendAction).
    bool SendAction(const std::string& action, Responder* sender = nullptr);
    void Activate();         // focus gained / restored
    void Deactivate();       // focus lost
    void EnterBackground();  // minimised
    // Window closed or SIGTERM/SIGINT: resign, background (the save hook), disconnect,
    // terminate. Runs once.
    void Terminate();

    // ---- Alternate icons (see AlternateIcon) ----
    static bool SupportsAlternateIcons() { return true; }
    // The alternate in use, none for the program's own icon.
    std::optional<std::string> AlternateIconName() const;
    // Switches the desktop entry's icon and the running window's; an unknown name, or an entry
    // of the user's own in the way, changes nothing. The completion gets the error (none on
    // success) on the main queue.
    void SetAlternateIconName(std::optional<std::string> name,
                              std::function<void(std::optional<std::string> error)> completion);
    // Hosts: how to show an icon file on the running window, and the program's own icon name.
    void SetWindowIconSetter(std::string ownIcon,
                             std::function<void(const std::filesystem::path&)> setter);

    State GetState() const { return state_; }
    Window& GetWindow() const { return *window_; }
    std::shared_ptr<Window> WindowPtr() const { return window_; }
    ApplicationDelegate& Delegate() const { return *delegate_; }

  private:
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::shared_ptr<Window> window_;
    State state_ = State::kNotRunning;
    std::string ownIcon_;
    std::function<void(const std::filesystem::path&)> iconSetter_;
    void ApplyWindowIcon();
};

}  // namespace ui
