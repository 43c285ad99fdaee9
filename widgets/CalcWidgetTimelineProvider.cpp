/*
 * Turns the values the application publishes in shared defaults into timeline entries for the
 * widgets. Each public read opens the suite through Open and passes it to Load, which starts from
 * defaults and replaces only what it can read; MakeEntry then assembles the entry. GetTimeline
 * also reads the two "copied" markers and, if either is present, puts an entry with the marked
 * lines ahead of a plain one. SampleEntry takes a separate path that reads no published data.
 */
#include "widgets/CalcWidgetTimelineProvider.h"

#include <mutex>
#include <set>

#include "platform/core/Locale.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"

namespace widgets {
namespace {

// One warning line per distinct problem for the life of the process; the widgets themselves
// show the defaults.
void WarnOnce(const std::string& problem) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard lock(mutex);
    // insert reports true only for a text not seen before, so repeated reloads do not fill the
    // log. The lock covers the shared set when several threads load at once.
    if (seen.insert(problem).second) core::Log::Warning("tallivo-widgets: " + problem);
}

std::string Copied() {
    return core::Localization::Tr("COPIED", "desktop widget");
}

// A marker's position: only an integer counts; any other kind is present but names nothing.
std::optional<std::int64_t> MarkerPosition(const core::Value& v) {
    if (auto* i = v.AsInteger()) return *i;
    return std::nullopt;
}

}  // namespace

CalcWidgetTimelineProvider::CalcWidgetTimelineProvider(SuiteSource source)
    : source_(std::move(source)) {}

std::shared_ptr<core::UserDefaults> CalcWidgetTimelineProvider::Open() const {
    // An empty source_ means the app group's real suite; a given one replaces it.
    auto suite = source_ ? source_() : core::UserDefaults::Suite(shared::kAppGroup);
    if (!suite) WarnOnce("the app group's shared defaults cannot be opened");
    return suite;
}

SimpleEntry CalcWidgetTimelineProvider::MakeEntry(std::vector<shared::CalcHistoryLine> lines,
                                                  const std::string& memText, std::string theme) {
    SimpleEntry e;
    e.date = wk::Now();
    e.LastLines = std::move(lines);
    // Splits at each newline: "123\n789" gives two lines, and "123\n" gives "123" and an empty
    // one. Empty text has to be skipped here, or it would give one empty line instead of none.
    if (!memText.empty()) {
        size_t start = 0;
        for (size_t nl; (nl = memText.find('\n', start)) != std::string::npos; start = nl + 1)
            e.MemLines.push_back(memText.substr(start, nl - start));
        e.MemLines.push_back(memText.substr(start));
    }
    e.Theme = std::move(theme);
    return e;
}

SimpleEntry CalcWidgetTimelineProvider::Load(const core::UserDefaults* suite,
                                             const std::string& defaultTheme) const {
    // The defaults are in place before anything is read, so a null suite, a missing key or
    // unreadable data leaves them standing, each value on its own.
    std::vector<shared::CalcHistoryLine> lines{DefaultLine()};
    std::string memText;
    std::string theme = defaultTheme;
    if (suite) {
        if (auto data = suite->Data(shared::kLastLines)) {
            // The size is checked before decoding, so oversized data is never parsed.
            if (data->size() > kMaxValueBytes) {
                WarnOnce("the published tape lines are too large and are ignored");
            } else if (auto decoded = shared::HistoryLinesPlist::Decode(
                           reinterpret_cast<const uint8_t*>(data->data()), data->size())) {
                lines = std::move(*decoded);
            } else {
                WarnOnce("the published tape lines cannot be read");
            }
        }
        if (auto mem = suite->String(shared::kMemLines)) {
            if (mem->size() > kMaxValueBytes)
                WarnOnce("the published memory values are too large and are ignored");
            else
                memText = core::Utf8::Repaired(*mem);
        }
        if (auto t = suite->String(shared::kTheme)) theme = core::Utf8::Repaired(*t);
    }
    return MakeEntry(std::move(lines), memText, std::move(theme));
}

SimpleEntry CalcWidgetTimelineProvider::LoadEntry(const std::string& defaultTheme) const {
    // The local pointer keeps the suite alive while Load works with the raw one.
    auto suite = Open();
    return Load(suite.get(), defaultTheme);
}

