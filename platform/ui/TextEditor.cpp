/*
 * Adds text editing to a view class given as Base. Keys, text events and touches change buffer_,
 * then meet in Changed, which drops layout_, asks for a redraw and sees to scrolling; Layout
 * builds a new one when drawing or hit testing next needs it. editing_ gates typing and key
 * commands: BeginEditing sets it once the view is first responder, and FinishEditing clears it on
 * resigning or leaving the window. EditingBegan, TextChanged and EditingEnded mark the stages of
 * an edit.
 */
#include "platform/ui/TextEditor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Pasteboard.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace ui {

template <class Base>
TextEditor<Base>::TextEditor(TextBuffer::Filter filter, bool multiLine)
    : buffer_(std::move(filter)) {
    // The commands live in this view; the window runs them while it holds the view.
    commands_ =
        TextEditing::Commands(multiLine, [this](Edit edit, bool extend) { Perform(edit, extend); });
}

// ---- Properties ----

template <class Base>
void TextEditor<Base>::SetText(const std::string& text) {
    // A change from code: calling TextChanged is left to UserChanged, so setting the text does not
    // report it.
    buffer_.SetText(text);
    Changed(false);
}

template <class Base>
void TextEditor<Base>::SetFont(const gfx::Font& font) {
    if (font == font_) return;
    font_ = font;
    FontChanged();
    Changed(false);
}

template <class Base>
void TextEditor<Base>::SetTextColor(const Color& color) {
    if (color == textColor_) return;
    textColor_ = color;
    Changed(false);
}

template <class Base>
void TextEditor<Base>::SetAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Changed(false);
}

template <class Base>
void TextEditor<Base>::SetSelectedRange(TextRange range) {
    buffer_.SetSelection(range);
    Changed(true);
}

// ---- Editing ----

template <class Base>
bool TextEditor<Base>::BecomeFirstResponder() {
    if (editing_) return true;
    if (!CanBecomeFirstResponder() || !ShouldBeginEditing()) return false;
    // Named through Responder to bypass the virtual override, which would call this method again.
    if (!this->Responder::BecomeFirstResponder()) return false;
    BeginEditing(std::nullopt);
    return true;
}

// Expects the view to be first responder already; `at` is the point of the tap that began the
// edit, or empty when BecomeFirstResponder began it.
template <class Base>
void TextEditor<Base>::BeginEditing(std::optional<gfx::Point> at) {
    editing_ = true;
    editWindow_ = this->GetWindow();
    auto self = this->SharedFromThis();  // the hook's listeners may drop the view
    EditingBegan(at);
    Changed(true);
}

template <class Base>
bool TextEditor<Base>::ResignFirstResponder() {
    bool wasEditing = editing_;
    this->Responder::ResignFirstResponder();
    if (wasEditing) FinishEditing();
    return true;
}

template <class Base>
void TextEditor<Base>::FinishEditing() {
    // Both resigning and leaving the window come here, so a second call must do nothing.
    if (!editing_) return;
    if (!buffer_.Marked().empty()) {
        // The composition is dropped, not inserted. Clearing it first means an UnmarkText call
        // from the window would find nothing to do.
        buffer_.Unmark();
        if (auto w = editWindow_.lock()) w->CancelComposition();
    }
    editing_ = false;
    selecting_ = false;
    blink_.Stop();
    Changed(false);
    EditingEnded();
}

template <class Base>
void TextEditor<Base>::DidMoveToWindow() {
    Base::DidMoveToWindow();
    // Leaving the window ends the edit; that window's first-responder slot is cleared at the
    // end of its loop turn.
    if (editing_ && this->GetWindow() != editWindow_.lock()) FinishEditing();
}

template <class Base>
void TextEditor<Base>::InsertText(const std::string& text) {
    if (!editing_) return;
    // Read before Insert, which clears the composition: when nothing is inserted, its
    // disappearance still has to be drawn.
    bool composing = !buffer_.Marked().empty();
    if (buffer_.Insert(text))
        UserChanged();
    else if (composing)
        Changed(true);
}

template <class Base>
void TextEditor<Base>::DeleteBackward() {
    Perform(Edit::kDeleteBackward, false);
}

template <class Base>
void TextEditor<Base>::SetMarkedText(const std::string& text, size_t cursor) {
    if (!editing_) return;
    // Composed text is not yet part of the text, so TextChanged is not called.
    buffer_.SetMarked(text, cursor);
    Changed(true);
}

