#pragma once

#include <optional>
#include <string>

namespace ui {
class View;
}

namespace controls {

// The theming operations of a view that has colours of its own. A view class derives from its
// platform class and from Themable; the recursion, ApplyTheme(view, name), finds the mixin and
// lets it decide. Views without the mixin get the default self-theming.
//
//   class KeyboardView : public ui::View, public Themable {
//       void ApplyThemeSelf(const std::string&) override {}   // keeps its background
//   };
class Themable {
  public:
    virtual ~Themable() = default;

    // Themes this view and, unless ApplyThemeToChildren declines, its subviews. Views that need
    // work around the default override this and call the base.
    virtual void ApplyTheme(const std::string& theme);
    // Colours this view only. Default: the theme's "AppBkg" at the background's current alpha.
    virtual void ApplyThemeSelf(const std::string& theme);
    // False when ApplyThemeSelf already colours everything the view contains.
    virtual bool ApplyThemeToChildren() const { return true; }

  protected:
    // The view this mixin is part of (every Themable is also a ui::View).
    ui::View& ThemedView();
};

// Themes a view tree with the named theme (none: the current one). Visual-effect views are
// neither coloured nor entered.
void ApplyTheme(ui::View& view, std::optional<std::string> theme = std::nullopt);
// Themes every direct subview, in subview order, skipping visual-effect views.
void ApplyThemeToSubviews(ui::View& view, const std::string& theme);
// The self-theming of a view without colours of its own: the theme's "AppBkg", keeping the
// alpha of the current background (1 without one), so a clear view stays clear.
void ApplyDefaultThemeSelf(ui::View& view, const std::string& theme);

}  // namespace controls
