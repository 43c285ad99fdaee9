#pragma once

namespace ui {

// Identifiers of the platform's own menus in the main menu.
struct MenuIdentifier {
    static constexpr const char* kRoot = "tallivo.menu.root";
    static constexpr const char* kApplication = "tallivo.menu.application";
    static constexpr const char* kStandardEdit = "tallivo.menu.edit";
    static constexpr const char* kView = "tallivo.menu.view";
};

}  // namespace ui
