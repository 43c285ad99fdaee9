#pragma once

#include <string>
#include <vector>

#include "app/export/Exporter.h"

namespace exports {

// One record per tape line: the operator and the whole expression, ";" between the fields, CR LF
// after every record, under a header record.
class ExporterCSV : public Exporter {
  public:
    using Exporter::Exporter;

    bool Begin() override;
    void BeginItem(const std::string& opText, const engine::CalcHistory::Item* line) override;
    void AddText(const std::string& text, const engine::CalcHistory::Subitem* token) override;
    void EndItem() override;
    std::optional<std::filesystem::path> Finish(std::string_view extension) override;

    // Each field, in double quotes with its quotes doubled when it holds the separator, a quote,
    // a carriage return or a line feed; otherwise unchanged.
    static std::vector<std::string> QuoteFields(const std::vector<std::string>& fields,
                                                const std::string& separator);

    std::string interData;
    std::string thisItemOp;
    std::string thisExpr;

  private:
    void AppendRecord(const std::vector<std::string>& fields);
};

}  // namespace exports
