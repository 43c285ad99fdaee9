#pragma once

#include <vector>

#include "platform/widgetkit/ReloadPolicy.h"

namespace wk {

// A provider's answer: entries in date order (each has a `date` member) and when to ask again.
template <typename Entry>
struct Timeline {
    std::vector<Entry> entries;
    ReloadPolicy policy;
};

}  // namespace wk
