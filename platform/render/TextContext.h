#pragma once

typedef struct _PangoContext PangoContext;

namespace gfx {

// The one Pango context all text is laid out with. Metrics are unhinted so that layout in points
// is the same at every pixel density. Main thread only, once made.
class TextContext {
  public:
    // Starts making the context on a thread of its own (the font configuration is read then,
    // some ten milliseconds), so the window's first text does not wait for it; call it early
    // in main.
    static void Preload();

    // The context, waiting for one being made (made here if none is).
    static PangoContext* Shared();
};

}  // namespace gfx
