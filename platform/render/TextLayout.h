#pragma once

#include "platform/render/AttributedString.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/Point.h"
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
};

}  // namespace gfx
