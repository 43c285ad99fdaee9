#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ui {
class View;
class Window;
}  // namespace ui

// The view tree of a window as JSON, for the automation script and tests: one object per view
// with its class, identifier, frame in window points, hidden flag and alpha, texts, control
// states and, for keypad buttons, the look they show.
class ViewDump {
  public:
    static nlohmann::json Describe(const ui::View& view, const ui::Window& window);
    static bool Write(const ui::Window& window, const std::string& path, std::string* error);
    // The class name without its namespace.
    static std::string ClassName(const ui::View& view);
};
