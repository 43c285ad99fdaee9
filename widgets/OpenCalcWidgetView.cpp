#include "widgets/OpenCalcWidgetView.h"

#include "platform/core/Localization.h"
#include "widgets/WidgetBackground.h"

namespace widgets {

using wk::View;

namespace {

// A sign centred at P = (0.5 w, 0.47 h), then moved by (dx, dy).
View Sign(const char* text, double size, gfx::Color color, double w, double h, double dx,
          double dy) {
    View label = View::Text(core::Localization::Tr(text),
                            gfx::Font::System(size, gfx::Font::Weight::kSemibold), color);
    // A w × h layer centres the sign at (w/2, h/2); P lies 0.03 h above that.
    return View::ZStack({label.Offset(dx, 0.47 * h - 0.5 * h + dy)}).Frame(w, h);
}

struct Metrics {
    double c, a;
    explicit Metrics(double w) : c(w * 28 / 58), a(0.35 * w * 28 / 58) {}
};

}  // namespace

View OpenCalcWidgetView::GlyphOperators(double w, double h) {
    Metrics g(w);
    const gfx::Color black = gfx::Color::Black();
    return View::ZStack({Sign("+", g.c, black, w, h, -g.a, -g.a),
                         Sign("\u00F7", g.c, black, w, h, g.a, -g.a),
                         Sign("\u2A2F", 1.4 * g.c, black, w, h, -g.a, g.a - 0.2 * g.c)})
        .Frame(w, h)
        .Background(View::Color(gfx::Color::White(1)));
}

View OpenCalcWidgetView::Glyph(double w, double h) {
    Metrics g(w);
    return View::ZStack({View::AccessoryBackground().Mask(GlyphOperators(w, h)),
                         Sign("=", g.c, gfx::Color::White(1), w, h, g.a, g.a)});
}

View OpenCalcWidgetView::Body() const {
    return View::GeometryReader([](gfx::Size size) {
        return WidgetBackground(Glyph(size.width, size.height), gfx::Color::Clear());
    });
}

}  // namespace widgets
