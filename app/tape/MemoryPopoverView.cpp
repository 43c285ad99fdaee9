/*
 * Fills the memory panel: a container hung from the top safe area holds either one message or a
 * button for each stored number, and the filled variant adds a separator and a clear button at the
 * bottom. Build must come first, because it creates the subviews that sizing and theming work on,
 * and it also subscribes to size changes. Taps travel through a weak controller reference; a row
 * carries its memory index as its tag, and RowNumber turns that tag back into a number from the
 * copy taken when the rows were made. PreferredSize reads frames, so it needs a finished layout.
 */
#include "app/tape/MemoryPopoverView.h"

#include <vector>

#include "app/controls/MainScreen.h"
#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/CalcDispNumber.h"
#include "app/engine/Calculator.h"
#include "app/layout/Sizing.h"
#include "app/tape/MemoryPopoverController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Path.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace tape {

namespace {

using Constraints = std::vector<std::shared_ptr<ui::LayoutConstraint>>;

// Null when there is no main screen, so callers need a fallback: ShowNumbers then adds no rows and
// PreferredSize assumes a limit of 12.
engine::Calculator* ScreenCalc() {
    auto* screen = controls::MainScreen::Shared();
    return screen ? screen->Calc() : nullptr;
}

}  // namespace

MemoryPopoverView::MemoryPopoverView(std::weak_ptr<MemoryPopoverController> controller)
    : Controller(std::move(controller)) {}

// Call it once per view, after a shared pointer owns the view: it adds new subviews without
// removing earlier ones, and SharedFromThis below needs that owner.
void MemoryPopoverView::Build(Variant v) {
    variant = v;
    Constraints c;
    Container = ui::View::Make<ui::View>();
    Container->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(Container);
    // The container's bottom is not tied to this view. Its height comes from the rows or the label
    // inside it, and PreferredSize reads that height to size the panel.
    c.push_back(Container->TopAnchor().ConstraintEqualTo(SafeAreaLayoutGuide().TopAnchor()));
    c.push_back(Container->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
    c.push_back(Container->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));

    if (v == Variant::kFilled) {
        ShowNumbers();

        Sep = ui::View::Make<ui::View>();
        Sep->SetTranslatesAutoresizingMaskIntoConstraints(false);
        AddSubview(Sep);
        SepLayer = std::make_shared<ui::ShapeLayer>();
        // A display scale of 0 would make the line width a division by zero, so 1 stands in for
        // it. At a scale of 3 the line is 1/3 point wide, one physical pixel.
        double scale = Traits().displayScale > 0 ? Traits().displayScale : 1;
        SepLayer->SetLineWidth(1 / scale);
        Sep->GetLayer().AddSublayer(SepLayer);
        c.push_back(Sep->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
        c.push_back(Sep->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));
        c.push_back(Sep->HeightAnchor().ConstraintEqualToConstant(1));

        Button = ui::View::Make<ui::Button>();
        Button->SetContentInsets({11, 0, 11, 0});
        Button->SetTranslatesAutoresizingMaskIntoConstraints(false);
        Button->SetTitle(core::Localization::Tr("Clear Memory", "memory dialog"));
        Button->SetAccessibilityIdentifier("mempopover.button");
        Button->TitleLabel()->SetFont(Button->TitleLabel()->Font().WithSize(18));
        Button->TitleLabel()->SetAdjustsFontSizeToFitWidth(false);
        Button->SetHorizontalAlignment(ui::ContentHorizontalAlignment::kCenter);
        Button->SetVerticalAlignment(ui::ContentVerticalAlignment::kCenter);
        // The action holds the controller weakly, so the button does not keep it alive, and a tap
        // after the controller is gone does nothing.
        Button->AddAction(ui::kTouchUpInside, [weak = Controller](ui::Control&) {
            if (auto controller = weak.lock()) controller->HandleButton();
        });
        AddSubview(Button);
        c.push_back(Button->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
        c.push_back(Button->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));
        // Separator and button stack upwards from the view's bottom edge, while the container
        // hangs from the top. The two groups share no constraint, so the panel's height decides
        // how they meet.
        c.push_back(Sep->BottomAnchor().ConstraintEqualTo(Button->TopAnchor()));
        c.push_back(Button->BottomAnchor().ConstraintEqualTo(BottomAnchor()));
    } else {
        ShowEmpty();
    }
    // Activated together at the end, when every view named in a constraint is already in the
    // hierarchy; constraints between views without a common ancestor cannot be activated.
    ui::LayoutConstraint::Activate(c);

    // The callback is bound weakly, so the subscription does not keep the view alive; sizes_ holds
    // the subscription for the view's lifetime.
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(std::static_pointer_cast<MemoryPopoverView>(SharedFromThis()),
                       [](MemoryPopoverView& v, const core::Notification&) { v.ApplyNewSizes(); }));
    // Comes last because theming colours the subviews that exist at the time of the call.
    ApplyThemeSelf(controls::CurrentTheme());
}

