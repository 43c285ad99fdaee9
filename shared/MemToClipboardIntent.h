#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/widgetkit/IntentDescription.h"

namespace shared {

// Copies one memory register, as the widgets show it ("mem_lines"), to the general pasteboard and
// marks it as just copied for about a second. Runs on the main thread: the system clipboard is
// touched there, and the delayed marker removal needs the main queue to keep running.
class MemToClipboardIntent {
  public:
    static const wk::IntentDescription& Description();

    std::optional<std::int64_t> memPos;

    // The copied line, or "" when the position names no line (the pasteboard is left alone then)
    // or the shared suite cannot be opened (nothing is marked or copied).
    std::string Perform() const;
};

}  // namespace shared
