/*
 * Turns gestures and edit menu choices into memorize, copy and paste on the label's number.
 * Gestures enter through OnDoMemorize and OnDoMenu, menu choices through PerformAction; memorizing
 * and copying fetch the number first and stop on a NaN or a missing calculator. First responder
 * status ties the menu to the label: gaining it subscribes to the menu's did-hide notification,
 * and that notification resigns it again, which fades the highlight.
 */
#include "app/controls/MemorizableLabel.h"

#include "app/controls/MainScreen.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/Calculator.h"
#include "app/engine/Operations.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Pasteboard.h"
#include "platform/ui/Animator.h"

namespace controls {

namespace {

// Null both without a shared screen and before that screen has a calculator, so a non-null result
// also means Shared() is non-null; Memorize and DoMemorize rely on that.
engine::Calculator* Calc() {
    MainScreen* screen = MainScreen::Shared();
    return screen ? screen->Calc() : nullptr;
}

}  // namespace

num::BigFloat MemorizableLabel::GetNumber() {
    return RetrieveNumberCallback ? RetrieveNumberCallback() : engine::ErrorNumber();
}

std::vector<ui::EditMenu::Item> MemorizableLabel::MenuItems() {
    return {{core::Localization::Tr("Copy", "number option"), kActionCopy}};
}

void MemorizableLabel::ShowMenu() {
    ui::EditMenu& menu = ui::EditMenu::Shared();
    // Another label's menu must hide while that label still holds first responder, so its
    // did-hide reaches only it and not this label, which subscribes below. This label's own
    // menu just moves.
    if (menu.IsVisible() && !IsFirstResponder()) menu.Hide();
    // A refusal is only logged; the menu is still shown.
    if (!BecomeFirstResponder()) core::Log::Trace("NOT first responder!");
    std::vector<ui::EditMenu::Item> items = MenuItems();
    if (PasteHandler)
        items.push_back({core::Localization::Tr("Paste", "number option"), kActionPaste});
    items.push_back({core::Localization::Tr("Memorize", "number option"), kActionMemorize});
    menu.SetItems(std::move(items));
    menu.ShowFrom(*this, Bounds());
}

void MemorizableLabel::Highlight() {
    GetLayer().SetBackgroundColor(ResolvedForMainWindow(ThemeColor("NumberHl", CurrentTheme())));
}

void MemorizableLabel::Unhighlight(bool quick) {
    ui::Animator::Animate(quick ? 0.1 : 0.6, 0, ui::AnimationCurve::kEaseInOut,
                          [this] { ClearHighlight(); });
}

void MemorizableLabel::ClearHighlight() {
    GetLayer().SetBackgroundColor(gfx::Color::Clear());
}

void MemorizableLabel::Memorize() {
    num::BigFloat n = GetNumber();
    engine::Calculator* calc = Calc();
    if (n.IsNaN() || !calc) return;
    calc->Memory.Memorize(n);
    MainScreen::Shared()->MemoryChanged();
}

void MemorizableLabel::CopyNumber() {
    num::BigFloat n = GetNumber();
    engine::Calculator* calc = Calc();
    if (n.IsNaN() || !calc) return;
    core::Pasteboard::General().SetString(calc->Display.FormatNumber(n));
}

void MemorizableLabel::Paste() {
    if (!PasteHandler) return;
    PasteHandler(core::Pasteboard::General().String().value_or(""));
}

void MemorizableLabel::DoMemorize() {
    num::BigFloat n = GetNumber();
    engine::Calculator* calc = Calc();
    if (n.IsNaN() || !calc) return;
    calc->Memory.Memorize(n);
    // Setting the colour and starting the fade at once gives the flash. The checks above come
    // first, so a number that was not stored does not flash.
    Highlight();
    Unhighlight(false);
    MainScreen::Shared()->MemoryChanged();
}

void MemorizableLabel::OnDoMemorize(ui::GestureRecognizer& /*recognizer*/) {
    DoMemorize();
}

void MemorizableLabel::OnDoMenu(ui::GestureRecognizer& recognizer) {
    // A long press reports further states as the finger moves and lifts; acting on those would
    // open the menu again.
    if (recognizer.GetState() != ui::GestureRecognizer::State::kBegan) return;
    Highlight();
    ShowMenu();
}

bool MemorizableLabel::BecomeFirstResponder() {
    // The weak binding keeps the subscription from extending the label's life. A repeated call
    // while already first responder replaces the stored subscription.
    menuHidden_ = core::NotificationCenter::Default().Subscribe(
        ui::EditMenu::kDidHideNotification,
        core::BindWeak(
            *this, [](MemorizableLabel& self, const core::Notification&) { self.OnMenuClosed(); }));
    return ui::Label::BecomeFirstResponder();
}

bool MemorizableLabel::ResignFirstResponder() {
    // Dropped first, so a later did-hide no longer reaches this label. The fade below is what ends
    // the highlight set by OnDoMenu, which does not clear it itself.
    menuHidden_.Reset();
    ui::Animator::Animate(0.6, 0, ui::AnimationCurve::kEaseInOut, [this] { Unhighlight(false); });
    return ui::Label::ResignFirstResponder();
}

bool MemorizableLabel::CanPerformAction(const std::string& action,
                                        const ui::Responder* /*sender*/) const {
    // Paste is accepted even without a handler; ShowMenu does not offer it then, and Paste itself
    // does nothing.
    return action == kActionCopy || action == kActionPaste || action == kActionMemorize;
}

bool MemorizableLabel::PerformAction(const std::string& action, ui::Responder* /*sender*/) {
    if (action == kActionCopy) {
        OnMenuCopy();
    } else if (action == kActionPaste) {
        OnMenuPaste();
    } else if (action == kActionMemorize) {
        OnMenuMemorize();
    } else {
        return false;
    }
    return true;
}

}  // namespace controls
