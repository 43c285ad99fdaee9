#pragma once

#include <string_view>
#include <vector>

#include "platform/widgetkit/WidgetConfiguration.h"

namespace wk {

// The widgets a program offers, in gallery order.
template <typename Entry>
struct WidgetBundle {
    std::vector<WidgetConfiguration<Entry>> widgets;

    const WidgetConfiguration<Entry>* Find(std::string_view kind) const {
        for (const auto& w : widgets)
            if (w.kind == kind) return &w;
        return nullptr;
    }
};

}  // namespace wk
