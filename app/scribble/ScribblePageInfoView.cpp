/*
 * Builds the header of a page once, when the view is made, then keeps its text, dots, fonts and
 * colours up to date. The page pushes text in through Show for a drawable or empty page and
 * through ShowProxy for a placeholder, while typing and taps go back out through spiDelegate. Both
 * show calls test ShownForPos, which the page sets to kRedraw to force a refresh. LayoutSubviews
 * redraws the dots from the strip's width, and ApplyThemeSelf colours them. The child views are
 * owned by the view tree and held weakly here, so each use locks them first.
 */
#include "app/scribble/ScribblePageInfoView.h"

#include <cmath>
#include <optional>
#include <string>

#include "app/controls/MainScreen.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "app/scribble/CalcDatabase.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Path.h"
#include "platform/store/TryRead.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/ViewController.h"

namespace scribble {

void ScribblePageInfoView::DidMake() {
    ui::View::DidMake();
    // BuildUI calls SharedFromThis, which needs an object already owned by a shared_ptr, so it
    // runs here and not in a constructor.
    BuildUI();
}

void ScribblePageInfoView::BuildUI() {
    SetBackgroundColor(ui::Color::Clear());

    auto strip = ui::View::Make<ui::View>();
    strip->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(strip);
    // Set before BuildCounterLine, which finds the strip through this pointer and returns without
    // making any layers if it is empty.
    CounterView = strip;
    BuildCounterLine();
    strip->SetBackgroundColor(ui::Color::Clear());
    // Its row of shaded dots resizes with the pad when the keypad changes: its bitmap is ready
    // before that.
    strip->GetLayer().SetCachedAtIdle(true);

    auto button = ui::View::Make<ScribblePadInfoButton>();
    button->SetTranslatesAutoresizingMaskIntoConstraints(false);
    strip->AddSubview(button);
    button->Setup();
    button->SetTitle("");
    button->AddAction(ui::kTouchUpInside,
                      core::BindWeak(*this, &ScribblePageInfoView::OnCounterTappedWithSender));
    CounterButton = button;

    auto name = ui::View::Make<ui::TextField>();
    name->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(name);
    name->SetDelegate(std::static_pointer_cast<ScribblePageInfoView>(SharedFromThis()));
    name->SetAlignment(ui::TextAlignment::kCenter);
    name->SetText("");
    name->AddAction(ui::kEditingChanged,
                    core::BindWeak(*this, &ScribblePageInfoView::OnNameChangedWithSender));
    NameView = name;

    // The strip takes a fixed height at the bottom and the name field fills the rest, less a gap
    // of 5. In the page's header of 2 * DegRadFont + ScienceFont + 20, the name is left with
    // ScienceFont + 15.
    CounterHeightConstraint =
        strip->HeightAnchor().ConstraintEqualToConstant(2 * layout::Sizing::Get("DegRadFont"));
    NameViewConstraint = name->LeadingAnchor().ConstraintEqualTo(LeadingAnchor(), 50);
    ui::LayoutConstraint::Activate({
        strip->BottomAnchor().ConstraintEqualTo(BottomAnchor()),
        strip->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        strip->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
        CounterHeightConstraint,
        button->TopAnchor().ConstraintEqualTo(strip->TopAnchor()),
        button->BottomAnchor().ConstraintEqualTo(strip->BottomAnchor()),
        button->CenterXAnchor().ConstraintEqualTo(strip->CenterXAnchor()),
        name->TopAnchor().ConstraintEqualTo(TopAnchor()),
        name->BottomAnchor().ConstraintEqualTo(strip->TopAnchor(), -5),
        NameViewConstraint,
        name->TrailingAnchor().ConstraintEqualTo(TrailingAnchor(), -50),
    });
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(*this, [](ScribblePageInfoView& self, const core::Notification&) {
            self.ApplyNewSizes();
        }));
}

