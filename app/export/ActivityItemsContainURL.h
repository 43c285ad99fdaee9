#pragma once

#include <vector>

#include "platform/share/ActivityItem.h"

namespace exports {

// Whether the application's share activities can work with the items: at least one is a file.
bool ActivityItemsContainURL(const std::vector<share::ActivityItem>& items);

}  // namespace exports
