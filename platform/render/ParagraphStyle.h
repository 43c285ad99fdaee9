#pragma once

namespace gfx {

// Line stacking of a paragraph: each line takes its natural height × lineHeightMultiple, and
// lineSpacing points more separate it from the next.
struct ParagraphStyle {
    double lineSpacing = 0;
    double lineHeightMultiple = 1;

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

}  // namespace gfx
