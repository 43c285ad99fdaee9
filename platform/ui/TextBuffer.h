#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/TextLayout.h"
#include "platform/ui/TextRange.h"

namespace core {
class Pasteboard;
}

namespace ui {

// The editing state of a text-input view: the text, the selection (an anchor and a caret on
// cursor positions) and the input method's composition, which is shown but not part of the
// text. Steps follow Pango's cursor positions and word boundaries, so a cluster ("e" + U+0301,
// a flag) is one step. Every operation that changes the text returns true; text enters only
// through the filter given at construction.
class TextBuffer {
  public:
    using Filter = std::function<std::string(std::string_view)>;
    enum class Unit { kCharacter, kWord, kLine };

    explicit TextBuffer(Filter filter);
    ~TextBuffer();

    const std::string& Text() const { return text_; }
    // From code: filtered, caret at the end, composition dropped.
    void SetText(std::string_view text);

    TextRange Selection() const;
    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    // Clamped to the text and snapped to cursor positions.
    void SetSelection(TextRange range);
    void SetCaret(size_t index, bool extend);
    void SelectAll();
    void SelectWordAt(size_t index);

    // Left or right by a unit; without `extend` a selection collapses to its edge first.
    void Move(Unit unit, bool forward, bool extend);

    // Replaces the selection (and drops the composition).
    bool Insert(std::string_view text);
    // The selection, else back to the previous cursor position (one character of a cluster
    // where the script deletes so) / forward to the next.
    bool DeleteBackward();
    bool DeleteForward();
    void Copy(core::Pasteboard& pasteboard) const;
    bool Cut(core::Pasteboard& pasteboard);
    bool Paste(const core::Pasteboard& pasteboard);

    // The composition, shown in place of the selection with the input method's cursor (bytes
    // into the composition); empty text ends it.
    const std::string& Marked() const { return marked_; }
    size_t MarkedCursor() const { return markedCursor_; }
    void SetMarked(std::string_view text, size_t cursor);
    void Unmark();

    // What is shown: the text with the composition in place of the selection.
    std::string DisplayText() const;
    // Where text index `index` is in DisplayText().
    size_t DisplayIndex(size_t index) const;
    // The text index of a place in DisplayText() (inside the composition: its start).
    size_t TextIndex(size_t displayIndex) const;
    // The shown caret: the composition's cursor while composing.
    size_t DisplayCaret() const;

    // Pango's boundaries of the current text (font and width do not matter for them).
    gfx::TextLayout& Boundaries();

  private:
    void Replace(TextRange range, const std::string& with);
    size_t Snap(size_t index);

    Filter filter_;
    std::string text_;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    std::string marked_;
    size_t markedCursor_ = 0;
    std::unique_ptr<gfx::TextLayout> boundaries_;
};

}  // namespace ui
