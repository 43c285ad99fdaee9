/*
 * Lays out a label's text, fits it to the bounds and draws it. Two results are kept: the fit
 * (layout, scale and truncation flag) and the intrinsic size with the width it was measured at.
 * Setters that affect the layout drop both, and the next query or draw works out again what it
 * needs. A one-line label is measured at its natural width first, then shrunk if allowed, then
 * truncated or clipped; other labels wrap at the bounds' width.
 */
#include "platform/ui/Label.h"

#include <cmath>

namespace ui {

Label::Label() {
    SetUserInteractionEnabled(false);
}

Label::Label(const std::string& text) : Label() {
    text_ = text;
}

// Both kept results are dropped either way; `intrinsic` only decides whether the layout system is
// told that the preferred size may have changed.
void Label::Invalidate(bool intrinsic) {
    // Damaged while the old text is still laid out, so its whole extent is redrawn.
    SetNeedsDisplay();
    layout_.reset();
    intrinsic_.reset();
    if (intrinsic) InvalidateIntrinsicContentSize();
}

void Label::SetText(const std::string& text) {
    // The same text still has work to do when attributed text is set, because that must be
    // cleared.
    if (text == text_ && !attributed_) return;
    text_ = text;
    attributed_.reset();
    Invalidate(true);
}

void Label::SetAttributedText(std::optional<gfx::AttributedString> text) {
    attributed_ = std::move(text);
    // Passing none leaves the former attributed string's characters in text_, which are then shown
    // plain.
    if (attributed_) text_ = attributed_->Text();
    Invalidate(true);
}

void Label::SetFont(const gfx::Font& font) {
    if (font == font_) return;
    font_ = font;
    Invalidate(true);
}

void Label::SetTextColor(const Color& color) {
    if (color == textColor_) return;
    textColor_ = color;
    // The resolved colour is built into the layout, so a new colour needs a new layout although no
    // size changes.
    Invalidate(false);
}

void Label::SetAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    Invalidate(false);
}

void Label::SetNumberOfLines(int lines) {
    lines_ = std::max(0, lines);
    Invalidate(true);
}

void Label::SetLineBreakMode(LineBreakMode mode) {
    lineBreak_ = mode;
    Invalidate(true);
}

void Label::SetAdjustsFontSizeToFitWidth(bool adjusts) {
    adjusts_ = adjusts;
    // The intrinsic size is measured at scale 1, so shrinking does not alter it.
    Invalidate(false);
}

void Label::SetMinimumScaleFactor(double scale) {
    minScale_ = std::clamp(scale, 0.0, 1.0);
    Invalidate(false);
}

void Label::SetPreferredMaxLayoutWidth(double width) {
    preferredMax_ = width;
    Invalidate(true);
}

gfx::AttributedString Label::Content() const {
    return attributed_ ? *attributed_ : gfx::AttributedString(text_);
}

// A width of 0 or less gives a layout with no width and no line limit, and `truncate` then has no
// effect. Fit relies on this to measure the natural width of a single line.
std::unique_ptr<gfx::TextLayout> Label::MakeLayout(double width, double scale,
                                                   bool truncate) const {
    auto layout =
        std::make_unique<gfx::TextLayout>(Content(), font_, textColor_.Resolved(Traits().style));
    layout->SetFontScale(scale);
    switch (alignment_) {
        case TextAlignment::kNatural:
        case TextAlignment::kLeft:
            layout->SetAlignment(gfx::TextLayout::Alignment::kLeft);
            break;
        case TextAlignment::kCenter:
            layout->SetAlignment(gfx::TextLayout::Alignment::kCenter);
            break;
        case TextAlignment::kRight:
            layout->SetAlignment(gfx::TextLayout::Alignment::kRight);
            break;
        case TextAlignment::kJustified:
            layout->SetAlignment(gfx::TextLayout::Alignment::kJustified);
            break;
    }
    if (lineBreak_ == LineBreakMode::kCharWrap) layout->SetWrap(gfx::TextLayout::Wrap::kChar);
    if (width > 0) {
        layout->SetWidth(width);
        layout->SetMaxLines(lines_);
        if (truncate) {
            switch (lineBreak_) {
                case LineBreakMode::kTruncateHead:
                    layout->SetTruncation(gfx::TextLayout::Truncation::kHead);
                    break;
                case LineBreakMode::kTruncateMiddle:
                    layout->SetTruncation(gfx::TextLayout::Truncation::kMiddle);
                    break;
                case LineBreakMode::kTruncateTail:
                    layout->SetTruncation(gfx::TextLayout::Truncation::kTail);
                    break;
                default:
                    break;
            }
        }
    }
    return layout;
}

