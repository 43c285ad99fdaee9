/*
 * Runs a one-line text field on top of the shared editing core: it sanitizes what enters, reports
 * edits, and places the line inside the bounds. While idle, the text is drawn from a throwaway
 * layout cut to the bounds' width. While editing, the core's layout keeps its full width and
 * slides sideways by scroll_, which ScrollToCaret sets and TextOrigin applies. Reports go out as
 * control actions first, then to the delegate where it has a matching call.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/ui/ControlEvent.h"
#include "platform/ui/TextSanitizer.h"

namespace ui {

namespace {

// Gap kept between the caret and either side of the bounds when a long line scrolls.
constexpr double kCaretSpare = 2;

}  // namespace

TextField::TextField() : TextEditor(&TextSanitizer::SingleLine, false) {}

void TextField::SetPlaceholder(const std::string& text) {
    placeholder_ = TextSanitizer::SingleLine(text);
    SetNeedsDisplay();
}

void TextField::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    // The base state changes first, so IsEditable already answers false while the field resigns.
    if (!enabled && IsEditing()) ResignFirstResponder();
}

// ---- Editing ----

bool TextField::ShouldBeginEditing() {
    auto d = Delegate();
    return !d || d->ShouldBeginEditing(*this);
}

void TextField::EditingBegan(std::optional<gfx::Point> at) {
    scroll_ = 0;
    // The scroll and the old layout go before IndexAt runs, so that a tapped point is matched
    // against the unscrolled line. Without a point the caret goes to the end.
    layout_.reset();
    buffer_.SetCaret(at ? IndexAt(*at) : buffer_.Text().size(), false);
    SendActions(kEditingDidBegin);
    if (auto d = Delegate()) d->DidBeginEditing(*this);
}

void TextField::EditingEnded() {
    auto self = SharedFromThis();  // the handlers may drop the field
    SendActions(kEditingDidEnd);
    if (auto d = Delegate()) d->DidEndEditing(*this);
}

void TextField::TextChanged() {
    auto self = SharedFromThis();
    SendActions(kEditingChanged);
}

void TextField::MoveByLine(Edit edit, bool extend) {
    buffer_.Move(TextBuffer::Unit::kLine, edit == Edit::kEnd || edit == Edit::kDown, extend);
}

void TextField::Return() {
    auto self = SharedFromThis();
    auto d = Delegate();
    // Without a delegate the action is sent; a delegate returning false suppresses it. Editing
    // does not end here in either case.
    if (!d || d->ShouldReturn(*this)) SendActions(kEditingDidEndOnExit);
}

// ---- Layout of the line ----

std::unique_ptr<gfx::TextLayout> TextField::MakeLayout(const std::string& text,
                                                       const Color& color) const {
    auto layout = std::make_unique<gfx::TextLayout>(gfx::AttributedString(text), Font(),
                                                    color.Resolved(Traits().style));
    // The width stays at least 1, even before the field has been given a size.
    layout->SetWidth(std::max(1.0, Bounds().Width()));
    layout->SetMaxLines(1);
    layout->SetTruncation(gfx::TextLayout::Truncation::kTail);
    layout->SetAlignment(TextEditing::LayoutAlignment(Alignment()));
    return layout;
}

gfx::Point TextField::TextOrigin() {
    gfx::Size size = Layout().GetSize();
    gfx::Rect b = Bounds();
    double y = b.Y() + (b.Height() - size.height) / 2;
    // A line that fits together with its caret is aligned by hand. In bounds 100 wide, text 60
    // wide starts at 20 when centered and at 38 when right-aligned, which leaves 2 for a caret
    // after the last character.
    if (size.width + kCaretWidth <= b.Width()) {
        double room = b.Width() - size.width;
        double x = b.X();
        if (Alignment() == TextAlignment::kCenter) x += room / 2;
        if (Alignment() == TextAlignment::kRight) x += room - kCaretWidth;
        return {x, y};
    }
    return {b.X() - scroll_, y};
}

void TextField::ScrollToCaret() {
    gfx::TextLayout& layout = Layout();
    double width = layout.GetSize().width;
    double room = Bounds().Width();
    if (width + kCaretWidth <= room) {
        scroll_ = 0;
        return;
    }
    double caret = layout.CaretRect(buffer_.DisplayCaret()).X();
    // With room 100, width 150 and scroll_ 0, a caret at 120 needs 122, more than 98, so scroll_
    // becomes 24. Moving back to 10 then gives 8.
    if (caret - scroll_ < kCaretSpare) scroll_ = caret - kCaretSpare;
    if (caret - scroll_ + kCaretWidth > room - kCaretSpare)
        scroll_ = caret + kCaretWidth + kCaretSpare - room;
    // The early return above guarantees an upper limit over 2, so the clamp's range is valid. A
    // caret at 0 asks for -2 and gets 0.
    scroll_ = std::clamp(scroll_, 0.0, width + kCaretWidth + kCaretSpare - room);
}

gfx::Rect TextField::FitCaret(gfx::Rect caret) {
    // Keeps the full caret width inside the bounds, since Draw clips whatever lies beyond them.
    caret.origin.x = std::clamp(caret.X(), Bounds().X(), Bounds().MaxX() - kCaretWidth);
    return caret;
}

bool TextField::IsTruncated() {
    // While editing the line scrolls instead of being cut.
    if (IsEditing() || Text().empty()) return false;
    return MakeLayout(Text(), TextColor())->IsTruncated();
}

gfx::Size TextField::IntrinsicContentSize() const {
    return {kNoIntrinsicMetric, Font().LineHeight() + 4};
}

void TextField::Draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = Bounds();
    canvas.Save();
    canvas.ClipRect(b);
    auto drawCut = [&](const std::string& text, const Color& color) {
        auto layout = MakeLayout(text, color);
        double h = layout->GetSize().height;
        layout->Draw(canvas, {b.X(), b.Y() + (b.Height() - h) / 2});
    };
    // A composition counts as content, so the placeholder disappears with its first character,
    // before anything is committed to the text.
    bool empty = Text().empty() && MarkedText().empty();
    if (empty && !placeholder_.empty()) drawCut(placeholder_, Color::PlaceholderText());
    if (!IsEditing()) {
        if (!empty) drawCut(Text(), TextColor());
    } else {
        DrawText(canvas);
    }
    canvas.Restore();
}

}  // namespace ui
