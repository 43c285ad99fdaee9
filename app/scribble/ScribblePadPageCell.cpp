/*
 * Fills a list row with a page's name and marks the current page by its text colour.
 */
#include "app/scribble/ScribblePadPageCell.h"

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"

namespace scribble {

void ScribblePadPageCell::Setup(int64_t position, const std::string& text, bool current) {
    Pos = position;
    Current = current;
    // Starting from the default configuration makes a reused cell drop the highlight of the row it
    // showed before.
    ui::ListContentConfiguration config = DefaultContentConfiguration();
    config.text = text;
    config.numberOfLines = 1;
    config.lineBreakMode = ui::LineBreakMode::kTruncateTail;
    if (current) config.textColor = controls::ThemeColor("AppTextHl", controls::CurrentTheme());
    SetContentConfiguration(config);
}

void ScribblePadPageCell::DidMoveToSuperview() {
    ui::TableViewCell::DidMoveToSuperview();
    controls::ApplyTheme(*this);
}

}  // namespace scribble
