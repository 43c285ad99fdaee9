#pragma once

// Dotted version texts ("3.2", "3.10", "3.2b", "") compared component by component, where runs of
// digits compare by value and everything else byte by byte. The version markers in the user's
// defaults are outside input, so every text is valid and nothing here can overflow.

#include <compare>
#include <cstddef>
#include <string_view>

namespace settings {

// Two texts compared on their UTF-8 bytes: a run of ASCII digits against the run at the same
// place in the other text compares by value ("10" > "9", "02" == "2"), any other byte by its
// value (so by code point, case-sensitive); a text that is a prefix of the other is smaller.
std::strong_ordering NumericCompare(std::string_view a, std::string_view b);

struct VersionNewer {
    bool newer = false;
    // The first component that differs, or the component count when none does.
    std::size_t index = 0;
    bool operator==(const VersionNewer&) const = default;
};

// Whether `current` is newer than `stored`, and where they first differ. A missing component
// counts as "0"; splitting keeps empty components.
VersionNewer VersionIsNewer(std::string_view stored, std::string_view current);

// `version` against `other`, the shorter padded with "0" components: less means `version` is
// the older one.
std::strong_ordering CompareVersions(std::string_view version, std::string_view other);

inline bool VersionEqual(std::string_view v, std::string_view o) {
    return CompareVersions(v, o) == 0;
}
inline bool VersionNewerThan(std::string_view v, std::string_view o) {
    return CompareVersions(v, o) > 0;
}
inline bool VersionOlderThan(std::string_view v, std::string_view o) {
    return CompareVersions(v, o) < 0;
}
inline bool VersionNotOlderThan(std::string_view v, std::string_view o) {
    return CompareVersions(v, o) >= 0;
}
inline bool VersionNotNewerThan(std::string_view v, std::string_view o) {
    return CompareVersions(v, o) <= 0;
}

}  // namespace settings
