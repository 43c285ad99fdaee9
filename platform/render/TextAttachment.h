#pragma once

#include <memory>
#include <optional>

#include "platform/render/Color.h"
#include "platform/render/Rect.h"

typedef struct _cairo cairo_t;
typedef struct _PangoAttrShape PangoAttrShape;

namespace gfx {

class Image;

// An image inline in text. `bounds` is relative to the baseline: y is negative above it (a
// symbol sitting on the baseline at cap height c has bounds {0, -c, w, c}).
struct TextAttachment {
    std::shared_ptr<Image> image;  // may be null: takes its room, draws nothing
    Rect bounds;
    std::optional<Color> tint;  // filled in from the run's colour when laid out

    // Pango shape renderer that draws attachments (installed on the shared text context).
    static void RenderShape(cairo_t* cr, PangoAttrShape* attr, int doPath, void* data);
};

}  // namespace gfx
