#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/AttributedString.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/LineBreakMode.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/View.h"

namespace ui {

// Shows text or attributed text, centred vertically in its bounds. A one-line label can shrink
// its font to fit the width (down to MinimumScaleFactor), keeping its vertical centre, and then
// truncates as its line-break mode says. Takes no touches unless told to.
class Label : public View {
  public:
    enum class BaselineAdjustment { kAlignBaselines, kAlignCenters, kNone };

    Label();
    explicit Label(const std::string& text);

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    // Attributed text wins over Text() while set; setting text clears it.
    const std::optional<gfx::AttributedString>& AttributedText() const { return attributed_; }
    void SetAttributedText(std::optional<gfx::AttributedString> text);
    const gfx::Font& Font() const { return font_; }
    void SetFont(const gfx::Font& font);
    const Color& TextColor() const { return textColor_; }
    void SetTextColor(const Color& color);
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);
    int NumberOfLines() const { return lines_; }
    void SetNumberOfLines(int lines);  // 0: as many as needed
    LineBreakMode GetLineBreakMode() const { return lineBreak_; }
    void SetLineBreakMode(LineBreakMode mode);
    bool AdjustsFontSizeToFitWidth() const { return adjusts_; }
    void SetAdjustsFontSizeToFitWidth(bool adjusts);
    double MinimumScaleFactor() const { return minScale_; }
    void SetMinimumScaleFactor(double scale);
    BaselineAdjustment GetBaselineAdjustment() const { return baseline_; }
    void SetBaselineAdjustment(BaselineAdjustment b) { baseline_ = b; }
    double PreferredMaxLayoutWidth() const { return preferredMax_; }
    void SetPreferredMaxLayoutWidth(double width);

    gfx::Size IntrinsicContentSize() const override;
    gfx::Size SizeThatFits(gfx::Size size) const override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    gfx::Rect ContentExtent() override;

    // What the last fit to the bounds chose (also computed on demand).
    double ActualScaleFactor();
    bool IsTruncated();
    // Where the text block goes in the bounds at the current fit.
    gfx::Rect TextRect();

  protected:
    void BoundsSizeDidChange() override { Invalidate(false); }
    void TraitCollectionDidChange(const TraitCollection&) override { Invalidate(false); }

  private:
    gfx::AttributedString Content() const;
    std::unique_ptr<gfx::TextLayout> MakeLayout(double width, double scale, bool truncate) const;
    void Fit();
    void Invalidate(bool intrinsic);

    std::string text_;
    std::optional<gfx::AttributedString> attributed_;
    gfx::Font font_ = gfx::Font::System(17);
    Color textColor_ = Color::Label();
    TextAlignment alignment_ = TextAlignment::kNatural;
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::kTruncateTail;
    bool adjusts_ = false;
    double minScale_ = 0;
    BaselineAdjustment baseline_ = BaselineAdjustment::kAlignBaselines;
    double preferredMax_ = 0;

    // Measured once per text, font and width (layout asks often).
    mutable std::optional<gfx::Size> intrinsic_;
    mutable double intrinsicWidth_ = -1;
    // Fit to the current bounds.
    std::unique_ptr<gfx::TextLayout> layout_;
    double scale_ = 1;
    bool truncated_ = false;
};

}  // namespace ui
