#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The widget's configuration: kind, names, families and face.
class MemoryWidget {
  public:
    static constexpr const char* kind = "MemoryWidget";
    static wk::WidgetConfiguration<SimpleEntry> Configuration();
};

}  // namespace widgets
