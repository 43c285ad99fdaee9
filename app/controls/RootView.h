#pragma once

#include <optional>

#include "platform/render/Size.h"
#include "platform/ui/View.h"

namespace controls {

// The main screen's root view. The layout switcher leaves the new window size here and asks for
// a constraint update; the update pass switches the constraint groups, recomputes sizes and fonts
// and re-fits the display, once however many requests came before it, with the last size.
class RootView : public ui::View {
  public:
    using ui::View::View;

    // The window size waiting to be applied.
    std::optional<gfx::Size> CurrWndSize;

    void UpdateConstraints() override;
};

}  // namespace controls
