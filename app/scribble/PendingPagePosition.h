#pragma once

#include <cstdint>

namespace scribble {

// The page to show when the page strip is made: the position the state file held at launch
// (0 without one). Process-wide, main thread only.
extern int64_t PendingPagePosition;

}  // namespace scribble
