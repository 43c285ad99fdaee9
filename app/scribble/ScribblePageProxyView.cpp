/*
 * Shows a message between two symbol slots, of which at most one is visible. The owner calls
 * BuildUI once after making the view, then Show on each step of the drag; Show sets the text and
 * leaves the choice of symbol to UpdateSymbol. The last state is kept in ShownCanRelease and
 * ShownDirectionLeft, so repeated steps cost nothing. Theme and size changes arrive separately and
 * touch only colours and the font.
 */
#include "app/scribble/ScribblePageProxyView.h"

#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace scribble {

namespace {

// The highlight made for the paper, readable on it in every theme and appearance (the keys'
// highlighted text is white).
constexpr const char* kHighlight = "PaperTextHl";

// Shared by BuildUI and ApplyNewSizes, so the label has the same font when built and after a size
// change.
gfx::Font MessageFont() {
    return gfx::Font::System(layout::Sizing::Get("ScienceFont"), gfx::Font::Weight::kMedium);
}

}  // namespace

void ScribblePageProxyView::BuildUI() {
    SetBackgroundColor(ui::Color::Clear());
    auto text = ui::View::Make<ui::Label>();
    text->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(text);
    text->SetAlignment(ui::TextAlignment::kLeft);
    text->SetText("");
    text->SetFont(MessageFont());
    TextView = text;

    auto symbol = [this] {
        auto v = ui::View::Make<ui::ImageView>();
        v->SetTranslatesAutoresizingMaskIntoConstraints(false);
        AddSubview(v);
        v->SetBackgroundColor(ui::Color::Clear());
        v->SetContentMode(ui::ContentMode::kScaleAspectFit);
        // Both symbols start hidden and without an image; UpdateSymbol reveals one.
        v->SetHidden(true);
        return v;
    };
    auto left = symbol();
    auto right = symbol();
    SymbolL = left;
    SymbolR = right;

    // The label's insets of 40 equal the symbols' width, so text and symbols never overlap: a view
    // 460 wide leaves 380 for the text. The symbols take their height from the label and so grow
    // with its font.
    ui::LayoutConstraint::Activate({
        text->CenterYAnchor().ConstraintEqualTo(CenterYAnchor()),
        text->LeadingAnchor().ConstraintEqualTo(LeadingAnchor(), 40),
        text->TrailingAnchor().ConstraintEqualTo(TrailingAnchor(), -40),
        left->TopAnchor().ConstraintEqualTo(text->TopAnchor()),
        left->BottomAnchor().ConstraintEqualTo(text->BottomAnchor()),
        left->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        left->WidthAnchor().ConstraintEqualToConstant(40),
        right->TopAnchor().ConstraintEqualTo(text->TopAnchor()),
        right->BottomAnchor().ConstraintEqualTo(text->BottomAnchor()),
        right->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
        right->WidthAnchor().ConstraintEqualToConstant(40),
    });
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(*this, [](ScribblePageProxyView& self, const core::Notification&) {
            self.ApplyNewSizes();
        }));
}

void ScribblePageProxyView::Show(bool release, bool leftDirection) {
    // A new view counts as showing false, false, so a first call with those values would leave it
    // blank. ScribblePageView starts with Show(false, true), which gets through.
    if (leftDirection == ShownDirectionLeft && release == ShownCanRelease) return;
    if (auto text = TextView.lock()) {
        text->SetText(release
                          ? core::Localization::Tr("Release To Add Note", "scribblepad page info")
                          : core::Localization::Tr("Pull To Add Note", "scribblepad page info"));
        text->SetAlignment(leftDirection ? ui::TextAlignment::kLeft : ui::TextAlignment::kRight);
        text->SetTextColor(controls::ThemeColorTranslucent(release ? kHighlight : "ButtonText"));
    }
    UpdateSymbol(release, leftDirection);
    ShownDirectionLeft = leftDirection;
    ShownCanRelease = release;
}

void ScribblePageProxyView::UpdateSymbol(bool release, bool leftDirection) {
    auto left = SymbolL.lock(), right = SymbolR.lock();
    // Both are hidden first, so a change of direction leaves no symbol behind on the old side.
    if (left) left->SetHidden(true);
    if (right) right->SetHidden(true);
    auto shown = leftDirection ? left : right;
    if (!shown) return;
    shown->SetHidden(false);
    // Release wins over direction for the picture, but the side still follows direction: release
    // with leftDirection false puts the thumbs-up in the right slot.
    const char* name = release         ? "hand.thumbsup.circle.fill"
                       : leftDirection ? "arrow.left.circle.fill"
                                       : "arrow.right.circle.fill";
    shown->SetImage(ui::ImageCatalog::SystemSymbol(name));
}

void ScribblePageProxyView::ApplyThemeSelf(const std::string& theme) {
    using controls::ThemeColorTranslucent;
    SetBackgroundColor(ui::Color::Clear());
    if (auto text = TextView.lock()) {
        text->SetBackgroundColor(ui::Color::Clear());
        text->SetTextColor(ThemeColorTranslucent("ButtonText", theme));
    }
    // The hidden symbol is tinted too, since UpdateSymbol may reveal it later and sets only its
    // image.
    for (const auto& weak : {SymbolL, SymbolR})
        if (auto symbol = weak.lock())
            symbol->SetTintColor(ThemeColorTranslucent(kHighlight, theme));
}

void ScribblePageProxyView::ApplyNewSizes() {
    // The font is made from the size at the time of the call, so it has to be made again here.
    if (auto text = TextView.lock()) text->SetFont(MessageFont());
    SetNeedsLayout();
}

}  // namespace scribble
