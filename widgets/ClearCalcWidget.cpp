/*
 * Offers the calculator shortcut for the circular accessory slot alone: the face callback builds a
 * ClearCalcWidgetView from the entry and environment it is given and returns its Body.
 */
#include "widgets/ClearCalcWidget.h"

#include "platform/core/Localization.h"
#include "widgets/ClearCalcWidgetView.h"

namespace widgets {

wk::WidgetConfiguration<SimpleEntry> ClearCalcWidget::Configuration() {
    return {
        kind,
        core::Localization::Tr("New Calculation", "Widget"),
        core::Localization::Tr("Swiftly open calculator and start a new calculation.", "Widget"),
        {wk::Family::kAccessoryCircular},
        false,
        [](const SimpleEntry& e, const wk::Environment& env) {
            return ClearCalcWidgetView(e, env).Body();
        }};
}

}  // namespace widgets
