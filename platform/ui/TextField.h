#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {

// One line of editable text. A tap (or BecomeFirstResponder) begins editing; keys move the
// caret by cursor positions and words, extend the selection with Shift, delete, select all,
// copy, cut and paste; input methods compose in place. Changes made by the user send
// kEditingChanged once each; setting the text from code sends nothing. Whatever enters the
// field is one line of valid UTF-8 (TextSanitizer::SingleLine).
class TextField : public TextEditor<Control> {
  public:
    TextField();

    const std::string& Placeholder() const { return placeholder_; }
    void SetPlaceholder(const std::string& text);
    std::shared_ptr<TextFieldDelegate> Delegate() const { return delegate_.lock(); }
    void SetDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // What the field draws when not editing is cut with "…".
    bool IsTruncated();

    gfx::Size IntrinsicContentSize() const override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void SetEnabled(bool enabled) override;

  private:
    bool IsEditable() const override { return IsEnabled(); }
    bool ShouldBeginEditing() override;
    void EditingBegan(std::optional<gfx::Point> at) override;
    void EditingEnded() override;
    void TextChanged() override;
    void FontChanged() override { InvalidateIntrinsicContentSize(); }
    // One line: Up and Down are Home and End.
    void MoveByLine(Edit edit, bool extend) override;
    void Return() override;
    // The line keeps its natural width and scrolls sideways under the bounds.
    gfx::Point TextOrigin() override;
    void ScrollToCaret() override;
    void SettleScroll() override { scroll_ = 0; }
    gfx::Rect FitCaret(gfx::Rect caret) override;
    // `text` cut to the bounds' width, for showing while not editing.
    std::unique_ptr<gfx::TextLayout> MakeLayout(const std::string& text, const Color& color) const;

    std::string placeholder_;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
