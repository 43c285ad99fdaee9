// tallivo-widgets: the widget program. Its command line stands in for the system's widget host
// and intent runner; `show` opens a small window in place of the home and lock screens.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Locale.h"
#include "platform/host/HostOptions.h"
#include "platform/widgetkit/Renderer.h"
#include "widgets/CalcWidgetTimelineProvider.h"
#include "widgets/IntentCommand.h"
#include "widgets/ShowCommand.h"
#include "widgets/SumfieldWidgetsBundle.h"
#include "widgets/WidgetRequest.h"

namespace {

using widgets::CalcWidgetTimelineProvider;
using widgets::SimpleEntry;

// A bad command line: one line, then the usage, on standard error.
struct UsageError {
    // Printed by main after the program name and followed by the full usage text, with exit code
    // 2.
    std::string message;
};
// A failure after the command line was fine (exit 1).
struct RunError {
    // Printed by main on its own, without the usage text, since the way the command was typed is
    // not the problem.
    std::string message;
};

// Returned as a string because it has two outlets: standard output for help, standard error after
// a UsageError.
std::string Usage() {
    std::string u =
        "usage: tallivo-widgets COMMAND [OPTIONS]\n"
        "\n"
        "commands:\n"
        "  render --kind K --family F [--mode M] [--from S] [--entry N] [--size WxH]\n"
        "         [--scale X] [--style light|dark] --out FILE.png [--dump FILE.json]\n"
        "      draw one widget to a PNG (no display needed)\n"
        "  timeline [--from S] [--now T]      the provider's answer as JSON\n"
        "  list                               the widgets in gallery order as JSON\n"
        "  show [--widget K[:F[:M]]]... [--scale X] [--style light|dark]\n"
        "      the widget window\n";
    // The intent commands describe themselves, so their help stays next to the parser that accepts
    // them.
    u += widgets::IntentCommand::Usage();
    u += "  --help, --version\n"
         "\n"
         "kinds:    lastcalc (LastCalculationWidget), memory (MemoryWidget),\n"
         "          open (OpenCalcWidget), new (ClearCalculatorWidget)\n"
         "families: small, medium, large, circular, rectangular\n"
         "          (systemSmall, systemMedium, systemLarge, accessoryCircular,\n"
         "          accessoryRectangular)\n"
         "modes:    full, accented, vibrant (default: full on the home screen, vibrant on\n"
         "          the lock screen)\n"
         "sources:  timeline (default), snapshot, gallery, placeholder\n";
    return u;
}

// Options of one command: "--name value" pairs, each name at most once unless repeatable.
class Options {
  public:
    // Walks the arguments in steps of two, starting at `from`, which skips the command word. For
    // {"render", "--kind", "memory"} with from = 1, the name is args[1], the value args[2], and i
    // = 3 ends the loop. A value is taken as it stands, even if it starts with dashes. The first
    // problem throws UsageError.
    Options(const std::vector<std::string>& args, size_t from,
            std::initializer_list<const char*> known, const char* repeatable = nullptr) {
        for (size_t i = from; i < args.size(); i += 2) {
            const std::string& name = args[i];
            bool ok = false;
            // Comparing a std::string with a const char* compares the text, not pointers. With an
            // empty `known` list nothing matches, so a command without options refuses every
            // argument.
            for (const char* k : known) ok = ok || name == k;
            if (!ok) throw UsageError{"unknown option \"" + name + "\""};
            // Must come before args[i + 1] is read below: a name in last place has no value behind
            // it.
            if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
            if (values_.count(name) && (!repeatable || name != repeatable))
                throw UsageError{name + " given twice"};
            values_.insert({name, args[i + 1]});
        }
    }
    // Meant for names that occur at most once. For a repeatable name, find() may return any of its
    // values, so use All() there.
    std::optional<std::string> Get(const std::string& name) const {
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    // A multimap keeps equal keys in insertion order, so the values come back in command line
    // order; a name that was not given yields an empty vector.
    std::vector<std::string> All(const std::string& name) const {
        std::vector<std::string> out;
        auto [b, e] = values_.equal_range(name);
        for (auto it = b; it != e; ++it) out.push_back(it->second);
        return out;
    }

  private:
    std::multimap<std::string, std::string> values_;
};

// Both bounds are inclusive. from_chars ignores the locale, so the decimal separator is a point
// whatever the environment says.
double ParseNumber(const std::string& name, const std::string& text, double min, double max) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be consumed: "1.5x" stops at the x and is refused. The isfinite test
    // is needed because from_chars also reads "nan", which would pass both range comparisons as
    // neither is true for it.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() ||
        !std::isfinite(v) || v < min || v > max) {
        char range[64];
        std::snprintf(range, sizeof range, "from %g to %g", min, max);
        throw UsageError{name + " takes a number " + range + ", not \"" + text + "\""};
    }
    return v;
}

