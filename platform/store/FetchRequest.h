#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/store/Predicate.h"

namespace store {

// No order is promised: objects are found by what the predicate says of them.
struct FetchRequest {
    std::string entity;
    Predicate predicate;
    std::optional<size_t> limit;
    // The attributes read now; none: all of them. The others are read on first access.
    std::optional<std::vector<std::string>> attributes;
};

}  // namespace store
