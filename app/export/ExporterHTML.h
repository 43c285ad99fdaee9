#pragma once

#include <string>

#include "app/export/Exporter.h"

namespace exports {

// Tape lines as nested division elements of a table-like page. No export format uses it; it
// writes no file of its own.
class ExporterHTML : public Exporter {
  public:
    using Exporter::Exporter;

    void BeginItem(const std::string& opText, const engine::CalcHistory::Item* line) override;
    void AddText(const std::string& text, const engine::CalcHistory::Subitem* token) override;
    void EndItem() override;

    std::string interData;
    std::string hlCol;
    std::string thisItemOp;
    std::string thisExpr;
    std::string thisExprSuff;  // the last character of the last token added
    bool lastWasLine = false;
    int64_t lineCount = 0;
};

}  // namespace exports
