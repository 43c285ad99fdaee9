/*
 * Collects damage as a short list of pixel-aligned rectangles. Add aligns each new one, absorbs
 * those it meets and collapses the list when it grows too long. SetScale feeds the old rectangles
 * through Add again, while ClipTo trims and realigns them in place of the old list.
 */
#include "platform/ui/DamageRegion.h"

#include <cmath>

namespace ui {
namespace {

bool OverlapOrTouch(const gfx::Rect& a, const gfx::Rect& b) {
    // Inclusive comparisons make rectangles that share only an edge or a corner count.
    return a.MinX() <= b.MaxX() && b.MinX() <= a.MaxX() && a.MinY() <= b.MaxY() &&
           b.MinY() <= a.MaxY();
}

}  // namespace

gfx::Rect DamageRegion::Align(const gfx::Rect& r) const {
    // A rounding error must not leave a sliver of a pixel out.
    constexpr double kSlack = 1e-6;
    // At scale 2, x from 0.3 to 1.2 is 0.6 to 2.4 in pixels, which widens to 0 to 3, or 0 to 1.5
    // points. The slack keeps a right edge computed as 3.0000001 at 3, not 4.
    double x0 = std::floor(r.MinX() * scale_ + kSlack), y0 = std::floor(r.MinY() * scale_ + kSlack);
    double x1 = std::ceil(r.MaxX() * scale_ - kSlack), y1 = std::ceil(r.MaxY() * scale_ - kSlack);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0 / scale_, y0 / scale_, (x1 - x0) / scale_, (y1 - y0) / scale_};
}

void DamageRegion::SetScale(double scale) {
    if (scale <= 0 || scale == scale_) return;
    scale_ = scale;
    // Moved out first because Add writes to rects_ during the loop; on the new grid, old
    // neighbours may merge.
    std::vector<gfx::Rect> old = std::move(rects_);
    rects_.clear();
    for (const gfx::Rect& r : old) Add(r);
}

void DamageRegion::Add(const gfx::Rect& rect) {
    // A NaN or infinite value would spread through Union into the merged box.
    if (!std::isfinite(rect.X()) || !std::isfinite(rect.Y()) || !std::isfinite(rect.Width()) ||
        !std::isfinite(rect.Height()))
        return;
    gfx::Rect r = Align(rect);
    if (r.IsEmpty()) return;
    // Merging may make the box touch others: repeat until nothing more merges.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (!OverlapOrTouch(rects_[i], r)) continue;
            r = r.Union(rects_[i]);
            rects_.erase(rects_.begin() + static_cast<long>(i));
            merged = true;
            break;
        }
    }
    rects_.push_back(r);
    // The ninth separate rectangle triggers the collapse, leaving one box.
    if (rects_.size() > kMaxRects) {
        gfx::Rect box = Bounds();
        rects_.assign(1, box);
    }
}

void DamageRegion::ClipTo(const gfx::Rect& bounds) {
    std::vector<gfx::Rect> kept;
    for (const gfx::Rect& r : rects_) {
        gfx::Rect c = Align(r.Intersection(bounds));
        if (!c.IsEmpty()) kept.push_back(c);
    }
    rects_ = std::move(kept);
}

gfx::Rect DamageRegion::Bounds() const {
    gfx::Rect box;
    for (const gfx::Rect& r : rects_) box = box.Union(r);
    return box;
}

double DamageRegion::Area() const {
    double a = 0;
    // Add merges overlapping rectangles, so the plain sum does not count an area twice.
    for (const gfx::Rect& r : rects_) a += r.Width() * r.Height();
    return a;
}

}  // namespace ui
