#pragma once

#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ShapeLayer.h"

namespace scribble {

// The page counter of a page header: an embossed pill whose face, inner shadow and outer
// shadow are layers below the title. As wide as its title plus 40; the strip gives the height.
class ScribblePadInfoButton : public ui::Button, public controls::Themable {
  public:
    std::shared_ptr<ui::Layer> ShadowLayer;       // inner shadow along the inside edge
    std::shared_ptr<ui::Layer> OuterShadowLayer;  // hard shadow to the lower right
    std::shared_ptr<ui::ShapeLayer> ShapeLayer;   // the pill's face

    // Makes the layers; the owner calls it once.
    virtual void Setup();
    virtual void UpdateLayers();
    virtual std::shared_ptr<ui::Layer> MakeInnerShadowLayer(double radius);
    virtual std::shared_ptr<ui::Layer> MakeOuterShadowLayer(double radius);
    virtual void ShapeInnerShadow(ui::Layer& layer, double radius);

    gfx::Size IntrinsicContentSize() const override;
    void LayoutSubviews() override;
    void ApplyThemeSelf(const std::string& theme) override;
    bool ApplyThemeToChildren() const override { return false; }
};

}  // namespace scribble
