/*
 * Supplies what the tape's exporters share: the header texts, padded columns, wrapped lines, the
 * file name and the final write. The moment in the options dates both the header and the file
 * name, so the two agree. An output path in the options bypasses the naming and also permits
 * replacement when the file is written. Line building keeps the type of the last token between
 * calls, so tokens have to be added in reading order.
 */
#include "app/export/Exporter.h"

#include <glib.h>
#include <langinfo.h>

#include <algorithm>
#include <ctime>

#include "app/engine/Utf8.h"
#include "app/export/ExportFile.h"
#include "platform/core/Localization.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf8.h"

namespace exports {

namespace fs = std::filesystem;
using engine::Utf8;

namespace {

std::tm LocalTime(std::chrono::system_clock::time_point moment) {
    const std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string Format(const std::string& pattern, const std::tm& tm) {
    char out[256];
    const size_t n = std::strftime(out, sizeof out, pattern.c_str(), &tm);
    // strftime returns 0 when the result does not fit, which gives an empty string here rather
    // than undefined buffer contents.
    return std::string(out, n);
}

// The locale's time pattern without its seconds: "%H:%M:%S" → "%H:%M", "%I:%M:%S %p" → "%I:%M %p".
std::string ShortTimePattern() {
    std::string pattern = nl_langinfo(T_FMT);
    // Replaces until nothing is found, so the replacement must not contain the text searched for,
    // or the loop would not end.
    auto expand = [&pattern](const std::string& from, const std::string& to) {
        for (size_t at; (at = pattern.find(from)) != std::string::npos;)
            pattern.replace(at, from.size(), to);
    };
    // The 12-hour pattern is put in first, as it may itself contain %T. It can be empty in a
    // locale without a.m. and p.m., which the fallback below covers.
    expand("%r", nl_langinfo(T_FMT_AMPM));
    expand("%T", "%H:%M:%S");
    if (pattern.empty()) pattern = "%H:%M:%S";
    const size_t seconds = pattern.find("%S");
    if (seconds != std::string::npos) {
        // Drop the seconds with the separator in front of them.
        size_t from = seconds;
        while (from > 0 && pattern[from - 1] != 'M' && pattern[from - 1] != '%') --from;
        // For "%H:%M:%S" the seconds start at 6 and the walk back stops at 5, after the "M", so
        // three characters go and "%H:%M" is left.
        pattern.erase(from, seconds + 2 - from);
    }
    return pattern;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string RuleLine() {
    std::string rule;
    // Each dash takes three bytes in UTF-8, so the rule is 50 characters wide but 150 bytes long.
    for (int i = 0; i < 50; ++i) rule += "\u2014";
    return rule + "\n";
}

std::string ExportDateString(std::chrono::system_clock::time_point moment) {
    const std::tm tm = LocalTime(moment);
    return Format("%x", tm) + " " + Format(ShortTimePattern(), tm);
}

void AppendPadLeft(std::string& out, const std::string& text, int64_t width) {
    // The width is compared with Utf8::Length, not the byte count, so accented text still lines
    // up. "12.5" in a width of 6 gets two spaces; text that is already wider is kept whole.
    const int64_t n = width - Utf8::Length(text);
    if (n > 0) out.append(static_cast<size_t>(n), ' ');
    out += text;
}

void AppendPadRight(std::string& out, const std::string& text, int64_t width) {
    const int64_t n = width - Utf8::Length(text);
    // The text goes in before the spaces, so the padding ends up on its right.
    out += text;
    if (n > 0) out.append(static_cast<size_t>(n), ' ');
}

std::string PadLeft(const std::string& text, int64_t width) {
    std::string out;
    AppendPadLeft(out, text, width);
    return out;
}

std::string PadRight(const std::string& text, int64_t width) {
    std::string out;
    AppendPadRight(out, text, width);
    return out;
}

Exporter::Exporter(ExportOptions options) : options_(std::move(options)) {}

// Decides from the previous token and the next one. A bracket or unary token clings to a number
// after it, and a number to a bracket or unary token after it, while binary tokens stand apart:
// "2", "+", "(", "3" gives "2 + (3". With no previous token there is no space.
bool Exporter::NeedsSpace(SubitemType next) const {
    if (!lastSitType) return false;
    const bool nextJoins = next == SubitemType::kBinary || next == SubitemType::kOther;
    switch (*lastSitType) {
        case SubitemType::kUnary:
        case SubitemType::kBracket:
            return nextJoins;
        case SubitemType::kNumber:
            return nextJoins || next == SubitemType::kNumber;
        case SubitemType::kBinary:
        case SubitemType::kOther:
            return true;
    }
    return false;
}

std::string Exporter::FileName(std::string_view name, std::string_view extension) const {
    std::string base;
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        // At least one byte is consumed, so the loop moves on even where decoding yields no
        // length.
        const size_t n = std::max<size_t>(1, core::Utf8::DecodeAt(name, i, cp));
        const auto u = static_cast<unsigned char>(name[i]);
        if (name[i] == '/' || u < 0x20 || u == 0x7F) {
            // A slash would split the name into folders, and control characters do not belong in
            // one; "a/b" becomes "a-b".
            base += '-';
        } else if (n == 1 || g_unichar_type(cp) != G_UNICODE_FORMAT) {
            base.append(name, i, n);
        }
        // Format characters (the bidirectional controls among them) are left out: in a file
        // manager they would show another name, a false extension, than the file has.
        i += n;
    }
    size_t b = 0, e = base.size();
    while (b < e && IsBlank(base[b])) ++b;
    while (e > b && IsBlank(base[e - 1])) --e;
    base = base.substr(b, e - b);
    // A leading dot would hide the file on Unix systems.
    if (!base.empty() && base[0] == '.') base[0] = '_';

    const std::string tail =
        Format("%Y-%m-%d %H-%M-%S", LocalTime(options_.moment)) + "." + std::string(extension);
    if (base.empty()) return tail;
    // Room is what the date, the extension and the joining space leave. With "txt" the tail has 19
    // + 4 = 23 bytes, so 231 of 255 remain. The min keeps the unsigned subtraction from wrapping
    // when the extension is very long.
    const size_t room =
        ExportFile::kMaxNameBytes - std::min(ExportFile::kMaxNameBytes, tail.size() + 1);
    // Only the name is shortened, never the date or extension. Blanks exposed by the cut are
    // removed so that a single space precedes the date.
    std::string cut(core::Utf8::Prefix(base, room));
    while (!cut.empty() && IsBlank(cut.back())) cut.pop_back();
    return cut + " " + tail;
}

std::optional<fs::path> Exporter::FileURL(std::string_view name, std::string_view extension) const {
    // A given path is used as it stands, and the name and extension are ignored.
    if (options_.outputPath) return options_.outputPath;
    std::optional<fs::path> folder = core::Paths::UserDocuments();
    if (!folder) return std::nullopt;
    return *folder / FileName(name, extension);
}

std::pair<std::string, std::string> Exporter::HeaderTexts() const {
    std::string a = core::Localization::Tr("Calculation Tape", "export tape header") + "\n" +
                    ExportDateString(options_.moment) + "\n";
    // Two lines: the PDF sets the second smaller beneath the first.
    std::string b = core::Localization::Tr("Made with Tallivo\nCalculator with a tape",
                                           "export tape header, two lines") +
                    "\n\n\n";
    return {std::move(a), std::move(b)};
}

std::string Exporter::TapeName() {
    return core::Localization::Tr("Tape", "exported file name");
}

std::optional<fs::path> Exporter::WriteFile(const fs::path& url, std::string_view bytes) const {
    // Replacement is tied to the caller having named the exact path; a generated name never
    // overwrites a file.
    return ExportFile::Write(url, bytes, options_.outputPath.has_value());
}

void Exporter::AddToLines(std::vector<std::string>& lines, const std::string& text,
                          const engine::CalcHistory::Subitem* token, int64_t limit) {
    // Empty text leaves the remembered type alone, so spacing continues as if the call had not
    // been made.
    if (text.empty()) return;
    const bool blank = NeedsSpace(token ? token->SitType : SubitemType::kOther);
    // The comparison is strict, so a joined line stays below the limit: with a limit of 10, a line
    // of 6 takes a blank and 2 more, but not a blank and 3. Text too long for any line gets one of
    // its own, uncut.
    if (!lines.empty() &&
        Utf8::Length(lines.back()) + Utf8::Length(text) + (blank ? 1 : 0) < limit) {
        if (blank) lines.back() += ' ';
        lines.back() += text;
    } else {
        lines.push_back(text);
    }
    // Text without a token is spaced like kOther but clears the type, so no space is put before
    // what follows it.
    lastSitType = token ? std::optional(token->SitType) : std::nullopt;
}

}  // namespace exports
