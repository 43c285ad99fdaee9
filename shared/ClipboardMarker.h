#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace shared {

// The "just copied" marker the two clipboard intents leave in the app group's defaults: written
// (or removed, for an absent position), a timeline reload requested, and the key removed again
// one second later on the main queue without another reload.
class ClipboardMarker {
  public:
    static constexpr double kLifetime = 1.0;

    // False when the suite cannot be opened (nothing written, nothing requested or scheduled).
    static bool Place(const char* key, std::optional<std::int64_t> position);
};

}  // namespace shared
