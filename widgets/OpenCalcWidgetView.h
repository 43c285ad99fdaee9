#pragma once

#include "platform/widgetkit/Environment.h"
#include "platform/widgetkit/View.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The "Open Calculator" face: a calculator glyph whose operator signs are cut out of the
// lock screen's backdrop, with a white "=" on top. It reads neither entry nor family.
class OpenCalcWidgetView {
  public:
    OpenCalcWidgetView(const SimpleEntry& entry, wk::Environment env)
        : entry(entry), family(env.family) {}

    wk::View Body() const;
    // The three black signs on white, w × h: the mask of the backdrop.
    static wk::View GlyphOperators(double w, double h);
    static wk::View Glyph(double w, double h);

    SimpleEntry entry;
    wk::Family family;
};

}  // namespace widgets
