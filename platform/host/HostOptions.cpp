/*
 * Turns command-line words into the settings of the emulated device. ParseArguments walks the list
 * once, checks each value before storing it in its field, and hands back the words it did not
 * recognise. Numeric values go through ParseDoubles and pencil action names through
 * PencilTapActionNamed, while DesktopStyle passes on what DesktopAppearance reports.
 */
#include "platform/host/HostOptions.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/DesktopAppearance.h"

namespace host {

ui::InterfaceStyle HostOptions::DesktopStyle() {
    return DesktopAppearance::Fallback();
}

namespace {

// Splits at `sep` and converts each part with strtod, which must consume the whole part:
// "1024x768" with 'x' gives {1024, 768}, while "10px" with ',' fails. On failure `out` may hold
// the parts read so far.
bool ParseDoubles(const std::string& s, char sep, std::vector<double>& out) {
    out.clear();
    size_t start = 0;
    // `<=` lets a trailing separator produce one last empty part, so "1,2," is rejected rather
    // than read as two numbers; an empty string fails the same way.
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(start, end - start);
        char* stop = nullptr;
        double v = std::strtod(part.c_str(), &stop);
        if (part.empty() || *stop != '\0') return false;
        out.push_back(v);
        start = end + 1;
        if (end == s.size()) break;
    }
    return true;
}

}  // namespace

// Names match exactly, including case.
std::optional<ui::PencilInteraction::TapAction> HostOptions::PencilTapActionNamed(
    std::string_view name) {
    using P = ui::PencilInteraction;
    if (name == "ignore") return P::kIgnore;
    if (name == "eraser") return P::kSwitchEraser;
    if (name == "previous") return P::kSwitchPrevious;
    if (name == "palette") return P::kShowColorPalette;
    if (name == "attributes") return P::kShowInkAttributes;
    return std::nullopt;
}

// `args` is replaced only on success, but fields set by options ahead of a malformed one keep
// their new values. A repeated option overwrites the earlier one.
bool HostOptions::ParseArguments(std::vector<std::string>& args, std::string* error) {
    std::vector<std::string> rest;
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--pencil-only") {
            pencilOnly = true;
            continue;
        }
        bool known = a == "--idiom" || a == "--size" || a == "--safe-area" || a == "--scale" ||
                     a == "--style" || a == "--pencil-tap-action";
        if (!known) {
            rest.push_back(a);
            continue;
        }
        // The next word is taken as the value whatever it looks like: in "--size --scale 2",
        // "--scale" becomes the size and is refused.
        if (i + 1 >= args.size()) return fail(a + " needs a value");
        const std::string& v = args[++i];
        std::vector<double> n;
        if (a == "--idiom") {
            if (v == "phone") {
                idiom = ui::Idiom::kPhone;
            } else if (v == "tablet") {
                idiom = ui::Idiom::kTablet;
            } else {
                return fail("--idiom must be phone or tablet");
            }
        } else if (a == "--size") {
            if (!ParseDoubles(v, 'x', n) || n.size() != 2 || n[0] < 1 || n[1] < 1 || n[0] > 16384 ||
                n[1] > 16384)
                return fail("--size must be WxH");
            size = {n[0], n[1]};
        } else if (a == "--safe-area") {
            if (!ParseDoubles(v, ',', n) || n.size() != 4)
                return fail("--safe-area must be top,left,bottom,right");
            // Zero is accepted: an edge may have no inset.
            for (double x : n)
                if (x < 0) return fail("--safe-area values must not be negative");
            safeArea = {n[0], n[1], n[2], n[3]};
        } else if (a == "--scale") {
            if (!ParseDoubles(v, ',', n) || n.size() != 1 || n[0] < 0.25 || n[0] > 8)
                return fail("--scale must be a number from 0.25 to 8");
            scale = n[0];
        } else if (a == "--style") {
            if (v == "light") {
                style = ui::InterfaceStyle::kLight;
            } else if (v == "dark") {
                style = ui::InterfaceStyle::kDark;
            } else {
                return fail("--style must be light or dark");
            }
        } else if (a == "--pencil-tap-action") {
            auto action = PencilTapActionNamed(v);
            if (!action)
                return fail(
                    "--pencil-tap-action must be ignore, eraser, previous, palette or attributes");
            pencilTapAction = *action;
        }
    }
    // Unrecognised words keep their order. The swap waits until here because `a` and `v` refer
    // into `args`.
    args = std::move(rest);
    return true;
}

}  // namespace host
