#pragma once

#include <variant>

#include "platform/ink/EraserTool.h"
#include "platform/ink/InkingTool.h"

namespace ink {

// What a canvas lays down or takes away with the next stroke.
using Tool = std::variant<InkingTool, EraserTool>;

}  // namespace ink
