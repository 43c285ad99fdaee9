/*
 * Fetches the inline arrow image from the system symbol catalogue.
 */
#include "widgets/Symbols.h"

#include "platform/ui/ImageCatalog.h"

namespace widgets {

std::shared_ptr<gfx::Image> Symbols::CopyArrow() {
    return ui::ImageCatalog::SystemSymbol("arrow.right.circle.fill");
}

}  // namespace widgets
