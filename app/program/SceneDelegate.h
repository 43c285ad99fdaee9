#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
class Window;
}  // namespace ui

namespace program {

class AppContext;

// The one window's scene: gives it the main screen and carries out the deep links of the
// "sumvio" scheme ("command.typed?type=…" types keys, "ui.openmem" opens the memory panel).
class SceneDelegate {
  public:
    explicit SceneDelegate(AppContext& context) : context_(context) {}

    static constexpr const char* kScheme = "sumvio";
    static constexpr double kMemoryPressDelay = 0.5;
    // Longest "type" value a typed-keys link may carry (see docs/decisions/typed-keys-limit.md).
    static constexpr size_t kMaxTypedKeys = 256;

    // Runs the launch URLs before the main screen exists, then makes it the window's root.
    void WillConnect(ui::Window& window, const std::vector<std::string>& urls);
    // Each URL by itself; anything that is not one of the two commands leaves one warning line.
    void HandleURLContexts(const std::vector<std::string>& urls);
    // A programmatic press of a memory key: the pressed look, then touch-up-inside, which the
    // key turns into its primary action (the memory panel).
    static void PressMemoryButton(const std::shared_ptr<ui::View>& key);

  private:
    void HandleUrl(const std::string& url);
    AppContext& context_;
    std::weak_ptr<ui::Window> window_;
};

}  // namespace program
