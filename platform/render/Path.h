#pragma once

#include <vector>

#include "platform/render/Point.h"
#include "platform/render/Rect.h"

typedef struct _cairo cairo_t;

namespace gfx {

// A vector path in points, kept as elements so it can be reversed, appended, compared and
// replayed into any Cairo context.
class Path {
  public:
    enum class Op { kMove, kLine, kCurve, kClose };
    struct Element {
        Op op;
        Point p[3];
        friend bool operator==(const Element&, const Element&) = default;
    };
    enum class FillRule { kNonZero, kEvenOdd };

    static Path FromRect(const Rect& r);
    // Circular corners; the radius is clamped to half the shorter side.
    static Path FromRoundedRect(const Rect& r, double radius);
    static Path FromOval(const Rect& r);

    void MoveTo(Point p);
    void LineTo(Point p);
    void CurveTo(Point c1, Point c2, Point end);
    // Arc about centre from angle a0 to a1 (radians, y down), as cubic curves.
    void AddArc(Point centre, double radius, double a0, double a1, bool clockwise);
    void Close();
    void Append(const Path& other);
    // Same outline, every subpath walked the other way (for non-zero-winding holes).
    Path Reversed() const;

    bool IsEmpty() const { return elements_.empty(); }
    const std::vector<Element>& Elements() const { return elements_; }
    Rect Bounds() const;
    // Whether the path encloses anything at all (a zero-area path draws nothing when filled).
    bool HasArea() const;
    bool Contains(Point p) const;
    // A rectangle inside `within` that the filled path covers whole, or an empty one. Found for
    // a path whose first subpath is an upright rectangle: the part of it clear of every later
    // subpath's bounds (each cut off on the side that keeps most), whatever the fill rule.
    Rect InnerRect(const Rect& within) const;

    FillRule GetFillRule() const { return fillRule_; }
    void SetFillRule(FillRule rule) { fillRule_ = rule; }

    // Adds the path to the context's current path and sets the context's fill rule to its own.
    void Replay(cairo_t* cr) const;
    Path Translated(double dx, double dy) const;
    // Every point scaled about the origin.
    Path Scaled(double sx, double sy) const;
    // Whether `a` and `b` have the same elements in the same order and fill rule (a rounded
    // rectangle at two sizes), so that Lerp moves each point from one to the other.
    static bool Lerpable(const Path& a, const Path& b);
    // The path a fraction `t` of the way from `a` to `b`, each point moved along a straight line;
    // `b` when they are not Lerpable.
    static Path Lerp(const Path& a, const Path& b, double t);

    friend bool operator==(const Path& a, const Path& b) {
        return a.fillRule_ == b.fillRule_ && a.elements_ == b.elements_;
    }

  private:
    std::vector<Element> elements_;
    FillRule fillRule_ = FillRule::kNonZero;
};

}  // namespace gfx
