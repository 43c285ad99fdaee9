/*
 * Orders dotted versions as texts, without converting numbers. VersionIsNewer compares component
 * by component and reports where the first difference lies; CompareVersions pads both texts to the
 * same number of components, joins them again and compares them whole. Both leave the ordering
 * itself to NumericCompare.
 */
#include "app/settings/VersionCompare.h"

#include <string>
#include <vector>

namespace settings {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit run starting at `i`.
std::string_view DigitRun(std::string_view s, std::size_t i) {
    std::size_t end = i;
    while (end < s.size() && IsDigit(s[end])) ++end;
    return s.substr(i, end - i);
}

// Two digit runs by value, without converting them: zeros stripped, then length, then digits.
std::strong_ordering CompareRuns(std::string_view a, std::string_view b) {
    auto strip = [](std::string_view r) {
        std::size_t z = 0;
        while (z < r.size() && r[z] == '0') ++z;
        return r.substr(z);
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer run is the larger number: "010" becomes "10" and beats "9"
    // by two digits to one. A run of zeros becomes empty and sorts below the rest.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

// The result has at least one part: "" gives one empty part and "3." gives "3" and an empty one.
// The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

std::string Join(const std::vector<std::string_view>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += '.';
        out += i < parts.size() ? parts[i] : std::string_view("0");
    }
    return out;
}

}  // namespace

std::strong_ordering NumericCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            auto ra = DigitRun(a, i);
            auto rb = DigitRun(b, j);
            if (auto c = CompareRuns(ra, rb); c != 0) return c;
            i += ra.size();
            j += rb.size();
            continue;
        }
        // Unsigned, so that bytes above 127 sort after ASCII even where char is signed.
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca <=> cb;
        ++i;
        ++j;
    }
    // At least one text is used up here, so what remains of the other decides. The two positions
    // can differ, as "02" and "2" advance by different lengths.
    return (a.size() - i) <=> (b.size() - j);
}

VersionNewer VersionIsNewer(std::string_view stored, std::string_view current) {
    auto s = Split(stored);
    auto c = Split(current);
    std::size_t n = std::max(s.size(), c.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The current version is the left operand: stored "3.2" against current "3.2.1" compares
        // "1" with "0" last and returns true with index 2.
        std::string_view a = i < c.size() ? c[i] : std::string_view("0");
        std::string_view b = i < s.size() ? s[i] : std::string_view("0");
        auto order = NumericCompare(a, b);
        if (order > 0) return {true, i};
        if (order < 0) return {false, i};
    }
    return {false, n};
}

std::strong_ordering CompareVersions(std::string_view version, std::string_view other) {
    auto v = Split(version);
    auto o = Split(other);
    std::size_t n = std::max(v.size(), o.size());
    return NumericCompare(Join(v, n), Join(o, n));
}

}  // namespace settings
