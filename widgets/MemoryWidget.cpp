/*
 * Offers the memory list in the small system family only; the face callback makes a
 * MemoryWidgetView from the entry and environment, and that view chooses between its themed and
 * vibrant looks.
 */
#include "widgets/MemoryWidget.h"

#include "platform/core/Localization.h"
#include "widgets/MemoryWidgetView.h"

namespace widgets {

wk::WidgetConfiguration<SimpleEntry> MemoryWidget::Configuration() {
    return {kind,
            core::Localization::Tr("Memory Content", "Widget"),
            core::Localization::Tr("See and use memorized numbers.", "Widget"),
            {wk::Family::kSystemSmall},
            true,
            [](const SimpleEntry& e, const wk::Environment& env) {
                return MemoryWidgetView(e, env).Body();
            }};
}

}  // namespace widgets
