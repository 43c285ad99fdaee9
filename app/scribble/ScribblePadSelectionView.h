#pragma once

#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace scribble {

// The dashed, rounded rectangle that marks the area being selected on a page canvas. It only
// draws: touches fall through to the canvas. Frame, outline and colours change at once.
class ScribblePadSelectionView : public ui::View, public controls::Themable {
  public:
    explicit ScribblePadSelectionView(const gfx::Rect& frame = {});

    std::shared_ptr<ui::ShapeLayer> BorderLayer;
    static constexpr double CornerRadius = 10;

    virtual void Setup();
    void LayoutSubviews() override;
    void ApplyThemeSelf(const std::string& theme) override;

  protected:
    void DidMake() override;
};

}  // namespace scribble
