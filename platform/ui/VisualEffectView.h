#pragma once

#include "platform/ui/View.h"

namespace ui {

// Marks a translucent panel. There is no blur on Linux; theming code skips views of this type.
class VisualEffectView : public View {
  public:
    using View::View;
};

}  // namespace ui
