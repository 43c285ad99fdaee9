/*
 * Shows one panel of menu rows. `rows_` holds the data and `views_` the labels and images made
 * from it, index for index, so both are replaced together in SetRows. PreferredSize and
 * LayoutSubviews count the same widths and must change together. Background, highlight, separators
 * and chevrons have no views: Draw paints them from `rows_` and `highlighted_`, which is -1 for
 * none.
 */
#include "platform/ui/MenuPanelView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr double kImageSize = 22;
constexpr double kGap = 12;
constexpr double kChevronWidth = 7;
constexpr double kChevronHeight = 12;
}  // namespace

void MenuPanelView::DidMake() {
    View::DidMake();
    Layer& l = GetLayer();
    l.SetShadowColor(gfx::Color::Black());
    l.SetShadowOpacity(0.2);
    l.SetShadowRadius(14);
    l.SetShadowOffset({0, 4});
    MakeRowViews();
}

// Disabled rows fade whichever colour they have, so a disabled destructive row is a pale red.
Color MenuPanelView::RowColour(const MenuRow& row) const {
    Color colour = row.destructive ? Color::SystemRed() : Color::NamedOrMagenta("System/MenuText");
    return row.disabled ? colour.WithAlpha(0.35) : colour;
}

void MenuPanelView::SetRows(std::vector<MenuRow> rows) {
    for (auto& v : views_) {
        v.title->RemoveFromSuperview();
        if (v.key) v.key->RemoveFromSuperview();
        if (v.image) v.image->RemoveFromSuperview();
    }
    views_.clear();
    rows_ = std::move(rows);
    // The old index could name a different row, or one past the end, in the new list.
    highlighted_ = -1;
    MakeRowViews();
    SetNeedsLayout();
    SetNeedsDisplay();
}

// Appends one entry per row, so `views_` must be empty on entry. The key and image stay null for
// rows without them, and the layout tests for that.
void MenuPanelView::MakeRowViews() {
    for (const auto& row : rows_) {
        RowViews v;
        Color colour = RowColour(row);
        v.title = View::Make<Label>(row.title);
        v.title->SetFont(gfx::Font::System(17));
        v.title->SetTextColor(colour);
        v.title->SetUserInteractionEnabled(false);
        if (!row.identifier.empty()) v.title->SetAccessibilityIdentifier(row.identifier);
        AddSubview(v.title);
        if (!row.keyEquivalent.empty()) {
            v.key = View::Make<Label>(row.keyEquivalent);
            v.key->SetFont(gfx::Font::System(15));
            v.key->SetTextColor(colour.WithAlpha(row.disabled ? 0.25 : 0.55));
            v.key->SetAlignment(TextAlignment::kRight);
            v.key->SetUserInteractionEnabled(false);
            AddSubview(v.key);
        }
        if (row.image) {
            auto image = View::Make<ImageView>(row.image);
            image->SetTintColor(colour);
            image->SetContentMode(ContentMode::kScaleAspectFit);
            image->SetUserInteractionEnabled(false);
            AddSubview(image);
            v.image = image;
        }
        views_.push_back(std::move(v));
    }
}

gfx::Size MenuPanelView::PreferredSize() const {
    double width = kMinimumWidth;
    for (size_t i = 0; i < views_.size(); ++i) {
        const RowViews& v = views_[i];
        // Widths are rounded up to whole units. A title 100.2 wide with an image and a submenu
        // needs 101 + 34 + 19 = 154 plus the padding on both sides.
        double w = 2 * kPadding + std::ceil(v.title->IntrinsicContentSize().width);
        if (v.key) w += kGap + std::ceil(v.key->IntrinsicContentSize().width);
        if (v.image) w += kGap + kImageSize;
        if (rows_[i].submenu) w += kGap + kChevronWidth;
        width = std::max(width, w);
    }
    return {width, kRowHeight * static_cast<double>(rows_.size())};
}