// Pins the label to all four container edges, so the text sets the container's height: a label 16
// points high gives 16 + 15 + 15 = 46. Unlimited lines let a long translation wrap instead of
// being cut.
void MemoryPopoverView::ShowEmpty() {
    auto label = ui::View::Make<ui::Label>();
    label->SetTranslatesAutoresizingMaskIntoConstraints(false);
    label->SetAlignment(ui::TextAlignment::kCenter);
    label->SetNumberOfLines(0);
    label->SetText(core::Localization::Tr("No memorized numbers yet.", "memory dialog"));
    label->SetFont(gfx::Font::Preferred(gfx::Font::TextStyle::kFootnote));
    label->SetBackgroundColor(ui::Color::Clear());
    Container->AddSubview(label);
    ui::LayoutConstraint::Activate({
        label->TopAnchor().ConstraintEqualTo(Container->TopAnchor(), 15),
        label->BottomAnchor().ConstraintEqualTo(Container->BottomAnchor(), -15),
        label->LeadingAnchor().ConstraintEqualTo(Container->LeadingAnchor(), 12),
        label->TrailingAnchor().ConstraintEqualTo(Container->TrailingAnchor(), -12),
    });
}

// Without a calculator it returns before touching shown_, which stays empty, so RowNumber then
// answers nullopt for every tag.
void MemoryPopoverView::ShowNumbers() {
    engine::Calculator* calc = ScreenCalc();
    if (!calc) return;
    const engine::CalcDisplay& display = calc->Display;
    const std::vector<num::BigFloat>& mem = calc->Memory.memData;
    const double s = layout::Sizing::Get("TapeItemViewSpacing");
    // Each row recalls the number it shows, whatever happens to the memory meanwhile.
    shown_ = mem;

    // A vertical chain of rows: what a filling, spacing-0 stack gives.
    Constraints c;
    std::shared_ptr<ui::View> above;
    // Counts down so that the last stored number gets the top row. Testing k before the decrement
    // lets the unsigned index stop after 0 without wrapping: three numbers give k = 2, 1, 0, and
    // an empty memory gives no pass.
    for (size_t k = mem.size(); k-- > 0;) {
        engine::CalcDispNumber number(mem[k], display.RoundDecimals, display.RoundType,
                                      display.FixedDecimals);
        gfx::AttributedString::Attributes attributes;
        attributes.font = layout::Sizing::FontBasic();
        auto row = ui::View::Make<ui::Button>();
        // The rows touch each other, so the gap between two numbers comes from these insets, half
        // from each neighbour: a spacing of 8 gives 4 + 4.
        row->SetContentInsets({s * 0.5, 0, s * 0.5, 0});
        row->SetAttributedTitle(
            gfx::AttributedString(number.Text(display.DisplayLimit), attributes));
        row->TitleLabel()->SetAlignment(ui::TextAlignment::kRight);
        row->SetTranslatesAutoresizingMaskIntoConstraints(false);
        row->SetBackgroundColor(ui::Color::Clear());
        row->SetHorizontalAlignment(ui::ContentHorizontalAlignment::kTrailing);
        // The tag is the index into shown_, whereas the accessibility identifier counts from the
        // top. With three numbers the top row has tag 2 and identifier "mempopover.0". RowNumber
        // depends on the tag keeping this meaning.
        row->SetTag(static_cast<int>(k));
        row->SetAccessibilityIdentifier("mempopover." + std::to_string(mem.size() - 1 - k));
        // The downcast holds because the action is attached to a ui::Button, which is the sender.
        row->AddAction(ui::kTouchUpInside, [weak = Controller](ui::Control& sender) {
            if (auto controller = weak.lock())
                controller->PickNumber(static_cast<ui::Button&>(sender));
        });
        Container->AddSubview(row);
        c.push_back(row->TopAnchor().ConstraintEqualTo(
            above ? above->BottomAnchor() : Container->TopAnchor(), above ? 0 : 5));
        c.push_back(row->LeadingAnchor().ConstraintEqualTo(Container->LeadingAnchor(), 15));
        c.push_back(row->TrailingAnchor().ConstraintEqualTo(Container->TrailingAnchor(), -15));
        above = row;
    }
    // Closes the chain, so that the rows' heights plus 5 points at each end make up the
    // container's height. With no rows there is nothing to close.
    if (above) c.push_back(above->BottomAnchor().ConstraintEqualTo(Container->BottomAnchor(), -5));
    ui::LayoutConstraint::Activate(c);
}

