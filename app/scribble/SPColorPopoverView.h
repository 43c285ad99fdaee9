#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "app/scribble/SPColorControl.h"
#include "platform/core/Subscription.h"
#include "platform/render/Size.h"
#include "platform/ui/View.h"

namespace scribble {

class SPColorPopoverController;

// The colour popover's content: one swatch per palette colour, five to a row, sized from the
// reference length. Made with its controller only.
class SPColorPopoverView : public ui::View, public controls::Themable {
  public:
    // The gap between swatches.
    static constexpr double Spacing = 10;
    // The palette: the named colours of this prefix followed by 1, 2, … up to the first missing
    // number. Tests point it at a palette of their own.
    inline static std::string PaletteName = "ScribblePadColors/Color";

    explicit SPColorPopoverView(std::weak_ptr<SPColorPopoverController> controller);

    std::vector<std::shared_ptr<SPColorControl>> ColorControls;
    std::weak_ptr<SPColorPopoverController> Controller;

    // Five cells wide (plus 5), as many rows as the swatches need.
    virtual gfx::Size PreferredSize() const;
    // Rings every swatch whose colour equals `color`, both taken in their light appearance.
    virtual void SelectColor(const ui::Color& color);
    virtual void MakeSwatches();

    // "DisplaySizeChanged": lays out again at once, with the new reference length.
    void ApplyNewSizes();
    void LayoutSubviews() override;

  private:
    core::Subscription sizes_;
};

}  // namespace scribble
