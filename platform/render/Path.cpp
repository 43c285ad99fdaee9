/*
 * Stores a path as a flat list of move, line, curve and close elements and derives shapes,
 * reversed and interpolated copies, bounds and covered rectangles from that list. Arcs are turned
 * into cubic curves when added, so the other methods handle only the four element kinds. Cairo is
 * reached through Replay, which Contains also uses, on a scratch context of its own, to hit-test a
 * point.
 */
#include "platform/render/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gfx {

// Walks the corners clockwise on screen (y down), as the rounded rectangle and the oval do, so
// appending a Reversed shape inside another cuts a hole under the non-zero rule.
Path Path::FromRect(const Rect& r) {
    Path p;
    p.MoveTo(r.origin);
    p.LineTo({r.MaxX(), r.MinY()});
    p.LineTo({r.MaxX(), r.MaxY()});
    p.LineTo({r.MinX(), r.MaxY()});
    p.Close();
    return p;
}

Path Path::FromRoundedRect(const Rect& r, double radius) {
    // A 100 × 20 rectangle asked for radius 50 gets 10, which makes its short ends half circles.
    radius = std::clamp(radius, 0.0, std::min(r.Width(), r.Height()) / 2);
    // The plain rectangle has fewer elements than a rounded one, so the two are not Lerpable.
    if (radius <= 0) return FromRect(r);
    Path p;
    const double pi = M_PI;
    p.MoveTo({r.MinX() + radius, r.MinY()});
    p.LineTo({r.MaxX() - radius, r.MinY()});
    p.AddArc({r.MaxX() - radius, r.MinY() + radius}, radius, -pi / 2, 0, true);
    p.LineTo({r.MaxX(), r.MaxY() - radius});
    p.AddArc({r.MaxX() - radius, r.MaxY() - radius}, radius, 0, pi / 2, true);
    p.LineTo({r.MinX() + radius, r.MaxY()});
    p.AddArc({r.MinX() + radius, r.MaxY() - radius}, radius, pi / 2, pi, true);
    p.LineTo({r.MinX(), r.MinY() + radius});
    p.AddArc({r.MinX() + radius, r.MinY() + radius}, radius, pi, 3 * pi / 2, true);
    p.Close();
    return p;
}

Path Path::FromOval(const Rect& r) {
    Path p;
    double rx = r.Width() / 2, ry = r.Height() / 2;
    if (rx <= 0 || ry <= 0) return p;
    // Unit circle scaled to the ellipse.
    Path unit;
    unit.MoveTo({1, 0});
    unit.AddArc({0, 0}, 1, 0, 2 * M_PI, true);
    unit.Close();
    for (auto e : unit.elements_) {
        // This also moves the point slots an element does not use; Replay and Bounds read only
        // those its op needs.
        for (auto& pt : e.p) pt = {r.MidX() + pt.x * rx, r.MidY() + pt.y * ry};
        p.elements_.push_back(e);
    }
    return p;
}

void Path::MoveTo(Point p) {
    elements_.push_back({Op::kMove, {p, {}, {}}});
}
void Path::LineTo(Point p) {
    elements_.push_back({Op::kLine, {p, {}, {}}});
}
void Path::CurveTo(Point c1, Point c2, Point end) {
    elements_.push_back({Op::kCurve, {c1, c2, end}});
}
void Path::Close() {
    elements_.push_back({Op::kClose, {}});
}

