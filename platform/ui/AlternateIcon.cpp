/*
 * Switches the desktop icon by writing or removing a marked, user-level copy of the program's
 * desktop entry. Set writes the marker line that Recorded later reads back, so the file itself is
 * the only record of the choice. CurrentIconFile turns that record into an SVG path, falling back
 * to the program's own icon.
 */
#include "platform/ui/AlternateIcon.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntryName = "tallivo.desktop";

// The name becomes part of a resource path and a line of the entry, so slashes, dots and line
// breaks must stay out. Accepts 1 to 64 characters.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // None means the file could not be opened; an empty file gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The marker's value in an entry's text, or none when the text has no marker.
std::optional<std::string> MarkerOf(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::string marker = AlternateIcon::kMarker;
    while (std::getline(lines, line))
        if (line.rfind(marker, 0) == 0) return line.substr(marker.size());
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> AlternateIcon::OverridePath() {
    auto dir = core::Paths::Applications();
    if (!dir) return std::nullopt;
    return *dir / kEntryName;
}

std::optional<std::string> AlternateIcon::Recorded() {
    auto path = OverridePath();
    if (!path) return std::nullopt;
    auto text = ReadFile(*path);
    if (!text) return std::nullopt;
    auto name = MarkerOf(*text);
    // The entry can be edited by hand, so the name read from it is checked again.
    if (!name || !ValidName(*name)) return std::nullopt;
    return name;
}

std::optional<fs::path> AlternateIcon::IconFile(const std::string& name) {
    if (!ValidName(name)) return std::nullopt;
    auto path = core::Bundle::PathFor("icons/" + name, "svg");
    if (!path) return std::nullopt;
    std::error_code ec;
    // The desktop reads Icon= from its own working directory, where a relative path would not
    // resolve. If that fails, the path is used as found.
    fs::path absolute = fs::absolute(*path, ec);
    return ec ? *path : absolute;
}

std::optional<fs::path> AlternateIcon::CurrentIconFile(const std::string& ownIcon) {
    if (auto name = Recorded())
        if (auto file = IconFile(*name)) return file;
    if (ownIcon.empty()) return std::nullopt;
    return IconFile(ownIcon);
}

std::optional<std::string> AlternateIcon::Set(const std::optional<std::string>& name) {
    std::optional<fs::path> icon;
    if (name) {
        // Resolved before the entry is touched, so an unknown name leaves the current override as
        // it was.
        icon = IconFile(*name);
        if (!icon) return "no alternate icon \"" + *name + "\"";
    }
    auto path = OverridePath();
    if (!path) return std::string("no folder for desktop entries");
    std::error_code ec;
    if (fs::exists(*path, ec)) {
        auto text = ReadFile(*path);
        // A file that cannot be read counts as the user's own too. This check comes before both
        // removal and writing.
        if (!text || !MarkerOf(*text)) {
            core::Log::Warning("alternate icon: " + path->string() + " is not ours; left as it is");
            return "the desktop entry " + path->string() + " is the user's own";
        }
    }
    if (!name) {
        // Removing an override that does not exist succeeds.
        if (fs::exists(*path, ec) && !fs::remove(*path, ec))
            return "cannot remove " + path->string() + ": " + ec.message();
        return std::nullopt;
    }
    auto shipped = core::Bundle::PathFor("tallivo", "desktop");
    auto text = shipped ? ReadFile(*shipped) : std::nullopt;
    if (!text) return std::string("the program's desktop entry is missing");
    std::istringstream lines(*text);
    std::string line, out;
    while (std::getline(lines, line)) {
        if (line.rfind("Icon=", 0) == 0) {
            // icon is set here, since the call without a name has already returned.
            line = "Icon=" + icon->string();
        } else if (line.rfind("TryExec=", 0) == 0 || line.rfind(kMarker, 0) == 0) {
            // Dropped because both lines are added afresh below; keeping them would leave
            // duplicate keys.
            continue;
        }
        out += line + "\n";
    }
    out += "TryExec=tallivo\n";
    out += std::string(kMarker) + *name + "\n";
    if (!core::AtomicFile::Write(*path, out, &ec))
        return "cannot write " + path->string() + ": " + ec.message();
    return std::nullopt;
}

}  // namespace ui
