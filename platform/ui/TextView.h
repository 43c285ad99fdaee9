#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/Insets.h"
#include "platform/ui/CaretBlink.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextBuffer.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/View.h"

namespace ui {

// Editable text of several lines: wraps at its width and scrolls vertically (wheel, caret) when
// longer. A tap makes it first responder (editing) with the caret there; dragging selects, a
// double click selects a word; arrows, Home, End (of the shown line), Backspace, Delete and its
// own Ctrl+A/C/X/V work whatever the main menu holds; input methods compose in place. While it
// edits, plain keys type into it and reach nothing behind it. It resigns when it leaves the
// window. Whatever enters is valid UTF-8 (TextSanitizer::MultiLine).
class TextView : public View {
  public:
    static constexpr double kCaretWidth = 2;
    static constexpr double kBlinkHalfPeriod = CaretBlink::kHalfPeriod;
    // Between the bounds and the text.
    static constexpr gfx::Insets kTextInsets{8, 5, 8, 5};

    TextView();

    const std::string& Text() const { return buffer_.Text(); }
    // From code: the caret at the end, no did-change call.
    void SetText(const std::string& text);
    const gfx::Font& Font() const { return font_; }
    void SetFont(const gfx::Font& font);
    const Color& TextColor() const { return textColor_; }
    void SetTextColor(const Color& color);
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);
    // Runs after each change the user made to the text.
    void SetDidChange(std::function<void(TextView&)> fn) { didChange_ = std::move(fn); }

    bool IsEditing() const { return editing_; }
    TextRange SelectedRange() const { return buffer_.Selection(); }
    void SetSelectedRange(TextRange range);
    const std::string& MarkedText() const { return buffer_.Marked(); }
    // The caret (bounds coordinates) and whether the blink shows it now.
    gfx::Rect CaretRect();
    bool IsCaretShown() const;
    // How far the text is scrolled up, and the height of all of it with the insets.
    double ContentOffset() const { return scroll_; }
    double ContentHeight();

    // Responder.
    bool CanBecomeFirstResponder() const override { return GetWindow() != nullptr; }
    bool BecomeFirstResponder() override;
    bool ResignFirstResponder() override;
    bool AcceptsTextInput() const override { return editing_; }
    void InsertText(const std::string& text) override;
    void DeleteBackward() override;
    void SetMarkedText(const std::string& text, size_t cursor) override;
    void UnmarkText() override;
    std::optional<gfx::Rect> TextInputRect() const override;
    std::vector<KeyCommand> KeyCommands() const override;
    void PressesBegan(const std::vector<Press>& presses) override;
    void PressesEnded(const std::vector<Press>& presses) override;
    void ScrollWheel(double dx, double dy) override;

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void DidMoveToWindow() override;

  protected:
    void BoundsSizeDidChange() override { Changed(false); }
    void TraitCollectionDidChange(const TraitCollection&) override { Changed(false); }

  private:
    using Edit = TextEditing::Edit;
    void Perform(Edit edit, bool extend);
    void BeginEditing(std::optional<gfx::Point> at);
    void FinishEditing();
    void UserChanged();
    void Changed(bool restartBlink);
    gfx::TextLayout& Layout();
    // The top-left of the text in the bounds (scrolled).
    gfx::Point TextOrigin();
    size_t IndexAt(gfx::Point p);
    // The shown index on the line above or below the caret, or at its start or end.
    size_t LineMove(Edit edit);
    void ClampScroll();
    void ScrollToCaret();

    TextBuffer buffer_;
    gfx::Font font_ = gfx::Font::System(17);
    Color textColor_ = Color::Label();
    TextAlignment alignment_ = TextAlignment::kNatural;
    std::function<void(TextView&)> didChange_;
    std::vector<KeyCommand> commands_;
    bool editing_ = false;
    std::weak_ptr<Window> editWindow_;
    std::unique_ptr<gfx::TextLayout> layout_;
    double scroll_ = 0;
    CaretBlink blink_{[this] { SetNeedsDisplay(); }};
    long trackedTouch_ = -1;
    bool selecting_ = false;
};

}  // namespace ui
