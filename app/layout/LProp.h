#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

// One property of a layout state. Written as text (condition keys, descriptions) each property
// goes by its string value; two of them do not go by their names: scribblePad is "closed" and
// scribblePadPos is "right".
enum class LProp {
    kPlatform,
    kSize,
    kVarCalc,
    kVarTape,
    kPosTape,
    kScribblePad,
    kScribblePadPos,
    kDragState,
    kCboxState,
};

// Every property, in declaration order.
inline constexpr std::array<LProp, 9> kAllProps = {
    LProp::kPlatform,       LProp::kSize,      LProp::kVarCalc,
    LProp::kVarTape,        LProp::kPosTape,   LProp::kScribblePad,
    LProp::kScribblePadPos, LProp::kDragState, LProp::kCboxState,
};

const std::string& ToString(LProp prop);
// Exactly the nine string values, case-sensitive; anything else is absent.
std::optional<LProp> LPropFromString(std::string_view text);

// Sorted order of properties: by string value, ascending.
struct LPropLess {
    bool operator()(LProp a, LProp b) const { return ToString(a) < ToString(b); }
};

// The values each property may take, in their table order; built once, all nine present.
const std::map<LProp, std::vector<std::string>>& AllowedValues();
const std::vector<std::string>& AllowedValues(LProp prop);
bool IsAllowed(LProp prop, std::string_view value);

}  // namespace layout

// A property hashes as its string value.
template <>
struct std::hash<layout::LProp> {
    std::size_t operator()(layout::LProp p) const noexcept {
        return std::hash<std::string>{}(layout::ToString(p));
    }
};
