#pragma once

#include <string_view>

#include "platform/render/AttributedString.h"

namespace ui {
class Label;
}

namespace settings {

// The onboarding texts' small tag language: "_word_" shows the word bold in the default theme's
// highlight colour, "<name>" an inline symbol tinted in that colour. An unclosed "_" highlights to
// the end, an unclosed "<" takes the rest as the name; "_" and "<" never show, ">" outside a
// symbol shows as itself. The rest keeps the label's own font and colour.
gfx::AttributedString MakeTaggedText(std::string_view text, const ui::Label& label);

}  // namespace settings
