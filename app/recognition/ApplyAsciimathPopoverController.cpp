/*
 * Builds the confirmation popover in code and moves it between waiting and showing an expression.
 * UpdateState chooses the look from defExpr; it runs once the view has loaded and can be called
 * again after defExpr changes. Calculate reads the text as AsciiMath, runs the resulting keys on
 * the shared main screen's calculator and dismisses the popover. Both buttons end in Dismiss, and
 * CloseHandler is called from ViewWillDisappear, where DismissedByCalculate tells the two ways
 * apart.
 */
#include "app/recognition/ApplyAsciimathPopoverController.h"

#include "app/controls/MainScreen.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/Calculator.h"
#include "app/recognition/AsciiMath.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextView.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace recognition {

void ApplyAsciimathPopoverController::LoadView() {
    // The screen's layout: the bar with the close button, the expression, the spinner over it,
    // and Calculate across the bottom.
    auto root = ui::View::Make<ui::View>();
    root->SetAccessibilityIdentifier("asciimath");
    root->SetBackgroundColor(ui::Color::Named("System/PopoverBackground"));

    auto bar = ui::View::Make<ui::NavigationBar>();
    bar->SetTranslatesAutoresizingMaskIntoConstraints(false);
    bar->Show(std::nullopt, "", nullptr, false);
    root->AddSubview(bar);

    auto close = ui::View::Make<ui::Button>();
    close->SetTranslatesAutoresizingMaskIntoConstraints(false);
    close->SetImage(ui::ImageCatalog::SystemSymbol("xmark"));
    close->SetAccessibilityIdentifier("asciimath.close");
    // Both button actions are bound weakly to the controller, so that the buttons, which belong to
    // its own view tree, do not keep it alive in a cycle.
    close->AddAction(ui::kTouchUpInside,
                     core::BindWeak(*this, &ApplyAsciimathPopoverController::OnCloseWithSender));
    bar->AddSubview(close);

    auto text = ui::View::Make<ui::TextView>();
    text->SetTranslatesAutoresizingMaskIntoConstraints(false);
    text->SetAccessibilityIdentifier("asciimath.text");
    text->SetFont(gfx::Font::System(22));
    text->SetTextColor(controls::ThemeColor("DisplayText"));
    text->SetAlignment(ui::TextAlignment::kCenter);
    root->AddSubview(text);

    auto spinner = ui::View::Make<ui::ActivityIndicatorView>();
    spinner->SetTranslatesAutoresizingMaskIntoConstraints(false);
    spinner->SetAccessibilityIdentifier("asciimath.spinner");
    root->AddSubview(spinner);

    auto calculate = ui::View::Make<ui::Button>();
    calculate->SetTranslatesAutoresizingMaskIntoConstraints(false);
    calculate->SetTitle(core::Localization::Tr("Calculate", "scribblepad menu option"));
    calculate->SetTitleColor(ui::Color::WhiteColor());
    calculate->GetLayer().SetCornerRadius(10);
    calculate->SetAccessibilityIdentifier("asciimath.calculate");
    calculate->AddAction(
        ui::kTouchUpInside,
        core::BindWeak(*this, &ApplyAsciimathPopoverController::OnApplyWithSender));
    root->AddSubview(calculate);

    // Activated only after every view is in the tree, since constraints between views need a
    // common ancestor. At the preferred 360 × 230 points the button spans 164 to 214 from the top
    // (230 − 16 − 50 and 230 − 16), and the text ends at 156 and is 328 wide. The text has no
    // fixed height: it takes what is left between the bar and the button.
    ui::LayoutConstraint::Activate({
        bar->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
        bar->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
        bar->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
        bar->HeightAnchor().ConstraintEqualToConstant(ui::NavigationBar::kHeight),
        close->LeadingAnchor().ConstraintEqualTo(bar->LeadingAnchor(), 8),
        close->CenterYAnchor().ConstraintEqualTo(bar->CenterYAnchor()),
        close->WidthAnchor().ConstraintEqualToConstant(44),
        close->HeightAnchor().ConstraintEqualToConstant(44),
        calculate->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 16),
        calculate->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -16),
        calculate->BottomAnchor().ConstraintEqualTo(root->BottomAnchor(), -16),
        calculate->HeightAnchor().ConstraintEqualToConstant(50),
        text->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 16),
        text->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -16),
        text->TopAnchor().ConstraintEqualTo(bar->BottomAnchor(), 8),
        text->BottomAnchor().ConstraintEqualTo(calculate->TopAnchor(), -8),
        spinner->CenterXAnchor().ConstraintEqualTo(text->CenterXAnchor()),
        spinner->CenterYAnchor().ConstraintEqualTo(text->CenterYAnchor()),
    });

    // The members are weak references, so methods that use them lock them first and must cope with
    // null.
    NavBar = bar;
    ExpressionView = text;
    Spinner = spinner;
    CalculateBtn = calculate;
    SetView(root);
}

