#pragma once

#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace ui {
class ShapeLayer;
}

namespace scribble {

// One swatch of the colour popover: a disc of its colour in the main window's appearance, and a
// ring in the same colour around it while selected.
class SPColorControl : public ui::Control, public controls::Themable {
  public:
    explicit SPColorControl(ui::Color color);

    ui::Color Color;
    bool Selected = false;
    std::shared_ptr<ui::ShapeLayer> MainLayer;  // the disc
    std::shared_ptr<ui::ShapeLayer> SelLayer;   // the ring

    virtual void SetupLayers();
    // Both layers from the bounds, the colour and Selected.
    virtual void UpdateLayers();

    void LayoutSubviews() override;
    // Follows the appearance only: the swatch's colour is the palette's, not the theme's.
    void ApplyTheme(const std::string& theme) override;
};

}  // namespace scribble