void Path::AddArc(Point c, double radius, double a0, double a1, bool clockwise) {
    // Clockwise in y-down coordinates means increasing angle.
    double sweep = a1 - a0;
    // Clockwise from 3π/2 to 0 is a difference of -3π/2, which becomes a quarter turn of π/2. At
    // most one full turn is added or taken away.
    if (clockwise && sweep < 0) sweep += 2 * M_PI;
    if (!clockwise && sweep > 0) sweep -= 2 * M_PI;
    // One curve per quarter turn or part of it: a sweep of π gives 2. The small tolerance keeps
    // rounding error from adding another curve, and a zero sweep still gets one.
    int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    double step = sweep / n;
    Point start{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    // An open subpath is joined to the arc by a straight line; after a close, or in an empty path,
    // the arc starts a subpath.
    if (elements_.empty() || elements_.back().op == Op::kClose) {
        MoveTo(start);
    } else {
        LineTo(start);
    }
    for (int i = 0; i < n; ++i) {
        double t0 = a0 + i * step, t1 = t0 + step;
        // Handle length as a fraction of the radius, about 0.552 for a quarter turn. It is
        // negative for an anticlockwise step, which turns the handles the right way round without
        // a separate case.
        double k = 4.0 / 3.0 * std::tan((t1 - t0) / 4);
        Point p0{c.x + radius * std::cos(t0), c.y + radius * std::sin(t0)};
        Point p3{c.x + radius * std::cos(t1), c.y + radius * std::sin(t1)};
        Point c1{p0.x - k * radius * std::sin(t0), p0.y + k * radius * std::cos(t0)};
        Point c2{p3.x + k * radius * std::sin(t1), p3.y - k * radius * std::cos(t1)};
        CurveTo(c1, c2, p3);
    }
}

// Only the elements are taken over; this path keeps its own fill rule.
void Path::Append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

// Handles one subpath at a time and keeps their order. Move A, line B, line C, close becomes move
// C, line B, line A, close.
Path Path::Reversed() const {
    Path out;
    out.fillRule_ = fillRule_;
    size_t i = 0;
    while (i < elements_.size()) {
        if (elements_[i].op != Op::kMove) {
            ++i;
            continue;
        }
        // One subpath: [i, j).
        size_t j = i + 1;
        bool closed = false;
        while (j < elements_.size() && elements_[j].op != Op::kMove) {
            if (elements_[j].op == Op::kClose) {
                closed = true;
                ++j;
                break;
            }
            ++j;
        }
        std::vector<Point> ends;  // end point of each drawing element
        // ends[0] is the subpath's start, so the n-th line or curve runs from ends[n - 1] to
        // ends[n].
        ends.push_back(elements_[i].p[0]);
        for (size_t k = i + 1; k < j; ++k) {
            const auto& e = elements_[k];
            if (e.op == Op::kLine) ends.push_back(e.p[0]);
            if (e.op == Op::kCurve) ends.push_back(e.p[2]);
        }
        out.MoveTo(ends.back());
        size_t idx = ends.size() - 1;
        for (size_t k = j; k-- > i + 1;) {
            const auto& e = elements_[k];
            if (e.op == Op::kLine) {
                out.LineTo(ends[idx - 1]);
                --idx;
            } else if (e.op == Op::kCurve) {
                // Walked backwards, a curve meets its second control point first, so the two swap.
                out.CurveTo(e.p[1], e.p[0], ends[idx - 1]);
                --idx;
            }
        }
        if (closed) out.Close();
        i = j;
    }
    return out;
}

// Control points count too, so the box can be larger than the curve but does not cut it off.
// InnerRect relies on this when it steers clear of later subpaths.
Rect Path::Bounds() const {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    bool any = false;
    for (const auto& e : elements_) {
        int n = e.op == Op::kCurve ? 3 : (e.op == Op::kClose ? 0 : 1);
        for (int k = 0; k < n; ++k) {
            x0 = std::min(x0, e.p[k].x);
            y0 = std::min(y0, e.p[k].y);
            x1 = std::max(x1, e.p[k].x);
            y1 = std::max(y1, e.p[k].y);
            any = true;
        }
    }
    if (!any) return Rect{};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool Path::HasArea() const {
    Rect b = Bounds();
    return b.Width() > 0 && b.Height() > 0;
}

// Made on first use and kept for the life of the process. One pixel is enough, as cairo_in_fill
// ignores the surface's size.
static cairo_t* ScratchContext() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    return cr;
}

bool Path::Contains(Point p) const {
    cairo_t* cr = ScratchContext();
    // Replay adds to the current path, so what is there must be cleared first. Replay also sets
    // the fill rule that the hit test follows.
    cairo_new_path(cr);
    Replay(cr);
    bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_new_path(cr);
    return inside;
}

Rect Path::InnerRect(const Rect& within) const {
    // The first subpath: straight edges through four corners, each edge upright.
    std::vector<Point> corners;
    size_t i = 0;
    for (; i < elements_.size(); ++i) {
        const Element& e = elements_[i];
        if (e.op == Op::kClose) {
            ++i;
            break;
        }
        if (e.op == Op::kCurve || (e.op == Op::kMove && i > 0)) return Rect{};
        if (corners.empty() || !(corners.back() == e.p[0])) corners.push_back(e.p[0]);
    }
    // A path that draws its last edge back to the start before closing lists that corner twice.
    if (corners.size() == 5 && corners.front() == corners.back()) corners.pop_back();
    if (corners.size() != 4) return Rect{};
    for (size_t k = 0; k < 4; ++k) {
        Point a = corners[k], b = corners[(k + 1) % 4];
        if (a.x != b.x && a.y != b.y) return Rect{};
    }
    Path first;
    first.elements_.assign(elements_.begin(), elements_.begin() + static_cast<long>(i));
    Rect inner = first.Bounds().Intersection(within);
    // Outside the later subpaths' bounds only the first one winds: it is filled there.
    while (i < elements_.size() && !inner.IsEmpty()) {
        Path later;
        do {
            later.elements_.push_back(elements_[i++]);
        } while (i < elements_.size() && elements_[i].op != Op::kMove);
        // One that goes on from where the first closed winds from its corner too.
        if (later.elements_.front().op != Op::kMove) return Rect{};
        Rect hole = later.Bounds();
        // The hole's box leaves four strips: left, right, above and below. For a 100 × 50 area
        // with a hole over x 10 to 30 and y 10 to 40, their areas are 500, 3500, 1000 and 1000, so
        // the right one is kept. If the hole covers the whole area, no strip is left, `inner`
        // becomes empty and the loop ends.
        if (!hole.Intersects(inner)) continue;
        Rect sides[] = {{inner.MinX(), inner.MinY(), hole.MinX() - inner.MinX(), inner.Height()},
                        {hole.MaxX(), inner.MinY(), inner.MaxX() - hole.MaxX(), inner.Height()},
                        {inner.MinX(), inner.MinY(), inner.Width(), hole.MinY() - inner.MinY()},
                        {inner.MinX(), hole.MaxY(), inner.Width(), inner.MaxY() - hole.MaxY()}};
        Rect best{};
        for (const Rect& side : sides)
            if (side.Width() > 0 && side.Height() > 0 &&
                side.Width() * side.Height() > best.Width() * best.Height())
                best = side;
        inner = best;
    }
    return inner;
}

void Path::Replay(cairo_t* cr) const {
    cairo_set_fill_rule(
        cr, fillRule_ == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    for (const auto& e : elements_) {
        switch (e.op) {
            case Op::kMove:
                cairo_move_to(cr, e.p[0].x, e.p[0].y);
                break;
            case Op::kLine:
                cairo_line_to(cr, e.p[0].x, e.p[0].y);
                break;
            case Op::kCurve:
                cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
                break;
            // Cairo's current point returns to the subpath's start, so a line right after a close
            // continues from there.
            case Op::kClose:
                cairo_close_path(cr);
                break;
        }
    }
}

Path Path::Translated(double dx, double dy) const {
    Path out = *this;
    for (auto& e : out.elements_)
        for (auto& pt : e.p) pt = {pt.x + dx, pt.y + dy};
    return out;
}

bool Path::Lerpable(const Path& a, const Path& b) {
    if (a.fillRule_ != b.fillRule_ || a.elements_.size() != b.elements_.size()) return false;
    for (size_t i = 0; i < a.elements_.size(); ++i)
        if (a.elements_[i].op != b.elements_[i].op) return false;
    return true;
}

// `t` is not clamped: from x 10 to 30, 0.25 gives 15 and 1.5 overshoots to 40.
Path Path::Lerp(const Path& a, const Path& b, double t) {
    if (!Lerpable(a, b)) return b;
    Path out = b;
    for (size_t i = 0; i < out.elements_.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            Point from = a.elements_[i].p[k], to = b.elements_[i].p[k];
            out.elements_[i].p[k] = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        }
    }
    return out;
}

// One negative factor mirrors the path and so flips its winding direction.
Path Path::Scaled(double sx, double sy) const {
    Path out = *this;
    for (auto& e : out.elements_)
        for (auto& pt : e.p) pt = {pt.x * sx, pt.y * sy};
    return out;
}

}  // namespace gfx
