/*
 * Gathers the four widget configurations into one bundle, which the request parser and the widget
 * window search by kind.
 */
#include "widgets/SumfieldWidgetsBundle.h"

#include "widgets/ClearCalcWidget.h"
#include "widgets/LastCalculationWidget.h"
#include "widgets/MemoryWidget.h"
#include "widgets/OpenCalcWidget.h"

namespace widgets {

wk::WidgetBundle<SimpleEntry> SumfieldWidgetsBundle::Make() {
    return {{LastCalculationWidget::Configuration(), MemoryWidget::Configuration(),
             OpenCalcWidget::Configuration(), ClearCalcWidget::Configuration()}};
}

}  // namespace widgets
