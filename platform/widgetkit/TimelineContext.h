#pragma once

#include "platform/render/Size.h"
#include "platform/widgetkit/Family.h"

namespace wk {

// What a provider is told about the widget it provides for.
struct TimelineContext {
    Family family = Family::kSystemSmall;
    gfx::Size displaySize;
    bool isPreview = false;  // the gallery
};

}  // namespace wk
