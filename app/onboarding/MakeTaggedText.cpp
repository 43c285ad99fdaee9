#include "app/onboarding/MakeTaggedText.h"

#include <algorithm>
#include <optional>

#include "app/onboarding/ScanUntil.h"
#include "platform/render/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Label.h"
#include "platform/ui/SymbolConfiguration.h"

namespace settings {

namespace {

gfx::TextAttachment Symbol(const std::string& name, const gfx::Font& font, const gfx::Color& tint) {
    gfx::TextAttachment attachment;
    auto config = ui::SymbolConfiguration::FromFont(font);
    attachment.image = name.empty() ? nullptr : ui::ImageCatalog::SystemSymbol(name, config);
    attachment.tint = tint;
    if (attachment.image) {
        gfx::Size s = attachment.image->GetSize();
        // Centred on the capitals of the text around it.
        double cap = font.CapHeight();
        attachment.bounds = {0, -(cap + s.height) / 2, s.width, s.height};
    }
    return attachment;
}

}  // namespace

gfx::AttributedString MakeTaggedText(std::string_view text, const ui::Label& label) {
    // Always the default theme's highlight, whatever theme is in use: the onboarding screens
    // keep the default theme's colours.
    ui::Color highlight = ui::Color::NamedOrMagenta("Themes/default/AppTextHl");
    gfx::Color tint = highlight.Resolved(label.Traits().style);
    gfx::Font font = label.Font();
    if (font.GetWeight() < gfx::Font::Weight::kBold)
        font = font.WithWeight(gfx::Font::Weight::kBold);

    gfx::AttributedString result;
    std::optional<std::size_t> open;  // start of the open highlight, in characters
    auto closeHighlight = [&] {
        gfx::AttributedString::Attributes a;
        a.font = font;
        a.color = tint;
        result.SetAttributes(*open, result.Length() - *open, a);
        open.reset();
    };
    auto boundaries = GraphemeBoundaries(text);
    std::size_t index = 0;
    while (index < text.size()) {
        auto [piece, delimiter] = ScanUntil(text, boundaries, U"_<", index);
        result.Append(piece);
        if (delimiter == "<") {
            auto [name, end] = ScanUntil(text, boundaries, U">", index);
            // A lone "<" at the very end adds nothing.
            if (!name.empty() || !end.empty())
                result.Append(gfx::AttributedString::WithAttachment(Symbol(name, font, tint)));
            continue;
        }
        if (!open)
            open = result.Length();
        else
            closeHighlight();
        if (delimiter.empty()) break;
    }
    // A "_" that is never closed highlights to the end.
    if (open && *open < result.Length()) closeHighlight();
    return result;
}

}  // namespace settings
