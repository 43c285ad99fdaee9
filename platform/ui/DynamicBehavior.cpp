#include "platform/ui/DynamicBehavior.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

DynamicBehavior::DynamicBehavior(const std::vector<std::shared_ptr<View>>& items)
    : items_(items.begin(), items.end()) {}

DynamicBehavior::~DynamicBehavior() = default;

bool DynamicBehavior::HasItem(const View& item) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const auto& w) { return w.lock().get() == &item; });
}

}  // namespace ui
