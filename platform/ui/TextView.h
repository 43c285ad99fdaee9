#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/render/Insets.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/View.h"

namespace ui {

// Editable text of several lines: wraps at its width and scrolls vertically (wheel, caret) when
// longer. A tap makes it first responder (editing) with the caret there; dragging selects, a
// double click selects a word; arrows, Home, End (of the shown line), Backspace, Delete and its
// own Ctrl+A/C/X/V work whatever the main menu holds; input methods compose in place. While it
// edits, plain keys type into it and reach nothing behind it. It resigns when it leaves the
// window. Whatever enters is valid UTF-8 (TextSanitizer::MultiLine).
class TextView : public TextEditor<View> {
  public:
    // Between the bounds and the text.
    static constexpr gfx::Insets kTextInsets{8, 5, 8, 5};

    TextView();

    // Runs after each change the user made to the text.
    void SetDidChange(std::function<void(TextView&)> fn) { didChange_ = std::move(fn); }

    // How far the text is scrolled up, and the height of all of it with the insets.
    double ContentOffset() const { return scroll_; }
    double ContentHeight();

    void ScrollWheel(double dx, double dy) override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;

  private:
    void EditingBegan(std::optional<gfx::Point> at) override;
    void TextChanged() override;
    void MoveByLine(Edit edit, bool extend) override;
    void Return() override;
    void ShapeLayout(gfx::TextLayout& layout) override;
    gfx::Point TextOrigin() override;
    void ScrollToCaret() override;
    void SettleScroll() override;

    std::function<void(TextView&)> didChange_;
};

}  // namespace ui
