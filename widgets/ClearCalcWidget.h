#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The widget's configuration: kind, names, families and face.
class ClearCalcWidget {
  public:
    static constexpr const char* kind = "ClearCalculatorWidget";
    static wk::WidgetConfiguration<SimpleEntry> Configuration();
};

}  // namespace widgets
