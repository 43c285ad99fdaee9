#pragma once

#include <memory>
#include <optional>

#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace ui {
class LayoutGuide;
}  // namespace ui

namespace tape {

// The view that holds the tape: two side guides whose widths follow the reference length (the
// lines' margins) and a bottom guide whose height is the tape's bottom spacing.
// Create with ui::View::Make<TapeContainer>(), then Build() once it is in its superview.
class TapeContainer : public ui::View, public controls::Themable {
  public:
    std::shared_ptr<ui::LayoutGuide> LGuide;
    std::shared_ptr<ui::LayoutGuide> RGuide;
    std::shared_ptr<ui::LayoutGuide> BGuide;
    // The background the theme gives the container; nothing is changed while unset.
    std::optional<ui::Color> Color;

    TapeContainer() = default;

    void Build();
    // "TapeBottomSpace" follows the size rule "TapeItemViewBottomSpace", "TapeOneLine" the
    // height of one expression line at the tape's font.
    void ApplyNewSizes();
    // The container's height that shows one line of a row's labels whole above the bottom space.
    static double OneLineHeight();
    // Color when set; nothing else (the generic theming still enters the subviews).
    void ApplyThemeSelf(const std::string& theme) override;

  private:
    core::Subscription sizes_;
};

}  // namespace tape
