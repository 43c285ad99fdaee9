/*
 * Lays out a tree of views and either draws it or lists what it shows. Measuring goes down the
 * tree with a proposed size and comes back with the size each view takes. Placing then gives each
 * view a frame, measuring children again in the room really granted, and builds a tree of Placed
 * nodes. DrawPlaced and Collect both walk that tree, so a dump describes the same layout that is
 * drawn. Of the environment, only the family and the scale are read here.
 */
#include "platform/widgetkit/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/render/AttributedString.h"
#include "platform/render/TextAttachment.h"
#include "platform/render/TextLayout.h"

namespace wk {
namespace {

using Kind = View::Kind;
// An infinite proposal means no limit on that axis: a text answers with its natural width, while a
// shape, having nothing to fill, answers 0.
constexpr double kInf = View::kInfinity;
// The spacing a stack puts between two neighbours that are not spacers, unless told otherwise.
constexpr double kDefaultSpacing = 8;
constexpr double kLeastAlpha = 1.0 / 65535;

// Turns a proposal into a length that can be occupied: negative, infinite and NaN values all
// become 0.
double Finite(double v) {
    return std::isfinite(v) ? std::max(v, 0.0) : 0;
}

// Along, Across and MakeSize let one stack algorithm serve both directions. For a vertical stack,
// along is the height and across is the width.
double Along(gfx::Size s, bool vertical) {
    return vertical ? s.height : s.width;
}
double Across(gfx::Size s, bool vertical) {
    return vertical ? s.width : s.height;
}
// Takes the length along the stack first: MakeSize(50, 20, true) is 20 wide and 50 high.
gfx::Size MakeSize(double along, double across, bool vertical) {
    return vertical ? gfx::Size{across, along} : gfx::Size{along, across};
}

// --- Text ---------------------------------------------------------------------------------------

std::unique_ptr<gfx::TextLayout> MakeTextLayout(const View::Node& n,
                                                const std::vector<TextRun>& runs, double width,
                                                double scale) {
    gfx::AttributedString text;
    for (const TextRun& r : runs) {
        gfx::AttributedString::Attributes a;
        a.font = r.font;
        a.color = r.color;
        // Pango reads an alpha of 0 as "not set" (opaque); the least it takes is invisible too.
        a.color->a = std::max(a.color->a, kLeastAlpha);
        if (r.symbol) {
            // Sized to the run's font and centred on its capital letters.
            gfx::Size is = r.symbol->GetSize();
            double h = r.font.PointSize();
            // Keeps the image's proportions: a 20 by 10 symbol in a 17-point font becomes 34 wide
            // and 17 high. A symbol without height is made square.
            double w = is.height > 0 ? h * is.width / is.height : h;
            // With a cap height of 12 and a point size of 17, the box runs from -14.5 to 2.5
            // around the baseline, so its middle is at -6, half the cap height up.
            double cap = r.font.CapHeight();
            auto piece = gfx::AttributedString::WithAttachment(
                {r.symbol, gfx::Rect{0, -cap / 2 - h / 2, w, h}, r.color});
            piece.SetAttributes(0, piece.Length(), a);
            text.Append(piece);
        } else {
            text.Append(r.text, a);
        }
    }
    // An empty text still needs a font and a colour for its layout, so it falls back to fixed
    // ones.
    gfx::Font font = runs.empty() ? gfx::Font::System(17) : runs.front().font;
    gfx::Color color = runs.empty() ? gfx::Color::Black() : runs.front().color;
    auto layout = std::make_unique<gfx::TextLayout>(std::move(text), font, color);
    layout->SetFontScale(scale);
    // An infinite width is passed as 0, so a finite one is held to at least 0.01 to stay distinct
    // from it.
    layout->SetWidth(std::isfinite(width) ? std::max(width, 0.01) : 0);
    if (n.text.lineLimit == 1) {
        layout->SetMaxLines(1);
        layout->SetTruncation(gfx::TextLayout::Truncation::kTail);
    } else {
        // A line limit of 0 or less sets no maximum, and the text wraps freely.
        if (n.text.lineLimit > 1) layout->SetMaxLines(n.text.lineLimit);
        switch (n.text.multilineAlignment) {
            case Alignment::Horizontal::kLeading:
                layout->SetAlignment(gfx::TextLayout::Alignment::kLeft);
                break;
            case Alignment::Horizontal::kCenter:
                layout->SetAlignment(gfx::TextLayout::Alignment::kCenter);
                break;
            case Alignment::Horizontal::kTrailing:
                layout->SetAlignment(gfx::TextLayout::Alignment::kRight);
                break;
        }
    }
    return layout;
}

// The font scale a one-line text takes to fit `width`, within its minimum scale factor.
double TextScale(const View::Node& n, const std::vector<TextRun>& runs, double width) {
    // Only a one-line text with a minimum factor below 1 shrinks, and only when the width is
    // limited. The tests also spare other texts the extra layout below.
    if (n.text.lineLimit != 1 || n.text.minimumScaleFactor >= 1 || !std::isfinite(width)) return 1;
    double natural = MakeTextLayout(n, runs, kInf, 1)->GetSize().width;
    if (natural <= width || natural <= 0) return 1;
    // A natural width of 200 in a room of 150 gives 0.75. In a room of 80 with a minimum of 0.5
    // the result is 0.5, and the text is still too wide, which FitText then notices as truncation.
    return std::max(n.text.minimumScaleFactor, width / natural);
}

// Code points; a continuation byte adds none.
int CharacterCount(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A text as laid out in `width`: its own runs at their scale or, when a one-line text is cut even
// at its minimum scale, the longest of its shorter forms that is not (its own runs, cut, when
// none is).
struct FittedText {
    std::vector<TextRun> runs;
    double scale = 1;
    std::shared_ptr<gfx::TextLayout> layout;
};

FittedText FitText(const View::Node& n, double width) {
    // Each form gets its own scale, so a shorter form may be drawn larger than the full text would
    // have been.
    auto fit = [&](const std::vector<TextRun>& runs) {
        const double scale = TextScale(n, runs, width);
        return FittedText{runs, scale, MakeTextLayout(n, runs, width, scale)};
    };
    FittedText own = fit(n.runs);
    if (!n.shorter || n.text.lineLimit != 1 || !std::isfinite(width) || !own.layout->IsTruncated())
        return own;
    // The first budget is one less than the full length, where a symbol counts as one character.
    int characters = 0;
    for (const TextRun& r : n.runs) characters += r.symbol ? 1 : CharacterCount(r.text);
    // Budgets go down one at a time, so the first form that fits is the longest. Each form tried
    // costs one or two text layouts, which makes long texts with many forms slow to fit.
    for (int budget = characters - 1; budget > 0; --budget) {
        std::optional<std::vector<TextRun>> form = n.shorter(budget);
        // A form may be missing for some budgets; the search goes on with the next smaller one.
        if (!form) continue;
        FittedText shorter = fit(*form);
        if (!shorter.layout->IsTruncated()) return shorter;
    }
    return own;
}

// A view with the frame it was given, and its children placed (offsets already applied).
struct Placed {
    // Held by value, because content built by a geometry view during placing has no other owner.
    View view;
    gfx::Rect frame;
    // For a background or a mask, the first child is the content and the second is the background
    // or the mask.
    std::vector<Placed> children;
    // Set by Place for each text view. DrawPlaced and Collect read it without a check, so a text
    // must not reach them any other way.
    std::optional<FittedText> text;  // what a text shows, laid out in its frame
};

gfx::Size MeasureText(const View::Node& n, gfx::Size p) {
    gfx::Size s = FitText(n, p.width).layout->GetSize();
    // The width never exceeds the proposal, but the height is not limited, so a wrapped text can
    // come out taller than its room.
    if (std::isfinite(p.width)) s.width = std::min(s.width, Finite(p.width));
    return s;
}

// --- Measuring ----------------------------------------------------------------------------------

gfx::Size MeasureView(const View& v, gfx::Size p);

// Tells LayoutStack whether a view takes whatever length it is offered on this axis. Such views
// are measured last, after the others have taken what they need.
bool IsFlexible(const View& v, bool vertical) {
    const View::Node& n = v.GetNode();
    switch (n.kind) {
        case Kind::kSpacer:
        case Kind::kGeometry:
        case Kind::kShape:
        case Kind::kAccessoryBackground:
            return true;
        case Kind::kEmpty:
        case Kind::kText:
            return false;
        case Kind::kVStack:
        case Kind::kHStack:
        case Kind::kZStack: {
            // A spacer stretches only along its own stack's axis.
            const bool spacersCount =
                n.kind == Kind::kZStack || (n.kind == Kind::kVStack) == vertical;
            return std::any_of(n.children.begin(), n.children.end(), [&](const View& c) {
                return c.GetKind() == Kind::kSpacer ? spacersCount : IsFlexible(c, vertical);
            });
        }
        case Kind::kFrame: {
            const auto& fixed = vertical ? n.height : n.width;
            const auto& max = vertical ? n.maxHeight : n.maxWidth;
            if (fixed) return false;
            // A finite maximum counts as not flexible, so such a frame is measured in the first
            // pass, where it can take up to its maximum.
            if (max) return std::isinf(*max);
            return IsFlexible(n.children[0], vertical);
        }
        default:
            // Modifiers follow their content, the first child. A flexible background or mask
            // therefore does not make the view flexible.
            return IsFlexible(n.children[0], vertical);
    }
}

struct StackLayout {
    std::vector<gfx::Size> sizes;
    std::vector<double> gaps;  // gaps[i]: before child i (gaps[0] = 0)
    gfx::Size size;
};

// Sizes the children in two passes. Take a horizontal stack 300 wide with a text, a spacer of
// minimum 8 and a text, and no set spacing. The gaps are 0 because each touches the spacer. The
// first text is offered 292 and takes 100, the second is offered 192 and takes 60, and the spacer
// gets the remaining 140.
StackLayout LayoutStack(const View::Node& n, gfx::Size p) {
    const bool vertical = n.kind == Kind::kVStack;
    const size_t count = n.children.size();
    StackLayout out;
    out.sizes.resize(count);
    out.gaps.assign(count, 0);
    auto isSpacer = [&](size_t i) { return n.children[i].GetKind() == Kind::kSpacer; };
    double gaps = 0;
    for (size_t i = 1; i < count; ++i) {
        out.gaps[i] =
            n.spacing ? *n.spacing : (isSpacer(i - 1) || isSpacer(i) ? 0 : kDefaultSpacing);
        gaps += out.gaps[i];
    }
    const double across = Across(p, vertical);
    const double available = Along(p, vertical) - gaps;
    std::vector<bool> flexible(count);
    double spacerMinimum = 0;
    size_t flexibleCount = 0;
    for (size_t i = 0; i < count; ++i) {
        flexible[i] = IsFlexible(n.children[i], vertical);
        if (flexible[i]) ++flexibleCount;
        // Summed up front, so the first pass holds back the spacers' minimum lengths from the
        // other children.
        if (isSpacer(i)) spacerMinimum += n.children[i].GetNode().minLength;
    }
    // The less flexible children first, each offered what the others have not taken.
    double used = 0;
    for (size_t i = 0; i < count; ++i) {
        if (flexible[i]) continue;
        double offer =
            std::isinf(available) ? kInf : std::max(0.0, available - used - spacerMinimum);
        out.sizes[i] = MeasureView(n.children[i], MakeSize(offer, across, vertical));
        used += Along(out.sizes[i], vertical);
    }
    // The flexible ones share what is left equally.
    double pool = std::isinf(available) ? kInf : available - used;
    for (size_t i = 0; i < count; ++i) {
        if (!flexible[i]) continue;
        // The share is worked out anew for each child, so room that one leaves goes to the next.
        // With 90 for three children, the first is offered 30; if it takes 10, the other two get
        // 40 each.
        double share = std::isinf(pool) ? kInf : std::max(0.0, pool) / double(flexibleCount);
        if (isSpacer(i)) {
            double min = n.children[i].GetNode().minLength;
            // A spacer reports 0 across, so it never widens the stack. Without a limit along the
            // stack it shrinks to its minimum.
            out.sizes[i] = MakeSize(std::isinf(share) ? min : std::max(min, share), 0, vertical);
        } else {
            out.sizes[i] = MeasureView(n.children[i], MakeSize(share, across, vertical));
        }
        if (!std::isinf(pool)) pool -= Along(out.sizes[i], vertical);
        --flexibleCount;
    }
    double along = gaps, maxAcross = 0;
    for (const gfx::Size& s : out.sizes) {
        along += Along(s, vertical);
        maxAcross = std::max(maxAcross, Across(s, vertical));
    }
    // Negative spacing can bring the sum below 0, hence the clamp.
    out.size = MakeSize(std::max(along, 0.0), maxAcross, vertical);
    return out;
}

// Works out the room a frame offers its child. An infinite maximum leaves the proposal as it is,
// since min keeps the smaller value.
gfx::Size FrameProposal(const View::Node& n, gfx::Size p) {
    gfx::Size q = p;
    if (n.width) q.width = *n.width;
    if (n.height) q.height = *n.height;
    if (n.maxWidth) q.width = std::min(q.width, *n.maxWidth);
    if (n.maxHeight) q.height = std::min(q.height, *n.maxHeight);
    return q;
}

// Picks the frame's own length on one axis. A fixed length wins. With a maximum of 200, a proposal
// of 300 gives 200, and an infinite maximum gives the whole 300. Without a limit in the proposal,
// the child's length is used up to the maximum. The result can be smaller than the child, which
// then overflows the frame.
double FrameAxis(std::optional<double> fixed, std::optional<double> max, double proposal,
                 double child) {
    if (fixed) return std::max(*fixed, 0.0);
    if (max) return std::isfinite(proposal) ? std::min(proposal, *max) : std::min(child, *max);
    return child;
}

// Answers the size a view takes for a proposal, without placing anything. It must agree with Place
// for each kind, because parents position children by the sizes given here.
gfx::Size MeasureView(const View& v, gfx::Size p) {
    const View::Node& n = v.GetNode();
    switch (n.kind) {
        case Kind::kEmpty:
            return {};
        case Kind::kVStack:
        case Kind::kHStack:
            return LayoutStack(n, p).size;
        case Kind::kZStack: {
            gfx::Size s;
            // Each child gets the full proposal, and the stack is as large as the widest and the
            // tallest of them.
            for (const View& c : n.children) {
                gfx::Size cs = MeasureView(c, p);
                s.width = std::max(s.width, cs.width);
                s.height = std::max(s.height, cs.height);
            }
            return s;
        }
        case Kind::kSpacer:
            // Reached for a spacer outside a vertical or horizontal stack, since LayoutStack sizes
            // its own spacers. It then fills both axes.
            return {std::isfinite(p.width) ? Finite(p.width) : n.minLength,
                    std::isfinite(p.height) ? Finite(p.height) : n.minLength};
        case Kind::kGeometry:
        case Kind::kShape:
        case Kind::kAccessoryBackground:
            // A geometry view answers without building its content, which Place does once the
            // final size is known.
            return {Finite(p.width), Finite(p.height)};
        case Kind::kText:
            return MeasureText(n, p);
        case Kind::kFrame: {
            gfx::Size c = MeasureView(n.children[0], FrameProposal(n, p));
            return {FrameAxis(n.width, n.maxWidth, p.width, c.width),
                    FrameAxis(n.height, n.maxHeight, p.height, c.height)};
        }
        case Kind::kPadding: {
            const gfx::Insets& in = n.insets;
            // With 16 on each edge, a proposal of 100 by 40 leaves 68 by 8 for the child. An
            // infinite proposal stays infinite.
            gfx::Size inner{std::max(0.0, p.width - in.left - in.right),
                            std::max(0.0, p.height - in.top - in.bottom)};
            gfx::Size c = MeasureView(n.children[0], inner);
            return {std::max(0.0, c.width + in.left + in.right),
                    std::max(0.0, c.height + in.top + in.bottom)};
        }
        default:
            // The remaining kinds, such as offset, clip, background and mask, are exactly as large
            // as their first child.
            return MeasureView(n.children[0], p);
    }
}

// --- Placing ------------------------------------------------------------------------------------

double AlignH(Alignment::Horizontal a, double x, double room, double size) {
    switch (a) {
        case Alignment::Horizontal::kLeading:
            return x;
        case Alignment::Horizontal::kCenter:
            // With x 10, room 100 and size 40 the result is 40. A child larger than the room gets
            // a negative offset and sticks out equally on both sides.
            return x + (room - size) / 2;
        case Alignment::Horizontal::kTrailing:
            return x + room - size;
    }
    return x;
}

double AlignV(Alignment::Vertical a, double y, double room, double size) {
    switch (a) {
        case Alignment::Vertical::kTop:
            return y;
        case Alignment::Vertical::kCenter:
            return y + (room - size) / 2;
        case Alignment::Vertical::kBottom:
            return y + room - size;
    }
    return y;
}

gfx::Rect Aligned(const gfx::Rect& r, gfx::Size s, Alignment a) {
    return {AlignH(a.horizontal, r.X(), r.Width(), s.width),
            AlignV(a.vertical, r.Y(), r.Height(), s.height), s.width, s.height};
}

// Gives the view the frame r and works out its children's frames from it, recursively. The frame
// is taken as it is; choosing its size is the caller's part.
Placed Place(const View& v, const gfx::Rect& r) {
    Placed out{v, r, {}, std::nullopt};
    const View::Node& n = v.GetNode();
    switch (n.kind) {
        case Kind::kEmpty:
        case Kind::kSpacer:
        case Kind::kShape:
        case Kind::kAccessoryBackground:
            break;
        case Kind::kText:
            // Fitted to the width of the frame, and kept so that drawing and inspection use one
            // and the same layout.
            out.text = FitText(n, r.Width());
            break;
        case Kind::kVStack:
        case Kind::kHStack: {
            const bool vertical = n.kind == Kind::kVStack;
            // Laid out again in the size granted, which can differ from the one first proposed, so
            // flexible children share the real room.
            StackLayout st = LayoutStack(n, r.size);
            // Children follow one another from the top or leading edge, so a stack that is too
            // long overflows at its far end.
            double pos = vertical ? r.Y() : r.X();
            for (size_t i = 0; i < n.children.size(); ++i) {
                pos += st.gaps[i];
                const gfx::Size& s = st.sizes[i];
                gfx::Rect cr =
                    vertical
                        ? gfx::Rect{AlignH(n.alignment.horizontal, r.X(), r.Width(), s.width), pos,
                                    s.width, s.height}
                        : gfx::Rect{pos, AlignV(n.alignment.vertical, r.Y(), r.Height(), s.height),
                                    s.width, s.height};
                out.children.push_back(Place(n.children[i], cr));
                pos += Along(s, vertical);
            }
            break;
        }
        case Kind::kZStack:
            for (const View& c : n.children)
                out.children.push_back(Place(c, Aligned(r, MeasureView(c, r.size), n.alignment)));
            break;
        case Kind::kGeometry: {
            // The content is built here, with the final size. It is placed at the frame's top left
            // corner in the size it asks for.
            View content = n.build(r.size);
            gfx::Size s = MeasureView(content, r.size);
            out.children.push_back(Place(content, {r.origin, s}));
            break;
        }
        case Kind::kFrame: {
            // Uses the same proposal rule as measuring, but with the granted size. The child keeps
            // its own size and is aligned inside the frame.
            gfx::Size c = MeasureView(n.children[0], FrameProposal(n, r.size));
            out.children.push_back(Place(n.children[0], Aligned(r, c, n.alignment)));
            break;
        }
        case Kind::kPadding: {
            gfx::Rect inner = r.Inset(n.insets);
            // Insets larger than the frame would give a negative size, so it stops at 0.
            inner.size.width = std::max(0.0, inner.size.width);
            inner.size.height = std::max(0.0, inner.size.height);
            out.children.push_back(Place(n.children[0], inner));
            break;
        }
        case Kind::kOffset:
            // Only the child moves. The view keeps its frame, so an offset does not push its
            // neighbours.
            out.children.push_back(Place(n.children[0], r.Offset(n.dx, n.dy)));
            break;
        case Kind::kBackground:
        case Kind::kMask:
            out.children.push_back(Place(n.children[0], r));
            // The second child is measured in the content's frame and centred there, since a
            // default Alignment is the centre. It never changes the size of the view.
            out.children.push_back(
                Place(n.children[1], Aligned(r, MeasureView(n.children[1], r.size), {})));
            break;
        case Kind::kClip:
        case Kind::kContainerBackground:
        case Kind::kUrl:
            out.children.push_back(Place(n.children[0], r));
            break;
    }
    return out;
}

// --- Drawing ------------------------------------------------------------------------------------

void DrawPlaced(const Placed& p, gfx::Canvas& canvas, const gfx::Rect& widget);

// The mask's luminance (over transparency: nothing) becomes the alpha the child shows through.
void DrawMasked(const Placed& p, gfx::Canvas& canvas, const gfx::Rect& widget) {
    const Placed& mask = p.children[1];
    const double s = canvas.DeviceScale();
    const gfx::Rect mr = mask.frame;
    // Rounded up to whole device pixels so the mask's last partial pixel is covered, and at least
    // 1 so that an empty frame still gives a bitmap.
    int pw = std::max(1, static_cast<int>(std::ceil(mr.Width() * s)));
    int ph = std::max(1, static_cast<int>(std::ceil(mr.Height() * s)));
    gfx::Bitmap bitmap(pw, ph, s);
    if (!bitmap.IsValid()) return;
    {
        // The block ends this canvas before the pixels are read below. The translation puts the
        // corner of the mask's frame at the bitmap's origin.
        gfx::Canvas mc(bitmap);
        mc.Translate(-mr.X(), -mr.Y());
        DrawPlaced(mask, mc, widget);
    }
    cairo_surface_t* surface = bitmap.Surface();
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // without them it may work with stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < ph; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < pw; ++x) {
            uint32_t px = row[x];
            // Premultiplied channels: their luminance already carries the pixel's own alpha.
            double r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            // The weights add up to 1, so opaque white gives 255 and black gives 0. Opaque green
            // gives 182, and white at half alpha, stored as 128 in each channel, gives 128.
            auto a = static_cast<uint32_t>(std::lround(0.2126 * r + 0.7152 * g + 0.0722 * b));
            a = std::min<uint32_t>(a, 255);
            // Writing the value into all four channels keeps the pixel valid as premultiplied
            // colour. cairo_mask reads only the alpha.
            row[x] = (a << 24) | (a << 16) | (a << 8) | a;
        }
    }
    cairo_surface_mark_dirty(surface);

