/*
 * Puts the main menu's titles in a bar and keeps one menu open below them. `menus_` and `titles_`
 * run in parallel, so a title's index is also its menu's index. Keys, hover and touches all end in
 * OpenMenuAt, which hands the chosen menu to the base class as its first panel; LayoutSubviews
 * then places that panel under its title. `open_` here is the index of the open menu, separate
 * from the base class's own flag of that name, which IsOpen() reads.
 */
#include "platform/ui/MenuBarView.h"

#include <cmath>

#include "platform/ui/KeyCommand.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<MenuBarView> MenuBarView::Show(Window& window,
                                               std::vector<std::shared_ptr<Menu>> menus) {
    auto bar = View::Make<MenuBarView>(std::move(menus));
    bar->SetAccessibilityIdentifier("MenuBar");
    bar->Open(window);
    bar->SetFrame(window.Bounds());
    bar->OpenMenuAt(0);
    return bar;
}

void MenuBarView::DidMake() {
    MenuOverlayView::DidMake();
    for (auto& m : menus_) {
        auto l = View::Make<Label>(m->Title());
        l->SetFont(gfx::Font::System(15, gfx::Font::Weight::kMedium));
        l->SetTextColor(Color::NamedOrMagenta("System/MenuText"));
        l->SetAlignment(TextAlignment::kCenter);
        // Touches go to the bar, which finds the title itself through TitleAt.
        l->SetUserInteractionEnabled(false);
        if (!m->AccessibilityIdentifier().empty())
            l->SetAccessibilityIdentifier(m->AccessibilityIdentifier());
        AddSubview(l);
        titles_.push_back(l);
    }
}

std::vector<std::string> MenuBarView::Titles() const {
    std::vector<std::string> out;
    for (auto& m : menus_) out.push_back(m->Title());
    return out;
}

gfx::Rect MenuBarView::BarRect() const {
    double top = 0;
    if (auto w = GetWindow()) top = w->WindowSafeAreaInsets().top;
    return {0, top, Bounds().Width(), kBarHeight};
}

int MenuBarView::TitleAt(gfx::Point p) const {
    for (size_t i = 0; i < titles_.size(); ++i)
        if (titles_[i]->Frame().Contains(p)) return static_cast<int>(i);
    return -1;
}

// An index past the end is ignored, so an empty bar has no panel. Layout runs at once because
// HoverAt hit-tests the new panel's frame right after this call.
void MenuBarView::OpenMenuAt(size_t index) {
    if (index >= menus_.size()) return;
    open_ = index;
    SetMenu(menus_[index]);
    SetNeedsDisplay();
    LayoutSubviews();
}

void MenuBarView::LayoutSubviews() {
    gfx::Rect bar = BarRect();
    double x = kMargin;
    for (auto& t : titles_) {
        // A title 40.3 wide takes 41 + 24 = 65, so the first spans x 8 to 73 and the next starts
        // at 73.
        double w = std::ceil(t->IntrinsicContentSize().width) + 2 * kTitlePadding;
        t->SetFrame({x, bar.Y(), w, bar.Height()});
        x += w;
    }
    if (auto panel = Panel(); panel && open_ < titles_.size()) {
        gfx::Size s = panel->PreferredSize();
        // Pulls the panel left when it would pass the right margin: with bounds 400 wide, a 250
        // wide panel under a title at 200 starts at 142.
        double px = std::min(titles_[open_]->Frame().X(), Bounds().Width() - s.width - kMargin);
        panel->SetFrame({std::max(kMargin, px), bar.MaxY() + 2, s.width, s.height});
    }
    // Submenus are placed from the first panel's frame, so this comes last.
    MenuOverlayView::LayoutSubviews();
}

void MenuBarView::Draw(gfx::Canvas& canvas, const gfx::Rect&) {
    InterfaceStyle style = Traits().style;
    gfx::Rect bar = BarRect();
    canvas.FillRect(bar, Color::NamedOrMagenta("System/MenuBackground").Resolved(style));
    canvas.FillRect({bar.X(), bar.MaxY() - 0.5, bar.Width(), 0.5},
                    Color::NamedOrMagenta("System/MenuSeparator").Resolved(style));
    if (open_ < titles_.size())
        canvas.FillRect(titles_[open_]->Frame().InsetBy(2, 3),
                        Color::NamedOrMagenta("System/MenuHighlight").Resolved(style));
}

bool MenuBarView::HandleMenuKey(const Press& press) {
    if (!IsOpen() || menus_.empty()) return false;
    if (MenuOverlayView::HandleMenuKey(press)) return true;  // submenus first
    const std::string& k = press.charactersIgnoringModifiers;
    size_t n = menus_.size();
    if (k == KeyCommand::kLeftArrow) {
        // Adding n first keeps the unsigned index from wrapping below zero: with 3 menus, Left
        // from 0 gives 2.
        OpenMenuAt((open_ + n - 1) % n);
        return true;
    }
    if (k == KeyCommand::kRightArrow) {
        OpenMenuAt((open_ + 1) % n);
        return true;
    }
    return false;
}

void MenuBarView::HoverAt(gfx::Point p) {
    int title = TitleAt(ConvertPointFrom(p, nullptr));
    // The open title is skipped, or each pointer move over it would rebuild the panel and close
    // its submenus.
    if (title >= 0 && static_cast<size_t>(title) != open_) OpenMenuAt(static_cast<size_t>(title));
    MenuOverlayView::HoverAt(p);
}

bool MenuBarView::TouchBeganOffPanel(gfx::Point p) {
    int title = TitleAt(p);
    if (title >= 0) {
        OpenMenuAt(static_cast<size_t>(title));
        return true;
    }
    return BarRect().Contains(p);  // the rest of the bar does nothing
}

}  // namespace ui
