#pragma once

#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "platform/render/Path.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace controls {

// The grip at the bottom of the display: a wide line over a narrow one, telling the user the
// display can be dragged. It turns upside down, animated, to show where the display goes next;
// the tape mover drives it. It draws only; touches go to the display.
class DoubleLineControl : public ui::View, public Themable {
  public:
    DoubleLineControl();

    bool HeadingDown() const { return headingDown_; }
    // Stores the heading and turns the lines to it.
    void SetHeadingDown(bool down);

    // The two lines for the current bounds, as two open subpaths.
    virtual gfx::Path LinesPath() const;
    // Turns the lines to a heading over 0.3 s (down: as drawn; not down: mirrored top to
    // bottom, shadow included). Leaves HeadingDown() as it is.
    virtual void AnimateHeading(bool down);

    const std::shared_ptr<ui::ShapeLayer>& LinesLayer() const { return linesLayer_; }

    void LayoutSubviews() override;
    void ApplyThemeSelf(const std::string& theme) override;

  private:
    bool headingDown_ = false;
    std::shared_ptr<ui::ShapeLayer> linesLayer_;
};

}  // namespace controls
