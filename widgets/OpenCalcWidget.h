#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The widget's configuration: kind, names, families and face.
class OpenCalcWidget {
  public:
    static constexpr const char* kind = "OpenCalcWidget";
    static wk::WidgetConfiguration<SimpleEntry> Configuration();
};

}  // namespace widgets
