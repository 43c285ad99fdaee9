/*
 * Walks a view tree and recolours it. The free ApplyTheme hands a view with the mixin to its
 * virtual ApplyTheme and treats other views by default; both ways come back through
 * ApplyThemeToSubviews, which calls the free ApplyTheme for each child it does not skip.
 */
#include "app/controls/Themable.h"

#include <cassert>
#include <memory>
#include <vector>

#include "app/controls/ThemeColor.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

namespace controls {

void Themable::ApplyTheme(const std::string& theme) {
    ApplyThemeSelf(theme);
    if (ApplyThemeToChildren()) ApplyThemeToSubviews(ThemedView(), theme);
}

void Themable::ApplyThemeSelf(const std::string& theme) {
    ApplyDefaultThemeSelf(ThemedView(), theme);
}

ui::View& Themable::ThemedView() {
    // A cast across to the sibling base, which works only when the complete object derives from
    // both Themable and ui::View.
    auto* view = dynamic_cast<ui::View*>(this);
    assert(view && "a Themable is always a view");
    return *view;
}

void ApplyTheme(ui::View& view, std::optional<std::string> theme) {
    std::string name = theme ? *theme : CurrentTheme();
    if (auto* themable = dynamic_cast<Themable*>(&view)) {
        themable->ApplyTheme(name);
        return;
    }
    ApplyDefaultThemeSelf(view, name);
    ApplyThemeToSubviews(view, name);
}

void ApplyThemeToSubviews(ui::View& view, const std::string& theme) {
    // A copy: theming may add or remove views.
    std::vector<std::shared_ptr<ui::View>> subviews = view.Subviews();
    for (const auto& sub : subviews)
        if (!dynamic_cast<ui::VisualEffectView*>(sub.get())) ApplyTheme(*sub, theme);
}

void ApplyDefaultThemeSelf(ui::View& view, const std::string& theme) {
    // A background at alpha 0.3 becomes the new colour at 0.3.
    double alpha = view.BackgroundColor() ? view.BackgroundColor()->Alpha() : 1.0;
    view.SetBackgroundColor(ThemeColor("AppBkg", theme).WithAlpha(alpha));
}

}  // namespace controls
