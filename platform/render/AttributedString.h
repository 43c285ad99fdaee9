#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/ParagraphStyle.h"
#include "platform/render/TextAttachment.h"

namespace gfx {

// UTF-8 text with runs of attributes. Ranges are in characters (code points), not bytes. An
// attachment stands on one U+FFFC character.
class AttributedString {
  public:
    struct Attributes {
        std::optional<Font> font;
        std::optional<Color> color;
        std::optional<double> kern;  // extra space after each character, points
        std::optional<bool> underline;
        std::optional<TextAttachment> attachment;
        std::optional<Color> background;  // behind the characters
        // Line stacking; PageRenderer reads it from a paragraph's first character (TextLayout
        // keeps Pango's own line height).
        std::optional<ParagraphStyle> paragraph;
    };
    struct Run {
        size_t start;   // characters
        size_t length;  // characters
        Attributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, Attributes attributes = {});
    static AttributedString WithAttachment(TextAttachment attachment);

    const std::string& Text() const { return text_; }
    size_t Length() const { return length_; }
    bool Empty() const { return text_.empty(); }
    // Contiguous runs covering the whole text, in order.
    const std::vector<Run>& Runs() const { return runs_; }

    void Append(const AttributedString& other);
    void Append(const std::string& text, Attributes attributes = {});
    // Adds (overriding) the set fields of `attributes` over [start, start + length).
    void SetAttributes(size_t start, size_t length, const Attributes& attributes);
    void RemoveColor(size_t start, size_t length);
    void RemoveBackground(size_t start, size_t length);
    // The lines between line feeds, which are dropped; a final line feed ends the last line
    // instead of starting an empty one. Linear in the length and the number of runs.
    std::vector<AttributedString> SplitLines() const;
    // The merged attributes at one character.
    Attributes AttributesAt(size_t index) const;

    // Byte offset of a character index (clamped to the end).
    size_t ByteOffset(size_t charIndex) const;

  private:
    std::string text_;
    size_t length_ = 0;
    void SplitAt(size_t index);
    void Coalesce();
    static bool Mergeable(const Attributes& a, const Attributes& b);
    // Calls `edit` on the attributes of every run inside [start, start + length) (clamped).
    void EditRange(size_t start, size_t length, const std::function<void(Attributes&)>& edit);
    std::vector<Run> runs_;  // contiguous, non-overlapping, covering [0, length)
};

}  // namespace gfx
