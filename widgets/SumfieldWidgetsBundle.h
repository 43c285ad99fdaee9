#pragma once

#include "platform/widgetkit/WidgetBundle.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The program's widgets in gallery order: last calculation, memory, open calculator, new
// calculation. Names and descriptions are localized when the bundle is made.
class SumfieldWidgetsBundle {
  public:
    static wk::WidgetBundle<SimpleEntry> Make();
};

}  // namespace widgets
