/*
 * Shows a confirmation question over a plain page that holds a number and one button. The question
 * opens each time the page appears and again on each tap of the button. Both routes go through
 * ShowQuestion, which builds a new alert to suit the width class at that moment.
 */
#include "tools/ui-gallery/AlertPageController.h"

#include "platform/core/BindWeak.h"
#include "platform/ui/AlertController.h"
#include "tools/ui-gallery/GalleryPage.h"

using gallery::Page;
using gallery::PageButton;
using gallery::PageLabel;

void AlertPageController::LoadView() {
    auto page = Page();
    SetView(page);
    PageLabel(*page, "0.", {40, 120, 900, 120}, 96)->SetAlignment(ui::TextAlignment::kRight);
    auto ask = PageButton(*page, "Clear Tape", {40, 300, 200, 56});
    // The action refers to the controller weakly: the controller's own view owns the button, so a
    // strong reference would form a cycle.
    ask->AddAction(
        ui::kTouchUpInside,
        core::BindWeak(*this, [](AlertPageController& c, ui::Control&) { c.ShowQuestion(); }));
}

void AlertPageController::ShowQuestion() {
    std::shared_ptr<ui::AlertController> alert;
    if (Traits().horizontalSizeClass == ui::SizeClass::kCompact) {
        alert =
            std::make_shared<ui::AlertController>("", "", ui::AlertController::Style::kActionSheet);
        for (auto t : {"PDF", "CSV", "Plain Text"})
            alert->AddAction(
                std::make_shared<ui::AlertAction>(t, ui::AlertAction::Style::kDefault));
        alert->AddAction(
            std::make_shared<ui::AlertAction>("Cancel", ui::AlertAction::Style::kCancel));
    } else {
        alert = std::make_shared<ui::AlertController>("Clear Tape",
                                                      "Do you want to clear the whole tape?");
        auto cancel = std::make_shared<ui::AlertAction>("Cancel", ui::AlertAction::Style::kDefault);
        cancel->SetTitleColor(ui::Color::NamedOrMagenta("AppTextHl"));
        alert->AddAction(cancel);
        alert->AddAction(
            std::make_shared<ui::AlertAction>("Clear", ui::AlertAction::Style::kDestructive));
    }
    // No action was given a handler, so choosing one changes nothing on the page behind.
    Present(alert, false);
}

void AlertPageController::ViewDidAppear(bool) {
    ShowQuestion();
}
