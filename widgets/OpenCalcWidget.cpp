/*
 * Configures the widget that opens the calculator: it comes in the circular accessory family only,
 * and its face is built by OpenCalcWidgetView from the entry and environment it is given.
 */
#include "widgets/OpenCalcWidget.h"

#include "platform/core/Localization.h"
#include "widgets/OpenCalcWidgetView.h"

namespace widgets {

wk::WidgetConfiguration<SimpleEntry> OpenCalcWidget::Configuration() {
    return {kind,
            core::Localization::Tr("Open Calculator", "Widget"),
            core::Localization::Tr("Have a quick access to the calculator.", "Widget"),
            {wk::Family::kAccessoryCircular},
            false,
            [](const SimpleEntry& e, const wk::Environment& env) {
                return OpenCalcWidgetView(e, env).Body();
            }};
}

}  // namespace widgets
