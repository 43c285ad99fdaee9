/*
 * Builds, measures, lays out and paints a table row. Setters record state and request a layout, a
 * redraw or both. The layout pass sizes the content view around the accessory first and then
 * places the labels and image inside it, while Draw paints the selection fill, separator,
 * accessory glyph and focus ring straight onto the cell. AccessoryWidth is the shared figure that
 * measuring and layout both start from. DidMake has to run before standard content is set, because
 * it creates the content view that the labels are added to.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

constexpr double kAccessoryGap = 6;      // between the content view and the accessory
constexpr double kGlyphWidth = 8;        // the drawn chevron
constexpr double kCheckmarkWidth = 14;   // the drawn checkmark
constexpr double kTextGap = 8;           // between the title and the secondary text
constexpr double kImageGap = 12;         // between the image and the title
constexpr double kVerticalPadding = 11;  // above and below wrapped content
// Applies only to rows measured from a content configuration; a row laid out by constraints can be
// lower.
constexpr double kMinimumHeight = 44;

}  // namespace

TableViewCell::TableViewCell() = default;

TableViewCell::TableViewCell(Style style) : style_(style) {}

TableViewCell::~TableViewCell() = default;

// Until this has run contentView_ is null, which is why measuring and LayoutSubviews check for it.
void TableViewCell::DidMake() {
    View::DidMake();
    contentView_ = std::make_shared<View>(Bounds());
    AddSubview(contentView_);
}

void TableViewCell::SetBackgroundView(std::shared_ptr<View> view) {
    // Setting the same view again must stop here, or it would be taken out of the tree and
    // inserted anew.
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->RemoveFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Sized at once because no layout is requested here; LayoutSubviews keeps it at the cell's
        // size afterwards.
        backgroundView_->SetFrame(Bounds());
        InsertSubviewBelow(backgroundView_, contentView_.get());
    }
}

// ---- Standard content ----

ListContentConfiguration TableViewCell::DefaultContentConfiguration() const {
    ListContentConfiguration config;
    // Only the style with stacked texts gets the 15 pt secondary font; kValue1 keeps the
    // configuration's own default.
    if (style_ == Style::kDefault) config.secondaryTextFont = gfx::Font::System(15);
    return config;
}

void TableViewCell::SetContentConfiguration(const ListContentConfiguration& config) {
    // The copy is kept because LayoutContent and SystemLayoutSizeFitting read the texts and image
    // from it later.
    config_ = config;
    // The two labels and the image view are created together, so a null check on textLabel_ stands
    // for all three. Later calls update the same views, and parts without content are hidden
    // rather than removed.
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        secondaryLabel_ = std::make_shared<Label>();
        imageView_ = std::make_shared<ImageView>();
        imageView_->SetContentMode(ContentMode::kScaleAspectFit);
        contentView_->AddSubview(imageView_);
        contentView_->AddSubview(textLabel_);
        contentView_->AddSubview(secondaryLabel_);
    }
    textLabel_->SetText(config.text);
    textLabel_->SetFont(config.textFont);
    textLabel_->SetTextColor(config.textColor.value_or(Color::Label()));
    textLabel_->SetNumberOfLines(config.numberOfLines);
    textLabel_->SetLineBreakMode(config.lineBreakMode);
    textLabel_->SetHidden(config.text.empty());
    secondaryLabel_->SetText(config.secondaryText);
    secondaryLabel_->SetFont(config.secondaryTextFont);
    secondaryLabel_->SetTextColor(config.secondaryTextColor.value_or(Color::SecondaryLabel()));
    secondaryLabel_->SetLineBreakMode(LineBreakMode::kTruncateTail);
    secondaryLabel_->SetAlignment(style_ == Style::kValue1 ? TextAlignment::kRight
                                                           : TextAlignment::kLeft);
    secondaryLabel_->SetHidden(config.secondaryText.empty());
    imageView_->SetImage(config.image);
    imageView_->SetHidden(!config.image);
    NameContentViews();
    SetNeedsLayout();
}

// Derives the names from the cell's own identifier: "row3" gives "row3.text", "row3.value" and
// "row3.image". It also runs on each layout, so an identifier set after the content is picked up
// then. An empty identifier leaves earlier names as they are.
void TableViewCell::NameContentViews() {
    const std::string& id = AccessibilityIdentifier();
    if (id.empty() || !textLabel_) return;
    textLabel_->SetAccessibilityIdentifier(id + ".text");
    secondaryLabel_->SetAccessibilityIdentifier(id + ".value");
    imageView_->SetAccessibilityIdentifier(id + ".image");
}

// Reads the content view's bounds, so LayoutSubviews must have sized that view first.
void TableViewCell::LayoutContent() {
    if (!config_ || !textLabel_) return;
    gfx::Rect b = contentView_->Bounds();
    double left = kMargin;
    // With an accessory the content view already ends before it.
    double right = b.Width() - (AccessoryWidth() > 0 ? 0 : kMargin);
    if (config_->image) {
        imageView_->SetFrame({left, (b.Height() - kImageSize) / 2, kImageSize, kImageSize});
        left += kImageSize + kImageGap;
    }
    // In a cell 320 wide with neither accessory nor image, this is 304 - 16 = 288.
    double avail = std::max(0.0, right - left);
    bool hasText = !config_->text.empty(), hasSecondary = !config_->secondaryText.empty();
    if (style_ == Style::kValue1) {
        double tw = hasText ? textLabel_->IntrinsicContentSize().width : 0;
        double sw = hasSecondary ? secondaryLabel_->IntrinsicContentSize().width : 0;
        double gap = hasText && hasSecondary ? kTextGap : 0;
        // The secondary text gives way first.
        double titleWidth = std::min(tw, avail);
        // With 288 available, a title of 100 and a secondary text of 250, the title keeps 100 and
        // the secondary text gets 288 - 100 - 8 = 180. A title of 300 takes all 288, and the clamp
        // turns the remaining -8 into 0.
        double secondaryWidth = std::clamp(avail - titleWidth - gap, 0.0, sw);
        double th = hasText ? textLabel_->SizeThatFits({titleWidth, 0}).height : 0;
        textLabel_->SetFrame({left, (b.Height() - th) / 2, titleWidth, th});
        double sh = secondaryLabel_->IntrinsicContentSize().height;
        secondaryLabel_->SetFrame(
            {right - secondaryWidth, (b.Height() - sh) / 2, secondaryWidth, sh});
        return;
    }
    double th = hasText ? textLabel_->SizeThatFits({avail, 0}).height : 0;
    double sh = hasSecondary ? secondaryLabel_->IntrinsicContentSize().height : 0;
    // The 2 is the gap between the lines and counts only when both can show. In a height of 60,
    // texts 20 and 18 high total 40, so the title starts at 10 and the secondary text at 32.
    double total = th + (hasSecondary ? sh + 2 : 0);
    double y = (b.Height() - total) / 2;
    textLabel_->SetFrame({left, y, avail, th});
    secondaryLabel_->SetFrame({left, y + th + 2, avail, sh});
}

// ---- Accessory ----

void TableViewCell::SetAccessoryType(AccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    // The layout is needed because the content view's width depends on the accessory, the redraw
    // because the glyph is painted by Draw.
    SetNeedsLayout();
    SetNeedsDisplay();
}

void TableViewCell::SetAccessoryView(std::shared_ptr<View> view) {
    if (view == accessoryView_) return;
    if (accessoryView_) accessoryView_->RemoveFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) AddSubview(accessoryView_);
    SetNeedsLayout();
    SetNeedsDisplay();
}

// An accessory view takes precedence over the type, as it does in Draw. The result includes the
// trailing margin and the gap to the content: 8 + 16 + 6 = 30 for the chevron, 36 for the
// checkmark.
double TableViewCell::AccessoryWidth() const {
    double w = 0;
    if (accessoryView_) {
        w = accessoryView_->Frame().Width();
        gfx::Size s = accessoryView_->IntrinsicContentSize();
        // A negative intrinsic width means the view has none, so its current frame width stands.
        if (s.width >= 0) w = s.width;
    } else if (accessoryType_ == AccessoryType::kDisclosureIndicator) {
        w = kGlyphWidth;
    } else if (accessoryType_ == AccessoryType::kCheckmark) {
        w = kCheckmarkWidth;
    } else {
        return 0;
    }
    return w + kMargin + kAccessoryGap;
}

// ---- Selection ----

void TableViewCell::SetSelectionStyle(SelectionStyle style) {
    if (style == selectionStyle_) return;
    selectionStyle_ = style;
    SetNeedsDisplay();
}

void TableViewCell::SetHighlighted(bool highlighted, bool) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    // The flag is stored even when the style shows no fill; SetSelectionStyle redraws, so it takes
    // effect if the style changes later.
    if (selectionStyle_ != SelectionStyle::kNone) SetNeedsDisplay();
}

void TableViewCell::SetSelected(bool selected, bool) {
    if (selected == selected_) return;
    selected_ = selected;
    if (selectionStyle_ != SelectionStyle::kNone) SetNeedsDisplay();
}

void TableViewCell::SetSeparatorInset(std::optional<gfx::Insets> inset) {
    separatorInset_ = inset;
    // The separator's position is handed in through SetSeparator, so the superview has to lay out
    // again before a new inset shows. A cell without a superview just stores it.
    if (auto table = Superview()) table->SetNeedsLayout();
}

// `right` is a distance from the cell's right edge, not an x position. Unchanged values return
// early, which spares a redraw.
void TableViewCell::SetSeparator(bool shown, double left, double right, const Color& color) {
    if (shown == separatorShown_ && left == separatorLeft_ && right == separatorRight_ &&
        color == separatorColor_)
        return;
    separatorShown_ = shown;
    separatorLeft_ = left;
    separatorRight_ = right;
    separatorColor_ = color;
    SetNeedsDisplay();
}

void TableViewCell::SetFocused(bool focused, bool ring) {
    if (focused == focused_ && ring == focusRing_) return;
    focused_ = focused;
    focusRing_ = ring;
    SetNeedsDisplay();
}

// ---- Layout and drawing ----

gfx::Size TableViewCell::SystemLayoutSizeFitting(gfx::Size target) {
    if (!contentView_) return View::SystemLayoutSizeFitting(target);
    if (config_ && textLabel_) {
        // Only the target's width matters here; its height is ignored.
        double avail = target.width - AccessoryWidth() - 2 * kMargin;
        if (config_->image) avail -= kImageSize + kImageGap;
        double h = config_->text.empty() ? 0 : textLabel_->SizeThatFits({avail, 0}).height;
        // In kValue1 the secondary text sits beside the title, so it adds no height.
        if (style_ == Style::kDefault && !config_->secondaryText.empty())
            h += 2 + secondaryLabel_->IntrinsicContentSize().height;
        // A text height of 20 gives 42 with padding and is raised to 44; 40.3 gives 62.3 and is
        // rounded up to 63.
        return {target.width, std::max(kMinimumHeight, std::ceil(h + 2 * kVerticalPadding))};
    }
    return {target.width, contentView_->SystemLayoutSizeFitting(target).height};
}

void TableViewCell::LayoutSubviews() {
    View::LayoutSubviews();
    double w = Bounds().Width(), h = Bounds().Height();
    double accessory = AccessoryWidth();
    // For a 320 wide cell with a 51 wide accessory view, the content ends at 320 - 73 = 247 and
    // the accessory starts at 253, which leaves the gap of 6.
    if (contentView_) contentView_->SetFrame({0, 0, std::max(0.0, w - accessory), h});
    if (backgroundView_) backgroundView_->SetFrame({0, 0, w, h});
    if (accessoryView_) {
        gfx::Size s = accessoryView_->IntrinsicContentSize();
        if (s.width < 0 || s.height < 0) s = accessoryView_->Frame().size;
        accessoryView_->SetFrame({w - kMargin - s.width, (h - s.height) / 2, s.width, s.height});
    }
    NameContentViews();
    // Comes last because it places the content within the content view's new size.
    LayoutContent();
}

// Painting order matters: the selection fill covers the whole cell, so the separator, glyph and
// ring must follow it.
void TableViewCell::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    InterfaceStyle style = Traits().style;
    gfx::Rect all{0, 0, bounds.Width(), bounds.Height()};
    if ((highlighted_ || selected_) && selectionStyle_ != SelectionStyle::kNone)
        canvas.FillRect(all, Color::NamedOrMagenta("System/RowSelected").Resolved(style));
    if (separatorShown_) {
        // One device pixel, e.g. 0.5 at scale 2; the lower bound of 1 on the scale keeps the line
        // from growing thicker than 1.
        double px = 1 / std::max(1.0, canvas.DeviceScale());
        double right = all.Width() - separatorRight_;
        // Insets that together use up the width leave nothing to draw.
        if (right > separatorLeft_)
            canvas.FillRect({separatorLeft_, all.Height() - px, right - separatorLeft_, px},
                            separatorColor_.Resolved(style));
    }
    if (!accessoryView_ && accessoryType_ != AccessoryType::kNone) {
        double midY = all.Height() / 2;
        gfx::Path path;
        if (accessoryType_ == AccessoryType::kDisclosureIndicator) {
            // In a 320 wide cell the chevron runs from x = 297 to its tip at 303, within the 8
            // reserved before the margin.
            double x = all.Width() - kMargin - kGlyphWidth + 1;
            path.MoveTo({x, midY - 6.5});
            path.LineTo({x + 6, midY});
            path.LineTo({x, midY + 6.5});
            canvas.StrokePath(path, Color::NamedOrMagenta("System/TertiaryLabel").Resolved(style),
                              2.2);
        } else {
            double x = all.Width() - kMargin - kCheckmarkWidth;
            path.MoveTo({x + 1, midY + 0.5});
            path.LineTo({x + 5.5, midY + 5});
            path.LineTo({x + kCheckmarkWidth - 0.5, midY - 6});
            // The checkmark follows the tint colour, so TintColorDidChange has to trigger a
            // redraw.
            canvas.StrokePath(path, EffectiveTintColor().Resolved(style), 2.4);
        }
    }
    // Focus without the ring flag is tracked but not drawn. The inset of 3 and 2 keeps the 2 wide
    // stroke inside the cell's edges.
    if (focused_ && focusRing_) {
        gfx::Path ring = gfx::Path::FromRoundedRect(
            {all.MinX() + 3, all.MinY() + 2, all.Width() - 6, all.Height() - 4}, 8);
        canvas.StrokePath(ring, EffectiveTintColor().Resolved(style), 2);
    }
}

}  // namespace ui
