#pragma once

#include <memory>
#include <optional>

#include "platform/render/Image.h"
#include "platform/ui/SymbolConfiguration.h"
#include "platform/ui/View.h"

namespace ui {

// Shows one image placed by the content mode; template images are filled with the tint colour.
// Takes no touches unless told to.
class ImageView : public View {
  public:
    explicit ImageView(std::shared_ptr<gfx::Image> image = nullptr);

    const std::shared_ptr<gfx::Image>& Image() const { return image_; }
    void SetImage(std::shared_ptr<gfx::Image> image);
    // Symbol images are resized to this configuration.
    const std::optional<SymbolConfiguration>& PreferredSymbolConfiguration() const {
        return config_;
    }
    void SetPreferredSymbolConfiguration(std::optional<SymbolConfiguration> config);

    gfx::Size IntrinsicContentSize() const override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    gfx::Rect ContentExtent() override { return Bounds().Union(ImageRect()); }
    // Where the image is drawn in the bounds.
    gfx::Rect ImageRect() const;

  private:
    // The image's size as shown (symbols resized to the configuration).
    gfx::Size DisplayedSize() const;

    std::shared_ptr<gfx::Image> image_;
    std::optional<SymbolConfiguration> config_;
};

}  // namespace ui
