/*
 * Shows one history token and acts for the group of labels that follows it. DidMake renders the
 * token between two runs of Setup, and Render copies the token's number into Value, on which
 * Setup's gestures depend. The group is not stored: GroupLabels works it out from the label's
 * place in the parent ExpressionView and the token's Len at each call. Highlighting, fading and
 * copying all go through it. The token is held weakly, so every use has to allow for its being
 * gone.
 */
#include "app/tape/ExpressionLabelHist.h"

#include <algorithm>

#include "app/controls/MainScreen.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/CalcDispNumber.h"
#include "app/engine/Calculator.h"
#include "app/engine/Operations.h"
#include "app/tape/ExpressionView.h"
#include "platform/core/Localization.h"
#include "platform/core/Pasteboard.h"
#include "platform/render/AttributedString.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Layer.h"

namespace tape {

namespace {

// The display settings numbers are rounded by (the defaults before the screen exists).
const engine::CalcDisplay& DisplaySettings() {
    // Static because the function returns a reference, which has to outlive the call.
    static const engine::CalcDisplay defaults;
    auto* screen = controls::MainScreen::Shared();
    engine::Calculator* calc = screen ? screen->Calc() : nullptr;
    return calc ? calc->Display : defaults;
}

}  // namespace

ExpressionLabelHist::ExpressionLabelHist(std::weak_ptr<engine::CalcHistory::Subitem> token)
    : HistSubitem(std::move(token)) {}

void ExpressionLabelHist::DidMake() {
    ExpressionLabel::DidMake();
    // Text and Value start empty, so the first Setup installs no gestures.
    SetText("");
    Value.reset();
    Setup();
    SizeToFit();
    // The text is known only from here on, and IsSeparator reads it, so the second Setup also
    // chooses the right colour for a separator.
    Render();
    // Again, so that a label that now has a value gets its gestures.
    Setup();
    SizeToFit();
}

void ExpressionLabelHist::Render() {
    auto token = HistSubitem.lock();
    if (!token) return;
    if (token->SitType != engine::CalcHistory::SubitemType::kNumber) {
        SetText(token->Text);
        if (IsSeparator()) {
            // Each dash but the last closes up on the next: one continuous line.
            gfx::AttributedString text(token->Text);
            size_t n = text.Length();
            // For three dashes the range is 0 to 2, so the last keeps its normal spacing. The
            // check also keeps n - 1 from wrapping around on an empty text.
            if (n > 1) {
                gfx::AttributedString::Attributes kern;
                kern.kern = -2;
                text.SetAttributes(0, n - 1, kern);
            }
            SetAttributedText(text);
        } else {
            // Drops attributes left by an earlier render before the plain text goes in.
            SetAttributedText(std::nullopt);
            SetText(token->Text);
        }
    } else {
        const engine::CalcDisplay& display = DisplaySettings();
        // A number token without a value is written as the error marker, but Value stays empty, so
        // the label takes no touches.
        engine::CalcDispNumber number(token->Value ? *token->Value : engine::ErrorNumber(),
                                      display.RoundDecimals, display.RoundType,
                                      display.FixedDecimals);
        SetAttributedText(std::nullopt);
        SetText(number.Text(kBudget));
    }
    // Copied unrounded, while the text above is rounded and cut to the budget.
    Value = token->Value;
}

std::vector<std::shared_ptr<ExpressionLabel>> ExpressionLabelHist::GroupLabels() {
    std::vector<std::shared_ptr<ExpressionLabel>> group;
    auto token = HistSubitem.lock();
    auto flow = std::dynamic_pointer_cast<ExpressionView>(Superview());
    // A label outside an ExpressionView, or a token with Len 0, has no group.
    if (!token || !flow || token->Len == 0) return group;
    const auto& labels = flow->Labels;
    auto it = std::find_if(labels.begin(), labels.end(),
                           [this](const auto& l) { return l.get() == this; });
    if (it == labels.end()) return group;
    size_t first = static_cast<size_t>(it - labels.begin()) + 1;
    size_t end = labels.size();
    // In a line of 6 labels, with this one at index 1 and Len 3, first is 2 and end is min(6, 5) =
    // 5: labels 2, 3 and 4. A Len below 0 leaves end at 6, so the group runs to the end of the
    // line.
    if (token->Len > 0) end = std::min(end, first + static_cast<size_t>(token->Len));
    for (size_t k = first; k < end; ++k) group.push_back(labels[k]);
    return group;
}

bool ExpressionLabelHist::IsSeparator() const {
    // Goes by the text shown, not by the token, so it still answers once the token is gone.
    return Text() == engine::Operations::Symbol("---");
}

void ExpressionLabelHist::CopyAsText() {
    // Joins the texts as shown, so numbers are copied with the tape's rounding.
    std::string text = Text();
    for (const auto& label : GroupLabels()) text += label->Text();
    core::Pasteboard::General().SetString(text);
}

void ExpressionLabelHist::OnMenuCopyExpr() {
    CopyAsText();
}

num::BigFloat ExpressionLabelHist::GetNumber() {
    // Reads the token's present number, which may be newer than the Value kept by the last render;
    // that Value serves only once the token is gone.
    if (auto token = HistSubitem.lock()) {
        return token->Value ? *token->Value : engine::ErrorNumber();
    }
    return ExpressionLabel::GetNumber();
}

std::vector<ui::EditMenu::Item> ExpressionLabelHist::MenuItems() {
    std::vector<ui::EditMenu::Item> items{
        {core::Localization::Tr("Copy Value", "number option"), kActionCopy}};
    auto token = HistSubitem.lock();
    if (token && token->Len > 0) {
        items.push_back({core::Localization::Tr("Copy As Text", "number option"), kActionCopyExpr});
    }
    return items;
}

void ExpressionLabelHist::Highlight() {
    // A layer takes a fixed colour, so the theme's colour is resolved for the main window first.
    const gfx::Color colour =
        controls::ResolvedForMainWindow(controls::ThemeColor("NumberHl", controls::CurrentTheme()));
    GetLayer().SetBackgroundColor(colour);
    for (const auto& label : GroupLabels()) {
        // Calling Highlight on a tape label would make it walk its own group too, visiting nested
        // brackets again; its layer is set directly instead.
        if (dynamic_cast<ExpressionLabelHist*>(label.get())) {
            label->GetLayer().SetBackgroundColor(colour);
        } else {
            label->Highlight();
        }
    }
}

void ExpressionLabelHist::Unhighlight(bool quick) {
    ExpressionLabel::Unhighlight(quick);
    for (const auto& label : GroupLabels()) {
        // As in Highlight, tape labels are handled directly to avoid walking nested groups. Their
        // fade takes 0.6 whatever quick says.
        if (dynamic_cast<ExpressionLabelHist*>(label.get())) {
            ui::Animator::Animate(0.6, 0, ui::AnimationCurve::kEaseInOut, [&label] {
                label->GetLayer().SetBackgroundColor(gfx::Color::Clear());
            });
        } else {
            label->Unhighlight(quick);
        }
    }
}

bool ExpressionLabelHist::CanPerformAction(const std::string& action,
                                           const ui::Responder* sender) const {
    // The group copy is answered here; the base class decides on every other action.
    return action == kActionCopyExpr || ExpressionLabel::CanPerformAction(action, sender);
}

bool ExpressionLabelHist::PerformAction(const std::string& action, ui::Responder* sender) {
    if (action == kActionCopyExpr) {
        OnMenuCopyExpr();
        return true;
    }
    return ExpressionLabel::PerformAction(action, sender);
}

void ExpressionLabelHist::ApplyThemeSelf(const std::string& theme) {
    SetBackgroundColor(ui::Color::Clear());
    auto token = HistSubitem.lock();
    // The separator comes first, so its line colour wins even if the token is marked Hl. A label
    // whose token is gone falls through to the ordinary text colour.
    if (IsSeparator()) {
        SetTextColor(controls::ThemeColorTranslucent("TapeLine", theme));
    } else if (token && token->Hl) {
        SetTextColor(controls::ThemeColor("AppTextHl", theme));
    } else {
        SetTextColor(controls::ThemeColorTranslucent("ButtonText", theme));
    }
}

}  // namespace tape
