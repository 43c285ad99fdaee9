/*
 * Collects the PDF that Cairo streams out in a string, one page after another. The first BeginPage
 * creates the surface and context, later ones end the page before, and Finish completes the
 * document and hands over the bytes. The canvas draws on the shared context, so it is dropped
 * before a page ends.
 */
#include "platform/render/PdfDocument.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/render/Canvas.h"

namespace gfx {

namespace {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfDocument::PdfDocument() = default;

PdfDocument::~PdfDocument() {
    Close();
}

void PdfDocument::Close() {
    canvas_.reset();
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
}

Canvas& PdfDocument::BeginPage(Size size) {
    if (!surface_) {
        surface_ =
            cairo_pdf_surface_create_for_stream(AppendBytes, &bytes_, size.width, size.height);
        cr_ = cairo_create(surface_);
    } else {
        canvas_.reset();
        cairo_show_page(cr_);
        // The size applies to the page just begun, so it must be set before anything is drawn.
        cairo_pdf_surface_set_size(surface_, size.width, size.height);
    }
    ++pages_;
    canvas_ = std::make_unique<Canvas>(cr_, 1.0);
    return *canvas_;
}

std::optional<std::string> PdfDocument::Finish() {
    if (!surface_) return std::nullopt;
    canvas_.reset();
    cairo_show_page(cr_);
    const bool drawn = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    // Finishing writes out the rest of the document, so bytes_ is complete only after it.
    cairo_surface_finish(surface_);
    const bool ok = drawn && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    Close();
    if (!ok) return std::nullopt;
    return std::move(bytes_);
}

}  // namespace gfx
