/*
 * Supplies system colours as light and dark pairs fixed in code, and looks up the others by name
 * in the shared ColorTable.
 */
#include "platform/ui/Color.h"

#include "platform/ui/ColorTable.h"

namespace ui {

Color Color::SystemRed() {
    return Color(gfx::Color::Rgb(255, 59, 48), gfx::Color::Rgb(255, 69, 58));
}
Color Color::SystemBlue() {
    return Color(gfx::Color::Rgb(0, 122, 255), gfx::Color::Rgb(10, 132, 255));
}
Color Color::Separator() {
    // The alphas differ too: Alpha() reads the light value, so it gives 0.29 whatever the
    // appearance.
    return Color(gfx::Color::Rgb(60, 60, 67, 0.29), gfx::Color::Rgb(84, 84, 88, 0.6));
}
Color Color::Label() {
    return Color(gfx::Color::Black(), gfx::Color::White(1));
}
Color Color::SecondaryLabel() {
    return Color(gfx::Color::Rgb(60, 60, 67, 0.6), gfx::Color::Rgb(235, 235, 245, 0.6));
}
Color Color::SystemBackground() {
    return Color(gfx::Color::White(1), gfx::Color::Black());
}
Color Color::TertiarySystemGroupedBackground() {
    return Color(gfx::Color::Rgb(242, 242, 247), gfx::Color::Rgb(44, 44, 46));
}

Color Color::PlaceholderText() {
    // Looked up on each call, so it follows later changes to the table.
    return NamedOrMagenta("System/PlaceholderText");
}

std::optional<Color> Color::Named(const std::string& name) {
    // The first call of Shared() builds the table, which reads the colour files.
    return ColorTable::Shared().Find(name);
}

Color Color::NamedOrMagenta(const std::string& name) {
    auto c = Named(name);
    return c ? *c : Magenta();
}

}  // namespace ui
