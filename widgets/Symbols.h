#pragma once

#include <memory>

#include "platform/render/Image.h"

namespace widgets {

// The symbol images the widgets draw inline in text.
class Symbols {
  public:
    // "arrow.right.circle.fill": the copy arrow.
    static std::shared_ptr<gfx::Image> CopyArrow();
};

}  // namespace widgets