void Label::Fit() {
    double w = Bounds().Width();
    truncated_ = false;
    scale_ = 1;
    // Only a one-line label shrinks; for the others the scale stays 1 whatever adjusts_ says.
    if (lines_ != 1) {
        layout_ = MakeLayout(w > 0 ? w : 0, 1, true);
        truncated_ = w > 0 && layout_->IsTruncated();
        return;
    }
    layout_ = MakeLayout(0, 1, false);
    double natural = layout_->GetSize().width;
    // The small tolerance keeps rounding from truncating text that just fits. Without a width yet,
    // the natural layout stands.
    if (w <= 0 || natural <= w + 1e-6) return;
    if (adjusts_) {
        // Text width is close to proportional to the font size; a few corrections settle it.
        double minScale = minScale_ > 0 ? minScale_ : 0.05;
        // Natural width 200 in 100 starts at 0.5. If that measures 104, the next try is 0.5 * (100
        // / 104) * 0.998, about 0.48; the 0.998 aims slightly under the limit. With a minimum of
        // 0.7 the first try is already the last, and the text goes on to be truncated or clipped.
        double s = std::max(minScale, w / natural);
        for (int i = 0; i < 6; ++i) {
            layout_ = MakeLayout(0, s, false);
            double ww = layout_->GetSize().width;
            if (ww <= w + 1e-6 || s <= minScale) break;
            s = std::max(minScale, s * (w / ww) * 0.998);
        }
        scale_ = s;
        if (layout_->GetSize().width <= w + 1e-6) return;
    }
    bool truncating = lineBreak_ == LineBreakMode::kTruncateHead ||
                      lineBreak_ == LineBreakMode::kTruncateMiddle ||
                      lineBreak_ == LineBreakMode::kTruncateTail;
    if (truncating) {
        // Truncates at the scale reached above, so text can be both shrunk and cut.
        layout_ = MakeLayout(w, scale_, true);
        truncated_ = layout_->IsTruncated();
    } else {
        truncated_ = true;  // clipped
    }
}

double Label::ActualScaleFactor() {
    // An empty layout_ is the only sign of a stale fit; scale_ and truncated_ are valid only while
    // it is set.
    if (!layout_) Fit();
    return scale_;
}

bool Label::IsTruncated() {
    if (!layout_) Fit();
    return truncated_;
}

gfx::Rect Label::TextRect() {
    if (!layout_) Fit();
    gfx::Rect b = Bounds();
    gfx::Size s = layout_->GetSize();
    double x = b.X();
    if (lines_ == 1) {
        // Negative for clipped text that is too wide: 140 centred in 100 starts 20 left of the
        // bounds and overhangs equally on both sides.
        double room = b.Width() - s.width;
        if (alignment_ == TextAlignment::kCenter) x += room / 2;
        if (alignment_ == TextAlignment::kRight) x += room;
        // A truncated layout already spans the width and aligns itself.
        if (truncated_ && lineBreak_ != LineBreakMode::kClip) x = b.X();
    }
    // Centred vertically; a shrunk font keeps the same centre.
    double y = b.Y() + (b.Height() - s.height) / 2;
    return {x, y, truncated_ && lines_ == 1 ? b.Width() : s.width, s.height};
}

// text_ always holds the shown text, attributed or not.
void Label::Draw(gfx::Canvas& canvas, const gfx::Rect&) {
    if (text_.empty()) return;
    // Must come before layout_ is used: it runs Fit when there is no current layout.
    gfx::Rect r = TextRect();
    layout_->Draw(canvas, r.origin);
}

gfx::Rect Label::ContentExtent() {
    if (text_.empty()) return {};
    // Glyph ink may reach a little past the line box (accents, italic overhang).
    double ink = std::ceil(font_.PointSize() * 0.15) + 1;
    gfx::Rect r = TextRect();
    // A truncation that cannot fit even its ellipsis is wider than the rectangle given to it.
    r = r.Union({r.origin, layout_->GetSize()});
    // Negative insets grow the rectangle: a 17-point font gives ceil(2.55) + 1 = 4 on each side.
    return r.InsetBy(-ink, -ink);
}

gfx::Size Label::IntrinsicContentSize() const {
    if (text_.empty()) return {0, 0};
    double w = 0;
    // One line is measured unconstrained, with width 0. Other labels wrap at the preferred width
    // or, without one, at the current bounds.
    if (lines_ != 1) w = preferredMax_ > 0 ? preferredMax_ : Bounds().Width();
    if (intrinsic_ && intrinsicWidth_ == w) return *intrinsic_;
    auto layout = MakeLayout(w, 1, lines_ != 1);
    gfx::Size s = layout->GetSize();
    // Rounded up so the text is not cut by a fraction; subtracting 1e-9 first keeps a width such
    // as 40.0000000001 at 40 instead of 41.
    intrinsic_ = gfx::Size{std::ceil(s.width - 1e-9), std::ceil(s.height - 1e-9)};
    intrinsicWidth_ = w;
    return *intrinsic_;
}

gfx::Size Label::SizeThatFits(gfx::Size size) const {
    // A one-line label ignores the offered width and reports its unshrunk size.
    if (lines_ == 1 || size.width <= 0) return IntrinsicContentSize();
    if (text_.empty()) return {0, 0};
    // Measured for the caller's width alone, so neither the kept intrinsic size nor the fit is
    // touched.
    auto layout = MakeLayout(size.width, 1, true);
    gfx::Size s = layout->GetSize();
    return {std::ceil(s.width - 1e-9), std::ceil(s.height - 1e-9)};
}

}  // namespace ui