template <class Base>
void TextEditor<Base>::UnmarkText() {
    if (buffer_.Marked().empty()) return;
    buffer_.Unmark();
    Changed(true);
}

template <class Base>
void TextEditor<Base>::Perform(Edit edit, bool extend) {
    if (!editing_) return;
    using Unit = TextBuffer::Unit;
    core::Pasteboard& pasteboard = core::Pasteboard::General();
    // Moves restart the blink, copying changes nothing on screen, and cutting, pasting and
    // deleting report a change only if the buffer says there was one.
    switch (edit) {
        case Edit::kLeft:
        case Edit::kRight:
            buffer_.Move(Unit::kCharacter, edit == Edit::kRight, extend);
            return Changed(true);
        case Edit::kWordLeft:
        case Edit::kWordRight:
            buffer_.Move(Unit::kWord, edit == Edit::kWordRight, extend);
            return Changed(true);
        case Edit::kHome:
        case Edit::kEnd:
        case Edit::kUp:
        case Edit::kDown:
            MoveByLine(edit, extend);
            return Changed(true);
        case Edit::kSelectAll:
            buffer_.SelectAll();
            return Changed(true);
        case Edit::kCopy:
            buffer_.Copy(pasteboard);
            return;
        case Edit::kCut:
            if (buffer_.Cut(pasteboard)) UserChanged();
            return;
        case Edit::kPaste:
            if (buffer_.Paste(pasteboard)) UserChanged();
            return;
        case Edit::kDeleteBackward:
            if (buffer_.DeleteBackward()) UserChanged();
            return;
        case Edit::kDeleteForward:
            if (buffer_.DeleteForward()) UserChanged();
            return;
        case Edit::kReturn:
            return Return();
    }
}

template <class Base>
std::vector<KeyCommand> TextEditor<Base>::KeyCommands() const {
    return editing_ ? commands_ : std::vector<KeyCommand>{};
}

template <class Base>
void TextEditor<Base>::PressesBegan(const std::vector<Press>& presses) {
    // Typing keys bring their text as a text event; nothing behind the view hears them.
    if (editing_ && !presses.empty() && TextEditing::TypesText(presses.front())) return;
    Base::PressesBegan(presses);
}

template <class Base>
void TextEditor<Base>::PressesEnded(const std::vector<Press>& presses) {
    // The same test as in PressesBegan, so that during an edit Base is not told of the end of a
    // typing press it never saw begin.
    if (editing_ && !presses.empty() && TextEditing::TypesText(presses.front())) return;
    Base::PressesEnded(presses);
}

template <class Base>
void TextEditor<Base>::UserChanged() {
    Changed(true);
    TextChanged();
}

template <class Base>
void TextEditor<Base>::Changed(bool restartBlink) {
    // Dropped first, so that whatever follows measures the new text. A reference got earlier from
    // Layout() dangles from here on.
    layout_.reset();
    this->SetNeedsDisplay();
    if (!editing_) {
        SettleScroll();
        return;
    }
    if (restartBlink) blink_.Restart();
    ScrollToCaret();
}

template <class Base>
bool TextEditor<Base>::IsCaretShown() const {
    if (!editing_) return false;
    // A composition stands in place of the selection, so its caret shows even when the buffer
    // still has text selected.
    if (buffer_.Marked().empty() && !buffer_.Selection().Empty()) return false;
    return blink_.IsOn();
}

// ---- Layout and drawing ----

template <class Base>
gfx::TextLayout& TextEditor<Base>::Layout() {
    if (layout_) return *layout_;
    layout_ = std::make_unique<gfx::TextLayout>(TextEditing::Shown(buffer_), font_,
                                                textColor_.Resolved(this->Traits().style));
    ShapeLayout(*layout_);
    return *layout_;
}

template <class Base>
size_t TextEditor<Base>::IndexAt(gfx::Point p) {
    gfx::Point origin = TextOrigin();
    // From view to layout coordinates, then from the shown text to the stored one; a point in the
    // composition gives its start.
    return buffer_.TextIndex(Layout().IndexAtPoint({p.x - origin.x, p.y - origin.y}));
}

