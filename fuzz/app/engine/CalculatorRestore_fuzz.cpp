#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine/Calculator.h"

namespace {

// Every kind of input the calculator takes: keys, typed texts, operations, foreign keys.
const std::vector<std::string> kOps = {
    "_0",   "_1",    "_5",    "_9",   "_.",    "_+-",   "_00",  "_C",         "_CE",
    "_mc",  "_m+",   "_m-",   "_mr",  "_mr1",  "_mr3",  "_mr5", "_b",         "_deg",
    "_rad", "pi",    "e",     "---",  "sqr",   "pow3",  "sqrt", "root3",      "percent",
    "inv",  "ln",    "log10", "log2", "sin",   "cos",   "tan",  "arcsin",     "arccos",
    "@",    "epowx", "2powx", "plus", "minus", "times", "div",  "power",      "root",
    "EE",   "=",     "(",     ")",    "|12",   "|0.5",  "",     "frobnicate", "_zz"};

const std::vector<std::string> kDefaultScript = {
    "|7",   "sqrt", ")",     "plus", "(",  "|2", "times", "percent", ")",   "=", "=", "_b",
    "_mr1", "sin",  "minus", "_CE",  "|3", "=",  "_C",    "|1",      "div", "(", "=", "_mr"};

}  // namespace

// Restores the engine records from arbitrary JSON, then keeps calculating: whatever a damaged state
// file holds, restoring it and pressing keys afterwards must not crash. The bytes after a NUL, when
// there is one, choose the keys pressed; otherwise a fixed script runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* end = data + size;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    nlohmann::json top = nlohmann::json::parse(data, nul ? nul : end, nullptr, false);
    if (top.is_discarded()) return 0;

    engine::Calculator calc;
    calc.History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    calc.History.TapeAddVisualizer = [](const std::shared_ptr<engine::CalcHistory::Item>&, bool) {};
    calc.History.TapeRemoveVisualizer = [](int64_t, int64_t) {};
    calc.RunScript({"_CE"});
    calc.Restore(top);

    std::vector<std::string> script;
    if (nul != nullptr) {
        for (const uint8_t* p = nul + 1; p < end && script.size() < 200; ++p) {
            script.push_back(kOps[*p % kOps.size()]);
        }
    } else {
        script = kDefaultScript;
    }
    for (const std::string& op : script) {
        calc.RunScript({op});
        (void)calc.Display.DisplayText();
    }
    nlohmann::json out = nlohmann::json::object();
    calc.Save(out);
    (void)calc.History.LastLines(calc.Display, calc.Display.DisplayText(), 15);
    return 0;
}
