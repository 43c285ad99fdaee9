/*
 * Edits the boundary list by a linear search on the identifier, keeping insertion order.
 */
#include "platform/ui/CollisionBehavior.h"

#include <algorithm>

namespace ui {

void CollisionBehavior::AddBoundary(const std::string& identifier, const gfx::Rect& rect) {
    // Erasing first keeps identifiers unique; a replaced boundary moves to the end of the list.
    RemoveBoundary(identifier);
    boundaries_.push_back({identifier, rect});
}

void CollisionBehavior::RemoveBoundary(const std::string& identifier) {
    boundaries_.erase(std::remove_if(boundaries_.begin(), boundaries_.end(),
                                     [&](const Boundary& b) { return b.identifier == identifier; }),
                      boundaries_.end());
}

}  // namespace ui
