/*
 * Finds images by name, loads each file through a process-wide cache and prepares it as a symbol
 * or a plain image. Named passes prefixed names to SystemSymbol, which sizes the symbol by its
 * configuration; both read files through Load.
 */
#include "platform/ui/ImageCatalog.h"

#include "platform/core/Bundle.h"

namespace ui {

namespace {

// By resource name ("symbols/xmark.svg"); misses are kept too, so a missing image costs one
// look-up per process.
std::map<std::string, std::shared_ptr<gfx::Image>>& Cache() {
    static std::map<std::string, std::shared_ptr<gfx::Image>> cache;
    return cache;
}

}  // namespace

// The bundle refuses empty, absolute and ".." names, so nothing outside the resources is read.
std::shared_ptr<gfx::Image> ImageCatalog::Load(const std::string& name, const std::string& ext) {
    const std::string key = name + "." + ext;
    // Tests for the entry rather than its value, because a stored null is a known miss.
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    std::shared_ptr<gfx::Image> img;
    if (auto path = core::Bundle::PathFor(name, ext))
        img = ext == "svg" ? gfx::Image::FromSvgFile(*path) : gfx::Image::FromPngFile(*path);
    Cache()[key] = img;
    return img;
}

std::shared_ptr<gfx::Image> ImageCatalog::SystemSymbol(const std::string& name,
                                                       std::optional<SymbolConfiguration> config) {
    if (name.empty()) return nullptr;
    auto img = Load("symbols/" + name, "svg");
    if (!img) return nullptr;
    img = img->AsTemplate()->WithName(name, true);
    return Configured(img, config.value_or(SymbolConfiguration{}));
}

std::shared_ptr<gfx::Image> ImageCatalog::Named(const std::string& name) {
    static const std::string kSymbols = "Symbols/";
    // True only when the name starts with the prefix. The bare prefix leaves an empty name, which
    // gives null.
    if (name.rfind(kSymbols, 0) == 0) return SystemSymbol(name.substr(kSymbols.size()));
    if (name.empty()) return nullptr;
    // A PNG wins over an SVG of the same name.
    for (const char* ext : {"png", "svg"})
        if (auto img = Load("images/" + name, ext)) return img->WithName(name, false);
    return nullptr;
}

std::shared_ptr<gfx::Image> ImageCatalog::Configured(const std::shared_ptr<gfx::Image>& image,
                                                     const SymbolConfiguration& config) {
    if (!image || !image->IsSymbol()) return image;
    return image->WithSize(ConfiguredSize(*image, config));
}

gfx::Size ImageCatalog::ConfiguredSize(const gfx::Image& image, const SymbolConfiguration& config) {
    gfx::Size natural = image.GetSize();
    if (!image.IsSymbol()) return natural;
    double h = config.BoxHeight();
    // Scales to the box height and keeps the proportions: 24 by 12 in a box 20 high becomes 40 by
    // 20. An image without height gets a square, which avoids dividing by zero.
    return {natural.height > 0 ? natural.width * h / natural.height : h, h};
}

void ImageCatalog::ClearCache() {
    // Images already handed out live on through their shared pointers. Remembered misses go too,
    // so a file added since can be found.
    Cache().clear();
}

}  // namespace ui
