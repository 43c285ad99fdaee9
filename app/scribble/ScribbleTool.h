#pragma once

#include <cstdint>

#include "platform/ui/Color.h"

namespace scribble {

// The scribble pad's drawing tool: which one, and the ink colour (ignored by the eraser and the
// selection). A value: copies are independent. Never saved; every launch starts with black ink.
struct ScribbleTool {
    enum class ToolType : uint8_t { kInk = 0, kEraser = 1, kSelection = 2 };

    ToolType Tool = ToolType::kInk;
    ui::Color Color = ui::Color::Black();

    ScribbleTool() = default;
    ScribbleTool(ToolType tool, ui::Color color) : Tool(tool), Color(std::move(color)) {}
};

}  // namespace scribble
