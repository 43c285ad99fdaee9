/*
 * Both constructors turn off autoresizing translation, so a given frame adds no constraints of its
 * own.
 */
#include "app/controls/ControlBoxView.h"

namespace controls {

ControlBoxView::ControlBoxView() {
    SetTranslatesAutoresizingMaskIntoConstraints(false);
}

ControlBoxView::ControlBoxView(const gfx::Rect& frame) : ui::View(frame) {
    SetTranslatesAutoresizingMaskIntoConstraints(false);
}

}  // namespace controls
