/*
 * Builds a form sheet that lists translated change lines as bullets under a version title, with a
 * close button at the bottom. The constructor just stores its arguments and sets the sheet's style
 * and size; LoadView creates the view tree and gathers the constraints in one vector, activated
 * together at the end. LoadView also keeps weak references to the text labels, and
 * ViewDidLayoutSubviews uses them after a layout pass to tell each label the width it got. The
 * button's action leads to OnClose, which dismisses the sheet.
 */
#include "app/settings/NewInCurrentVersionPopoverController.h"

#include "platform/core/BindWeak.h"
#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace settings {

namespace {

constexpr double kTextIndent = 20;  // from the bullet's left edge to its text's

}  // namespace

NewInCurrentVersionPopoverController::NewInCurrentVersionPopoverController(
    std::string variant, std::vector<std::string> changes)
    : variant_(std::move(variant)), changes_(std::move(changes)) {
    SetModalPresentationStyle(ui::ModalPresentationStyle::kFormSheet);
    SetPreferredContentSize({540, 520});
}

void NewInCurrentVersionPopoverController::LoadView() {
    using core::Localization;
    auto root = ui::View::Make<ui::View>();
    root->SetAccessibilityIdentifier("newinversion." + variant_);
    root->SetBackgroundColor(ui::Color::NamedOrMagenta("Themes/default/AppBkg"));
    SetView(root);
    auto text = ui::Color::NamedOrMagenta("Themes/default/ButtonText");

    auto title = ui::View::Make<ui::Label>();
    // The pattern is translated before the version is put in, so the same lookup text serves every
    // version.
    title->SetText(core::StringFormat::Apply(
        Localization::Tr("New in Version %@", "Whats new dialog"), {core::Bundle::ShortVersion()}));
    title->SetFont(gfx::Font::System(24, gfx::Font::Weight::kBold));
    title->SetTextColor(ui::Color::NamedOrMagenta("Themes/default/AppTextHl"));
    // Zero lifts the line limit, so a long translation wraps instead of being cut.
    title->SetNumberOfLines(0);
    title->SetTranslatesAutoresizingMaskIntoConstraints(false);
    root->AddSubview(title);

    // Distances from the trailing and bottom edges are negative because they are measured inwards:
    // -28 leaves a margin of 28 on the right.
    std::vector<std::shared_ptr<ui::LayoutConstraint>> c = {
        title->TopAnchor().ConstraintEqualTo(root->SafeAreaLayoutGuide().TopAnchor(), 28),
        title->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 28),
        title->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -28),
    };
    // Each change is a bullet and its text beside it, so wrapped lines start under the text's
    // first word, not under the bullet.
    std::shared_ptr<ui::View> above = title;
    // Each text hangs 14 below the one before it, the first below the title, so a text that wraps
    // to three lines pushes the later ones down. With no changes the loop adds nothing and the
    // title and button stand alone.
    for (size_t i = 0; i < changes_.size(); ++i) {
        const std::string id = "newinversion.line." + std::to_string(i);
        auto bullet = ui::View::Make<ui::Label>();
        bullet->SetText("•");
        bullet->SetAccessibilityIdentifier(id + ".bullet");
        auto line = ui::View::Make<ui::Label>();
        line->SetText(Localization::Tr(changes_[i], "Whats new dialog"));
        line->SetAccessibilityIdentifier(id);
        line->SetNumberOfLines(0);
        for (const auto& label : {bullet, line}) {
            label->SetFont(gfx::Font::System(17));
            label->SetTextColor(text);
            label->SetTranslatesAutoresizingMaskIntoConstraints(false);
            root->AddSubview(label);
        }
        lines_.push_back(line);
        c.push_back(line->TopAnchor().ConstraintEqualTo(above->BottomAnchor(), 14));
        c.push_back(bullet->TopAnchor().ConstraintEqualTo(line->TopAnchor()));
        c.push_back(bullet->LeadingAnchor().ConstraintEqualTo(title->LeadingAnchor()));
        // The text starts 28 + 20 = 48 from the root's leading edge.
        c.push_back(line->LeadingAnchor().ConstraintEqualTo(title->LeadingAnchor(), kTextIndent));
        c.push_back(line->TrailingAnchor().ConstraintEqualTo(title->TrailingAnchor()));
        above = line;
    }

    auto close = ui::View::Make<ui::Button>();
    close->SetAccessibilityIdentifier("newinversion.close");
    close->SetTitle(Localization::Tr("Close", "Whats new dialog"));
    close->SetBackgroundColor(ui::Color::NamedOrMagenta("Themes/default/AppTextHl"));
    close->SetTitleColor(ui::Color::NamedOrMagenta("Themes/default/ButtonTextHl"));
    close->TitleLabel()->SetFont(gfx::Font::System(18, gfx::Font::Weight::kSemibold));
    close->GetLayer().SetCornerRadius(12);
    close->SetTranslatesAutoresizingMaskIntoConstraints(false);
    // The handler is bound weakly because the controller owns the view that holds the button; a
    // strong reference back would keep both alive.
    close->AddAction(ui::kTouchUpInside,
                     core::BindWeak(*this, [](NewInCurrentVersionPopoverController& self,
                                              ui::Control&) { self.OnClose(); }));
    root->AddSubview(close);
    c.push_back(close->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 20));
    c.push_back(close->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -20));
    c.push_back(close->HeightAnchor().ConstraintEqualToConstant(50));
    c.push_back(
        close->BottomAnchor().ConstraintEqualTo(root->SafeAreaLayoutGuide().BottomAnchor(), -20));
    // Activation waits until every label and the button are in the tree, since a constraint
    // between two views needs a common ancestor.
    ui::LayoutConstraint::Activate(c);
    Button = close;
}

// Setting a width can cause another layout pass and so another call here; the comparison lets that
// settle. On a sheet 540 wide with no side insets a text gets 540 - 28 - 28 - 20 = 464: the first
// pass sets 464, and the next finds it equal and changes nothing.
void NewInCurrentVersionPopoverController::ViewDidLayoutSubviews() {
    // Wrapped lines are as tall as their text at the width the layout gave them.
    for (const auto& weak : lines_)
        if (auto line = weak.lock();
            line && line->Bounds().Width() != line->PreferredMaxLayoutWidth())
            line->SetPreferredMaxLayoutWidth(line->Bounds().Width());
}

void NewInCurrentVersionPopoverController::OnClose() {
    Dismiss(true);
}

}  // namespace settings
