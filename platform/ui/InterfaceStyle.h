#pragma once

namespace ui {

// Light or dark appearance; kUnspecified inherits (and resolves as light at the top).
enum class InterfaceStyle { kUnspecified = 0, kLight = 1, kDark = 2 };

}  // namespace ui
