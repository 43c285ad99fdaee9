#pragma once

#include <optional>
#include <string_view>

#include "platform/render/Size.h"

namespace wk {

// Where a widget is placed: three home-screen sizes and two lock-screen accessories.
enum class Family {
    kSystemSmall,
    kSystemMedium,
    kSystemLarge,
    kAccessoryCircular,
    kAccessoryRectangular,
};

// The size we give each family (phone-like points).
gfx::Size FamilySize(Family family);
// Default content margins on every edge: 16 for the home-screen families, 0 on the lock screen.
double FamilyMargins(Family family);
bool IsAccessory(Family family);
// "systemSmall" … "accessoryRectangular".
std::string_view FamilyName(Family family);
// The long name or the short one ("small", "medium", "large", "circular", "rectangular").
std::optional<Family> ParseFamily(std::string_view text);

}  // namespace wk
