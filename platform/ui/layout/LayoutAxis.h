#pragma once

namespace ui {

enum class LayoutAxis { kHorizontal, kVertical };

}  // namespace ui
