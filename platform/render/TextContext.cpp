#include "platform/render/TextContext.h"

#include <pango/pangocairo.h>

#include "platform/core/BackgroundValue.h"
#include "platform/render/Font.h"
#include "platform/render/TextAttachment.h"

namespace gfx {

namespace {

PangoContext* Make() {
    // A map of its own rather than the thread's default: the context is made on one thread
    // and used on another.
    PangoFontMap* map = pango_cairo_font_map_new();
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
    g_object_unref(map);
    // The system font's weights found and opened here too, not by the first labels.
    for (Font::Weight weight : {Font::Weight::kRegular, Font::Weight::kMedium,
                                Font::Weight::kSemibold, Font::Weight::kBold}) {
        PangoFontDescription* d = Font::System(100, weight).NewDescription();
        pango_font_metrics_unref(pango_context_get_metrics(c, d, nullptr));
        pango_font_description_free(d);
    }
    return c;
}

core::BackgroundValue<PangoContext*>& TheMaking() {
    static core::BackgroundValue<PangoContext*> making(Make);
    return making;
}

}  // namespace

void TextContext::Preload() {
    TheMaking().Start();
}

PangoContext* TextContext::Shared() {
    static PangoContext* ctx = TheMaking().Get();
    return ctx;
}

}  // namespace gfx
