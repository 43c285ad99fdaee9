#pragma once

#include <optional>
#include <string>

#include "platform/render/Color.h"
#include "platform/ui/InterfaceStyle.h"

namespace ui {

// A colour that may differ between light and dark appearance. Resolved when drawn (text, tint,
// backgrounds) or explicitly with Resolved() for values that go into layers.
class Color {
  public:
    Color() = default;
    // Same in light and dark.
    Color(const gfx::Color& c) : light_(c), dark_(c) {}  // NOLINT: implicit by design
    Color(const gfx::Color& light, const gfx::Color& dark) : light_(light), dark_(dark) {}

    static Color Rgb(int r, int g, int b, double a = 1.0) { return gfx::Color::Rgb(r, g, b, a); }
    static Color White(double w, double a = 1.0) { return gfx::Color::White(w, a); }
    static Color Clear() { return gfx::Color::Clear(); }
    static Color Black() { return gfx::Color::Black(); }
    static Color WhiteColor() { return gfx::Color::White(1); }
    static Color Magenta() { return gfx::Color::Magenta(); }
    static Color Blue() { return gfx::Color{0, 0, 1, 1}; }
    static Color SystemRed();
    static Color SystemBlue();
    static Color Separator();
    static Color Label();
    static Color SecondaryLabel();
    static Color SystemBackground();
    static Color TertiarySystemGroupedBackground();
    // Placeholder text of empty text fields ("System/PlaceholderText").
    static Color PlaceholderText();

    // A colour of the named-colour table; nullopt when the name is unknown.
    static std::optional<Color> Named(const std::string& name);
    // As Named, but magenta for an unknown name (a visible marker of a missing colour).
    static Color NamedOrMagenta(const std::string& name);

    gfx::Color Resolved(InterfaceStyle style) const {
        return style == InterfaceStyle::kDark ? dark_ : light_;
    }
    gfx::Color Light() const { return light_; }
    gfx::Color Dark() const { return dark_; }
    bool IsDynamic() const { return !(light_ == dark_); }
    // Alpha of the light value (what a caller reading "the" alpha expects).
    double Alpha() const { return light_.a; }
    Color WithAlpha(double alpha) const {
        return Color(light_.WithAlpha(alpha), dark_.WithAlpha(alpha));
    }

    friend bool operator==(const Color&, const Color&) = default;

  private:
    gfx::Color light_;
    gfx::Color dark_;
};

}  // namespace ui
