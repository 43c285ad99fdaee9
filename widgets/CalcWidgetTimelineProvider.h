#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/UserDefaults.h"
#include "platform/widgetkit/TimelineProvider.h"
#include "shared/CalcHistoryLine.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The one provider of every widget: reads what the application publishes in the app group on
// every call and keeps nothing between calls. A problem with the published data never shows:
// it gives the defaults (the default line, no memory values, theme "default", no markers).
class CalcWidgetTimelineProvider : public wk::TimelineProvider<SimpleEntry> {
  public:
    // Opens the suite for one call; nullptr when it cannot be opened.
    using SuiteSource = std::function<std::shared_ptr<core::UserDefaults>()>;

    static constexpr const char* kDefaultTheme = "default";
    // Published data above this size counts as absent (the app writes a few hundred bytes).
    static constexpr size_t kMaxValueBytes = 1 << 20;
    // After the last entry, the host asks again.
    static constexpr double kReloadInterval = 7200;

    // The app group's suite by default.
    explicit CalcWidgetTimelineProvider(SuiteSource source = {});

    SimpleEntry LoadEntry(const std::string& defaultTheme) const;
    static SimpleEntry MakeEntry(std::vector<shared::CalcHistoryLine> lines,
                                 const std::string& memText, std::string theme);
    // The gallery's sample, with the locale's separators as they are now.
    static SimpleEntry SampleEntry(std::string theme);
    static shared::CalcHistoryLine DefaultLine() { return {"", "0", {}}; }

    SimpleEntry Placeholder(const wk::TimelineContext& context) const override;
    SimpleEntry Snapshot(const wk::TimelineContext& context) const override;
    wk::Timeline<SimpleEntry> GetTimeline(const wk::TimelineContext& context) const override;

  private:
    std::shared_ptr<core::UserDefaults> Open() const;
    SimpleEntry Load(const core::UserDefaults* suite, const std::string& defaultTheme) const;

    SuiteSource source_;
};

}  // namespace widgets
