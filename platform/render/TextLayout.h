#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/render/AttributedString.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/Point.h"
#include "platform/render/Rect.h"
#include "platform/render/Size.h"

typedef struct _PangoLayout PangoLayout;

namespace gfx {

class Canvas;

// Lays out and draws attributed text with Pango. Everything is in points; the layout is built
// lazily and rebuilt after any setter.
class TextLayout {
  public:
    enum class Alignment { kLeft, kCenter, kRight, kJustified };
    enum class Truncation { kNone, kHead, kMiddle, kTail };
    enum class Wrap { kWord, kChar };

    TextLayout(AttributedString text, Font defaultFont, Color defaultColor);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Width available for wrapping, alignment and truncation; ≤ 0 means unlimited.
    void SetWidth(double width);
    // At most this many lines (0 = no limit); the last one is truncated as configured.
    void SetMaxLines(int lines);
    void SetAlignment(Alignment alignment);
    void SetTruncation(Truncation truncation);
    void SetWrap(Wrap wrap);
    // Multiplies every font size (shrink to fit); 1 = as given.
    void SetFontScale(double scale);

    // Logical size of the laid-out text.
    Size GetSize();
    int LineCount();
    bool IsTruncated();
    // Distance from the top of the layout box to the first baseline.
    double FirstBaseline();
    // Draws with the top-left of the layout box at `origin`.
    void Draw(Canvas& canvas, Point origin);
    // Draws shifted left by `offset` points (a text field scrolled to its caret).
    void Draw(Canvas& canvas, Point origin, double offset) {
        Draw(canvas, {origin.x - offset, origin.y});
    }

    // ---- Editing (byte offsets into the text; positions are Pango's cursor positions) ----
    // The caret before the byte at `index`: a zero-width rectangle as high as its line, in
    // layout coordinates.
    Rect CaretRect(size_t index);
    // The cursor position nearest to `point` (layout coordinates; outside the text clamps).
    size_t IndexAtPoint(Point point);
    // The cursor positions before and after `index` (user-perceived characters); the text's
    // ends stay where they are.
    size_t NextCursorPosition(size_t index);
    size_t PreviousCursorPosition(size_t index);
    // Where a backspace at `index` deletes from: one character of a cluster where the script
    // deletes by character, the whole cluster otherwise.
    size_t BackspaceStart(size_t index);
    // Word boundaries: the next word end after `index`, the previous word start before it.
    size_t NextWordEnd(size_t index);
    size_t PreviousWordStart(size_t index);
    // The word around `index` (start, end); an empty range at `index` outside words.
    std::pair<size_t, size_t> WordAt(size_t index);

    PangoLayout* Pango();

  private:
    void Build();
    // A setting changed: the layout is rebuilt on next use.
    template <typename T>
    void Change(T& setting, T value) {
        if (setting == value) return;
        setting = value;
        Discard();
    }
    void Discard();
    // Log attributes per character, and each character's byte offset (one more than characters).
    void BuildAttrs();
    size_t CharAt(size_t byteIndex);

    AttributedString text_;
    Font font_;
    Color color_;
    double width_ = 0;
    int maxLines_ = 0;
    Alignment alignment_ = Alignment::kLeft;
    Truncation truncation_ = Truncation::kNone;
    Wrap wrap_ = Wrap::kWord;
    double scale_ = 1;
    PangoLayout* layout_ = nullptr;
    std::vector<unsigned char> attrs_;  // packed flags of PangoLogAttr, one per character + 1
    std::vector<size_t> offsets_;
};

}  // namespace gfx
