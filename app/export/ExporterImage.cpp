/*
 * Turns the text collected by the inherited plain-text layout into one PNG. The tape walk runs
 * entirely in the base classes; Finish closes the text with a rule, has AttributedText style it,
 * and passes it to RenderImage, which measures, draws, encodes and writes. Each of those steps can
 * end the export with nullopt.
 */
#include "app/export/ExporterImage.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/Canvas.h"
#include "platform/render/TextLayout.h"

namespace exports {

// AttributedText calls this virtually, so the styled text, bold header included, takes this size
// without an override of its own.
gfx::Font ExporterImage::Font() const {
    return gfx::Font::Monospaced(25);
}

std::optional<std::filesystem::path> ExporterImage::Finish(std::string_view extension) {
    if (!lastWasLine) interData += RuleLine();
    gfx::AttributedString text = AttributedText();
    std::optional<std::filesystem::path> url = FileURL(TapeName(), extension);
    if (!url) return std::nullopt;
    return RenderImage(text, *url);
}

std::optional<std::filesystem::path> ExporterImage::RenderImage(const gfx::AttributedString& text,
                                                                const std::filesystem::path& url) {
    gfx::TextLayout layout(text, Font(), gfx::Color::Black());
    layout.SetWidth(kTextWidth);
    // The height follows from wrapping at kTextWidth, so the width must be set first. A text
    // 1000.2 high gives 1001 + 100 = 1101.
    const double height = std::ceil(layout.GetSize().height) + 2 * kMargin;
    // Beyond what a bitmap can hold the picture would be cut: no file rather than half a tape.
    if (height > 32767) {
        core::Log::Warning("tape picture too tall to draw");
        return std::nullopt;
    }
    gfx::Bitmap picture(static_cast<int>(kPictureWidth), static_cast<int>(height), 1.0);
    if (!picture.IsValid()) return std::nullopt;
    {
        gfx::Canvas canvas(picture);
        canvas.FillRect({0, 0, kPictureWidth, height}, gfx::Color::White(1));
        layout.Draw(canvas, {kMargin, kMargin});
    }
    std::optional<std::string> png = PNGDataWithDPI(picture, 300, 300, true);
    if (!png) return std::nullopt;
    return WriteFile(url, *png);
}

std::optional<std::string> ExporterImage::PNGDataWithDPI(const gfx::Bitmap& picture, double dpiX,
                                                         double dpiY, bool opaque) {
    return picture.EncodePng({dpiX, dpiY, 0.888, opaque});
}

}  // namespace exports