void ApplyAsciimathPopoverController::ViewDidLoad() {
    ui::ViewController::ViewDidLoad();
    if (auto bar = NavBar.lock()) bar->SetHairlineImage(gfx::Image::Empty());
    // Takes up a defExpr that was set before the view was loaded; an earlier UpdateState call
    // could not show it.
    UpdateState();
}

void ApplyAsciimathPopoverController::UpdateState() {
    // Cleared even when the views do not exist yet, so a controller that is filled again does not
    // carry over an earlier Calculate.
    DismissedByCalculate = false;
    auto text = ExpressionView.lock();
    auto spinner = Spinner.lock();
    auto button = CalculateBtn.lock();
    if (!text || !spinner || !button) return;  // not loaded yet: ViewDidLoad comes back here

    // Waiting: the old text is emptied and made transparent, and the button is disabled, so that
    // nothing can be calculated before an expression arrives. The spinner's alpha and hidden flag
    // are both restored, because the reveal below changes both.
    if (!defExpr) {
        text->SetText("");
        text->SetAlpha(0);
        spinner->SetHidden(false);
        spinner->SetAlpha(1);
        spinner->StartAnimating();
        button->SetEnabled(false);
        button->SetBackgroundColor(ui::Color::NamedOrMagenta("System/Gray3"));
        return;
    }
    // Copied, because the completion block runs later, when defExpr may already hold something
    // else or nothing.
    const std::string shown = *defExpr;
    // Two steps in sequence: the spinner fades out while the button comes alive, and only then
    // does the text fade in, so the two do not overlap on screen.
    ui::Animator::Animate(
        0.15,
        [spinner, button] {
            spinner->SetAlpha(0);
            spinner->StopAnimating();
            button->SetEnabled(true);
            button->SetBackgroundColor(controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
        },
        [text, spinner, shown](bool finished) {
            // The first animation's result is passed on: the spinner is hidden only if its fade
            // ran to the end. After an interrupted fade its hidden flag is left alone.
            ui::Animator::Animate(0.2, [text, spinner, shown, finished] {
                text->SetText(shown);
                text->SetAlpha(1);
                if (finished) spinner->SetHidden(true);
            });
        });
}

void ApplyAsciimathPopoverController::Calculate() {
    auto text = ExpressionView.lock();
    const std::string current = text ? text->Text() : "";
    // The text as shown decides the source. If it still equals defExpr and there is a defSource,
    // the keys come from defSource; after an edit, or without a defSource, they come from the text
    // itself.
    std::vector<std::string> script =
        (defExpr && defSource && current == *defExpr ? AsciiMath::Read(*defSource)
                                                     : AsciiMath::Read(current))
            .MakeKeyScript();
    auto* screen = controls::MainScreen::Shared();
    if (auto* calc = screen ? screen->Calc() : nullptr) {
        // The clear comes first so that the expression does not continue what is already on the
        // calculator. With an empty script only the clear and "=" are run.
        calc->RunScript({"_C"});
        calc->RunScript(script);
        calc->RunScript({"="});
        screen->RefreshDisplay();
    }
    // Set before Dismiss, so that CloseHandler, called as the popover disappears, finds it true.
    // This also holds when there was no calculator to run the keys on.
    DismissedByCalculate = true;
    Dismiss(true);
}

void ApplyAsciimathPopoverController::OnCloseWithSender(ui::Control&) {
    // DismissedByCalculate stays false here, which is how CloseHandler can recognise a plain
    // close.
    Dismiss(true);
}

void ApplyAsciimathPopoverController::OnApplyWithSender(ui::Control&) {
    Calculate();
}

void ApplyAsciimathPopoverController::ViewWillDisappear(bool animated) {
    ui::ViewController::ViewWillDisappear(animated);
    if (CloseHandler) CloseHandler();
}

}  // namespace recognition
