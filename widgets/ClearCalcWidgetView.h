#pragma once

#include "platform/widgetkit/Environment.h"
#include "platform/widgetkit/View.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The "New Calculation" face: "AC" on the lock screen's backdrop; a tap starts a new
// calculation through the app's deep link. It reads neither entry nor family.
class ClearCalcWidgetView {
  public:
    static constexpr const char* kUrl = "sumvio://command.typed?type=C";

    ClearCalcWidgetView(const SimpleEntry& entry, wk::Environment env)
        : entry(entry), family(env.family) {}

    wk::View Body() const;
    static wk::View Content();

    SimpleEntry entry;
    wk::Family family;
};

}  // namespace widgets
