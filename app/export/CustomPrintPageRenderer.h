#pragma once

#include "platform/render/PageRenderer.h"

namespace exports {

// Pages of the locale's default paper with text inset 508/7 points from every edge and no
// header or footer. The PDF export paginates the tape with it.
class CustomPrintPageRenderer : public gfx::PageRenderer {
  public:
    static constexpr double kInset = 508.0 / 7;

    CustomPrintPageRenderer();
};

}  // namespace exports
