#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/export/Exporter.h"
#include "platform/render/AttributedString.h"
#include "platform/render/PageRenderer.h"

namespace exports {

// The tape as 50-character rows of DejaVu Sans Mono 10 pt, every other tape line on a light grey
// band, the header set beside the first rows, paginated on the locale's paper. It has no Begin:
// the export step calls BuildHeaderLines and writes the opening rule with WriteLine.
class ExporterPDF : public Exporter {
  public:
    using Exporter::Exporter;

    void BeginItem(const std::string& opText, const engine::CalcHistory::Item* line) override;
    void AddText(const std::string& text, const engine::CalcHistory::Subitem* token) override;
    void EndItem() override;
    std::optional<std::filesystem::path> Finish(std::string_view extension) override;

    // Appends one row (padded to 50 characters), the next header line beside it, and a line feed.
    void WriteLine(const std::string& row, bool grey);
    void BuildHeaderLines();
    // Draws every page of the renderer into a PDF and writes it to `url`; the path written, or
    // nullopt when the PDF could not be made or written.
    std::optional<std::filesystem::path> RenderPDF(gfx::PageRenderer& renderer,
                                                   const std::filesystem::path& url);

    // The rule rows: fifty em dashes.
    static std::string RuleRow();

    gfx::AttributedString interData;
    std::vector<std::string> sitLines;
    std::string thisItemOp;
    bool lastWasLine = false;
    int64_t itemCount = 0;  // tape lines that produced rows
    std::vector<gfx::AttributedString> headerLines;
    size_t headerLinesPos = 0;
};

}  // namespace exports
