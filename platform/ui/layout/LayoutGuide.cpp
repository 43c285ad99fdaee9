/*
 * Defines the guide's virtual destructor out of line, in one translation unit.
 */
#include "platform/ui/layout/LayoutGuide.h"

namespace ui {

LayoutGuide::~LayoutGuide() = default;

}  // namespace ui
