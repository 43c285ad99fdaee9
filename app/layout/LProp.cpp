/*
 * Holds the text names of the layout properties and the values each may take. Both tables are
 * local statics, built on first use, so other static initialisers can rely on them.
 */
#include "app/layout/LProp.h"

#include <algorithm>

namespace layout {

const std::string& ToString(LProp prop) {
    // Indexed by the enumerator's number, so the order must follow the declaration of LProp:
    // kScribblePad is 5 and gives "closed". Renaming an entry also changes condition keys and
    // their sort order.
    static const std::array<std::string, 9> names = {
        "platform", "size",  "varCalc",   "varTape",   "posTape",
        "closed",   "right", "dragState", "cboxState",
    };
    return names[static_cast<size_t>(prop)];
}

std::optional<LProp> LPropFromString(std::string_view text) {
    for (LProp p : kAllProps) {
        if (ToString(p) == text) return p;
    }
    return std::nullopt;
}

const std::map<LProp, std::vector<std::string>>& AllowedValues() {
    static const std::map<LProp, std::vector<std::string>> values = {
        {LProp::kPlatform, {"phone", "mac"}},
        {LProp::kSize, {"iphone", "ipad"}},
        {LProp::kVarCalc, {"withScience", "noScience"}},
        {LProp::kVarTape, {"above", "aside", "window"}},
        {LProp::kPosTape, {"above", "left", "right", "window"}},
        {LProp::kScribblePad, {"closed", "open"}},
        {LProp::kScribblePadPos, {"right", "left"}},
        {LProp::kDragState, {"displayAtNormal", "displayAtBottom", "displayDragged"}},
        {LProp::kCboxState, {"static", "open", "closed"}},
    };
    return values;
}

// A property missing from the table makes at() throw std::out_of_range, so a new enumerator needs
// an entry here as well.
const std::vector<std::string>& AllowedValues(LProp prop) {
    return AllowedValues().at(prop);
}

bool IsAllowed(LProp prop, std::string_view value) {
    const auto& list = AllowedValues(prop);
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace layout
