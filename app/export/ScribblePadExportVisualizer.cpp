/*
 * Exports a scribble page as a PNG, a one-page PDF or recognized text. Export picks the routine by
 * format, and each routine takes its path from FileURL and, for the two picture formats, its
 * drawing from Canvas; a page or drawing area that has gone away ends the export with nullopt.
 * Text needs an extra stage first: Share starts the recognition, stores its result in
 * PrerecognizedText and only then enters the base class's sharing, after which ExportText writes
 * what was stored.
 */
#include "app/export/ScribblePadExportVisualizer.h"

#include <cmath>

#include "app/export/ExportClock.h"
#include "app/export/ExportFile.h"
#include "app/export/Exporter.h"
#include "app/layout/Layout.h"
#include "app/recognition/CalcVision.h"
#include "app/recognition/HandwritingRecognizer.h"
#include "app/scribble/PencilDrawingArea.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribblePageView.h"
#include "platform/core/UserDefaults.h"
#include "platform/ink/DrawingRenderer.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/PdfPicture.h"
#include "platform/ui/ViewController.h"

namespace exports {

namespace fs = std::filesystem;

namespace {

// The image's pixels at its own scale, for encoding.
std::unique_ptr<gfx::Bitmap> PixelsOf(const gfx::Image& image, double scale) {
    const gfx::Size size = image.GetSize();
    // Rounds up so that a partial pixel at the edge is kept, while the small subtraction absorbs
    // floating-point noise: 300.3 becomes 301, but 300.0000001 stays 300 instead of gaining an
    // empty column.
    const int w = static_cast<int>(std::ceil(size.width * scale - 1e-6));
    const int h = static_cast<int>(std::ceil(size.height * scale - 1e-6));
    if (w <= 0 || h <= 0) return nullptr;
    auto bitmap = std::make_unique<gfx::Bitmap>(w, h, scale);
    if (!bitmap->IsValid()) return nullptr;
    {
        gfx::Canvas canvas(*bitmap);
        image.Draw(canvas, {0, 0, size.width, size.height});
    }
    return bitmap;
}

}  // namespace

ScribblePadExportVisualizer::ScribblePadExportVisualizer(
    std::weak_ptr<ui::ViewController> presenter)
    : ExportVisualizer(std::move(presenter)) {
    FormatsAvailable = {Format::kImage, Format::kPdf, Format::kPlainText};
}

std::vector<ui::Menu::Child> ScribblePadExportVisualizer::ShareMenuElements(
    ui::ViewController& presenter, const std::shared_ptr<scribble::ScribblePageView>& page,
    const std::shared_ptr<ui::View>& source) {
    // The page is attached before the menu is built. The presenter has to be owned by a
    // shared_ptr, otherwise the lock yields null.
    auto visualizer = std::make_shared<ScribblePadExportVisualizer>(
        std::static_pointer_cast<ui::ViewController>(presenter.weak_from_this().lock()));
    visualizer->dataSource = page;
    return visualizer->MenuElements(source);
}

gfx::Rect ScribblePadExportVisualizer::FitRect(gfx::Size picture, const gfx::Rect& box) {
    // Keeps the divisions below away from zero. ExportPDF relies on this for an empty drawing,
    // whose size is 0 × 0 and which gets the whole box back.
    if (picture.width <= 0 || picture.height <= 0 || box.Height() <= 0) return box;
    const double a = picture.width / picture.height;
    const double b = box.Width() / box.Height();
    gfx::Size fitted = box.size;
    // The wider shape is bound by the box's width, the taller by its height. In a 100 × 100 box a
    // 200 × 100 picture has a = 2 and b = 1 and becomes 100 × 50, set 25 down; a 100 × 200 one
    // becomes 50 × 100. Small pictures are enlarged by the same rule.
    if (b < a) {
        fitted = {box.Width(), box.Width() / a};
    } else if (b > a) {
        fitted = {box.Height() * a, box.Height()};
    } else {
        return box;
    }
    const gfx::Point c = box.Center();
    return {c.x - fitted.width / 2, c.y - fitted.height / 2, fitted.width, fitted.height};
}

std::optional<fs::path> ScribblePadExportVisualizer::FileURL(std::string_view extension) {
    auto page = dataSource.lock();
    if (!page) return std::nullopt;
    std::string base;
    switch (page->PgType) {
        case scribble::ScribblePageView::PageType::kEmpty:
            base = "?";
            break;
        case scribble::ScribblePageView::PageType::kDrawable:
            base = page->Title.empty() ? "UnNamed" : page->Title;
            break;
        case scribble::ScribblePageView::PageType::kCreateProxy:
            base = "Create new";
            break;
    }
    // Each case above sets a non-empty name, so this serves a page type that matches none of them.
    if (base.empty()) base = "UnNamed";
    ExportOptions options;
    options.moment = ExportClock::Now();
    // The exporters' name rule makes any title a safe file name.
    return Exporter(options).FileURL(base, extension);
}

std::optional<fs::path> ScribblePadExportVisualizer::Export(Format format) {
    switch (format) {
        case Format::kImage:
            return ExportPNG();
        case Format::kPdf:
            return ExportPDF();
        case Format::kPlainText:
            return ExportText();
        default:
            return std::nullopt;
    }
}

// Both links are weak: the result is null when either the page or its drawing area is gone, and
// otherwise keeps the area alive while the caller uses it.
std::shared_ptr<scribble::PencilDrawingArea> ScribblePadExportVisualizer::Canvas() const {
    auto page = dataSource.lock();
    return page ? page->DrawingArea.lock() : nullptr;
}

std::optional<fs::path> ScribblePadExportVisualizer::ExportPNG() {
    auto url = FileURL("png");
    auto area = Canvas();
    if (!url || !area) return std::nullopt;
    auto image = area->DrawingImage(kPngScale);
    // An empty drawing has no picture: a PNG cannot be 0 × 0.
    auto pixels = image ? PixelsOf(*image, kPngScale) : nullptr;
    if (!pixels) return std::nullopt;
    // Read on every export; absent counts as on.
    auto& defaults = core::UserDefaults::Standard();
    // The object lookup tells an unset key from a stored false, which Bool alone would not show.
    // Only a stored false leaves the white background out.
    const bool background = !defaults.Object(kBackgroundKey) || defaults.Bool(kBackgroundKey);
    if (background) pixels = pixels->WithBackground(gfx::Color::White(1), true);
    if (!pixels) return std::nullopt;
    gfx::PngOptions plain;
    plain.density = false;  // the picture is plain pixels
    auto png = pixels->EncodePng(plain);
    if (!png) return std::nullopt;
    return ExportFile::Write(*url, *png);
}

std::optional<fs::path> ScribblePadExportVisualizer::ExportPDF() {
    auto url = FileURL("pdf");
    auto area = Canvas();
    if (!url || !area) return std::nullopt;
    // The drawing's image at the PDF's scale (the picture DrawingImage gives) as its pixels,
    // which go into the page as they are; an empty drawing has none: one blank page.
    const ink::Drawing& drawing = area->Drawing();
    const auto bounds = drawing.Bounds();
    auto pixels = bounds ? ink::DrawingRenderer::BitmapOf(drawing, *bounds, kPdfScale) : nullptr;
    // Converts pixels back to drawing units, so 300 pixels at scale 3 count as 100. FitRect uses
    // just the proportions, and without pixels the size stays zero.
    const gfx::Size size = pixels && pixels->Scale() > 0
                               ? gfx::Size{pixels->PixelWidth() / pixels->Scale(),
                                           pixels->PixelHeight() / pixels->Scale()}
                               : gfx::Size{};
    const gfx::Rect pageRect{0, 0, kPdfPage.width, kPdfPage.height};
    const gfx::Rect box{kPdfMargin, kPdfMargin, kPdfPage.width - 2 * kPdfMargin,
                        kPdfPage.height - 2 * kPdfMargin};
    auto bytes = gfx::PdfPicture::Write(pageRect.size, pixels.get(), FitRect(size, box));
    if (!bytes) return std::nullopt;
    return ExportFile::Write(*url, *bytes);
}

// Starts recognition and returns without a result; the text arrives through `completion`. False
// means that the drawing area, pad or recognizer was not there and `completion` will not be
// called.
bool ScribblePadExportVisualizer::Recognize(std::function<void(const std::string&)> completion) {
    auto area = Canvas();
    if (!area) return false;
    auto pad = layout::Layout::View<scribble::ScribblePadView>(layout::ViewRef::kScribblePadView);
    auto vision = pad ? pad->Vision : nullptr;
    if (!vision || !vision->HandReco) return false;
    // The coordinator calls it once, or drops it on an error after its own alert.
    vision->DIStrokesRecognizedHandler = std::move(completion);
    vision->HandReco->Recognize(area->Drawing().Strokes());
    return true;
}

std::optional<fs::path> ScribblePadExportVisualizer::ExportText() {
    auto url = FileURL("txt");
    if (!url) return std::nullopt;
    // Text gets here only through a preceding Share, so exporting this format without one gives
    // nullopt, as does a recognition that found nothing.
    if (PrerecognizedText.empty()) return std::nullopt;
    auto written = ExportFile::Write(*url, PrerecognizedText);
    // Used up by a successful write, so that a later export cannot repeat old text; a failed write
    // keeps it.
    if (written) PrerecognizedText.clear();
    return written;
}

void ScribblePadExportVisualizer::Share(Format format, const std::shared_ptr<ui::View>& source) {
    if (format != Format::kPlainText) {
        ExportVisualizer::Share(format, source);
        return;
    }
    auto self = std::static_pointer_cast<ScribblePadExportVisualizer>(shared_from_this());
    std::weak_ptr<ui::View> weakSource = source;
    // The handler holds the visualizer strongly, so it lives until the handler is released, but
    // the view only weakly: if the view has closed by then, the base receives null as its source.
    const bool started = Recognize([self, weakSource](const std::string& text) {
        self->PrerecognizedText = text;
        // The qualified call goes straight to the base. An unqualified one would land in this
        // override again and start another recognition.
        self->ExportVisualizer::Share(Format::kPlainText, weakSource.lock());
    });
    if (!started) {
        // Nothing to recognise with: the user sees "Data export failed" rather than nothing.
        PrerecognizedText.clear();
        ExportVisualizer::Share(Format::kPlainText, source);
    }
}

}  // namespace exports
