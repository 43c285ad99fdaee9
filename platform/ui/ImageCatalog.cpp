#include "platform/ui/ImageCatalog.h"

#include <filesystem>

#include "platform/ui/Resources.h"

namespace ui {

namespace {

std::map<std::string, std::shared_ptr<gfx::Image>>& Cache() {
    static std::map<std::string, std::shared_ptr<gfx::Image>> cache;
    return cache;
}

// Names come from code, but keep them inside the resources folder anyway.
bool SafeName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name[0] != '/';
}

}  // namespace

std::shared_ptr<gfx::Image> ImageCatalog::Load(const std::string& path) {
    auto it = Cache().find(path);
    if (it != Cache().end()) return it->second;
    std::shared_ptr<gfx::Image> img;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0) {
            img = gfx::Image::FromSvgFile(path);
        } else {
            img = gfx::Image::FromPngFile(path);
        }
    }
    Cache()[path] = img;
    return img;
}

std::shared_ptr<gfx::Image> ImageCatalog::SystemSymbol(const std::string& name,
                                                       std::optional<SymbolConfiguration> config) {
    if (!SafeName(name)) return nullptr;
    auto img = Load(Resources::Path("symbols/" + name + ".svg"));
    if (!img) return nullptr;
    img = img->AsTemplate()->WithName(name, true);
    return Configured(img, config.value_or(SymbolConfiguration{}));
}

std::shared_ptr<gfx::Image> ImageCatalog::Named(const std::string& name) {
    static const std::string kSymbols = "Symbols/";
    if (name.rfind(kSymbols, 0) == 0) return SystemSymbol(name.substr(kSymbols.size()));
    if (!SafeName(name)) return nullptr;
    for (const char* ext : {".png", ".svg"})
        if (auto img = Load(Resources::Path("images/" + name + ext)))
            return img->WithName(name, false);
    return nullptr;
}

std::shared_ptr<gfx::Image> ImageCatalog::Configured(const std::shared_ptr<gfx::Image>& image,
                                                     const SymbolConfiguration& config) {
    if (!image || !image->IsSymbol()) return image;
    gfx::Size natural = image->GetSize();
    double h = config.BoxHeight();
    double w = natural.height > 0 ? natural.width * h / natural.height : h;
    return image->WithSize({w, h});
}

void ImageCatalog::ClearCache() {
    Cache().clear();
}

}  // namespace ui