void ScribblePageInfoView::BuildCounterLine() {
    auto strip = CounterView.lock();
    if (!strip) return;
    // The layers are added from back to front: a hard-edged copy shifted by (1, 1) that shows past
    // one side of each dot, then the filled dots, then a soft shadow drawn over them.
    CounterLineShadowLayer = std::make_shared<ui::Layer>();
    CounterLineShadowLayer->SetShadowRadius(0);
    CounterLineShadowLayer->SetShadowOpacity(1);
    CounterLineShadowLayer->SetShadowOffset({1, 1});
    strip->GetLayer().AddSublayer(CounterLineShadowLayer);
    CounterLineLayer = std::make_shared<ui::ShapeLayer>();
    strip->GetLayer().AddSublayer(CounterLineLayer);
    CounterLineInnerShadowLayer = std::make_shared<ui::Layer>();
    CounterLineInnerShadowLayer->SetShadowRadius(1);
    CounterLineInnerShadowLayer->SetShadowOpacity(1);
    CounterLineInnerShadowLayer->SetShadowOffset({0, 0});
    // The mask has no path until LayoutSubviews gives it the dots; it keeps the blurred shadow
    // from spilling outside them.
    CounterLineInnerShadowLayer->SetMask(std::make_shared<ui::ShapeLayer>());
    strip->GetLayer().AddSublayer(CounterLineInnerShadowLayer);
}

void ScribblePageInfoView::LayoutSubviews() {
    ui::View::LayoutSubviews();
    auto strip = CounterView.lock();
    if (!strip || !CounterLineLayer) return;
    double w = strip->Bounds().Width(), h = strip->Bounds().Height();
    gfx::Rect bounds{0, 0, w, h};
    for (ui::Layer* l :
         {static_cast<ui::Layer*>(CounterLineShadowLayer.get()),
          static_cast<ui::Layer*>(CounterLineLayer.get()), CounterLineInnerShadowLayer.get()})
        l->SetFrame(bounds);

    // Dots of radius 2 sit 8 apart, with the leftover width split evenly between both ends. A
    // width of 460 leaves 4, so 57 dots run from x = 6 to 454, with 4 points free at each end.
    double rem = std::fmod(w, 8.0);
    double n = (w - rem) / 8;
    // With a leftover under 2 the end dots would come within 3 points of the edge, so one dot is
    // given up. A width of 401 leaves 1: 49 dots instead of 50, the leftover becomes 9, and they
    // run from 8.5 to 392.5.
    if (rem < 2) {
        n -= 1;
        rem += 8;
    }
    double x0 = rem / 2 + 4;
    gfx::Path dots, inner;
    // The extra 1 keeps rounding from losing the last dot and is too small to let in another.
    // Below a width of 10 there is no dot and the paths stay empty.
    for (double x = x0; x <= x0 + (n - 1) * 8 + 1; x += 8) {
        // Starting at the arc's first point makes each dot a separate subpath, with no line
        // joining it to the one before.
        dots.MoveTo({x + 2, h / 2});
        dots.AddArc({x, h / 2}, 2, 0, 2 * M_PI, true);
        inner.MoveTo({x, h / 2});
        inner.AddArc({x, h / 2}, 0, 0, 2 * M_PI, true);
    }
    inner.Append(dots.Reversed());
    CounterLineLayer->SetPath(dots);
    CounterLineShadowLayer->SetShadowPath(dots);
    if (auto mask =
            std::dynamic_pointer_cast<ui::ShapeLayer>(CounterLineInnerShadowLayer->Mask())) {
        mask->SetFrame(bounds);
        mask->SetPath(dots);
    }
    CounterLineInnerShadowLayer->SetShadowPath(inner);
}

void ScribblePageInfoView::Show(int64_t position, const std::string& name,
                                const std::string& counter) {
    // ShownForPos is compared by position alone, so a new name or a new page count at the same
    // position shows only after the caller has set kRedraw.
    if (ShownForPos != kRedraw && ShownForPos == position) return;
    SetAlpha(1);
    ShownForPos = position;
    if (auto field = NameView.lock()) field->SetText(name);
    if (auto button = CounterButton.lock()) {
        button->SetTitle(counter);
        // No constraint sets the button's width, so its own content size has to be measured again
        // for the new counter text.
        button->InvalidateIntrinsicContentSize();
    }
}

