#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/CaretBlink.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextBuffer.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/View.h"

namespace ui {

class Window;

// The editing core of TextField (one line, a Control) and TextView (several lines, a View),
// over either view class: the text, caret and selection, editing as first responder, the key
// commands, input-method composition, touches that place the caret, drag a selection or pick a
// word with a double click, the caret's blink, and the drawing of selection, text and caret.
// Editing begins with a tap or BecomeFirstResponder and ends on resigning or leaving the
// window. While it edits, plain keys type into it and reach nothing behind it. Each form gives
// its geometry and what an edit tells the outside through the hooks below.
template <class Base>
class TextEditor : public Base {
  public:
    static constexpr double kCaretWidth = 2;
    static constexpr double kBlinkHalfPeriod = CaretBlink::kHalfPeriod;

    const std::string& Text() const { return buffer_.Text(); }
    // From code: the caret at the end, nothing is told.
    void SetText(const std::string& text);
    const gfx::Font& Font() const { return font_; }
    void SetFont(const gfx::Font& font);
    const Color& TextColor() const { return textColor_; }
    void SetTextColor(const Color& color);
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);

    bool IsEditing() const { return editing_; }
    TextRange SelectedRange() const { return buffer_.Selection(); }
    void SetSelectedRange(TextRange range);
    const std::string& MarkedText() const { return buffer_.Marked(); }
    // The caret (bounds coordinates) and whether the blink shows it now.
    gfx::Rect CaretRect();
    bool IsCaretShown() const;

    // Responder.
    bool CanBecomeFirstResponder() const override {
        return IsEditable() && this->GetWindow() != nullptr;
    }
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

    void DidMoveToWindow() override;

  protected:
    using Edit = TextEditing::Edit;

    // Whatever enters passes `filter`; `multiLine` picks the key commands of several lines.
    TextEditor(TextBuffer::Filter filter, bool multiLine);

    void BoundsSizeDidChange() override { Changed(false); }
    void TraitCollectionDidChange(const TraitCollection&) override { Changed(false); }

    // ---- Hooks of the form ----
    // Whether it takes touches and focus now, and whether the owner lets an edit begin.
    virtual bool IsEditable() const { return true; }
    virtual bool ShouldBeginEditing() { return true; }
    // Editing has begun: place the caret (at a tapped point, if any) and tell whoever listens.
    virtual void EditingBegan(std::optional<gfx::Point> at) = 0;
    virtual void EditingEnded() {}
    // The user changed the text.
    virtual void TextChanged() = 0;
    virtual void FontChanged() {}
    // Home, End, Up and Down.
    virtual void MoveByLine(Edit edit, bool extend) = 0;
    virtual void Return() = 0;
    // Shapes the text's layout (width, alignment) after it is made.
    virtual void ShapeLayout(gfx::TextLayout&) {}
    // The top-left of the laid-out text in the bounds, scrolled.
    virtual gfx::Point TextOrigin() = 0;
    // Keeps the caret in sight while editing; the scroll when not.
    virtual void ScrollToCaret() = 0;
    virtual void SettleScroll() = 0;
    // The caret rectangle where it is drawn.
    virtual gfx::Rect FitCaret(gfx::Rect caret) { return caret; }

    // After a change of the text by the user, or of anything shown (restarting the blink when
    // the caret moved).
    void UserChanged();
    void Changed(bool restartBlink);
    // The shown text (with a composition) laid out.
    gfx::TextLayout& Layout();
    size_t IndexAt(gfx::Point p);
    // Selection, text and caret at TextOrigin.
    void DrawText(gfx::Canvas& canvas);

    TextBuffer buffer_;
    std::unique_ptr<gfx::TextLayout> layout_;
    double scroll_ = 0;

  private:
    void Perform(Edit edit, bool extend);
    void BeginEditing(std::optional<gfx::Point> at);
    void FinishEditing();

    gfx::Font font_ = gfx::Font::System(17);
    Color textColor_ = Color::Label();
    TextAlignment alignment_ = TextAlignment::kNatural;
    std::vector<KeyCommand> commands_;
    bool editing_ = false;
    std::weak_ptr<Window> editWindow_;
    CaretBlink blink_{[this] { this->SetNeedsDisplay(); }};
    long trackedTouch_ = -1;
    bool selecting_ = false;
};

}  // namespace ui
