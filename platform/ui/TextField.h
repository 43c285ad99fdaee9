#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Font.h"
#include "platform/ui/CaretBlink.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextBuffer.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {

// One line of editable text. A tap (or BecomeFirstResponder) begins editing; keys move the
// caret by cursor positions and words, extend the selection with Shift, delete, select all,
// copy, cut and paste; input methods compose in place. Changes made by the user send
// kEditingChanged once each; setting the text from code sends nothing. Whatever enters the
// field is one line of valid UTF-8 (TextSanitizer::SingleLine).
class TextField : public Control {
  public:
    static constexpr double kCaretWidth = 2;
    static constexpr double kBlinkHalfPeriod = CaretBlink::kHalfPeriod;

    TextField();

    const std::string& Text() const { return buffer_.Text(); }
    void SetText(const std::string& text);
    const gfx::Font& Font() const { return font_; }
    void SetFont(const gfx::Font& font);
    const Color& TextColor() const { return textColor_; }
    void SetTextColor(const Color& color);
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);
    const std::string& Placeholder() const { return placeholder_; }
    void SetPlaceholder(const std::string& text);
    std::shared_ptr<TextFieldDelegate> Delegate() const { return delegate_.lock(); }
    void SetDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool IsEditing() const { return editing_; }
    TextRange SelectedRange() const { return buffer_.Selection(); }
    void SetSelectedRange(TextRange range);
    const std::string& MarkedText() const { return buffer_.Marked(); }

    // Where the text is drawn now and where the caret is (bounds coordinates).
    gfx::Rect CaretRect();
    bool IsCaretShown() const;
    // What the field draws when not editing is cut with "…".
    bool IsTruncated();

    // Responder.
    bool CanBecomeFirstResponder() const override;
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

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

    gfx::Size IntrinsicContentSize() const override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void DidMoveToWindow() override;
    void SetEnabled(bool enabled) override;

  protected:
    void BoundsSizeDidChange() override { Changed(false); }
    void TraitCollectionDidChange(const TraitCollection&) override { Changed(false); }

  private:
    using Edit = TextEditing::Edit;
    void Perform(Edit edit, bool extend);
    void BeginEditing(std::optional<gfx::Point> at);
    void FinishEditing();
    // After a change of text (user: sends kEditingChanged) or of the caret.
    void UserChanged();
    void CaretMoved();
    void Changed(bool textChanged);
    // The shown line laid out for editing (natural width) and its origin in the bounds.
    gfx::TextLayout& EditLayout();
    gfx::Point TextOrigin();
    size_t IndexAt(gfx::Point p);
    void ScrollToCaret();
    std::unique_ptr<gfx::TextLayout> MakeLayout(const std::string& text, bool truncate,
                                                const Color& color) const;

    TextBuffer buffer_;
    gfx::Font font_ = gfx::Font::System(17);
    Color textColor_ = Color::Label();
    TextAlignment alignment_ = TextAlignment::kNatural;
    std::string placeholder_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    std::vector<KeyCommand> commands_;
    bool editing_ = false;
    std::weak_ptr<Window> editWindow_;
    std::unique_ptr<gfx::TextLayout> layout_;  // the shown line while editing
    double scroll_ = 0;                         // points the editing line is shifted left
    CaretBlink blink_{[this] { SetNeedsDisplay(); }};
    long trackedTouch_ = -1;
    bool selecting_ = false;
};

}  // namespace ui
