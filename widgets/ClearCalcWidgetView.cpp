/*
 * Builds a fixed face in two steps: Content stacks a white "AC" over the accessory backdrop,
 * stretched to fill the slot, and Body adds a clear background and the tap link.
 */
#include "widgets/ClearCalcWidgetView.h"

#include "platform/core/Localization.h"
#include "widgets/WidgetBackground.h"

namespace widgets {

using wk::View;

View ClearCalcWidgetView::Content() {
    return View::ZStack(
        {View::AccessoryBackground(),
         View::VStack({View::Text(core::Localization::Tr("AC"),
                                  gfx::Font::System(24, gfx::Font::Weight::kSemibold),
                                  gfx::Color::White(1))})
             .MaxFrame(View::kInfinity, View::kInfinity)});
}

View ClearCalcWidgetView::Body() const {
    return WidgetBackground(Content(), gfx::Color::Clear()).WidgetUrl(kUrl);
}

}  // namespace widgets
