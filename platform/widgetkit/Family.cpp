/*
 * Keeps the names and the size of each widget family in one table that the lookups by family index
 * and ParseFamily searches.
 */
#include "platform/widgetkit/Family.h"

namespace wk {
namespace {

struct Info {
    Family family;
    std::string_view name;
    std::string_view shortName;
    gfx::Size size;
};

// Rows must follow the order of the Family enumerators, because InfoOf uses the enumerator's value
// as the index without a range check.
constexpr Info kInfo[] = {
    {Family::kSystemSmall, "systemSmall", "small", {170, 170}},
    {Family::kSystemMedium, "systemMedium", "medium", {364, 170}},
    {Family::kSystemLarge, "systemLarge", "large", {364, 382}},
    {Family::kAccessoryCircular, "accessoryCircular", "circular", {72, 72}},
    {Family::kAccessoryRectangular, "accessoryRectangular", "rectangular", {172, 76}},
};

const Info& InfoOf(Family f) {
    return kInfo[static_cast<int>(f)];
}

}  // namespace

gfx::Size FamilySize(Family family) {
    return InfoOf(family).size;
}

bool IsAccessory(Family family) {
    return family == Family::kAccessoryCircular || family == Family::kAccessoryRectangular;
}

double FamilyMargins(Family family) {
    return IsAccessory(family) ? 0 : 16;
}

std::string_view FamilyName(Family family) {
    return InfoOf(family).name;
}

std::optional<Family> ParseFamily(std::string_view text) {
    // The comparison is exact and case-sensitive, so "small" gives kSystemSmall while "Small"
    // gives nullopt.
    for (const Info& i : kInfo)
        if (text == i.name || text == i.shortName) return i.family;
    return std::nullopt;
}

}  // namespace wk
