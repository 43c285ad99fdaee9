#include "platform/render/TextContext.h"

#include <pango/pangocairo.h>

#include "platform/render/TextAttachment.h"

namespace gfx {

PangoContext* TextContext::Shared() {
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        // From an image's options: glyphs go on whole pixels whatever the text is drawn on, so a
        // band recorded for drawing at once (gfx::BandPainter) shows them as an image does.
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_surface_get_font_options(image, opts);
        cairo_surface_destroy(image);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        // One point is one Cairo user unit.
        pango_cairo_context_set_resolution(c, 72);
        pango_context_set_round_glyph_positions(c, FALSE);
        pango_cairo_context_set_shape_renderer(c, TextAttachment::RenderShape, nullptr, nullptr);
        return c;
    }();
    return ctx;
}

}  // namespace gfx
