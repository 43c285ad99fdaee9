#pragma once

#include "app/export/ExporterRTF.h"
#include "platform/render/Bitmap.h"

namespace exports {

// The plain-text layout of the last 100 tape lines as a picture: black DejaVu Sans Mono 25 pt
// on white, 856 pixels wide, written as an opaque PNG that says 300 dpi.
class ExporterImage : public ExporterRTF {
  public:
    using ExporterRTF::ExporterRTF;

    static constexpr double kTextWidth = 756;
    static constexpr double kPictureWidth = 856;
    static constexpr double kMargin = 50;

    int64_t MaxItems() override { return 100; }
    gfx::Font Font() const override;
    std::optional<std::filesystem::path> Finish(std::string_view extension) override;

    // Draws `text` and writes the picture to `url`; the path written, or nullopt when the
    // picture cannot be made (too tall for a bitmap) or written.
    std::optional<std::filesystem::path> RenderImage(const gfx::AttributedString& text,
                                                     const std::filesystem::path& url);
    // PNG bytes stating the densities (dots per inch) and gamma 0.888; RGB without alpha for an
    // opaque picture.
    static std::optional<std::string> PNGDataWithDPI(const gfx::Bitmap& picture, double dpiX,
                                                     double dpiY, bool opaque);
};

}  // namespace exports
