/*
 * Shows the memorized numbers, the last stored one on top, in one of two looks chosen by rendering
 * mode. ThemedView sets the rows above a coloured bar, while VibrantView sets them under a header
 * row on a clear background. Both fill their rows through Slot and MemoryRow, fall back to
 * NoMemoryText when MemLines is empty, and attach the same tap link.
 */
#include "widgets/MemoryWidgetView.h"

#include "platform/core/Localization.h"
#include "widgets/NumberText.h"
#include "widgets/Symbols.h"
#include "widgets/WidgetBackground.h"
#include "widgets/WidgetColors.h"

namespace widgets {

using wk::View;

MemoryWidgetView::MemoryWidgetView(SimpleEntry entry, wk::Environment env)
    : entry_(std::move(entry)), env_(env) {}

gfx::Color MemoryWidgetView::Theme(const std::string& name) const {
    return WidgetColors::Theme(entry_.Theme, name, env_.dark);
}

View MemoryWidgetView::Body() const {
    return env_.mode == wk::RenderingMode::kVibrant ? VibrantView(kSlots) : ThemedView(kSlots);
}

View MemoryWidgetView::MemoryRow(const std::string& text, bool hidden, bool vibrant,
                                 bool header) const {
    gfx::Color color = Theme("ButtonText");
    gfx::Font font = gfx::Font::Preferred(gfx::Font::TextStyle::kBody);
    // A leading "@" is a copy marker and not part of the number: "@42" shows as the copy arrow, a
    // space and "42".
    const bool marked = !text.empty() && text[0] == '@';
    if (marked) color = Theme("AppTextHl");
    // Vibrant colours replace the marked one, so there only the arrow tells a marked value apart.
    // Hiding overrides both, which is why its test comes last.
    if (vibrant) {
        if (header) {
            color = gfx::Color::White(1);
            font = font.WithWeight(gfx::Font::Weight::kBold);
        } else {
            color = WidgetColors::Grey();
        }
    }
    if (hidden) color = gfx::Color::Clear();
    std::vector<wk::TextRun> prefix;
    if (marked) {
        prefix.push_back({"", font, color, Symbols::CopyArrow()});
        prefix.push_back({" ", font, color, nullptr});
    }
    const std::string value = marked ? text.substr(1) : text;
    // Copied, not moved: prefix is still needed below, where it goes to ShorterForms along with
    // the bare value.
    std::vector<wk::TextRun> runs = prefix;
    runs.push_back({value, font, color, nullptr});
    // A value too long for the row is rounded to fit.
    return View::HStack({View::Spacer(0), View::Text(std::move(runs), {},
                                                     NumberText::ShorterForms(
                                                         value, std::move(prefix), font, color))});
}

View MemoryWidgetView::Slot(int slot, bool vibrant) const {
    // Slot 0 is the last stored line: with 3 lines, slots 0, 1 and 2 read indexes 2, 1 and 0, and
    // slot 3 gives -1. The size is cast to int first, since an unsigned value would wrap instead
    // of going negative.
    const int index = static_cast<int>(entry_.MemLines.size()) - 1 - slot;
    // An unused slot becomes a "0" in clear colour, which takes the room of a real row, so the
    // numbers above it do not move as the memory fills.
    if (index < 0) return MemoryRow("0", true, false, false);
    return MemoryRow(entry_.MemLines[static_cast<size_t>(index)], false, vibrant, false);
}

View MemoryWidgetView::MemoryRows(int slots) const {
    std::vector<View> rows;
    for (int i = 0; i < slots; ++i) {
        if (i > 0) rows.push_back(View::Spacer(0));
        rows.push_back(Slot(i, false));
    }
    // The negative insets take back part of the padding that ThemedView puts around these rows.
    View stack = View::VStack(std::move(rows))
                     .MaxFrame(View::kInfinity, View::kInfinity)
                     .Padding(gfx::Insets{0, 0, -6, 0})
                     .Padding(gfx::Insets{-5, 0, 0, 0});
    return WidgetBackground(stack, gfx::Color::Clear());
}

View MemoryWidgetView::VibrantRows(int slots) const {
    std::vector<View> rows{MemoryRow("Memory", false, true, true)};
    for (int i = 0; i < slots; ++i) {
        rows.push_back(View::Spacer(0));
        rows.push_back(Slot(i, true));
    }
    return View::VStack(std::move(rows)).MaxFrame(View::kInfinity, View::kInfinity);
}

View MemoryWidgetView::NoMemoryText() const {
    View::TextOptions caption{.lineLimit = 0,
                              .multilineAlignment = wk::Alignment::Horizontal::kCenter};
    return View::VStack(
        {View::Spacer(),
         View::Text(core::Localization::Tr("No memorized numbers yet.", "desktop widget"),
                    gfx::Font::Preferred(gfx::Font::TextStyle::kBody), Theme("TapeLine"), caption),
         View::Spacer()});
}

View MemoryWidgetView::ThemedView(int slots) const {
    View content = entry_.MemLines.empty() ? NoMemoryText() : MemoryRows(slots);
    View bar = View::ZStack({View::Color(Theme("AppTextHl")),
                             View::Text(core::Localization::Tr("MEMORY", "desktop widget"),
                                        gfx::Font::System(12, gfx::Font::Weight::kSemibold),
                                        Theme("AppBkg"))})
                   .Frame(std::nullopt, 20);
    View stack = View::VStack({content.Padding(), bar}, 0);
    return WidgetBackground(stack, Theme("AppBkg")).WidgetUrl(kUrl);
}

View MemoryWidgetView::VibrantView(int slots) const {
    // Inset like the themed rows: the widget's rounded corner would cut the header.
    View content = entry_.MemLines.empty() ? NoMemoryText() : VibrantRows(slots).Padding();
    return WidgetBackground(content, gfx::Color::Clear()).WidgetUrl(kUrl);
}

}  // namespace widgets