// Accepts tags from 0 to the number of rows minus one: with two rows, 0 and 1 give numbers while
// -1 and 2 give nullopt.
std::optional<num::BigFloat> MemoryPopoverView::RowNumber(int tag) const {
    if (tag < 0 || static_cast<size_t>(tag) >= shown_.size()) return std::nullopt;
    return shown_[static_cast<size_t>(tag)];
}

// Call it after Build and a layout pass, since the height is taken from frames. It also redraws
// the separator line, because the panel's width is worked out here.
gfx::Size MemoryPopoverView::PreferredSize() {
    engine::Calculator* calc = ScreenCalc();
    const int limit = calc ? calc->Display.DisplayLimit : 12;
    // The 30 matches the rows' side margins of 15 + 15. With 10 points per character and a limit
    // of 12 the width is 150.
    const double width =
        static_cast<double>(layout::Sizing::Get("MemoryPopupSizeChar")) * limit + 30;
    // The empty variant has no button and adds 0 for it. A container of 100, a button of 44 and a
    // bottom inset of 0 give 144.
    const double height = Container->Frame().Height() + (Button ? Button->Frame().Height() : 0) -
                          SafeAreaInsets().bottom;
    if (SepLayer) {
        gfx::Path line;
        line.MoveTo({0, 0});
        line.LineTo({width, 0});
        SepLayer->SetPath(line);
    }
    return {width, height};
}

// Also runs again on trait changes, so each step must be repeatable. The null checks cover the
// empty variant, which has no separator or button.
void MemoryPopoverView::ApplyThemeSelf(const std::string& theme) {
    controls::ApplyDefaultThemeSelf(*this, theme);
    // Set after the default theming so that the clear background wins over one applied there.
    SetBackgroundColor(ui::Color::Clear());
    if (Sep) Sep->SetBackgroundColor(ui::Color::Clear());
    // The layer gets a colour already resolved for the current style. It does not follow light and
    // dark by itself, which is why TraitCollectionDidChange themes the view again.
    if (SepLayer) SepLayer->SetStrokeColor(ui::Color::Separator().Resolved(Traits().style));
    if (Button) {
        for (uint32_t state : {ui::kStateNormal, ui::kStateSelected, ui::kStateFocused}) {
            Button->SetTitleColor(ui::Color::SystemRed(), state);
        }
    }
    // Starts at the container, so the clear button, a sibling of it, keeps the red title set
    // above.
    if (Container) RecolorChildren(*Container, theme);
}

// Walks the tree depth first and picks the colours by the view's type. It does the work for the
// subviews because ApplyThemeToChildren returns false.
void MemoryPopoverView::RecolorChildren(ui::View& view, const std::string& theme) {
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        // The title colour stays dynamic (a colour in the attributed title would be fixed), so
        // an open panel follows a change between light and dark.
        if (auto title = button->AttributedTitleForState(ui::kStateNormal)) {
            title->RemoveColor(0, title->Length());
            button->SetAttributedTitle(*title);
        }
        button->SetTitleColor(controls::ThemeColorTranslucent("ButtonText", theme));
    } else if (auto* label = dynamic_cast<ui::Label*>(&view)) {
        label->SetTextColor(controls::ThemeColorTranslucent("ButtonTextSci", theme));
        label->SetBackgroundColor(ui::Color::Clear());
    } else {
        view.SetBackgroundColor(ui::Color::Clear());
    }
    for (const auto& sub : view.Subviews()) RecolorChildren(*sub, theme);
}

void MemoryPopoverView::TraitCollectionDidChange(const ui::TraitCollection& previous) {
    ui::View::TraitCollectionDidChange(previous);
    ApplyThemeSelf(controls::CurrentTheme());
}

// Carries out pending layout at once; rows are not rebuilt, so their fonts and insets stay as
// ShowNumbers set them.
void MemoryPopoverView::ApplyNewSizes() {
    LayoutIfNeeded();
}

}  // namespace tape
