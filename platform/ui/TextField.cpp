#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Pasteboard.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextSanitizer.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kCaretSpare = 2;

}  // namespace

TextField::TextField() : buffer_(&TextSanitizer::SingleLine) {
    // The commands live in this field; the window runs them while it holds the field.
    commands_ = TextEditing::Commands(false, [this](Edit edit, bool extend) { Perform(edit, extend); });
}

// ---- Properties ----

void TextField::SetText(const std::string& text) {
    buffer_.SetText(text);
    Changed(false);
}

void TextField::SetFont(const gfx::Font& font) {
    if (font == font_) return;
    font_ = font;
    InvalidateIntrinsicContentSize();
    Changed(false);
}

void TextField::SetTextColor(const Color& color) {
    if (color == textColor_) return;
    textColor_ = color;
    Changed(false);
}

void TextField::SetAlignment(TextAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Changed(false);
}

void TextField::SetPlaceholder(const std::string& text) {
    placeholder_ = TextSanitizer::SingleLine(text);
    SetNeedsDisplay();
}

void TextField::SetSelectedRange(TextRange range) {
    buffer_.SetSelection(range);
    CaretMoved();
}

void TextField::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    if (!enabled && editing_) ResignFirstResponder();
}

// ---- Editing ----

bool TextField::CanBecomeFirstResponder() const {
    return IsEnabled() && GetWindow() != nullptr;
}

bool TextField::BecomeFirstResponder() {
    if (editing_) return true;
    if (!CanBecomeFirstResponder()) return false;
    if (auto d = Delegate(); d && !d->ShouldBeginEditing(*this)) return false;
    if (!Responder::BecomeFirstResponder()) return false;
    BeginEditing(std::nullopt);
    return true;
}

void TextField::BeginEditing(std::optional<gfx::Point> at) {
    editing_ = true;
    editWindow_ = GetWindow();
    scroll_ = 0;
    layout_.reset();
    buffer_.SetCaret(at ? IndexAt(*at) : buffer_.Text().size(), false);
    auto self = SharedFromThis();  // the handlers may drop the field
    SendActions(kEditingDidBegin);
    if (auto d = Delegate()) d->DidBeginEditing(*this);
    CaretMoved();
}

bool TextField::ResignFirstResponder() {
    bool wasEditing = editing_;
    Responder::ResignFirstResponder();
    if (wasEditing) FinishEditing();
    return true;
}

void TextField::FinishEditing() {
    if (!editing_) return;
    if (!buffer_.Marked().empty()) {
        buffer_.Unmark();
        if (auto w = editWindow_.lock()) w->CancelComposition();
    }
    editing_ = false;
    selecting_ = false;
    blink_.Stop();
    Changed(false);
    auto self = SharedFromThis();
    SendActions(kEditingDidEnd);
    if (auto d = Delegate()) d->DidEndEditing(*this);
}

void TextField::DidMoveToWindow() {
    Control::DidMoveToWindow();
    // Leaving the window ends the edit; that window's first-responder slot is cleared at the
    // end of its loop turn.
    if (editing_ && GetWindow() != editWindow_.lock()) FinishEditing();
}

void TextField::InsertText(const std::string& text) {
    if (!editing_) return;
    bool composing = !buffer_.Marked().empty();
    if (buffer_.Insert(text))
        UserChanged();
    else if (composing)
        CaretMoved();
}

void TextField::DeleteBackward() {
    Perform(Edit::kDeleteBackward, false);
}

void TextField::SetMarkedText(const std::string& text, size_t cursor) {
    if (!editing_) return;
    buffer_.SetMarked(text, cursor);
    CaretMoved();
}

void TextField::UnmarkText() {
    if (buffer_.Marked().empty()) return;
    buffer_.Unmark();
    CaretMoved();
}

