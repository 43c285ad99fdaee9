#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/engine/Calculator.h"

// Restores the engine records from arbitrary JSON, then keeps calculating: whatever a damaged state
// file holds, restoring it and pressing keys afterwards must not crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json top = nlohmann::json::parse(data, data + size, nullptr, false);
    if (top.is_discarded()) return 0;

    engine::Calculator calc;
    calc.History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    calc.RunScript({"_CE"});
    calc.Restore(top);

    static const std::vector<std::string> kScript = {
        "|7",   "sqrt", ")",     "plus", "(",  "|2", "times", "percent", ")",   "=", "=", "_b",
        "_mr1", "sin",  "minus", "_CE",  "|3", "=",  "_C",    "|1",      "div", "(", "=", "_mr"};
    for (const std::string& op : kScript) {
        calc.RunScript({op});
        (void)calc.Display.DisplayText();
    }
    nlohmann::json out = nlohmann::json::object();
    calc.Save(out);
    (void)calc.History.LastLines(calc.Display, calc.Display.DisplayText(), 15);
    return 0;
}
