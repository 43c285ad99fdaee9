#pragma once

namespace settings {

// Asks for a rating on every fifth confirmed tape clearing, at most once per application version
// ("TapeErasedCount" counts 0 to 4, "ReviewShownForVersion" holds the version last asked in).
class Review {
  public:
    Review() = delete;

    // One confirmed tape clearing.
    static void RequestIfDue();
};

}  // namespace settings