    cairo_t* cr = canvas.Cairo();
    // The child is drawn into a group first, and the finished group becomes the source, so the
    // mask applies to it as a whole and not to each shape in turn.
    cairo_push_group(cr);
    DrawPlaced(p.children[0], canvas, widget);
    cairo_pop_group_to_source(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t m;
    // A pattern matrix leads from user space to the pattern. The translation acts first, then the
    // scale: at scale 2 with the mask at x 10, the point x 15 reads from x 10 of the mask.
    cairo_matrix_init_scale(&m, s, s);
    cairo_matrix_translate(&m, -mr.X(), -mr.Y());
    cairo_pattern_set_matrix(pattern, &m);
    // Outside the surface the pattern is transparent, so parts of the child beyond the mask's
    // frame are not shown.
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// Draws a placed view and what lies under it. Cases that return have dealt with their children
// themselves; those that break go on to the loop, which draws the children in order, later ones on
// top.
void DrawPlaced(const Placed& p, gfx::Canvas& canvas, const gfx::Rect& widget) {
    const View::Node& n = p.view.GetNode();
    switch (n.kind) {
        case Kind::kText:
            p.text->layout->Draw(canvas, p.frame.origin);
            return;
        case Kind::kShape:
            canvas.FillPath(n.shape.PathIn(p.frame), n.color);
            return;
        case Kind::kAccessoryBackground:
            canvas.FillRect(p.frame, gfx::Color::White(1, 0.2));
            return;
        case Kind::kContainerBackground:
            // Fills the whole widget and not the view's frame, so the colour also reaches under
            // the content margins. The child is then drawn over it.
            canvas.FillRect(widget, n.color);
            break;
        case Kind::kClip:
            canvas.Save();
            canvas.ClipPath(n.shape.PathIn(p.frame));
            DrawPlaced(p.children[0], canvas, widget);
            canvas.Restore();
            return;
        case Kind::kMask:
            DrawMasked(p, canvas, widget);
            return;
        case Kind::kBackground:
            // The background is the second child but is drawn first, so the content lies on top.
            DrawPlaced(p.children[1], canvas, widget);
            DrawPlaced(p.children[0], canvas, widget);
            return;
        default:
            break;
    }
    for (const Placed& c : p.children) DrawPlaced(c, canvas, widget);
}

// --- Inspection ---------------------------------------------------------------------------------

void Collect(const Placed& p, LayoutDump& d, const gfx::Rect& widget, bool inMask) {
    const View::Node& n = p.view.GetNode();
    LayoutDump::Item item;
    item.frame = p.frame;
    item.inMask = inMask;
    switch (n.kind) {
        case Kind::kText: {
            item.kind = "text";
            // Lists the runs of the form that was chosen in fitting, which may be shorter than the
            // view's own. Sizes include the scale: 20 points at 0.75 are listed as 15.
            for (const TextRun& r : p.text->runs) {
                LayoutDump::Run run{
                    r.symbol ? r.symbol->Name() : r.text, r.font.PointSize() * p.text->scale,
                    static_cast<int>(r.font.GetWeight()), r.color, r.symbol != nullptr};
                if (!r.symbol) item.text += r.text;
                item.runs.push_back(std::move(run));
            }
            const auto& layout = p.text->layout;
            item.lines = layout->LineCount();
            item.truncated = layout->IsTruncated();
            d.items.push_back(std::move(item));
            return;
        }
        case Kind::kShape:
            item.kind = n.shape.kind == Shape::Kind::kCircle      ? "circle"
                        : n.shape.kind == Shape::Kind::kRectangle ? "rectangle"
                                                                  : "roundedRectangle";
            item.color = n.color;
            d.items.push_back(std::move(item));
            return;
        case Kind::kAccessoryBackground:
            item.kind = "accessoryBackground";
            item.color = gfx::Color::White(1, 0.2);
            d.items.push_back(std::move(item));
            return;
        case Kind::kContainerBackground:
            item.kind = "containerBackground";
            item.frame = widget;
            item.color = n.color;
            d.items.push_back(std::move(item));
            break;
        case Kind::kUrl:
            // The first URL that is not empty stays. A view is visited before its children, so of
            // two nested URLs the outer one wins.
            if (d.url.empty()) d.url = n.url;
            break;
        case Kind::kBackground:
            // The same order as in drawing: background first, then content.
            Collect(p.children[1], d, widget, inMask);
            Collect(p.children[0], d, widget, inMask);
            return;
        case Kind::kMask:
            Collect(p.children[0], d, widget, inMask);
            // From here down each item is marked as part of a mask, including those in masks
            // nested deeper.
            Collect(p.children[1], d, widget, true);
            return;
        default:
            break;
    }
    for (const Placed& c : p.children) Collect(c, d, widget, inMask);
}

// Centres the root inside the margins. With a 170 by 170 widget and margins of 16 the content area
// is 138 by 138, and a root of 100 by 40 lands at x 35, y 65.
Placed PlaceRoot(const View& root, gfx::Size size, double margins) {
    gfx::Rect widget{0, 0, size.width, size.height};
    gfx::Rect content = widget.InsetBy(margins, margins);
    content.size.width = std::max(0.0, content.size.width);
    content.size.height = std::max(0.0, content.size.height);
    return Place(root, Aligned(content, MeasureView(root, content.size), {}));
}

}  // namespace

Renderer::Renderer(Environment env, gfx::Size size, bool contentMargins)
    : env_(env),
      size_{std::max(0.0, size.width), std::max(0.0, size.height)},
      margins_(contentMargins) {}

// Uses the proposal as given: neither the widget's size nor its margins play a part.
gfx::Size Renderer::Measure(const View& view, gfx::Size proposal) {
    return MeasureView(view, proposal);
}

LayoutDump Renderer::Dump(const View& root) const {
    LayoutDump d;
    Placed p = PlaceRoot(root, size_, margins_ ? FamilyMargins(env_.family) : 0);
    Collect(p, d, {0, 0, size_.width, size_.height}, false);
    return d;
}

void Renderer::Draw(const View& root, gfx::Canvas& canvas) const {
    gfx::Rect widget{0, 0, size_.width, size_.height};
    Placed p = PlaceRoot(root, size_, margins_ ? FamilyMargins(env_.family) : 0);
    // Save and Restore keep the family's clip from affecting what the caller draws next.
    canvas.Save();
    // The clip also shapes the container background, which is filled as a plain rectangle. The
    // rectangular accessory has no clip.
    switch (env_.family) {
        case Family::kAccessoryRectangular:
            break;
        case Family::kAccessoryCircular:
            canvas.ClipPath(Shape::Circle().PathIn(widget));
            break;
        default:
            canvas.ClipPath(Shape::RoundedRectangle(20).PathIn(widget));
            break;
    }
    DrawPlaced(p, canvas, widget);
    canvas.Restore();
}

std::unique_ptr<gfx::Bitmap> Renderer::Render(const View& root) const {
    // A scale of 0 or less is replaced by 1, so the pixel size stays meaningful. At scale 2, 170
    // points become 340 pixels.
    const double s = env_.scale > 0 ? env_.scale : 1;
    auto bitmap = std::make_unique<gfx::Bitmap>(
        std::max(1, static_cast<int>(std::ceil(size_.width * s))),
        std::max(1, static_cast<int>(std::ceil(size_.height * s))), s);
    // An invalid bitmap is returned without drawing, so callers must check IsValid and not just
    // for null.
    if (!bitmap->IsValid()) return bitmap;
    gfx::Canvas canvas(*bitmap);
    Draw(root, canvas);
    return bitmap;
}

}  // namespace wk
