#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/export/Exporter.h"

namespace exports {

// The tape as fixed-width UTF-8 text, 50 characters to a row: a 3-character operator column and
// values right-aligned at column 50, under a header and between rules.
class ExporterPlaintext : public Exporter {
  public:
    using Exporter::Exporter;

    bool Begin() override;
    void BeginItem(const std::string& opText, const engine::CalcHistory::Item* line) override;
    void AddText(const std::string& text, const engine::CalcHistory::Subitem* token) override;
    void EndItem() override;
    std::optional<std::filesystem::path> Finish(std::string_view extension) override;

    std::string interData;              // the document so far
    std::vector<std::string> sitLines;  // value lines of the current tape line
    std::string thisItemOp;
    bool lastWasLine = false;  // the last line begun was a separator
    // Header A in interData: (start, length) in characters.
    std::optional<std::pair<size_t, size_t>> headerPreRange;
};

}  // namespace exports
