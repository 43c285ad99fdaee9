#pragma once

#include "platform/render/Color.h"
#include "platform/widgetkit/View.h"

namespace widgets {

// Every widget's background: the container background, under the content margins.
inline wk::View WidgetBackground(const wk::View& view, const gfx::Color& color) {
    return view.ContainerBackground(color);
}

}  // namespace widgets
