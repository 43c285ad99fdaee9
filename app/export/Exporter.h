#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/engine/CalcHistory.h"
#include "app/engine/TapeVisitor.h"
#include "app/export/ExportOptions.h"

namespace exports {

// Fifty em dashes and a line feed: the rule of the text formats.
std::string RuleLine();

// The locale's short date and short time (hours and minutes) of `moment`, local time, on one
// line, from the process's LC_TIME.
std::string ExportDateString(std::chrono::system_clock::time_point moment);

// Base of the tape exporters. One exporter makes one file: the export step calls Begin, runs the
// tape walk into it (MaxItems, then BeginItem / AddText / EndItem per line and for the pending
// line) and calls Finish, which writes the file and gives its path.
class Exporter : public engine::TapeVisitor {
  public:
    using SubitemType = engine::CalcHistory::SubitemType;

    explicit Exporter(ExportOptions options = {});

    // False: the export cannot start and yields no file.
    virtual bool Begin() { return true; }
    // Writes the file; its path, or nullopt when no file was made.
    virtual std::optional<std::filesystem::path> Finish(std::string_view extension) {
        (void)extension;
        return std::nullopt;
    }

    // Whether a blank goes between the last token added (lastSitType) and one of kind `next`.
    bool NeedsSpace(SubitemType next) const;
    // Where a file of this name goes: the output path of the options, else the user's documents
    // folder and FileName. nullopt when there is no such folder.
    std::optional<std::filesystem::path> FileURL(std::string_view name,
                                                 std::string_view extension) const;
    // "<name> <yyyy-MM-dd HH-mm-ss>.<extension>" with the name made safe for a file name: "/",
    // NUL and control characters become "-", surrounding blanks go, a leading "." becomes "_",
    // and the name is cut on a character boundary so the whole stays within 255 bytes.
    std::string FileName(std::string_view name, std::string_view extension) const;
    // Header A (title and date, each ending in a line feed) and header B (the two lines of
    // "Made with …" and three line feeds).
    std::pair<std::string, std::string> HeaderTexts() const;

    // The kind of the last token added; never reset by the base.
    std::optional<SubitemType> lastSitType;

  protected:
    // The localized base name of tape files.
    static std::string TapeName();
    // Writes through the one export write step (a new name unless the options give a path).
    std::optional<std::filesystem::path> WriteFile(const std::filesystem::path& url,
                                                   std::string_view bytes) const;
    // Adds a token to value lines that accept a further token while they stay below `limit`
    // characters; a line never starts with a blank. Sets lastSitType.
    void AddToLines(std::vector<std::string>& lines, const std::string& text,
                    const engine::CalcHistory::Subitem* token, int64_t limit);

    ExportOptions options_;
};

// Blanks in front of `text` up to `width` characters (none when it is that long already).
std::string PadLeft(const std::string& text, int64_t width);
// Blanks after `text` up to `width` characters.
std::string PadRight(const std::string& text, int64_t width);
// The same appended to `out`.
void AppendPadLeft(std::string& out, const std::string& text, int64_t width);
void AppendPadRight(std::string& out, const std::string& text, int64_t width);

}  // namespace exports