template <class Base>
gfx::Rect TextEditor<Base>::CaretRect() {
    if (!editing_) return {};
    gfx::Point origin = TextOrigin();
    gfx::Rect r = Layout().CaretRect(buffer_.DisplayCaret());
    return FitCaret(
        {origin.x + r.X() - kCaretWidth / 2, origin.y + r.Y(), kCaretWidth, r.Height()});
}

template <class Base>
std::optional<gfx::Rect> TextEditor<Base>::TextInputRect() const {
    if (!editing_) return std::nullopt;
    // The cast is needed because CaretRect may build the cached layout.
    return this->ConvertRectTo(const_cast<TextEditor*>(this)->CaretRect(), nullptr);
}

template <class Base>
void TextEditor<Base>::DrawText(gfx::Canvas& canvas) {
    gfx::TextLayout& layout = Layout();
    gfx::Point origin = TextOrigin();
    TextRange sel = buffer_.Selection();
    if (editing_ && buffer_.Marked().empty() && !sel.Empty()) {
        // The selection: the rest of its first line, whole lines between, the start of its last.
        gfx::Color tint = this->EffectiveTintColor().Resolved(this->Traits().style).WithAlpha(0.3);
        gfx::Rect a = layout.CaretRect(sel.location), z = layout.CaretRect(sel.End());
        double left = 0, right = std::max(layout.GetSize().width, a.X());
        auto fill = [&](double x0, double y0, double x1, double y1) {
            if (x1 > x0 && y1 > y0)
                canvas.FillRect({origin.x + x0, origin.y + y0, x1 - x0, y1 - y0}, tint);
        };
        // Carets less than half a unit apart in height share a line; min and max cover
        // right-to-left text, where the end lies left of the start.
        if (std::abs(a.Y() - z.Y()) < 0.5) {
            fill(std::min(a.X(), z.X()), a.Y(), std::max(a.X(), z.X()), a.MaxY());
        } else {
            fill(a.X(), a.Y(), right, a.MaxY());
            fill(left, a.MaxY(), right, z.Y());
            fill(left, z.Y(), z.X(), z.MaxY());
        }
    }
    layout.Draw(canvas, origin);
    if (IsCaretShown())
        canvas.FillRect(CaretRect(), this->EffectiveTintColor().Resolved(this->Traits().style));
}

// ---- Touches ----

template <class Base>
void TextEditor<Base>::TouchesBegan(const TouchSet& touches, const Event&) {
    // One touch is followed at a time; -1 means none.
    if (!IsEditable() || touches.empty() || trackedTouch_ != -1) return;
    const auto& t = touches.front();
    trackedTouch_ = t->id;
    // The edit begins when the finger lifts, in TouchesEnded; until then the touch is only
    // remembered.
    if (!editing_) return;
    gfx::Point p = t->LocationIn(this);
    if (t->TapCount() >= 2) {
        buffer_.SelectWordAt(IndexAt(p));
        // A drag after a double tap must not replace the chosen word.
        selecting_ = false;
    } else {
        buffer_.SetCaret(IndexAt(p), false);
        selecting_ = true;
    }
    Changed(true);
}

template <class Base>
void TextEditor<Base>::TouchesMoved(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        if (t->id != trackedTouch_ || !editing_ || !selecting_) continue;
        // Extends from the anchor set at touch-down.
        buffer_.SetCaret(IndexAt(t->LocationIn(this)), true);
        Changed(true);
    }
}

template <class Base>
void TextEditor<Base>::TouchesEnded(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        if (t->id != trackedTouch_) continue;
        // Freed before the checks and hooks below, so a new touch can be followed however they
        // turn out.
        trackedTouch_ = -1;
        selecting_ = false;
        gfx::Point p = t->LocationIn(this);
        if (editing_ || !this->Bounds().Contains(p) || !CanBecomeFirstResponder()) continue;
        // The steps of BecomeFirstResponder again, but passing on the point of the tap.
        if (!ShouldBeginEditing() || !this->Responder::BecomeFirstResponder()) continue;
        BeginEditing(p);
    }
}

template <class Base>
void TextEditor<Base>::TouchesCancelled(const TouchSet&, const Event&) {
    // The selection made so far stays; only the tracking stops.
    trackedTouch_ = -1;
    selecting_ = false;
}

// The members are defined in this .cpp, so a further Base needs its own line here to link.
template class TextEditor<View>;
template class TextEditor<Control>;

}  // namespace ui
