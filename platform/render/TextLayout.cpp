#include "platform/render/TextLayout.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/TextContext.h"

namespace gfx {

namespace {

guint16 Channel(double v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

void Insert(PangoAttrList* list, PangoAttribute* a, size_t start, size_t end) {
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

gpointer CopyAttachment(gconstpointer data) {
    return new TextAttachment(*static_cast<const TextAttachment*>(data));
}

void FreeAttachment(gpointer data) {
    delete static_cast<TextAttachment*>(data);
}

PangoRectangle ToPango(const Rect& r) {
    return {static_cast<int>(std::lround(r.X() * PANGO_SCALE)),
            static_cast<int>(std::lround(r.Y() * PANGO_SCALE)),
            static_cast<int>(std::lround(r.Width() * PANGO_SCALE)),
            static_cast<int>(std::lround(r.Height() * PANGO_SCALE))};
}

}  // namespace

void TextAttachment::RenderShape(cairo_t* cr, PangoAttrShape* attr, int doPath, void*) {
    if (doPath || !attr->data) return;
    const auto* att = static_cast<const TextAttachment*>(attr->data);
    if (!att->image) return;
    double x, y;
    cairo_get_current_point(cr, &x, &y);
    // The current point is on the baseline; the bounds are relative to it.
    Canvas canvas(cr, 1.0);
    cairo_save(cr);
    att->image->Draw(
        canvas,
        Rect{x + att->bounds.X(), y + att->bounds.Y(), att->bounds.Width(), att->bounds.Height()},
        att->tint);
    cairo_restore(cr);
}

TextLayout::TextLayout(AttributedString text, Font defaultFont, Color defaultColor)
    : text_(std::move(text)), font_(std::move(defaultFont)), color_(defaultColor) {}

TextLayout::~TextLayout() {
    Discard();
}

void TextLayout::Discard() {
    if (!layout_) return;
    g_object_unref(layout_);
    layout_ = nullptr;
}

void TextLayout::SetWidth(double width) {
    Change(width_, width);
}
void TextLayout::SetMaxLines(int lines) {
    Change(maxLines_, lines);
}
void TextLayout::SetAlignment(Alignment alignment) {
    Change(alignment_, alignment);
}
void TextLayout::SetTruncation(Truncation truncation) {
    Change(truncation_, truncation);
}
void TextLayout::SetWrap(Wrap wrap) {
    Change(wrap_, wrap);
}
void TextLayout::SetFontScale(double scale) {
    Change(scale_, scale);
}

PangoLayout* TextLayout::Pango() {
    if (!layout_) Build();
    return layout_;
}

void TextLayout::Build() {
    layout_ = pango_layout_new(TextContext::Shared());
    pango_layout_set_text(layout_, text_.Text().c_str(), static_cast<int>(text_.Text().size()));
    PangoFontDescription* base = font_.WithSize(font_.PointSize() * scale_).NewDescription();
    pango_layout_set_font_description(layout_, base);
    pango_font_description_free(base);

    PangoAttrList* attrs = pango_attr_list_new();
    const size_t total = text_.Text().size();
    if (!font_.Features().empty())
        Insert(attrs, pango_attr_font_features_new(font_.FeatureString().c_str()), 0, total);
    for (const auto& run : text_.Runs()) {
        size_t b0 = text_.ByteOffset(run.start), b1 = text_.ByteOffset(run.start + run.length);
        const auto& a = run.attributes;
        if (a.font) {
            PangoFontDescription* d =
                a.font->WithSize(a.font->PointSize() * scale_).NewDescription();
            Insert(attrs, pango_attr_font_desc_new(d), b0, b1);
            pango_font_description_free(d);
            // A run font replaces the default font's features with its own.
            if (!a.font->Features().empty() || !font_.Features().empty())
                Insert(attrs, pango_attr_font_features_new(a.font->FeatureString().c_str()), b0,
                       b1);
        }
        if (a.color) {
            Insert(attrs,
                   pango_attr_foreground_new(Channel(a.color->r), Channel(a.color->g),
                                             Channel(a.color->b)),
                   b0, b1);
            Insert(attrs, pango_attr_foreground_alpha_new(Channel(a.color->a)), b0, b1);
        }
        if (a.kern)
            Insert(attrs,
                   pango_attr_letter_spacing_new(
                       static_cast<int>(std::lround(*a.kern * scale_ * PANGO_SCALE))),
                   b0, b1);
        if (a.background) {
            const Color& c = *a.background;
            Insert(attrs, pango_attr_background_new(Channel(c.r), Channel(c.g), Channel(c.b)), b0,
                   b1);
            Insert(attrs, pango_attr_background_alpha_new(Channel(c.a)), b0, b1);
        }
        if (a.underline)
            Insert(attrs,
                   pango_attr_underline_new(*a.underline ? PANGO_UNDERLINE_SINGLE
                                                         : PANGO_UNDERLINE_NONE),
                   b0, b1);
        if (a.attachment) {
            TextAttachment att = *a.attachment;
            att.bounds = Rect{att.bounds.X() * scale_, att.bounds.Y() * scale_,
                              att.bounds.Width() * scale_, att.bounds.Height() * scale_};
            if (!att.tint) att.tint = a.color ? *a.color : color_;
            PangoRectangle r = ToPango(att.bounds);
            Insert(attrs,
                   pango_attr_shape_new_with_data(&r, &r, new TextAttachment(att), CopyAttachment,
                                                  FreeAttachment),
                   b0, b1);
        }
    }
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);

    if (width_ > 0)
        pango_layout_set_width(layout_, static_cast<int>(std::lround(width_ * PANGO_SCALE)));
    pango_layout_set_wrap(layout_, wrap_ == Wrap::kChar ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    switch (alignment_) {
        case Alignment::kLeft:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
            break;
        case Alignment::kCenter:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
            break;
        case Alignment::kRight:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT);
            break;
        case Alignment::kJustified:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout_, TRUE);
            break;
    }
    PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
    switch (truncation_) {
        case Truncation::kNone:
            break;
        case Truncation::kHead:
            mode = PANGO_ELLIPSIZE_START;
            break;
        case Truncation::kMiddle:
            mode = PANGO_ELLIPSIZE_MIDDLE;
            break;
        case Truncation::kTail:
            mode = PANGO_ELLIPSIZE_END;
            break;
    }
    if (width_ > 0 && mode != PANGO_ELLIPSIZE_NONE) {
        pango_layout_set_ellipsize(layout_, mode);
        pango_layout_set_height(layout_, maxLines_ > 0 ? -maxLines_ : -1000000);
    }
}

Size TextLayout::GetSize() {
    PangoRectangle logical;
    pango_layout_get_extents(Pango(), nullptr, &logical);
    return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

int TextLayout::LineCount() {
    int n = pango_layout_get_line_count(Pango());
    return maxLines_ > 0 ? std::min(n, maxLines_) : n;
}

bool TextLayout::IsTruncated() {
    if (pango_layout_is_ellipsized(Pango())) return true;
    return maxLines_ > 0 && pango_layout_get_line_count(layout_) > maxLines_;
}

double TextLayout::FirstBaseline() {
    return pango_layout_get_baseline(Pango()) / double(PANGO_SCALE);
}

void TextLayout::Draw(Canvas& canvas, Point origin) {
    cairo_t* cr = canvas.Cairo();
    PangoLayout* layout = Pango();
    cairo_save(cr);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    if (maxLines_ > 0 && pango_layout_get_line_count(layout) > maxLines_) {
        // Lines past the limit (only possible without truncation) are not drawn.
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        int i = 0;
        do {
            if (i++ >= maxLines_) break;
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            int baseline = pango_layout_iter_get_baseline(it);
            PangoRectangle lr;
            pango_layout_iter_get_line_extents(it, nullptr, &lr);
            cairo_move_to(cr, origin.x + lr.x / double(PANGO_SCALE),
                          origin.y + baseline / double(PANGO_SCALE));
            pango_cairo_show_layout_line(cr, line);
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
    } else {
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, layout);
    }
    cairo_restore(cr);
}

}  // namespace gfx
