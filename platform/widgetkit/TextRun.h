#pragma once

#include <memory>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"

namespace wk {

// One stretch of a text view: characters in one font and colour, or an inline symbol image
// sized to the font (then `text` is ignored).
struct TextRun {
    std::string text;
    gfx::Font font;
    gfx::Color color;
    std::shared_ptr<gfx::Image> symbol;
};

}  // namespace wk
