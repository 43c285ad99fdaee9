#pragma once

#include "platform/widgetkit/Date.h"

namespace wk {

// When the host asks the provider for the next timeline.
struct ReloadPolicy {
    enum class Kind { kAfter, kAtEnd, kNever };
    Kind kind = Kind::kAtEnd;
    Date date = 0;  // kAfter only

    static ReloadPolicy After(Date date) { return {Kind::kAfter, date}; }
    static ReloadPolicy AtEnd() { return {Kind::kAtEnd, 0}; }
    static ReloadPolicy Never() { return {Kind::kNever, 0}; }
};

}  // namespace wk
