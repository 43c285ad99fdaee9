#pragma once

#include "platform/render/Size.h"

namespace gfx {

// The paper documents are laid out on.
class Paper {
  public:
    // The process locale's paper (LC_PAPER), in points: A4 is 595.2 × 841.8, US Letter 612 × 792,
    // any other size is converted from millimetres. A4 when the locale names none.
    static Size Default();
};

}  // namespace gfx
