/*
 * Gives the shared editing core its multi-line form: text wraps to the view's width and scroll_
 * moves it vertically. Caret and line positions come from the core's layout, while scroll limits
 * are measured on the content height, which includes the insets. ScrollToCaret and the wheel both
 * change scroll_, and TextOrigin turns it into the drawing position.
 */
#include "platform/ui/TextView.h"

#include <algorithm>

#include "platform/ui/TextSanitizer.h"

namespace ui {

TextView::TextView() : TextEditor(&TextSanitizer::MultiLine, true) {}

void TextView::EditingBegan(std::optional<gfx::Point> at) {
    // Without a tapped point the caret stays where it was.
    if (at) buffer_.SetCaret(IndexAt(*at), false);
}

void TextView::TextChanged() {
    auto self = SharedFromThis();  // the callback may drop the view
    if (didChange_) didChange_(*this);
}

// The shown index on the line above or below the caret, or at its start or end.
void TextView::MoveByLine(Edit edit, bool extend) {
    // Works on the displayed text, composition included, so the result must go through TextIndex
    // before it becomes a caret. Up and Down probe half a caret height beyond the caret: with Y 20
    // and height 20 they look at 10 and 50, the middles of the neighboring lines. On the first or
    // last line they go to the start or end of the text.
    gfx::TextLayout& layout = Layout();
    gfx::Rect caret = layout.CaretRect(buffer_.DisplayCaret());
    double y = caret.MidY();
    size_t shown;
    switch (edit) {
        case Edit::kHome:
            shown = layout.IndexAtPoint({-1e6, y});
            break;
        case Edit::kEnd:
            shown = layout.IndexAtPoint({1e6, y});
            break;
        case Edit::kUp:
            shown = caret.Y() <= 0
                        ? 0
                        : layout.IndexAtPoint({caret.X(), caret.Y() - caret.Height() / 2});
            break;
        default:
            shown = caret.MaxY() >= layout.GetSize().height - 0.5
                        ? buffer_.DisplayText().size()
                        : layout.IndexAtPoint({caret.X(), caret.MaxY() + caret.Height() / 2});
    }
    buffer_.SetCaret(buffer_.TextIndex(shown), extend);
}

void TextView::Return() {
    // Listeners are told only if the buffer accepted the line break.
    if (buffer_.Insert("\n")) UserChanged();
}

// ---- Layout ----

void TextView::ShapeLayout(gfx::TextLayout& layout) {
    // Wrapping leaves out the caret's width, so a caret after a full line still fits before the
    // right inset.
    layout.SetWidth(
        std::max(1.0, Bounds().Width() - kTextInsets.left - kTextInsets.right - kCaretWidth));
    layout.SetAlignment(TextEditing::LayoutAlignment(Alignment()));
}

double TextView::ContentHeight() {
    return Layout().GetSize().height + kTextInsets.top + kTextInsets.bottom;
}

gfx::Point TextView::TextOrigin() {
    gfx::Rect b = Bounds();
    return {b.X() + kTextInsets.left, b.Y() + kTextInsets.top - scroll_};
}

void TextView::SettleScroll() {
    // Text shorter than the view gives a limit of 0, which pins it to the top.
    double most = std::max(0.0, ContentHeight() - Bounds().Height());
    scroll_ = std::clamp(scroll_, 0.0, most);
}

void TextView::ScrollToCaret() {
    gfx::Rect caret = Layout().CaretRect(buffer_.DisplayCaret());
    double top = caret.Y() + kTextInsets.top;  // content coordinates
    double bottom = caret.MaxY() + kTextInsets.top;
    double h = Bounds().Height();
    // The insets count as part of the caret's surroundings: the first line scrolls fully to 0, and
    // the last line scrolls to the very end of the content, bottom inset included.
    if (top - kTextInsets.top < scroll_) scroll_ = top - kTextInsets.top;
    if (bottom + kTextInsets.bottom > scroll_ + h) scroll_ = bottom + kTextInsets.bottom - h;
    SettleScroll();
}

void TextView::ScrollWheel(double dx, double dy) {
    double most = std::max(0.0, ContentHeight() - Bounds().Height());
    // With nothing to scroll, the wheel goes to the base view. Longer text keeps the event even
    // when it is already at its limit.
    if (most <= 0) return View::ScrollWheel(dx, dy);
    scroll_ = std::clamp(scroll_ + dy, 0.0, most);
    SetNeedsDisplay();
}

void TextView::Draw(gfx::Canvas& canvas, const gfx::Rect&) {
    canvas.Save();
    canvas.ClipRect(Bounds());
    DrawText(canvas);
    canvas.Restore();
}

}  // namespace ui
