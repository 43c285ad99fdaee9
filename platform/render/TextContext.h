#pragma once

typedef struct _PangoContext PangoContext;

namespace gfx {

// The one Pango context all text is laid out with. Metrics are unhinted so that layout in points
// is the same at every pixel density. Main thread only.
class TextContext {
  public:
    static PangoContext* Shared();
};

}  // namespace gfx
