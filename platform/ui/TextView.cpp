#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Pasteboard.h"
#include "platform/ui/TextSanitizer.h"
#include "platform/ui/Window.h"

namespace ui {

TextView::TextView() : buffer_(&TextSanitizer::MultiLine) {
    // The commands live in this view; the window runs them while it holds the view.
    commands_ = TextEditing::Commands(true, [this](Edit edit, bool extend) { Perform(edit, extend); });
}

// ---- Properties ----

void TextView::SetText(const std::string& text) {
    buffer_.SetText(text);
    Changed(false);
}

void TextView::SetFont(const gfx::Font& font) {
    if (font == font_) return;
    font_ = font;
    Changed(false);
}

void TextView::SetTextColor(const Color& color) {
    if (color == textColor_) return;
    textColor_ = color;
    Changed(false);
}

void TextView::SetAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Changed(false);
}

void TextView::SetSelectedRange(TextRange range) {
    buffer_.SetSelection(range);
    Changed(true);
}

// ---- Editing ----

bool TextView::BecomeFirstResponder() {
    if (editing_) return true;
    if (!CanBecomeFirstResponder() || !Responder::BecomeFirstResponder()) return false;
    BeginEditing(std::nullopt);
    return true;
}

void TextView::BeginEditing(std::optional<gfx::Point> at) {
    editing_ = true;
    editWindow_ = GetWindow();
    if (at) buffer_.SetCaret(IndexAt(*at), false);
    Changed(true);
}

bool TextView::ResignFirstResponder() {
    bool wasEditing = editing_;
    Responder::ResignFirstResponder();
    if (wasEditing) FinishEditing();
    return true;
}

void TextView::FinishEditing() {
    if (!editing_) return;
    if (!buffer_.Marked().empty()) {
        buffer_.Unmark();
        if (auto w = editWindow_.lock()) w->CancelComposition();
    }
    editing_ = false;
    selecting_ = false;
    blink_.Stop();
    Changed(false);
}

void TextView::DidMoveToWindow() {
    View::DidMoveToWindow();
    // Leaving the window ends the edit; that window's first-responder slot is cleared at the
    // end of its loop turn and focus goes back to its root controller.
    if (editing_ && GetWindow() != editWindow_.lock()) FinishEditing();
}

void TextView::InsertText(const std::string& text) {
    if (!editing_) return;
    bool composing = !buffer_.Marked().empty();
    if (buffer_.Insert(text))
        UserChanged();
    else if (composing)
        Changed(true);
}

void TextView::DeleteBackward() { Perform(Edit::kDeleteBackward, false); }

void TextView::SetMarkedText(const std::string& text, size_t cursor) {
    if (!editing_) return;
    buffer_.SetMarked(text, cursor);
    Changed(true);
}

void TextView::UnmarkText() {
    if (buffer_.Marked().empty()) return;
    buffer_.Unmark();
    Changed(true);
}

size_t TextView::LineMove(Edit edit) {
    gfx::TextLayout& layout = Layout();
    gfx::Rect caret = layout.CaretRect(buffer_.DisplayCaret());
    double y = caret.MidY();
    switch (edit) {
        case Edit::kHome:
            return layout.IndexAtPoint({-1e6, y});
        case Edit::kEnd:
            return layout.IndexAtPoint({1e6, y});
        case Edit::kUp:
            if (caret.Y() <= 0) return 0;
            return layout.IndexAtPoint({caret.X(), caret.Y() - caret.Height() / 2});
        default:
            if (caret.MaxY() >= layout.GetSize().height - 0.5) return buffer_.DisplayText().size();
            return layout.IndexAtPoint({caret.X(), caret.MaxY() + caret.Height() / 2});
    }
}

void TextView::Perform(Edit edit, bool extend) {
    if (!editing_) return;
    using Unit = TextBuffer::Unit;
    core::Pasteboard& pasteboard = core::Pasteboard::General();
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
            buffer_.SetCaret(buffer_.TextIndex(LineMove(edit)), extend);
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
            if (buffer_.Insert("\n")) UserChanged();
            return;
    }
}

std::vector<KeyCommand> TextView::KeyCommands() const {
    return editing_ ? commands_ : std::vector<KeyCommand>{};
}

void TextView::PressesBegan(const std::vector<Press>& presses) {
    // Typing keys bring their text as a text event; nothing behind the view hears them.
    if (editing_ && !presses.empty() && TextEditing::TypesText(presses.front())) return;
    View::PressesBegan(presses);
}

void TextView::PressesEnded(const std::vector<Press>& presses) {
    if (editing_ && !presses.empty() && TextEditing::TypesText(presses.front())) return;
    View::PressesEnded(presses);
}

void TextView::UserChanged() {
    Changed(true);
    auto self = SharedFromThis();  // the callback may drop the view
    if (didChange_) didChange_(*this);
}

void TextView::Changed(bool restartBlink) {
    layout_.reset();
    SetNeedsDisplay();
    if (!editing_) {
        ClampScroll();
        return;
    }
    if (restartBlink) blink_.Restart();
    ScrollToCaret();
}

bool TextView::IsCaretShown() const {
    if (!editing_) return false;
    if (buffer_.Marked().empty() && !buffer_.Selection().Empty()) return false;
    return blink_.IsOn();
}

// ---- Layout ----

