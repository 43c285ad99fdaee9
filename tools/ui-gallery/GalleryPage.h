#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// Pieces the gallery's pages share: a page background, a plain button and a number label.
namespace gallery {

std::shared_ptr<ui::View> Page();
std::shared_ptr<ui::Button> PageButton(ui::View& page, const std::string& title, gfx::Rect frame);
std::shared_ptr<ui::Label> PageLabel(ui::View& page, const std::string& text, gfx::Rect frame,
                                     double size);

}  // namespace gallery
