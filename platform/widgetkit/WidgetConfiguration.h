#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/widgetkit/Environment.h"
#include "platform/widgetkit/Family.h"
#include "platform/widgetkit/View.h"

namespace wk {

// One widget as the gallery offers it: its kind, what the user reads about it, where it can be
// placed and how an entry becomes a view.
template <typename Entry>
struct WidgetConfiguration {
    std::string kind;
    std::string displayName;
    std::string description;
    std::vector<Family> families;  // in the order offered
    bool contentMarginsDisabled = false;
    std::function<View(const Entry&, const Environment&)> content;

    bool Supports(Family family) const {
        for (Family f : families)
            if (f == family) return true;
        return false;
    }
};

}  // namespace wk