SimpleEntry CalcWidgetTimelineProvider::SampleEntry(std::string theme) {
    const std::string d = core::Locale::DecimalSeparator();
    const std::string g = core::Locale::GroupingSeparator();
    using L = shared::CalcHistoryLine;
    // The number pairs are position and length of the operators in the text, counted in characters
    // and not bytes: in "27×3" the sign is at 2, and in "(4+11)×1.5" the signs are at 2 and 6.
    // Where a decimal separator comes before an operator, as in "18.5×2" with 4, the position
    // assumes a separator of one character.
    std::vector<L> lines{
        L{"+", "cos(30)\u00D7sin(60)\u00D72" + d + "5", {{7, 1}, {15, 1}}},
        L{"-", "\u221A4\u00F72\u00D7\u221B9", {{2, 1}, {4, 1}}},
        L{"+", "0" + d + "666", {}},
        L{"+", "6!\u00D7cos(90)", {{2, 1}}},
        L{"-", "1" + d + "1109161769", {}},
        L{"+", "18" + d + "5\u00D72", {{4, 1}}},
        L{"-", "(4+11)\u00D71" + d + "5", {{2, 1}, {6, 1}}},
        L{"+", "43" + d + "5\u00F73", {{4, 1}}},
        L{"+", "1" + g + "061", {}},
        L{"+", "(54+26)\u00D71" + d + "5", {{3, 1}, {7, 1}}},
        L{"+", "27\u00D73", {{2, 1}}},
        L{"+", "9\u00D73", {{1, 1}}},
        L{"=", "1" + g + "318", {}},
    };
    // The full stop of the second memory value is literal, whatever the locale.
    return MakeEntry(std::move(lines), "123\n4567.15\n789\n26", std::move(theme));
}

SimpleEntry CalcWidgetTimelineProvider::Placeholder(const wk::TimelineContext&) const {
    return SampleEntry(kDefaultTheme);
}

SimpleEntry CalcWidgetTimelineProvider::Snapshot(const wk::TimelineContext& context) const {
    auto suite = Open();
    // A preview shows the sample until a theme has been published; after that, and outside
    // previews, the real data is shown.
    if (context.isPreview && !(suite && suite->String(shared::kTheme)))
        return SampleEntry(kDefaultTheme);
    return Load(suite.get(), kDefaultTheme);
}

wk::Timeline<SimpleEntry> CalcWidgetTimelineProvider::GetTimeline(
    const wk::TimelineContext&) const {
    auto suite = Open();
    std::optional<core::Value> tape, mem;
    if (suite) {
        tape = suite->Object(shared::kCopiedToClipboard);
        mem = suite->Object(shared::kCopiedMemToClipboard);
    }
    wk::Timeline<SimpleEntry> timeline;
    SimpleEntry a = Load(suite.get(), kDefaultTheme);
    // Without markers one entry is enough. The policy is set first because it needs a.date, and a
    // is moved from on the next line.
    if (!tape && !mem) {
        timeline.policy = wk::ReloadPolicy::After(a.date + kReloadInterval);
        timeline.entries.push_back(std::move(a));
        return timeline;
    }
    if (tape) {
        auto v = MarkerPosition(*tape);
        auto n = static_cast<std::int64_t>(a.LastLines.size());
        // Tape markers count back from the last line: with 13 lines, 0 marks index 12 and 12 marks
        // index 0. A marker that is out of range or not an integer changes no line, but the
        // timeline still gets two entries.
        if (v && *v >= 0 && *v < n)
            a.LastLines[static_cast<size_t>(n - 1 - *v)] = {"_COPIED", Copied(), {}};
    }
    if (mem) {
        auto v = MarkerPosition(*mem);
        // Memory markers count from the front, unlike those of the tape.
        if (v && *v >= 0 && *v < static_cast<std::int64_t>(a.MemLines.size()))
            a.MemLines[static_cast<size_t>(*v)] = "@" + Copied();
    }
    // Loaded afresh because a now carries the "copied" text in place of real lines. Dated 1 after
    // a, this entry brings the plain lines back, and the reload interval counts from it.
    SimpleEntry b = Load(suite.get(), kDefaultTheme);
    b.date = a.date + 1;
    timeline.policy = wk::ReloadPolicy::After(b.date + kReloadInterval);
    timeline.entries.push_back(std::move(a));
    timeline.entries.push_back(std::move(b));
    return timeline;
}

}  // namespace widgets
