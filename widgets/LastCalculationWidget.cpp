/*
 * Describes the last-calculation widget for two accessory and three system families. The view
 * picks its layout from the environment, so a system family added here also needs a row count in
 * LastCalculationWidgetView::LinesCount, which otherwise gives 3.
 */
#include "widgets/LastCalculationWidget.h"

#include "platform/core/Localization.h"
#include "widgets/LastCalculationWidgetView.h"

namespace widgets {

wk::WidgetConfiguration<SimpleEntry> LastCalculationWidget::Configuration() {
    using wk::Family;
    return {kind,
            core::Localization::Tr("Last Calculation", "Widget"),
            core::Localization::Tr("Check your last calculation result.", "Widget"),
            {Family::kAccessoryCircular, Family::kAccessoryRectangular, Family::kSystemSmall,
             Family::kSystemMedium, Family::kSystemLarge},
            false,
            [](const SimpleEntry& e, const wk::Environment& env) {
                return LastCalculationWidgetView(e, env).Body();
            }};
}

}  // namespace widgets
