// A whole app-group suite file from arbitrary bytes: decoded, held by a memory-only store, turned
// into the provider's timeline (both markers included) and every entry laid out and drawn in one
// (kind, family, mode) chosen by the first byte.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/widgetkit/Renderer.h"
#include "widgets/CalcWidgetTimelineProvider.h"
#include "widgets/SumfieldWidgetsBundle.h"

namespace {

// The config pointer is borrowed from the bundle that Placements keeps, so a Placement must not
// outlive that bundle.
struct Placement {
    const wk::WidgetConfiguration<widgets::SimpleEntry>* config;
    wk::Family family;
    wk::RenderingMode mode;
};

const std::vector<Placement>& Placements() {
    // Static because the entries of the list below hold addresses of elements in its widgets; the
    // bundle has to stay in place, with that container unchanged, for as long as the list is used.
    static const auto bundle = widgets::SumfieldWidgetsBundle::Make();
    static const std::vector<Placement> all = [] {
        std::vector<Placement> out;
        for (const auto& w : bundle.widgets)
            for (wk::Family f : w.families)
                for (auto m : {wk::RenderingMode::kFullColor, wk::RenderingMode::kAccented,
                               wk::RenderingMode::kVibrant})
                    out.push_back({&w, f, m});
        return out;
    }();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, before anything here looks up a resource. The last argument 0 leaves
    // a value already in the environment in force.
    static const bool init = [] {
        ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0);
        return true;
    }();
    (void)init;
    // The first byte is read further down, so at least one must exist.
    if (size == 0) return 0;
    auto value =
        core::PropertyList::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value || !value->AsDictionary()) return 0;
    auto store = std::make_shared<core::UserDefaults>(std::filesystem::path());
    for (const auto& [key, v] : *value->AsDictionary()) store->Set(key, v);
    widgets::CalcWidgetTimelineProvider provider([store] { return store; });
    const auto timeline = provider.GetTimeline({});
    // The choosing byte is also the first byte of the property list, so the two do not vary
    // independently. Its top bit counts twice: 0x85 picks entry 133 modulo the list size and also
    // sets the flag in env.
    const Placement& p = Placements()[data[0] % Placements().size()];
    const wk::Environment env{p.family, p.mode, (data[0] & 0x80) != 0, 1};
    const wk::Renderer renderer(env, wk::FamilySize(p.family), !p.config->contentMarginsDisabled);
    for (const auto& entry : timeline.entries) renderer.Render(p.config->content(entry, env));
    return 0;
}