// Read as an integer: a value past the type's range fails here, never in a conversion.
std::int64_t ParseInteger(const std::string& name, const std::string& text, std::int64_t min,
                          std::int64_t max) {
    // On overflow from_chars leaves v at 0, which may lie within the range, so the error code has
    // to be tested as well as the bounds. "1e3" is refused because reading stops at the e.
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < min || v > max)
        throw UsageError{name + " takes a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + text + "\""};
    return v;
}

// Splits at the first lower-case x: "300x200" gives the sides 300 and 200. In "3x4x5" the second
// half is "4x5", which ParseNumber refuses.
gfx::Size ParseSize(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos) throw UsageError{"--size must be WxH, not \"" + text + "\""};
    // ParseNumber's own message would quote just one half of the text, so it is replaced by one
    // that shows the whole value.
    try {
        return {ParseNumber("--size", text.substr(0, x), 1, 4096),
                ParseNumber("--size", text.substr(x + 1), 1, 4096)};
    } catch (const UsageError&) {
        throw UsageError{"--size must be WxH with sides from 1 to 4096, not \"" + text + "\""};
    }
}

// Returns true for dark. Without --style the answer comes from the desktop's current setting, so
// the same command can draw differently on two desktops.
bool ParseStyle(const Options& o) {
    auto s = o.Get("--style");
    if (!s) return host::HostOptions::DesktopStyle() == ui::InterfaceStyle::kDark;
    if (*s == "dark") return true;
    if (*s == "light") return false;
    throw UsageError{"--style takes light or dark, not \"" + *s + "\""};
}

enum class Source { kTimeline, kSnapshot, kGallery, kPlaceholder };

Source ParseSource(const Options& o) {
    auto s = o.Get("--from").value_or("timeline");
    if (s == "timeline") return Source::kTimeline;
    if (s == "snapshot") return Source::kSnapshot;
    if (s == "gallery") return Source::kGallery;
    if (s == "placeholder") return Source::kPlaceholder;
    throw UsageError{"--from takes timeline, snapshot, gallery or placeholder, not \"" + s + "\""};
}

// Brings the four sources into one shape, so callers can treat them alike. Just the timeline
// source carries the provider's own reload policy; the others wrap a single entry that never
// reloads, so 0 is their one valid --entry.
wk::Timeline<SimpleEntry> Entries(Source source, const wk::TimelineContext& context) {
    CalcWidgetTimelineProvider provider;
    switch (source) {
        case Source::kTimeline:
            return provider.GetTimeline(context);
        case Source::kSnapshot:
            return {{provider.Snapshot(context)}, wk::ReloadPolicy::Never()};
        case Source::kGallery: {
            // The context is a const reference shared with the caller, so the preview flag is set
            // on a copy.
            wk::TimelineContext preview = context;
            preview.isPreview = true;
            return {{provider.Snapshot(preview)}, wk::ReloadPolicy::Never()};
        }
        case Source::kPlaceholder:
            return {{provider.Placeholder(context)}, wk::ReloadPolicy::Never()};
    }
    // Every enumerator returns above; this covers a value outside the enum.
    return {};
}

// Binary mode keeps line ends as given. The stream is closed before it is tested because buffered
// text may not reach the disk until then, and a full disk would otherwise go unnoticed.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw RunError{"cannot write " + path + ": " + std::strerror(errno)};
}

