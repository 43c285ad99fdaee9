/*
 * Gathers the tape as semicolon-separated records in interData, held in memory until Finish hands
 * the whole string to the base's write step. Begin has to run before the walk, because it puts the
 * header record in front. Between BeginItem and EndItem a line's operator and expression collect
 * in thisItemOp and thisExpr, which EndItem turns into one record and empties for the next line.
 * Header and tape records both pass through AppendRecord, so the same quoting applies to both.
 */
#include "app/export/ExporterCSV.h"

#include "platform/core/Localization.h"

namespace exports {

namespace {

constexpr const char* kSeparator = ";";

}  // namespace

std::vector<std::string> ExporterCSV::QuoteFields(const std::vector<std::string>& fields,
                                                  const std::string& separator) {
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (const std::string& field : fields) {
        // A line break inside a field would split the record for every reader unless quoted.
        if (field.find(separator) == std::string::npos &&
            field.find_first_of("\"\r\n") == std::string::npos) {
            out.push_back(field);
            continue;
        }
        std::string quoted = "\"";
        for (char c : field) {
            // With ";" as separator, the field a"b;c comes out as "a""b;c", while a+b passes
            // through unchanged.
            if (c == '"') quoted += '"';
            quoted += c;
        }
        out.push_back(quoted + "\"");
    }
    return out;
}

void ExporterCSV::AppendRecord(const std::vector<std::string>& fields) {
    const std::vector<std::string> quoted = QuoteFields(fields, kSeparator);
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (i > 0) interData += kSeparator;
        interData += quoted[i];
    }
    interData += "\r\n";
}

bool ExporterCSV::Begin() {
    AppendRecord({core::Localization::Tr("Operation", "tape export CSV"),
                  core::Localization::Tr("Expression", "tape export CSV")});
    return true;
}

void ExporterCSV::BeginItem(const std::string& opText, const engine::CalcHistory::Item* line) {
    if (line && line->OpKey == "---") {
        thisItemOp.clear();
        // The single blank keeps EndItem from taking the separator for an empty line, so it yields
        // a record with an empty operator and a blank expression.
        thisExpr = " ";
        return;
    }
    thisItemOp = opText;
}

void ExporterCSV::AddText(const std::string& text, const engine::CalcHistory::Subitem* token) {
    if (NeedsSpace(token ? token->SitType : SubitemType::kOther)) thisExpr += ' ';
    thisExpr += text;
    lastSitType = token ? std::optional(token->SitType) : std::nullopt;
}

void ExporterCSV::EndItem() {
    if (thisItemOp.empty() && thisExpr.empty()) return;
    AppendRecord({thisItemOp, thisExpr});
    thisExpr.clear();
    thisItemOp.clear();
}

std::optional<std::filesystem::path> ExporterCSV::Finish(std::string_view extension) {
    std::optional<std::filesystem::path> url = FileURL(TapeName(), extension);
    if (!url) return std::nullopt;
    return WriteFile(*url, interData);
}

}  // namespace exports
