/*
 * Decides by the first file item found; an empty list gives false.
 */
#include "app/export/ActivityItemsContainURL.h"

#include <algorithm>

namespace exports {

bool ActivityItemsContainURL(const std::vector<share::ActivityItem>& items) {
    return std::any_of(items.begin(), items.end(), [](const auto& i) { return i.IsFile(); });
}

}  // namespace exports
