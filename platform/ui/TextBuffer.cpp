/*
 * Keeps edited text as UTF-8 bytes, with a selection between anchor_ and caret_ as byte offsets
 * and a composition held apart. Edits work out a byte range and pass it to Replace, which changes
 * the text, drops the cached boundaries and puts the caret after the new text. Moves by character
 * or word look up their target in those boundaries, rebuilt on demand. The Display methods and
 * TextIndex translate between the stored text and the text with the composition spliced in.
 */
#include "platform/ui/TextBuffer.h"

#include <algorithm>

#include "platform/core/Pasteboard.h"

namespace ui {

TextBuffer::TextBuffer(Filter filter) : filter_(std::move(filter)) {}

TextBuffer::~TextBuffer() = default;

gfx::TextLayout& TextBuffer::Boundaries() {
    if (!boundaries_)
        boundaries_ = std::make_unique<gfx::TextLayout>(gfx::AttributedString(text_),
                                                        gfx::Font::System(17), gfx::Color::Black());
    return *boundaries_;
}

size_t TextBuffer::Snap(size_t index) {
    index = std::min(index, text_.size());
    if (index == 0 || index == text_.size()) return index;
    // The first cursor position at or after the index.
    gfx::TextLayout& b = Boundaries();
    // Stepping back and then forward leaves a cursor position where it is and moves an index
    // inside a cluster to its end: for "e" + U+0301, bytes 0 to 3, index 1 goes to 0 and then to
    // 3.
    return b.NextCursorPosition(b.PreviousCursorPosition(index));
}

void TextBuffer::SetText(std::string_view text) {
    text_ = filter_(text);
    boundaries_.reset();
    marked_.clear();
    markedCursor_ = 0;
    anchor_ = caret_ = text_.size();
}

TextRange TextBuffer::Selection() const {
    size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return {a, b - a};
}

void TextBuffer::SetSelection(TextRange range) {
    anchor_ = Snap(range.location);
    // An End() below the location, as from a sum that wrapped, gives an empty selection instead of
    // one running backwards.
    caret_ = Snap(std::max(range.location, range.End()));
}

void TextBuffer::SetCaret(size_t index, bool extend) {
    caret_ = Snap(index);
    if (!extend) anchor_ = caret_;
}

void TextBuffer::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

void TextBuffer::SelectWordAt(size_t index) {
    auto [s, e] = Boundaries().WordAt(Snap(index));
    anchor_ = s;
    caret_ = e;
}

void TextBuffer::Move(Unit unit, bool forward, bool extend) {
    TextRange sel = Selection();
    // Only a character step stops at the edge: with bytes 2 to 5 selected, left gives 2 and right
    // 5. Word and line moves do not collapse first.
    if (!extend && !sel.Empty() && unit == Unit::kCharacter) {
        caret_ = anchor_ = forward ? sel.End() : sel.location;
        return;
    }
    gfx::TextLayout& b = Boundaries();
    size_t to = caret_;
    switch (unit) {
        case Unit::kCharacter:
            to = forward ? b.NextCursorPosition(caret_) : b.PreviousCursorPosition(caret_);
            break;
        case Unit::kWord:
            to = forward ? b.NextWordEnd(caret_) : b.PreviousWordStart(caret_);
            break;
        case Unit::kLine:
            to = forward ? text_.size() : 0;
            break;
    }
    SetCaret(to, extend);
}

void TextBuffer::Replace(TextRange range, const std::string& with) {
    // The range must lie within the text, and `with` must have passed the filter, as neither is
    // checked here.
    text_.replace(range.location, range.length, with);
    boundaries_.reset();
    anchor_ = caret_ = range.location + with.size();
}

bool TextBuffer::Insert(std::string_view text) {
    marked_.clear();
    markedCursor_ = 0;
    std::string clean = filter_(text);
    TextRange sel = Selection();
    // Text filtered down to nothing still deletes a selection and counts as a change.
    if (clean.empty() && sel.Empty()) return false;
    Replace(sel, clean);
    return true;
}

bool TextBuffer::DeleteBackward() {
    TextRange sel = Selection();
    if (sel.Empty()) {
        if (caret_ == 0) return false;
        size_t from = Boundaries().BackspaceStart(caret_);
        sel = {from, caret_ - from};
    }
    Replace(sel, {});
    return true;
}

bool TextBuffer::DeleteForward() {
    TextRange sel = Selection();
    if (sel.Empty()) {
        if (caret_ >= text_.size()) return false;
        size_t to = Boundaries().NextCursorPosition(caret_);
        sel = {caret_, to - caret_};
    }
    Replace(sel, {});
    return true;
}

void TextBuffer::Copy(core::Pasteboard& pasteboard) const {
    TextRange sel = Selection();
    if (!sel.Empty()) pasteboard.SetString(text_.substr(sel.location, sel.length));
}

bool TextBuffer::Cut(core::Pasteboard& pasteboard) {
    TextRange sel = Selection();
    if (sel.Empty()) return false;
    Copy(pasteboard);
    Replace(sel, {});
    return true;
}

bool TextBuffer::Paste(const core::Pasteboard& pasteboard) {
    auto s = pasteboard.String();
    if (!s) return false;
    return Insert(*s);
}

void TextBuffer::SetMarked(std::string_view text, size_t cursor) {
    marked_ = filter_(text);
    // The cursor stays on a character boundary of what is shown.
    cursor = std::min(cursor, marked_.size());
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cursor backs up to its first
    // byte: in a two-byte character, 1 becomes 0.
    while (cursor > 0 && cursor < marked_.size() &&
           (static_cast<unsigned char>(marked_[cursor]) & 0xc0) == 0x80)
        --cursor;
    markedCursor_ = cursor;
}

void TextBuffer::Unmark() {
    marked_.clear();
    markedCursor_ = 0;
}

std::string TextBuffer::DisplayText() const {
    if (marked_.empty()) return text_;
    TextRange sel = Selection();
    std::string out = text_.substr(0, sel.location);
    out += marked_;
    out += text_.substr(sel.End());
    return out;
}

size_t TextBuffer::DisplayIndex(size_t index) const {
    if (marked_.empty()) return index;
    TextRange sel = Selection();
    if (index <= sel.location) return index;
    if (index < sel.End()) return sel.location;
    // With "abcdef", bytes 2 to 4 selected and "xyz" composed, "abxyzef" is shown: index 5 becomes
    // 5 - 2 + 3 = 6, and TextIndex turns 6 back into 5.
    return index - sel.length + marked_.size();
}

size_t TextBuffer::TextIndex(size_t displayIndex) const {
    if (marked_.empty()) return displayIndex;
    TextRange sel = Selection();
    if (displayIndex <= sel.location) return displayIndex;
    if (displayIndex < sel.location + marked_.size()) return sel.location;
    return displayIndex - marked_.size() + sel.length;
}

size_t TextBuffer::DisplayCaret() const {
    if (marked_.empty()) return caret_;
    return Selection().location + markedCursor_;
}

}  // namespace ui
