#pragma once

namespace ui {

// The device class the window emulates. A desktop window behaves as a tablet by default.
enum class Idiom { kPhone, kTablet };

}  // namespace ui
