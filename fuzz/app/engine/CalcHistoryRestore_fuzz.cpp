#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine/CalcHistory.h"
#include "app/engine/CalcHistoryCodec.h"
#include "app/engine/Calculator.h"
#include "app/engine/HistoryItemVisualizer.h"
#include "app/engine/TapeVisitor.h"

namespace {

// A tape row that mirrors its labels and stops the run on any index outside them.
class CheckingRow : public engine::HistoryItemVisualizer {
  public:
    size_t labels = 0;
    engine::CalcHistory::Item::Binding binding;
    void InsertSubitem(const std::shared_ptr<engine::CalcHistory::Subitem>&, int64_t index,
                       bool) override {
        if (index > static_cast<int64_t>(labels)) std::abort();
        ++labels;
    }
    void RemoveSubitem(int64_t index) override {
        if (index < 0 || index >= static_cast<int64_t>(labels)) std::abort();
        --labels;
    }
    void UpdateSubitem(int64_t index) override {
        if (index < 0 || index >= static_cast<int64_t>(labels)) std::abort();
    }
};

class CountingExporter : public engine::TapeVisitor {
  public:
    size_t texts = 0;
    void AddText(const std::string& text, const engine::CalcHistory::Subitem*) override {
        texts += text.size();
    }
};

}  // namespace

// Restores the "history" record from arbitrary JSON into a history that already holds lines
// shown on rows, then keeps using it: no index from the file may reach past a line's tokens.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;

    std::vector<std::shared_ptr<CheckingRow>> rows;
    auto bind = [&rows](engine::CalcHistory::Item& line) {
        auto row = std::make_shared<CheckingRow>();
        row->binding = line.Bind(*row);
        rows.push_back(std::move(row));
    };
    engine::Calculator calc;
    engine::CalcHistory& h = calc.History;
    h.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    h.TapeAddVisualizer = [&bind](const std::shared_ptr<engine::CalcHistory::Item>& line, bool) {
        bind(*line);
    };
    calc.RunScript({"_CE", "|2", "plus", "|9", "sqrt", "times", "(", "|3", "minus"});

    nlohmann::json top = nlohmann::json::object();
    top["history"] = std::move(value);
    engine::CalcHistoryCodec::Restore(h, top, "history");
    // Rows bind to the restored lines as the tape would.
    for (const auto& line : h.History) bind(*line);

    static const std::vector<std::string> kScript = {
        "|4", ")", "sqrt", "|5", "plus",  "(",  "(", "|1", ")", "log10", "=",  "=",
        "|6", "=", "_b",   ")",  "times", "|2", "=", "_C", "(", "|8",    "_C", "|1"};
    for (const std::string& op : kScript) calc.RunScript({op});

    (void)h.LastLines(calc.Display, calc.Display.DisplayText(), 15);
    CountingExporter exporter;
    h.ExportTo(exporter, calc.Display);
    nlohmann::json out = nlohmann::json::object();
    engine::CalcHistoryCodec::Save(h, out, "history");
    h.ClearTape();
    return 0;
}
