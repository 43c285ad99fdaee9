/*
 * Turns command-line text such as "memory" into a complete widget placement. Parse splits the text
 * at its colons, resolves the kind, settles the family and checks that the widget supports it, and
 * then settles the mode, whose default depends on the family. The first problem ends the parse
 * with a message.
 */
#include "widgets/WidgetRequest.h"

#include "widgets/SumfieldWidgetsBundle.h"

namespace widgets {

std::optional<std::string> WidgetRequest::ParseKind(std::string_view text) {
    static constexpr std::pair<std::string_view, std::string_view> kShort[] = {
        {"lastcalc", "LastCalculationWidget"},
        {"memory", "MemoryWidget"},
        {"open", "OpenCalcWidget"},
        {"new", "ClearCalculatorWidget"},
    };
    for (auto [s, kind] : kShort)
        if (text == s || text == kind) return std::string(kind);
    return std::nullopt;
}

wk::RenderingMode WidgetRequest::DefaultMode(wk::Family family) {
    return wk::IsAccessory(family) ? wk::RenderingMode::kVibrant : wk::RenderingMode::kFullColor;
}

std::optional<WidgetRequest> WidgetRequest::Parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string m) -> std::optional<WidgetRequest> {
        if (error) *error = std::move(m);
        return std::nullopt;
    };
    std::string_view parts[3];
    int count = 0;
    for (size_t start = 0;;) {
        // Checked before a part is stored, so a fourth one fails instead of running past the
        // array. Empty parts count: "memory:" has two, and its empty family goes to ParseFamily
        // instead of taking the default.
        if (count == 3) return fail("--widget takes K[:F[:M]], not \"" + std::string(text) + "\"");
        size_t colon = text.find(':', start);
        parts[count++] =
            text.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    WidgetRequest r;
    auto kind = ParseKind(parts[0]);
    if (!kind) return fail("unknown widget kind \"" + std::string(parts[0]) + "\"");
    r.kind = *kind;
    const auto bundle = SumfieldWidgetsBundle::Make();
    // Relies on every kind in ParseKind's table being in the bundle.
    const auto* config = bundle.Find(r.kind);
    r.family = config->families.front();
    if (count > 1) {
        auto f = wk::ParseFamily(parts[1]);
        if (!f) return fail("unknown widget family \"" + std::string(parts[1]) + "\"");
        r.family = *f;
    }
    if (!config->Supports(r.family)) {
        std::string list;
        for (wk::Family f : config->families)
            list += (list.empty() ? "" : ", ") + std::string(wk::FamilyName(f));
        return fail(r.kind + " supports " + list + (config->families.size() == 1 ? " only" : ""));
    }
    // Has to follow the family, since an accessory one defaults to vibrant and the others to full
    // colour.
    r.mode = DefaultMode(r.family);
    if (count > 2) {
        auto m = wk::ParseRenderingMode(parts[2]);
        if (!m) return fail("unknown rendering mode \"" + std::string(parts[2]) + "\"");
        r.mode = *m;
    }
    return r;
}

}  // namespace widgets
