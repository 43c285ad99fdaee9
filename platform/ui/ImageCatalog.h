#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Image.h"
#include "platform/ui/SymbolConfiguration.h"

namespace ui {

// Images of the project's resources by name. "Symbols/<name>" and system symbol names are
// template SVGs in resources/symbols/; other names are PNG or SVG files in resources/images/.
// Unknown names give null.
class ImageCatalog {
  public:
    static std::shared_ptr<gfx::Image> Named(const std::string& name);
    static std::shared_ptr<gfx::Image> SystemSymbol(
        const std::string& name, std::optional<SymbolConfiguration> config = std::nullopt);
    // A symbol image resized for a configuration (non-symbols are returned unchanged).
    static std::shared_ptr<gfx::Image> Configured(const std::shared_ptr<gfx::Image>& image,
                                                  const SymbolConfiguration& config);
    // The size Configured would give the image.
    static gfx::Size ConfiguredSize(const gfx::Image& image, const SymbolConfiguration& config);
    static void ClearCache();

  private:
    // "<name>.<ext>" of the resources folder; null when missing or unreadable.
    static std::shared_ptr<gfx::Image> Load(const std::string& name, const std::string& ext);
};

}  // namespace ui
