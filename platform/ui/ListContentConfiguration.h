#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/LineBreakMode.h"

namespace ui {

// What a table cell's standard content shows: a title, a secondary text and an optional image
// before the title. An empty text hides its label. Made by TableViewCell::
// DefaultContentConfiguration() for the cell's style and applied with SetContentConfiguration.
struct ListContentConfiguration {
    std::string text;
    std::string secondaryText;
    std::shared_ptr<gfx::Image> image;

    gfx::Font textFont = gfx::Font::System(17);
    std::optional<Color> textColor;  // none: Color::Label()
    int numberOfLines = 1;           // 0: as many as the width needs
    LineBreakMode lineBreakMode = LineBreakMode::kTruncateTail;
    gfx::Font secondaryTextFont = gfx::Font::System(17);
    std::optional<Color> secondaryTextColor;  // none: Color::SecondaryLabel()
};

}  // namespace ui
