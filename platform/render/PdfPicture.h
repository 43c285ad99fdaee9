#pragma once

#include <optional>
#include <string>

#include "platform/render/Rect.h"
#include "platform/render/Size.h"

namespace gfx {

class Bitmap;

// A one-page PDF showing one bitmap, written here rather than through Cairo's PDF surface, which
// deflates an image's pixels on one thread at a level of its own: a page-sized picture spent most
// of its export there. The pixels go in as an 8-bit RGB image (straight colour, as Cairo writes
// them) with an 8-bit soft mask for their alpha unless every pixel is opaque; both are deflated
// in bands of rows on a few threads, joined into one stream.
class PdfPicture {
  public:
    // The bytes of a PDF whose one page is `page` points and shows `picture` stretched over
    // `rect` (points from the page's top left, as a canvas draws). A null, invalid or empty
    // picture gives a blank page. nullopt when compressing fails.
    static std::optional<std::string> Write(Size page, const Bitmap* picture, const Rect& rect);
};

}  // namespace gfx