void TextField::Perform(Edit edit, bool extend) {
    if (!editing_) return;
    using Unit = TextBuffer::Unit;
    core::Pasteboard& pasteboard = core::Pasteboard::General();
    switch (edit) {
        case Edit::kLeft:
        case Edit::kRight:
            buffer_.Move(Unit::kCharacter, edit == Edit::kRight, extend);
            return CaretMoved();
        case Edit::kWordLeft:
        case Edit::kWordRight:
            buffer_.Move(Unit::kWord, edit == Edit::kWordRight, extend);
            return CaretMoved();
        case Edit::kHome:
        case Edit::kEnd:
        case Edit::kUp:  // one line: Up and Down are Home and End
        case Edit::kDown:
            buffer_.Move(Unit::kLine, edit == Edit::kEnd || edit == Edit::kDown, extend);
            return CaretMoved();
        case Edit::kSelectAll:
            buffer_.SelectAll();
            return CaretMoved();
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
        case Edit::kReturn: {
            auto self = SharedFromThis();
            auto d = Delegate();
            if (!d || d->ShouldReturn(*this)) SendActions(kEditingDidEndOnExit);
            return;
        }
    }
}

std::vector<KeyCommand> TextField::KeyCommands() const {
    return editing_ ? commands_ : std::vector<KeyCommand>{};
}

void TextField::PressesBegan(const std::vector<Press>& presses) {
    // Typing keys bring their text as a text event; nothing behind the field hears them.
    if (editing_ && !presses.empty() && TextEditing::TypesText(presses.front())) return;
    Control::PressesBegan(presses);
}

void TextField::PressesEnded(const std::vector<Press>& presses) {
    if (editing_ && !presses.empty() && TextEditing::TypesText(presses.front())) return;
    Control::PressesEnded(presses);
}

void TextField::UserChanged() {
    Changed(true);
    auto self = SharedFromThis();
    SendActions(kEditingChanged);
}

void TextField::CaretMoved() {
    Changed(true);
}

void TextField::Changed(bool restartBlink) {
    layout_.reset();
    SetNeedsDisplay();
    if (!editing_) {
        scroll_ = 0;
        return;
    }
    if (restartBlink) blink_.Restart();
    ScrollToCaret();
}

bool TextField::IsCaretShown() const {
    if (!editing_) return false;
    if (buffer_.Marked().empty() && !buffer_.Selection().Empty()) return false;
    return blink_.IsOn();
}

// ---- Layout of the line ----

std::unique_ptr<gfx::TextLayout> TextField::MakeLayout(const std::string& text, bool truncate,
                                                       const Color& color) const {
    auto layout = std::make_unique<gfx::TextLayout>(gfx::AttributedString(text), font_,
                                                    color.Resolved(Traits().style));
    if (truncate) {
        layout->SetWidth(std::max(1.0, Bounds().Width()));
        layout->SetMaxLines(1);
        layout->SetTruncation(gfx::TextLayout::Truncation::kTail);
        layout->SetAlignment(TextEditing::LayoutAlignment(alignment_));
    }
    return layout;
}

gfx::TextLayout& TextField::EditLayout() {
    if (layout_) return *layout_;
    layout_ = std::make_unique<gfx::TextLayout>(TextEditing::Shown(buffer_), font_,
                                                textColor_.Resolved(Traits().style));
    return *layout_;
}

gfx::Point TextField::TextOrigin() {
    gfx::TextLayout& layout = EditLayout();
    gfx::Size size = layout.GetSize();
    gfx::Rect b = Bounds();
    double y = b.Y() + (b.Height() - size.height) / 2;
    if (size.width + kCaretWidth <= b.Width()) {
        double room = b.Width() - size.width;
        double x = b.X();
        if (alignment_ == TextAlignment::kCenter) x += room / 2;
        if (alignment_ == TextAlignment::kRight) x += room - kCaretWidth;
        return {x, y};
    }
    return {b.X() - scroll_, y};
}

void TextField::ScrollToCaret() {
    gfx::TextLayout& layout = EditLayout();
    double width = layout.GetSize().width;
    double room = Bounds().Width();
    if (width + kCaretWidth <= room) {
        scroll_ = 0;
        return;
    }
    double caret = layout.CaretRect(buffer_.DisplayCaret()).X();
    if (caret - scroll_ < kCaretSpare) scroll_ = caret - kCaretSpare;
    if (caret - scroll_ + kCaretWidth > room - kCaretSpare)
        scroll_ = caret + kCaretWidth + kCaretSpare - room;
    scroll_ = std::clamp(scroll_, 0.0, width + kCaretWidth + kCaretSpare - room);
}

