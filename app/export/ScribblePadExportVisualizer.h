#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/export/ExportVisualizer.h"
#include "platform/render/Rect.h"
#include "platform/render/Size.h"

namespace scribble {
class PencilDrawingArea;
class ScribblePageView;
}  // namespace scribble

namespace exports {

// The export visualizer of one scribble page: its drawing as a PNG or a one-page A4 PDF, or the
// text recognised from its handwriting. The page menu's "Share Note" submenu shows its rows.
class ScribblePadExportVisualizer : public ExportVisualizer {
  public:
    static constexpr double kPngScale = 2;
    static constexpr double kPdfScale = 4;
    static constexpr gfx::Size kPdfPage{595.2, 841.8};
    static constexpr double kPdfMargin = 200.0 / 7;
    static constexpr const char* kBackgroundKey = "ScribblePadExportImageWithBackground";

    explicit ScribblePadExportVisualizer(std::weak_ptr<ui::ViewController> presenter);

    // The page menu's share rows for `page`: a new visualizer's menu, presented by `presenter`
    // and anchored at `source` (what the application gives the pad at start-up).
    static std::vector<ui::Menu::Child> ShareMenuElements(
        ui::ViewController& presenter, const std::shared_ptr<scribble::ScribblePageView>& page,
        const std::shared_ptr<ui::View>& source);

    std::weak_ptr<scribble::ScribblePageView> dataSource;
    std::string PrerecognizedText;

    // Text first recognises the page; the other formats share at once.
    void Share(Format format, const std::shared_ptr<ui::View>& source) override;
    std::optional<std::filesystem::path> Export(Format format) override;

    // Where the page's file of `extension` goes: named after the page ("?" for an empty page,
    // its title or "UnNamed", "Create new" for the placeholder) and the moment.
    virtual std::optional<std::filesystem::path> FileURL(std::string_view extension);
    // No file without a canvas, for an empty drawing or when the write fails.
    virtual std::optional<std::filesystem::path> ExportPNG();
    virtual std::optional<std::filesystem::path> ExportPDF();
    // Hands the page's strokes to the pad's recogniser, whose one-shot receiver gets
    // `completion`; false when the page, its canvas, the pad or its recogniser is missing.
    virtual bool Recognize(std::function<void(const std::string&)> completion);
    virtual std::optional<std::filesystem::path> ExportText();

    // `picture` fitted into `box` keeping its aspect ratio, centred; the box itself for an equal
    // ratio or an empty picture.
    static gfx::Rect FitRect(gfx::Size picture, const gfx::Rect& box);

  private:
    // The page's canvas; none without a page or for the placeholder.
    std::shared_ptr<scribble::PencilDrawingArea> Canvas() const;
};

}  // namespace exports
