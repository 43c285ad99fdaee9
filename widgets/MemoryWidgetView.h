#pragma once

#include <string>

#include "platform/render/Color.h"
#include "platform/widgetkit/Environment.h"
#include "platform/widgetkit/View.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The memory widget's face: the newest five memory values, newest on top, over the "MEMORY"
// bar; a plainer layout without theme colours in vibrant rendering.
class MemoryWidgetView {
  public:
    static constexpr int kSlots = 5;
    static constexpr const char* kUrl = "sumvio://ui.openmem";

    MemoryWidgetView(SimpleEntry entry, wk::Environment env);

    wk::View Body() const;

    wk::View MemoryRow(const std::string& text, bool hidden, bool vibrant, bool header) const;
    wk::View MemoryRows(int slots) const;
    wk::View VibrantRows(int slots) const;
    wk::View NoMemoryText() const;
    wk::View ThemedView(int slots) const;
    wk::View VibrantView(int slots) const;

  private:
    gfx::Color Theme(const std::string& name) const;
    // The row of one slot, top to bottom; placeholder rows are hidden "0"s.
    wk::View Slot(int slot, bool vibrant) const;

    SimpleEntry entry_;
    wk::Environment env_;
};

}  // namespace widgets