void MenuPanelView::LayoutSubviews() {
    double w = Bounds().Width();
    for (size_t i = 0; i < views_.size(); ++i) {
        auto& v = views_[i];
        double y = kRowHeight * static_cast<double>(i);
        // Works from the right edge inwards: chevron, image, key, and the title gets what is left.
        // `trailing` is the right limit for the next item.
        double trailing = w - kPadding;
        if (rows_[i].submenu) trailing -= kChevronWidth + kGap;
        if (v.image) {
            v.image->SetFrame(
                {trailing - kImageSize, y + (kRowHeight - kImageSize) / 2, kImageSize, kImageSize});
            trailing -= kImageSize + kGap;
        }
        if (v.key) {
            double kw = std::ceil(v.key->IntrinsicContentSize().width);
            v.key->SetFrame({trailing - kw, y, kw, kRowHeight});
            trailing -= kw + kGap;
        }
        // In a panel narrower than its preferred size the title shrinks, to zero at the least.
        v.title->SetFrame({kPadding, y, std::max(0.0, trailing - kPadding), kRowHeight});
    }
    // The path is fixed geometry, so it is set again whenever the bounds are laid out.
    GetLayer().SetShadowPath(
        gfx::Path::FromRoundedRect({0, 0, w, Bounds().Height()}, kCornerRadius));
}

// An index out of range or a disabled row clears the highlight. Hover calls this on every move, so
// it redraws only on a change.
void MenuPanelView::SetHighlighted(int row) {
    if (row < -1 || row >= static_cast<int>(rows_.size())) row = -1;
    if (row >= 0 && rows_[static_cast<size_t>(row)].disabled) row = -1;
    if (row == highlighted_) return;
    highlighted_ = row;
    SetNeedsDisplay();
}

void MenuPanelView::MoveHighlight(int step) {
    int n = static_cast<int>(rows_.size());
    int i = highlighted_;
    for (int tries = 0; tries < n; ++tries) {
        // With no highlight, down starts at the first row and up at the last. Otherwise it wraps:
        // in 4 rows, up from row 0 gives (0 - 1 + 4) % 4 = 3.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        // Disabled rows are stepped over. After n tries the loop ends, so a panel with only
        // disabled rows keeps its state.
        if (!rows_[static_cast<size_t>(i)].disabled) {
            SetHighlighted(i);
            return;
        }
    }
}

int MenuPanelView::RowAt(gfx::Point p) const {
    // Negative values must be caught here: the cast below rounds towards zero and would turn a
    // point just above the panel into row 0.
    if (p.x < 0 || p.y < 0 || p.x >= Bounds().Width() || p.y >= Bounds().Height()) return -1;
    int row = static_cast<int>(p.y / kRowHeight);
    return row < static_cast<int>(rows_.size()) ? row : -1;
}

std::shared_ptr<Label> MenuPanelView::TitleLabel(size_t row) const {
    return row < views_.size() ? views_[row].title : nullptr;
}

void MenuPanelView::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    InterfaceStyle style = Traits().style;
    gfx::Rect all{0, 0, bounds.Width(), bounds.Height()};
    gfx::Path shape = gfx::Path::FromRoundedRect(all, kCornerRadius);
    canvas.FillPath(shape, Color::NamedOrMagenta("System/MenuBackground").Resolved(style));
    canvas.Save();
    // Keeps the highlight of the first and last rows, and the ends of the lines, inside the
    // rounded corners.
    canvas.ClipPath(shape);
    if (highlighted_ >= 0)
        canvas.FillRect({0, kRowHeight * highlighted_, all.Width(), kRowHeight},
                        Color::NamedOrMagenta("System/MenuHighlight").Resolved(style));
    gfx::Color line = Color::NamedOrMagenta("System/MenuSeparator").Resolved(style);
    // Lines are centred on the boundary between two rows, so the first row's `separatorBefore`
    // draws nothing. They come after the highlight and stay visible over it.
    for (size_t i = 1; i < rows_.size(); ++i) {
        double h = rows_[i].separatorBefore ? 4 : 0.5;
        canvas.FillRect({0, kRowHeight * static_cast<double>(i) - h / 2, all.Width(), h}, line);
    }
    canvas.Restore();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].submenu) continue;
        // The space LayoutSubviews left free at the right of submenu rows.
        double x = all.Width() - kPadding - kChevronWidth;
        double mid = kRowHeight * (static_cast<double>(i) + 0.5);
        gfx::Path chevron;
        chevron.MoveTo({x, mid - kChevronHeight / 2});
        chevron.LineTo({x + kChevronWidth, mid});
        chevron.LineTo({x, mid + kChevronHeight / 2});
        gfx::StrokeStyle round;
        round.cap = gfx::StrokeStyle::LineCap::kRound;
        round.join = gfx::StrokeStyle::LineJoin::kRound;
        canvas.StrokePath(chevron, RowColour(rows_[i]).Resolved(style), 2, round);
    }
}

}  // namespace ui
