#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/widgetkit/IntentDescription.h"

namespace shared {

// Copies a tape line's text, handed over by the widget, to the general pasteboard and marks its
// position (counted back from the newest line) as just copied for about a second. Main thread.
class LineToClipboardIntent {
  public:
    static const wk::IntentDescription& Description();

    std::optional<std::string> ln;
    std::optional<std::int64_t> pos;

    // `ln`, or "" when absent (the pasteboard is then cleared).
    std::string Perform() const;
};

}  // namespace shared
