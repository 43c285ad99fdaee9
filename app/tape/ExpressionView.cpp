/*
 * Lays out a tape line's labels in right-aligned rows and reports the resulting height as its
 * intrinsic size. Labels holds the order, and FlowLayout computes positions from the labels'
 * current sizes without touching any view. Insert and Remove change the list and request a layout,
 * and LayoutSubviews then places everything and passes a changed height on to the parent. Labels
 * must have their size before a pass, since the flow moves them but never resizes them.
 */
#include "app/tape/ExpressionView.h"

#include <algorithm>

#include "app/layout/Sizing.h"
#include "app/tape/ExpressionLabel.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Animator.h"

namespace tape {

void ExpressionView::DidMake() {
    View::DidMake();
    SetTranslatesAutoresizingMaskIntoConstraints(false);
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(std::static_pointer_cast<ExpressionView>(SharedFromThis()),
                       [](ExpressionView& v, const core::Notification&) { v.ApplyNewSizes(); }));
    vSpacing = layout::Sizing::Get("TapeItemViewSpacing");
    InvalidateIntrinsicContentSize();
    SetNeedsLayout();
}

ExpressionView::Flow ExpressionView::FlowLayout(float width, const std::vector<gfx::Size>& sizes,
                                                float hSpacing, float vSpacing) {
    Flow flow;
    flow.origins.resize(sizes.size());
    if (sizes.empty()) return flow;

    // Right-aligned, tops on the row's top.
    auto placeRow = [&](size_t from, size_t to, float rowWidth, float top) {
        // A row wider than the view gets a negative x and sticks out on the left.
        float x = width - rowWidth;
        for (size_t k = from; k < to; ++k) {
            flow.origins[k] = {x, top};
            x += hSpacing + static_cast<float>(sizes[k].width);
        }
    };
    size_t start = 0;
    float w = 0, y = 0, h = 0;
    for (size_t j = 0; j < sizes.size(); ++j) {
        const auto lw = static_cast<float>(sizes[j].width);
        const auto lh = static_cast<float>(sizes[j].height);
        float gap = j > start ? hSpacing : 0;
        float candidate = w + gap + lw;
        // Width 100, spacings 5 and 4, labels 40x10, 30x12 and 50x10: the second gives 40 + 5 + 30
        // = 75 and fits, the third 75 + 5 + 50 = 130 and does not. The first row is placed at x 25
        // and 70, and the next starts at y 0 + 12 + 4 = 16 with x 50; the content height is 26.
        // The j > start test gives a label wider than the view a row of its own instead of leaving
        // an empty one.
        if (j > start && candidate > width) {
            placeRow(start, j, w, y);
            y = y + h + vSpacing;
            start = j;
            h = lh;
            w = lw;
        } else {
            h = std::max(h, lh);
            w = candidate;
        }
    }
    // The loop places a row only when the next one begins, so the last is still open here.
    placeRow(start, sizes.size(), w, y);
    flow.contentHeight = y + h;
    return flow;
}

void ExpressionView::FlowLabels() {
    std::vector<gfx::Size> sizes;
    sizes.reserve(Labels.size());
    for (const auto& label : Labels) sizes.push_back(label->Frame().size);
    Flow flow = FlowLayout(static_cast<float>(Bounds().Width()), sizes, hSpacing, vSpacing);
    for (size_t k = 0; k < Labels.size(); ++k) {
        Labels[k]->SetFrame({flow.origins[k], sizes[k]});
    }
    contentHeight = flow.contentHeight;
}

gfx::Size ExpressionView::IntrinsicContentSize() const {
    return {kNoIntrinsicMetric, contentHeight};
}

void ExpressionView::LayoutSubviews() {
    View::LayoutSubviews();
    float old = contentHeight;
    FlowLabels();
    // Acting only on a change ends the recursion: the parent's layout may come back here, and then
    // finds the height settled.
    if (contentHeight != old) {
        InvalidateIntrinsicContentSize();
        // The row grows or shrinks in the same pass (and the same animation, if one runs).
        if (auto super = Superview()) {
            super->SetNeedsLayout();
            super->LayoutIfNeeded();
        }
    }
}

void ExpressionView::PlaceOffscreen(ExpressionLabel* label) {
    if (!label) {
        if (Labels.empty()) return;
        label = Labels.back().get();
    }
    const gfx::Rect frame = Frame();
    // A view that has no real height yet counts as 30 high. With a frame 300 wide and 0 high, a
    // 40x20 label waits at x 350, y 10.
    double bottom = frame.Height() < 10 ? 30 : frame.Height();
    gfx::Size size = label->Frame().size;
    label->SetFrame({frame.Width() + 50, bottom - size.height, size.width, size.height});
    SetNeedsLayout();
}

void ExpressionView::PlaceAllOffscreen() {
    for (const auto& label : Labels) PlaceOffscreen(label.get());
}

void ExpressionView::Insert(std::shared_ptr<ExpressionLabel> label, int64_t index) {
    // Any other index must be at most Labels.size(), which is also the end.
    if (index < 0) index = static_cast<int64_t>(Labels.size());
    Labels.insert(Labels.begin() + index, label);
    AddSubview(label);
    PlaceOffscreen(label.get());
}

void ExpressionView::Remove(int64_t index) {
    // Unlike in Insert, a negative index does not mean the end: it has to name an existing label.
    // The local pointer keeps the label alive after the erase.
    std::shared_ptr<ExpressionLabel> label = Labels[static_cast<size_t>(index)];
    Labels.erase(Labels.begin() + index);
    SetNeedsLayout();
    const double x = Frame().Width() + 50;
    // The label has left Labels, so the others close up at the next layout, but it stays a subview
    // until it has slid out.
    ui::Animator::Animate(
        0.3,
        [&label, x] {
            gfx::Size size = label->Frame().size;
            label->SetFrame({x, size.height, size.width, size.height});
        },
        core::BindWeak(label, [](ExpressionLabel& l, bool) { l.RemoveFromSuperview(); }));
}

void ExpressionView::ApplyThemeSelf(const std::string& /*theme*/) {
    SetBackgroundColor(ui::Color::Clear());
}

void ExpressionView::ApplyNewSizes() {
    // Only the row spacing is read again; the labels refit themselves on the same notification.
    vSpacing = layout::Sizing::Get("TapeItemViewSpacing");
    InvalidateIntrinsicContentSize();
    SetNeedsLayout();
}

}  // namespace tape