size_t TextField::IndexAt(gfx::Point p) {
    gfx::Point origin = TextOrigin();
    size_t shown = EditLayout().IndexAtPoint({p.x - origin.x, p.y - origin.y});
    return buffer_.TextIndex(shown);
}

gfx::Rect TextField::CaretRect() {
    if (!editing_) return {};
    gfx::Point origin = TextOrigin();
    gfx::Rect r = EditLayout().CaretRect(buffer_.DisplayCaret());
    double x = std::clamp(origin.x + r.X() - kCaretWidth / 2, Bounds().X(),
                          Bounds().MaxX() - kCaretWidth);
    return {x, origin.y + r.Y(), kCaretWidth, r.Height()};
}

std::optional<gfx::Rect> TextField::TextInputRect() const {
    if (!editing_) return std::nullopt;
    gfx::Rect r = const_cast<TextField*>(this)->CaretRect();
    return ConvertRectTo(r, nullptr);
}

bool TextField::IsTruncated() {
    if (editing_ || buffer_.Text().empty()) return false;
    return MakeLayout(buffer_.Text(), true, textColor_)->IsTruncated();
}

gfx::Size TextField::IntrinsicContentSize() const {
    return {kNoIntrinsicMetric, font_.LineHeight() + 4};
}

void TextField::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    gfx::Rect b = Bounds();
    canvas.Save();
    canvas.ClipRect(b);
    bool empty = buffer_.Text().empty() && buffer_.Marked().empty();
    if (empty && !placeholder_.empty()) {
        auto layout = MakeLayout(placeholder_, true, Color::PlaceholderText());
        double h = layout->GetSize().height;
        layout->Draw(canvas, {b.X(), b.Y() + (b.Height() - h) / 2});
    }
    if (!editing_) {
        if (!empty) {
            auto layout = MakeLayout(buffer_.Text(), true, textColor_);
            double h = layout->GetSize().height;
            layout->Draw(canvas, {b.X(), b.Y() + (b.Height() - h) / 2});
        }
        canvas.Restore();
        return;
    }
    gfx::TextLayout& layout = EditLayout();
    gfx::Point origin = TextOrigin();
    TextRange sel = buffer_.Selection();
    if (buffer_.Marked().empty() && !sel.Empty()) {
        double x0 = layout.CaretRect(sel.location).X(), x1 = layout.CaretRect(sel.End()).X();
        gfx::Rect line = layout.CaretRect(sel.location);
        canvas.FillRect({origin.x + std::min(x0, x1), origin.y + line.Y(), std::abs(x1 - x0),
                         line.Height()},
                        EffectiveTintColor().Resolved(Traits().style).WithAlpha(0.3));
    }
    layout.Draw(canvas, origin);
    if (IsCaretShown()) canvas.FillRect(CaretRect(), EffectiveTintColor().Resolved(Traits().style));
    canvas.Restore();
    (void)bounds;
}

// ---- Touches ----

void TextField::TouchesBegan(const TouchSet& touches, const Event&) {
    if (!IsEnabled() || touches.empty() || trackedTouch_ != -1) return;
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
    CaretMoved();
}

void TextField::TouchesMoved(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        if (t->id != trackedTouch_ || !editing_ || !selecting_) continue;
        buffer_.SetCaret(IndexAt(t->LocationIn(this)), true);
        CaretMoved();
    }
}

void TextField::TouchesEnded(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        if (t->id != trackedTouch_) continue;
        trackedTouch_ = -1;
        selecting_ = false;
        gfx::Point p = t->LocationIn(this);
        if (editing_ || !Bounds().Contains(p) || !CanBecomeFirstResponder()) continue;
        if (auto d = Delegate(); d && !d->ShouldBeginEditing(*this)) continue;
        if (!Responder::BecomeFirstResponder()) continue;
        BeginEditing(p);
    }
}

void TextField::TouchesCancelled(const TouchSet&, const Event&) {
    trackedTouch_ = -1;
    selecting_ = false;
}

}  // namespace ui
