#pragma once

#include "platform/widgetkit/Timeline.h"
#include "platform/widgetkit/TimelineContext.h"

namespace wk {

// Supplies a widget's entries. Each call returns its answer (no completion callbacks).
template <typename Entry>
class TimelineProvider {
  public:
    virtual ~TimelineProvider() = default;
    // Shown while nothing else is known; needs no data.
    virtual Entry Placeholder(const TimelineContext& context) const = 0;
    // One entry, now: for the gallery (context.isPreview) and quick looks.
    virtual Entry Snapshot(const TimelineContext& context) const = 0;
    virtual wk::Timeline<Entry> GetTimeline(const TimelineContext& context) const = 0;
};

}  // namespace wk