// Checks all options before asking the provider for entries, so a bad command line fails before
// any output file is touched.
int Render(const std::vector<std::string>& args) {
    Options o(args, 1,
              {"--kind", "--family", "--mode", "--from", "--entry", "--size", "--scale", "--style",
               "--out", "--dump"});
    auto kind = o.Get("--kind");
    auto family = o.Get("--family");
    auto out = o.Get("--out");
    if (!kind) throw UsageError{"render needs --kind"};
    if (!family) throw UsageError{"render needs --family"};
    if (!out) throw UsageError{"render needs --out"};
    std::string error;
    // Joins the options into the KIND:FAMILY[:MODE] form that `show --widget` takes, so one parser
    // serves both commands. For example, memory, small and accented become
    // "memory:small:accented".
    std::string requested = *kind + ":" + *family;
    if (auto m = o.Get("--mode")) requested += ":" + *m;
    auto request = widgets::WidgetRequest::Parse(requested, &error);
    if (!request) throw UsageError{error};
    const Source source = ParseSource(o);
    const std::int64_t entryIndex =
        ParseInteger("--entry", o.Get("--entry").value_or("0"), 0, 1'000'000'000);
    // This size goes to both the provider's context and the renderer, so entry and picture are
    // made for the same dimensions.
    const gfx::Size size =
        o.Get("--size") ? ParseSize(*o.Get("--size")) : wk::FamilySize(request->family);
    const double scale = ParseNumber("--scale", o.Get("--scale").value_or("2"), 0.25, 8);
    const bool dark = ParseStyle(o);

    const auto timeline = Entries(source, {request->family, size, false});
    if (static_cast<std::uint64_t>(entryIndex) >= timeline.entries.size())
        throw UsageError{"--entry " + *o.Get("--entry") + ": the timeline has " +
                         std::to_string(timeline.entries.size()) + " entries"};
    // A reference into `timeline`, which therefore has to stay alive until drawing is done.
    const SimpleEntry& entry = timeline.entries[static_cast<size_t>(entryIndex)];

    const auto bundle = widgets::SumfieldWidgetsBundle::Make();
    // The result is used directly, so each kind that WidgetRequest::Parse accepts must also be in
    // the bundle.
    const auto* config = bundle.Find(request->kind);
    const wk::Environment env{request->family, request->mode, dark, scale};
    const wk::View view = config->content(entry, env);
    // The last argument turns content margins on, hence the negation of the widget's "disabled"
    // flag.
    const wk::Renderer renderer(env, size, !config->contentMarginsDisabled);
    auto bitmap = renderer.Render(view);
    if (!bitmap->IsValid()) throw RunError{"the picture is too large"};
    if (!bitmap->WritePng(*out, &error)) throw RunError{"cannot write " + *out + ": " + error};
    // Dumps the same view through the same renderer, so the JSON describes the picture just
    // written. If this fails, the PNG is already on disk although the exit code is 1.
    if (auto dump = o.Get("--dump")) WriteFile(*dump, renderer.Dump(view).ToJson());
    return 0;
}

nlohmann::json LineJson(const shared::CalcHistoryLine& l) {
    // Starts as an explicit array so that a line without highlights gives [] and not null.
    nlohmann::json hl = nlohmann::json::array();
    for (const auto& h : l.HlInfo) hl.push_back({{"Pos", h.Pos}, {"Len", h.Len}});
    return {{"Op", l.Op}, {"Expr", l.Expr}, {"HlInfo", std::move(hl)}};
}

int Timeline(const std::vector<std::string>& args) {
    Options o(args, 1, {"--from", "--now"});
    const Source source = ParseSource(o);
    // Has to happen before Entries, so that the provider builds its timeline with the replaced
    // time. The upper limit is far below 2^53, so the conversion to double is exact.
    if (auto now = o.Get("--now"))
        wk::SetNow(double(ParseInteger("--now", *now, 0, 1'000'000'000'000)));
    const auto timeline = Entries(
        source, {wk::Family::kSystemSmall, wk::FamilySize(wk::Family::kSystemSmall), false});
    nlohmann::json entries = nlohmann::json::array();
    for (const SimpleEntry& e : timeline.entries) {
        nlohmann::json lines = nlohmann::json::array();
        for (const auto& l : e.LastLines) lines.push_back(LineJson(l));
        entries.push_back({{"date", e.date},
                           {"LastLines", std::move(lines)},
                           {"MemLines", e.MemLines},
                           {"Theme", e.Theme}});
    }
    nlohmann::json root{{"entries", std::move(entries)}};
    // The key is left out unless the provider itself asked for a reload after a date; readers must
    // expect it to be absent.
    if (source == Source::kTimeline && timeline.policy.kind == wk::ReloadPolicy::Kind::kAfter)
        root["reloadAfter"] = timeline.policy.date;
    std::cout << root.dump(2) << "\n";
    return 0;
}

int List(const std::vector<std::string>& args) {
    Options o(args, 1, {});
    const auto bundle = widgets::SumfieldWidgetsBundle::Make();
    // Every widget is built from this one sample, so the listing needs no timeline from the
    // provider.
    const SimpleEntry sample = CalcWidgetTimelineProvider::SampleEntry("default");
    nlohmann::json list = nlohmann::json::array();
    for (const auto& w : bundle.widgets) {
        nlohmann::json families = nlohmann::json::array();
        for (wk::Family f : w.families) families.push_back(wk::FamilyName(f));
        // The first family stands for the widget here, so each widget must have at least one:
        // front() on an empty list is undefined.
        const wk::Environment env{
            w.families.front(), widgets::WidgetRequest::DefaultMode(w.families.front()), false, 1};
        // The URL is read from the built view, so the view is dumped, without drawing a bitmap,
        // just to get it.
        const std::string url =
            wk::Renderer(env, wk::FamilySize(env.family)).Dump(w.content(sample, env)).url;
        // A widget whose view has no URL is listed with null, not with an empty string.
        list.push_back({{"kind", w.kind},
                        {"displayName", w.displayName},
                        {"description", w.description},
                        {"families", std::move(families)},
                        {"url", url.empty() ? nlohmann::json(nullptr) : nlohmann::json(url)}});
    }
    std::cout << list.dump(2) << "\n";
    return 0;
}

int Show(const std::vector<std::string>& args) {
    Options o(args, 1, {"--widget", "--scale", "--style"}, "--widget");
    std::vector<widgets::WidgetRequest> tiles;
    // Tiles keep the order in which they were typed; without --widget the list goes on empty.
    for (const std::string& w : o.All("--widget")) {
        std::string error;
        auto r = widgets::WidgetRequest::Parse(w, &error);
        if (!r) throw UsageError{error};
        tiles.push_back(*r);
    }
    const double scale = ParseNumber("--scale", o.Get("--scale").value_or("1"), 0.25, 8);
    // Stays empty without --style, so ShowCommand can tell "not chosen" from an explicit light or
    // dark.
    std::optional<bool> dark;
    if (o.Get("--style")) dark = ParseStyle(o);
    std::string error;
    int rc = widgets::ShowCommand::Run(tiles, scale, dark, &error);
    // Any non-zero result ends as exit code 1 through RunError; the value itself is not passed on.
    if (rc != 0) throw RunError{error};
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError{"no command given"};
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << Usage();
        return 0;
    }
    if (command == "--version") {
        std::cout << "tallivo-widgets " << core::Bundle::ShortVersion() << "\n";
        return 0;
    }
    // Handled apart from the table below because it has its own parser, and its result becomes the
    // exit code unchanged. The locale is adopted once the arguments have parsed.
    if (command == "intent") {
        std::string error;
        auto invocation = widgets::IntentCommand::Parse(args, &error);
        if (!invocation) throw UsageError{error};
        core::Locale::AdoptEnvironment();
        return widgets::IntentCommand::Run(*invocation);
    }
    using Command = int (*)(const std::vector<std::string>&);
    // The four commands share one signature, so a new one needs a function of that form and a row
    // here; a null pointer marks an unknown name.
    Command run = command == "render"     ? Render
                  : command == "timeline" ? Timeline
                  : command == "list"     ? List
                  : command == "show"     ? Show
                                          : nullptr;
    if (!run) throw UsageError{"unknown command \"" + command + "\""};
    // Adopted before the command runs, so everything it formats or draws already sees the user's
    // locale.
    core::Locale::AdoptEnvironment();
    return run(args);
}

}  // namespace

// Drops the program name, so args[0] is the command. The commands report failure by throwing, and
// the exit code is settled here: 2 for a bad command line, 1 for a failure while running,
// otherwise what Run returned.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return Run(args);
    } catch (const UsageError& e) {
        std::cerr << "tallivo-widgets: " << e.message << "\n\n" << Usage();
        return 2;
    } catch (const RunError& e) {
        std::cerr << "tallivo-widgets: " << e.message << "\n";
        return 1;
    }
}
