/*
 * Builds an alert or action sheet from its list of actions, lays it out, and turns a tap, key or
 * outside dismissal into at most one action per presentation. MakePresentationController chooses
 * the form first, because LoadView depends on it when deciding whether to draw the cancel button.
 * LoadView creates labels and buttons and measures them with Arrange; later layout passes run
 * Arrange again to place them. Taps and keys meet in Pick, which closes before running the action,
 * while a dismissal by the user runs the cancel action directly. Both paths share picked_.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/ui/AlertPresentationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SheetPresentationController.h"

namespace ui {

namespace {

constexpr int kReturnUsage = 40;
constexpr int kEscapeUsage = 41;
constexpr int kKeypadEnterUsage = 88;
constexpr double kSidePadding = 16;
constexpr double kButtonPadding = 8;
constexpr double kHairline = 0.5;

std::shared_ptr<Label> MakeLabel(const std::string& text, gfx::Font font) {
    auto l = View::Make<Label>(text);
    l->SetFont(font);
    l->SetNumberOfLines(0);
    l->SetAlignment(TextAlignment::kCenter);
    return l;
}

std::shared_ptr<View> MakeGroup() {
    auto g = View::Make<View>();
    g->SetBackgroundColor(Color::NamedOrMagenta("System/AlertBackground"));
    g->GetLayer().SetCornerRadius(13);
    g->SetClipsToBounds(true);
    return g;
}

std::shared_ptr<View> MakeSeparator() {
    auto s = View::Make<View>();
    s->SetBackgroundColor(Color::NamedOrMagenta("System/AlertSeparator"));
    s->SetUserInteractionEnabled(false);
    return s;
}

}  // namespace

Color AlertAction::TitleColor() const {
    // A colour set on the action wins, even over the red of a destructive one.
    if (titleColor_) return *titleColor_;
    return style_ == Style::kDestructive ? Color::SystemRed() : Color::SystemBlue();
}

AlertController::AlertController(std::string title, std::string message, Style style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
    SetModalPresentationStyle(style == Style::kAlert ? ModalPresentationStyle::kAlert
                                                     : ModalPresentationStyle::kPopover);
}

void AlertController::AddAction(std::shared_ptr<AlertAction> action) {
    // Buttons are made in LoadView, so an action has to be added before the view loads to get one.
    if (action) actions_.push_back(std::move(action));
}

std::shared_ptr<AlertAction> AlertController::CancelAction() const {
    // The first cancel-style action wins; LoadView treats further ones as ordinary buttons.
    for (auto& a : actions_)
        if (a->GetStyle() == AlertAction::Style::kCancel) return a;
    return nullptr;
}

std::shared_ptr<Button> AlertController::ButtonFor(const AlertAction& action) const {
    // Matches by identity, so two actions with equal titles are told apart.
    for (auto& r : rows_)
        if (r.action.get() == &action) return r.button;
    return nullptr;
}

bool AlertController::ButtonsSideBySide() const {
    if (style_ != Style::kAlert || actions_.size() != 2) return false;
    for (auto& a : actions_) {
        Label probe(a->Title());
        probe.SetFont(gfx::Font::System(17));
        // Each title must fit half the card less padding on both sides: 270 / 2 - 2 * 8 = 119. One
        // that is wider stacks both buttons.
        if (probe.IntrinsicContentSize().width > kAlertWidth / 2 - 2 * kButtonPadding) return false;
    }
    return true;
}

std::shared_ptr<PresentationController> AlertController::MakePresentationController(
    const TraitCollection& traits, const std::shared_ptr<ViewController>&) {
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    // Lets the same controller be presented again after an earlier pick.
    picked_ = false;
    if (style_ == Style::kAlert) return std::make_shared<AlertPresentationController>(self);
    auto popover = GetPopoverPresentationController();
    // A popover needs something to point at, so without a source view even a regular width gets
    // the bottom sheet. LoadView reads this flag, so it must be settled before the view loads.
    asPopover_ = traits.horizontalSizeClass == SizeClass::kRegular && popover->SourceView();
    if (asPopover_) return popover;
    return std::make_shared<SheetPresentationController>(self, true);
}

void AlertController::LoadView() {
    auto root = View::Make<View>();
    SetView(root);
    // Drops what an earlier load left, so ButtonFor and Arrange see only the new views.
    rows_.clear();
    cancelGroup_.reset();
    card_ = MakeGroup();
    card_->GetLayer().SetCornerRadius(style_ == Style::kAlert ? 14 : 13);
    root->AddSubview(card_);
    bool sheet = style_ == Style::kActionSheet;
    if (!title_.empty()) {
        auto l = MakeLabel(title_, sheet ? gfx::Font::System(13, gfx::Font::Weight::kSemibold)
                                         : gfx::Font::System(17, gfx::Font::Weight::kSemibold));
        l->SetTag(1);
        card_->AddSubview(l);
    }
    if (!message_.empty()) {
        auto l = MakeLabel(message_, gfx::Font::System(13));
        l->SetTag(2);
        card_->AddSubview(l);
    }
    // Drawing order: a cancel-style action goes left of a pair and to the bottom of a stack; an
    // action sheet draws it in its own group, or (as a popover) not at all.
    std::vector<std::shared_ptr<AlertAction>> order;
    auto cancel = CancelAction();
    for (auto& a : actions_)
        if (a != cancel) order.push_back(a);
    bool pair = ButtonsSideBySide();
    // In a popover the cancel action gets no button, but it stays in actions_, where Escape and a
    // tap outside still find it.
    if (cancel && !(sheet && asPopover_)) {
        if (pair) {
            order.insert(order.begin(), cancel);
        } else {
            order.push_back(cancel);
        }
    }
    for (auto& a : order) {
        auto b = View::Make<Button>();
        b->SetTitle(a->Title());
        b->SetTitleColor(a->TitleColor());
        b->TitleLabel()->SetFont(
            gfx::Font::System(sheet ? 20 : 17, a == preferred_ ? gfx::Font::Weight::kSemibold
                                                               : gfx::Font::Weight::kRegular));
        // The controller owns this button through rows_, so a handler that owned the controller
        // would keep both alive for good. The action itself is captured by shared pointer.
        b->AddAction(kTouchUpInside,
                     core::BindWeak(*this, [a](AlertController& self, Control&) { self.Pick(a); }));
        b->SetAccessibilityIdentifier("alert." + a->Title());
        if (sheet && a == cancel) {
            cancelGroup_ = MakeGroup();
            cancelGroup_->AddSubview(b);
            root->AddSubview(cancelGroup_);
        } else {
            // The separator must directly precede its button: Arrange finds it at the index
            // before.
            card_->AddSubview(MakeSeparator());
            card_->AddSubview(b);
        }
        rows_.push_back({a, b});
    }
    double width = style_ == Style::kAlert ? kAlertWidth : kSheetWidth;
    // Measures without placing, as the view has no final frame yet; presentation controllers size
    // the content from this.
    SetPreferredContentSize({width, Arrange(width, false)});
}

// Measuring and placing share one walk so that the reported height matches the frames. For an
// alert with a title 21 high and a message 16 high, the header takes 20 + 21 + 4 + 16 + 20 = 81; a
// pair of buttons brings it to 125, three stacked ones to 213.
double AlertController::Arrange(double width, bool place) {
    bool sheet = style_ == Style::kActionSheet;
    double pad = sheet ? 14 : 20;
    double y = 0;
    double textWidth = width - 2 * kSidePadding;
    bool header = false;
    for (auto& sub : card_->Subviews()) {
        auto* l = dynamic_cast<Label*>(sub.get());
        if (!l) continue;
        // Full padding above the first label, 4 between title and message.
        y += header ? 4 : pad;
        header = true;
        double h = std::ceil(l->SizeThatFits({textWidth, 1e6}).height);
        if (place) l->SetFrame({kSidePadding, y, textWidth, h});
        y += h;
    }
    if (header) y += pad;
    double rowHeight = sheet ? kRowHeight : kButtonHeight;
    bool pair = ButtonsSideBySide();
    // Separators sit just before their buttons in the card's subviews.
    auto& subs = card_->Subviews();
    for (size_t i = 0, n = 0; i < subs.size(); ++i) {
        auto* b = dynamic_cast<Button*>(subs[i].get());
        if (!b) continue;
        // Never underflows: LoadView adds a separator before each button in the card, and the
        // cancel group's button is not among these subviews.
        View* sep = subs[i - 1].get();
        if (pair) {
            if (place) {
                b->SetFrame({n * width / 2, y, width / 2, rowHeight});
                // The first button's separator runs across the top of the row, the second's stands
                // between the two. y does not advance here because both share one row; its height
                // is added after the loop.
                sep->SetFrame(n == 0 ? gfx::Rect{0, y, width, kHairline}
                                     : gfx::Rect{width / 2, y, kHairline, rowHeight});
            }
        } else {
            if (place) {
                sep->SetFrame({0, y, width, kHairline});
                // Without a title or message the first button touches the card's top edge, where a
                // line would separate nothing.
                sep->SetHidden(y == 0);
                b->SetFrame({0, y, width, rowHeight});
            }
            y += rowHeight;
        }
        ++n;
    }
    if (pair) y += rowHeight;
    if (place) card_->SetFrame({0, 0, width, y});
    if (cancelGroup_) {
        // The gap counts towards the height: two sheet rows and a cancel group without a header
        // take 112 + 8 + 56 = 176.
        y += kGroupGap;
        if (place) {
            cancelGroup_->SetFrame({0, y, width, rowHeight});
            // The button's frame is relative to its group, hence the zero origin.
            cancelGroup_->Subviews().front()->SetFrame({0, 0, width, rowHeight});
        }
        y += rowHeight;
    }
    return y;
}

void AlertController::ViewDidLayoutSubviews() {
    // Uses the width actually given, which may differ from the preferred one; text can then wrap
    // differently.
    if (card_) Arrange(GetView()->Bounds().Width(), true);
}

void AlertController::Pick(const std::shared_ptr<AlertAction>& action) {
    if (picked_) return;
    // Set before closing starts, so a second tap or key press during the closing animation is
    // ignored.
    picked_ = true;
    // Captures the shared pointer by value, since the action must survive until the closing is
    // done.
    auto run = [action] { action->Run(); };
    if (auto p = GetPresentationController()) {
        p->Finish(true, run);
    } else {
        // Not presented, so there is nothing to close first.
        run();
    }
}

void AlertController::PressesBegan(const std::vector<Press>& presses) {
    for (const auto& p : presses) {
        if (p.keyCode == kReturnUsage || p.keyCode == kKeypadEnterUsage) {
            // A preferred action that was never added is passed over. With several actions and no
            // usable preferred one, Return does nothing.
            if (preferred_ &&
                std::find(actions_.begin(), actions_.end(), preferred_) != actions_.end()) {
                Pick(preferred_);
            } else if (actions_.size() == 1) {
                Pick(actions_.front());
            }
        } else if (p.keyCode == kEscapeUsage) {
            auto c = CancelAction();
            // With several actions and no cancel-style one, Escape does nothing.
            if (!c && actions_.size() == 1) c = actions_.front();
            if (c) Pick(c);
        }
    }
}

void AlertController::PresentationDidDismissByUser() {
    if (picked_) return;
    picked_ = true;
    // The presentation is already being dismissed, so the action runs without Finish. Without a
    // cancel-style action the alert just closes.
    if (auto c = CancelAction()) c->Run();
}

}  // namespace ui
