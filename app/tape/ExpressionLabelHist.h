#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/engine/CalcHistory.h"
#include "app/tape/ExpressionLabel.h"

namespace tape {

// The label of one token of a tape line. Numbers read as the display would write them within
// 12 characters; other tokens show their text; the separator's dashes join into one line. The
// token's group (a bracket's contents) is highlighted and copied together with it.
// Create with ui::View::Make<ExpressionLabelHist>(token).
class ExpressionLabelHist : public ExpressionLabel {
  public:
    std::weak_ptr<engine::CalcHistory::Subitem> HistSubitem;

    static constexpr int kBudget = 12;

    explicit ExpressionLabelHist(std::weak_ptr<engine::CalcHistory::Subitem> token);

    // Nothing happens once the token is gone: the label keeps its text and Value.
    virtual void Render();
    // The labels after this one that belong to its token, clamped to the line's labels.
    virtual std::vector<std::shared_ptr<ExpressionLabel>> GroupLabels();
    virtual bool IsSeparator() const;
    // This label's text and its group's, run together, to the pasteboard.
    virtual void CopyAsText();
    void OnMenuCopyExpr();

    static constexpr const char* kActionCopyExpr = "OnMenuCopyExpr";

    num::BigFloat GetNumber() override;
    // "Copy Value", then "Copy As Text" for a token with a group.
    std::vector<ui::EditMenu::Item> MenuItems() override;
    // The group's tape labels take the colour directly and fade with this one.
    void Highlight() override;
    void Unhighlight(bool quick) override;
    bool CanPerformAction(const std::string& action, const ui::Responder* sender) const override;
    bool PerformAction(const std::string& action, ui::Responder* sender) override;
    void ApplyThemeSelf(const std::string& theme) override;
    bool ApplyThemeToChildren() const override { return false; }

  protected:
    void DidMake() override;
};

}  // namespace tape
