/*
 * Builds the dialog's views in code and keeps the page, the dots and the button title in step.
 * LoadView creates the views and embeds the pages controller, PrepareForSegue keeps a weak pointer
 * to it, and ViewDidLoad then connects the callbacks, so the pages have to be embedded by that
 * time. Swipes, dots and button all lead to ShowPage, the one place that updates the three
 * together. OnContinue alone decides when the dialog closes.
 */
#include "app/settings/WhatsnewPopoverController.h"

#include "app/settings/WhatsnewPagesController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace settings {

namespace {
// Has to match the number of scenes in WhatsnewPagesController::PageIdentifiers: the dots and the
// last page's title count by this, while OnContinue counts the pages themselves.
constexpr int kPageCount = 5;
constexpr double kButtonHeight = 50;
constexpr double kMargin = 20;
}  // namespace

WhatsnewPopoverController::WhatsnewPopoverController() {
    SetModalPresentationStyle(ui::ModalPresentationStyle::kFormSheet);
    SetPreferredContentSize({540, 640});
}

void WhatsnewPopoverController::LoadView() {
    // The dialog keeps the default theme's colours, whatever theme the calculator uses.
    auto root = ui::View::Make<ui::View>();
    root->SetAccessibilityIdentifier("whatsnew");
    root->SetBackgroundColor(ui::Color::NamedOrMagenta("Themes/default/AppBkg"));
    SetView(root);

    auto container = ui::View::Make<ui::View>();
    container->SetTranslatesAutoresizingMaskIntoConstraints(false);
    root->AddSubview(container);

    auto pageCtrl = ui::View::Make<ui::PageControl>();
    pageCtrl->SetAccessibilityIdentifier("whatsnew.pagecontrol");
    pageCtrl->SetNumberOfPages(kPageCount);
    pageCtrl->SetCurrentPageIndicatorTintColor(
        ui::Color::NamedOrMagenta("Themes/default/AppTextHl"));
    pageCtrl->SetPageIndicatorTintColor(ui::Color::NamedOrMagenta("Themes/default/TapeLine"));
    pageCtrl->SetTranslatesAutoresizingMaskIntoConstraints(false);
    root->AddSubview(pageCtrl);

    auto button = ui::View::Make<ui::Button>();
    button->SetAccessibilityIdentifier("whatsnew.button");
    button->SetBackgroundColor(ui::Color::NamedOrMagenta("Themes/default/AppTextHl"));
    button->SetTitleColor(ui::Color::NamedOrMagenta("Themes/default/ButtonTextHl"));
    button->TitleLabel()->SetFont(gfx::Font::System(18, gfx::Font::Weight::kSemibold));
    button->GetLayer().SetCornerRadius(12);
    button->SetTranslatesAutoresizingMaskIntoConstraints(false);
    // Bound weakly because the controller owns the view tree and so the button; a strong reference
    // back would keep all of them alive.
    button->AddAction(ui::kTouchUpInside,
                      core::BindWeak(*this, [](WhatsnewPopoverController& self, ui::Control&) {
                          self.OnContinue();
                      }));
    root->AddSubview(button);

    // The views must already be under root here, since constraints need a common ancestor. From
    // the bottom up: a 20 margin, the button 50 high, a gap of 8, the dots, and the container
    // takes whatever height is left.
    ui::LayoutConstraint::Activate({
        container->TopAnchor().ConstraintEqualTo(root->SafeAreaLayoutGuide().TopAnchor()),
        container->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
        container->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
        container->BottomAnchor().ConstraintEqualTo(pageCtrl->TopAnchor()),
        pageCtrl->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
        pageCtrl->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
        pageCtrl->HeightAnchor().ConstraintEqualToConstant(ui::PageControl::kHeight),
        pageCtrl->BottomAnchor().ConstraintEqualTo(button->TopAnchor(), -8),
        button->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), kMargin),
        button->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -kMargin),
        button->HeightAnchor().ConstraintEqualToConstant(kButtonHeight),
        button->BottomAnchor().ConstraintEqualTo(root->SafeAreaLayoutGuide().BottomAnchor(),
                                                 -kMargin),
    });
    // The view tree owns both; these members are weak, so each use locks them first.
    PageCtrl = pageCtrl;
    Button = button;

    // PagesScene is virtual, so a subclass can embed another scene in the same dialog.
    if (auto storyboard = GetStoryboard())
        EmbedChild("pagesControllerSegue", storyboard->InstantiateViewController(PagesScene()),
                   *container);
}

void WhatsnewPopoverController::PrepareForSegue(const ui::StoryboardSegue& segue) {
    // The identifier must equal the one passed to EmbedChild, or Pages stays empty.
    if (segue.identifier != "pagesControllerSegue") return;
    if (auto pages = std::dynamic_pointer_cast<WhatsnewPagesController>(segue.destination))
        Pages = pages;
}

void WhatsnewPopoverController::ViewDidLoad() {
    // A page change reported here comes back to the pages controller through ShowPage with the
    // same index, so its ShowPage must not report a page that is already showing, or the two would
    // call each other endlessly.
    if (auto pages = Pages.lock())
        pages->OnPageChanged = core::BindWeak(
            *this, [](WhatsnewPopoverController& self, int index) { self.ShowPage(index); });
    if (auto ctrl = PageCtrl.lock())
        ctrl->AddAction(ui::kValueChanged,
                        core::BindWeak(*this, [](WhatsnewPopoverController& self, ui::Control&) {
                            self.OnPageCtrlWantsChange();
                        }));
    // Gives the button its first title, which LoadView leaves unset.
    ShowPage(0);
}

void WhatsnewPopoverController::ShowPage(int index) {
    auto pages = Pages.lock();
    if (pages) pages->ShowPage(index);
    auto ctrl = PageCtrl.lock();
    if (ctrl) ctrl->SetCurrentPage(index);
    // Indices start at 0: with 5 pages, index 4 is the last. Without the page control no page
    // counts as last and the title stays "Continue".
    bool last = ctrl && index == ctrl->NumberOfPages() - 1;
    if (auto button = Button.lock())
        button->SetTitle(last ? core::Localization::Tr("Let's Do Some Math", "Whats new dialog")
                              : core::Localization::Tr("Continue", "Whats new dialog"));
}

void WhatsnewPopoverController::OnPageCtrlWantsChange() {
    if (auto ctrl = PageCtrl.lock()) ShowPage(ctrl->CurrentPage());
}

void WhatsnewPopoverController::OnContinue() {
    auto pages = Pages.lock();
    if (!pages) return;
    // With 5 pages, current 3 gives 4 >= 5, false, and page 4 is shown; current 4 gives 5 >= 5 and
    // the dialog closes. The cast keeps the comparison signed.
    if (pages->current + 1 >= static_cast<int>(pages->pages.size())) {
        Dismiss(true);
        return;
    }
    ShowPage(pages->current + 1);
}

}  // namespace settings
