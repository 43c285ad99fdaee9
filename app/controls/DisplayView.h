#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/DoubleLineControl.h"
#include "app/controls/MemorizableLabel.h"
#include "app/controls/Themable.h"
#include "app/engine/CalcHistory.h"
#include "platform/core/Subscription.h"
#include "platform/number/BigFloat.h"
#include "platform/render/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace controls {

// The calculator's main display: the number label (memorize, copy, paste), the equals label with
// the symbol of the pending operation, and the grip. It formats nothing itself: the main screen
// writes the display text into the number label; this view supplies the number behind it,
// validates pastes, turns a right stroke into backspace and slides the equals label when the
// pending operation changes. The display builder makes the subviews and sets the three fields;
// the main screen calls Setup once.
class DisplayView : public ui::View, public Themable {
  public:
    std::weak_ptr<MemorizableLabel> DisplayLabel;
    std::weak_ptr<ui::Label> EqualsLabel;
    std::weak_ptr<DoubleLineControl> DoubleLines;
    // What the equals label shows, or is about to show.
    std::string LastOpText;

    virtual void Setup();
    // Follows "DisplaySizeChanged": the equals label at the "BasicFont" size.
    virtual void ApplyFontSize();
    // The pasteboard's text ("" without any) to the number label's paste handler.
    virtual void PasteFromClipboard();
    // Slides the equals label out and back with the symbol of the entry's operation.
    virtual void ShowLastOp(const engine::CalcHistory::LastOpItem& entry);

    // The characters a result may take here: the calculator's budget, or fewer when that many
    // do not fit the number label's width at its minimum scale in its font (as many of the
    // widest character a number can have as fit). Measured when the display is laid out and the
    // label's width, font or the locale's separators changed; the calculator's budget until then.
    int ShownBudget() const;

    // The number on the display: the last result, or the entry being typed.
    num::BigFloat RetrieveNumber();
    // A number goes onto the display as a new entry; anything else shows "Not a Number".
    void OnPasteText(const std::string& text);
    // The backspace swipe: a right stroke taps the EX keypad's backspace key.
    void SwipeHandler(ui::GestureRecognizer& recognizer);

    void LayoutSubviews() override;
    // Touches that begin on the display go no further up the responder chain.
    void TouchesBegan(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) override {}
    bool ApplyThemeToChildren() const override { return false; }
    void ApplyThemeSelf(const std::string& theme) override;

  private:
    // What the fitting characters were measured for.
    struct FitInputs {
        double width = 0;
        gfx::Font font;
        double minimumScale = 0;
        std::string separators;
        bool operator==(const FitInputs&) const = default;
    };
    void MeasureFitting(ui::Label& label);

    core::Subscription sizeChanged_;
    std::optional<FitInputs> fitInputs_;
    int fitting_ = 0;  // characters that fit the number label; 0 before it is measured
};

}  // namespace controls