void ScribblePageInfoView::ShowProxy(int64_t position, bool release, const std::string& counter) {
    // Nothing below records the position or the release state, so while ShownForPos is kRedraw
    // every call passes this test and fills the header again.
    if (ShownForPos != kRedraw && ShownForPos == position && ShownCanRelease == release) return;
    SetAlpha(0.3);
    auto db = CalcDatabase::Shared();
    if (auto field = NameView.lock()) {
        // Asked again at the pan's next step when the ink saver's commit holds the store.
        std::optional<store::TryRead> attempt;
        // The attempt has to be alive while the name is read, and GaveUp is asked only after that.
        // A read that gave up leaves the field empty.
        if (db) attempt.emplace(db->Context());
        std::string name = db ? db->NewPageName() : "";
        field->SetText(attempt && attempt->GaveUp() ? "" : name);
    }
    if (auto button = CounterButton.lock()) {
        button->SetTitle(counter);
        button->InvalidateIntrinsicContentSize();
    }
}

void ScribblePageInfoView::ApplyNewSizes() {
    if (CounterHeightConstraint)
        CounterHeightConstraint->SetConstant(2 * layout::Sizing::Get("DegRadFont"));
    // BuildUI gives the name field no font; it is set here, on a size change.
    if (auto field = NameView.lock()) field->SetFont(layout::Sizing::FontScience());
    SetNeedsLayout();
}

void ScribblePageInfoView::OnNameChangedWithSender(ui::Control& sender) {
    auto d = spiDelegate.lock();
    if (!d) return;
    // The cast holds because BuildUI attaches this action to the name field alone.
    d->RenameCurrentPage(static_cast<ui::TextField&>(sender).Text());
}

void ScribblePageInfoView::OnCounterTappedWithSender(ui::Control& sender) {
    if (auto d = spiDelegate.lock()) d->ShowPageList(sender.SharedFromThis());
}

bool ScribblePageInfoView::ShouldReturn(ui::TextField&) {
    if (auto* screen = controls::MainScreen::Shared()) {
        if (auto* vc = screen->GetViewController()) {
            // Editing ends first, which takes the focus from the field; the controller then
            // becomes first responder in its place.
            if (auto view = vc->GetView()) view->EndEditing(true);
            vc->BecomeFirstResponder();
        }
    }
    return true;
}

void ScribblePageInfoView::ApplyThemeSelf(const std::string& theme) {
    using namespace controls;
    SetBackgroundColor(ui::Color::Clear());
    if (auto strip = CounterView.lock()) strip->SetBackgroundColor(ui::Color::Clear());
    // Themes without shadows hide both shadow layers through their opacity and leave flat dots.
    double opacity = CurrentThemeHasShadows() ? 1 : 0;
    ui::Transaction::Begin();
    // Without this, the layers could fade to the new colours by implicit animation instead of
    // switching at once.
    ui::Transaction::SetDisableActions(true);
    if (CounterLineLayer)
        CounterLineLayer->SetFillColor(
            ResolvedForMainWindow(ThemeColorTranslucent("AppBkg", theme)));
    if (CounterLineShadowLayer) {
        CounterLineShadowLayer->SetShadowColor(
            ResolvedForMainWindow(ThemeColorTranslucent("ButtonShadowLight", theme)));
        CounterLineShadowLayer->SetShadowOpacity(opacity);
    }
    if (CounterLineInnerShadowLayer) {
        CounterLineInnerShadowLayer->SetShadowColor(
            ResolvedForMainWindow(ThemeColorTranslucent("ButtonShadowDark", theme)));
        CounterLineInnerShadowLayer->SetShadowOpacity(opacity);
    }
    ui::Transaction::Commit();
    // ApplyThemeToChildren returns false, so the button and the name field are themed by hand
    // here.
    if (auto button = CounterButton.lock()) controls::ApplyTheme(*button, theme);
    if (auto field = NameView.lock()) {
        field->SetBackgroundColor(ui::Color::Clear());
        field->SetTextColor(ThemeColorTranslucent("ButtonText", theme));
    }
}

}  // namespace scribble
