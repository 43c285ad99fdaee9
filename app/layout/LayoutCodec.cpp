/*
 * Moves the user's layout choices between the layout states and a JSON object. The keypad, tape
 * and pad choices share one table, so an entry added there is both written and read, while the two
 * position keys are handled separately. Restore and FirstStart fill the target first and then copy
 * it into the saved state, which Encode prefers at phone size.
 */
#include "app/layout/LayoutCodec.h"

#include <array>
#include <string>
#include <utility>

#include "app/layout/Layout.h"

namespace layout {
namespace {

using P = LProp;

struct Choice {
    P prop;
    const char* key;
    const char* fallback;
};

constexpr std::array<Choice, 3> kChoices = {{
    {P::kVarCalc, "varCalc", "noScience"},
    {P::kVarTape, "varTape", "above"},
    {P::kScribblePad, "scribblePad", "closed"},
}};

}  // namespace

void LayoutCodec::Encode(nlohmann::json& top) {
    if (!top.is_object()) top = nlohmann::json::object();
    const PropState& target = *Layout::Target();
    const PropState& saved = *Layout::Saved();
    const bool phone = target.Get(P::kSize) == "iphone";
    for (const Choice& c : kChoices) {
        const std::string& kept = saved.Get(c.prop);
        // At phone size with an allowed "open" saved and "closed" in the target, "open" is
        // written.
        top[c.key] = phone && IsAllowed(c.prop, kept) ? kept : target.Get(c.prop);
    }
    top["scribblePadPos"] = target.Get(P::kScribblePadPos);
    top["posTape"] = target.Get(P::kPosTape);
}

bool LayoutCodec::Restore(const nlohmann::json& top) {
    if (!top.is_object()) return false;
    PropState& target = *Layout::Target();
    for (const Choice& c : kChoices) {
        auto it = top.find(c.key);
        std::string value;
        if (it != top.end() && it->is_string()) value = it->get<std::string>();
        target.Set(c.prop, IsAllowed(c.prop, value) ? value : c.fallback);
    }
    auto pos = top.find("scribblePadPos");
    target.Set(P::kScribblePadPos,
               pos != top.end() && pos->is_string() ? pos->get<std::string>() : "right");
    // Must follow the sets above, since it copies the target as it stands; a later phone-size
    // switch can then overwrite the target without losing the choices.
    Layout::SaveUserProps();
    return true;
}

void LayoutCodec::FirstStart() {
    PropState& target = *Layout::Target();
    target.Set(P::kVarCalc, "withScience");
    target.Set(P::kVarTape, "above");
    target.Set(P::kScribblePad, "open");
    target.Set(P::kScribblePadPos, "right");
    Layout::SaveUserProps();
}

}  // namespace layout
