#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Size.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace gfx {

class Canvas;

// A PDF document made in memory, page by page:
//   gfx::PdfDocument pdf;
//   for (...) { gfx::Canvas& c = pdf.BeginPage({595.2, 841.8}); ... draw in points ... }
//   std::optional<std::string> bytes = pdf.Finish();   // nullopt: Cairo reported an error
class PdfDocument {
  public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Ends the page before and starts one of `size` points; the canvas draws on it until the
    // next BeginPage or Finish.
    Canvas& BeginPage(Size size);
    int PageCount() const { return pages_; }
    // Ends the last page and the document. The bytes, or nullopt when there is no page or the
    // surface reports an error after finishing.
    std::optional<std::string> Finish();

  private:
    void Close();

    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    int pages_ = 0;
};

}  // namespace gfx