gfx::TextLayout& TextView::Layout() {
    if (layout_) return *layout_;
    layout_ = std::make_unique<gfx::TextLayout>(TextEditing::Shown(buffer_), font_,
                                                textColor_.Resolved(Traits().style));
    layout_->SetWidth(std::max(1.0, Bounds().Width() - kTextInsets.left - kTextInsets.right -
                                        kCaretWidth));
    layout_->SetAlignment(TextEditing::LayoutAlignment(alignment_));
    return *layout_;
}

double TextView::ContentHeight() {
    return Layout().GetSize().height + kTextInsets.top + kTextInsets.bottom;
}

gfx::Point TextView::TextOrigin() {
    gfx::Rect b = Bounds();
    return {b.X() + kTextInsets.left, b.Y() + kTextInsets.top - scroll_};
}

void TextView::ClampScroll() {
    double most = std::max(0.0, ContentHeight() - Bounds().Height());
    scroll_ = std::clamp(scroll_, 0.0, most);
}

void TextView::ScrollToCaret() {
    gfx::Rect caret = Layout().CaretRect(buffer_.DisplayCaret());
    double top = caret.Y() + kTextInsets.top;  // content coordinates
    double bottom = caret.MaxY() + kTextInsets.top;
    double h = Bounds().Height();
    if (top - kTextInsets.top < scroll_) scroll_ = top - kTextInsets.top;
    if (bottom + kTextInsets.bottom > scroll_ + h) scroll_ = bottom + kTextInsets.bottom - h;
    ClampScroll();
}

void TextView::ScrollWheel(double dx, double dy) {
    double most = std::max(0.0, ContentHeight() - Bounds().Height());
    if (most <= 0) return View::ScrollWheel(dx, dy);
    scroll_ = std::clamp(scroll_ + dy, 0.0, most);
    SetNeedsDisplay();
}

size_t TextView::IndexAt(gfx::Point p) {
    gfx::Point origin = TextOrigin();
    return buffer_.TextIndex(Layout().IndexAtPoint({p.x - origin.x, p.y - origin.y}));
}

gfx::Rect TextView::CaretRect() {
    if (!editing_) return {};
    gfx::Point origin = TextOrigin();
    gfx::Rect r = Layout().CaretRect(buffer_.DisplayCaret());
    return {origin.x + r.X() - kCaretWidth / 2, origin.y + r.Y(), kCaretWidth, r.Height()};
}

std::optional<gfx::Rect> TextView::TextInputRect() const {
    if (!editing_) return std::nullopt;
    return ConvertRectTo(const_cast<TextView*>(this)->CaretRect(), nullptr);
}

void TextView::Draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = Bounds();
    canvas.Save();
    canvas.ClipRect(b);
    gfx::TextLayout& layout = Layout();
    gfx::Point origin = TextOrigin();
    TextRange sel = buffer_.Selection();
    if (editing_ && buffer_.Marked().empty() && !sel.Empty()) {
        // The selection: the rest of its first line, whole lines between, the start of its last.
        gfx::Color tint = EffectiveTintColor().Resolved(Traits().style).WithAlpha(0.3);
        gfx::Rect a = layout.CaretRect(sel.location), z = layout.CaretRect(sel.End());
        double left = 0, right = std::max(layout.GetSize().width, a.X());
        auto fill = [&](double x0, double y0, double x1, double y1) {
            if (x1 > x0 && y1 > y0) canvas.FillRect({origin.x + x0, origin.y + y0, x1 - x0, y1 - y0}, tint);
        };
        if (std::abs(a.Y() - z.Y()) < 0.5) {
            fill(std::min(a.X(), z.X()), a.Y(), std::max(a.X(), z.X()), a.MaxY());
        } else {
            fill(a.X(), a.Y(), right, a.MaxY());
            fill(left, a.MaxY(), right, z.Y());
            fill(left, z.Y(), z.X(), z.MaxY());
        }
    }
    layout.Draw(canvas, origin);
    if (IsCaretShown()) canvas.FillRect(CaretRect(), EffectiveTintColor().Resolved(Traits().style));
    canvas.Restore();
}

// ---- Touches ----

void TextView::TouchesBegan(const TouchSet& touches, const Event&) {
    if (touches.empty() || trackedTouch_ != -1) return;
    const auto& t = touches.front();
    trackedTouch_ = t->id;
    if (!editing_) return;
    gfx::Point p = t->LocationIn(this);
    if (t->TapCount() >= 2) {
        buffer_.SelectWordAt(IndexAt(p));
        selecting_ = false;
    } else {
        buffer_.SetCaret(IndexAt(p), false);
        selecting_ = true;
    }
    Changed(true);
}

void TextView::TouchesMoved(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        if (t->id != trackedTouch_ || !editing_ || !selecting_) continue;
        buffer_.SetCaret(IndexAt(t->LocationIn(this)), true);
        Changed(true);
    }
}

void TextView::TouchesEnded(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        if (t->id != trackedTouch_) continue;
        trackedTouch_ = -1;
        selecting_ = false;
        gfx::Point p = t->LocationIn(this);
        if (editing_ || !Bounds().Contains(p) || !CanBecomeFirstResponder()) continue;
        if (!Responder::BecomeFirstResponder()) continue;
        BeginEditing(p);
    }
}

void TextView::TouchesCancelled(const TouchSet&, const Event&) {
    trackedTouch_ = -1;
    selecting_ = false;
}

}  // namespace ui
