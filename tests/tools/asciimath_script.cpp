// Reads AsciiMath texts, one a line, and prints for each one JSON object: the printed expression,
// the key script, what a fresh calculator shows after "_C", the script and "=", the notes of what
// was skipped, the error of a text past the limits, and the script of the printed expression read
// again when it differs. Used for golden tables of the recognition parser.
//
//   asciimath_script [--locale NAME] [--mode deg|rad] [FILE]      (standard input without FILE)

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine/Calculator.h"
#include "app/recognition/AsciiMath.h"

namespace {

using engine::Calculator;
using recognition::AsciiMath;

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "asciimath_script: " << message << "\n";
    std::exit(2);
}

// What the main screen shows after the confirmation's Calculate.
std::string Calculate(const std::vector<std::string>& script, Calculator::AngleMode mode) {
    Calculator calc;
    calc.History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    calc.RunScript({"_CE"});
    calc.Mode = mode;
    calc.RunScript({"_C"});
    calc.RunScript(script);
    calc.RunScript({"="});
    return calc.Display.DisplayText();
}

nlohmann::ordered_json Report(const std::string& line, Calculator::AngleMode mode) {
    AsciiMath reading = AsciiMath::Read(line);
    const std::string printed = reading.ExpressionText();
    const std::vector<std::string> script = reading.MakeKeyScript();
    // The confirmation shows the printed text, and the user may calculate it unchanged.
    const std::vector<std::string> again = AsciiMath::Read(printed).MakeKeyScript();

    nlohmann::ordered_json out;
    out["input"] = line;
    out["printed"] = printed;
    out["script"] = script;
    out["display"] = Calculate(script, mode);
    out["notes"] = reading.Notes;
    out["error"] = nullptr;
    if (!reading.Error.empty()) out["error"] = reading.Error;
    out["printedScript"] = nullptr;
    if (again != script) out["printedScript"] = again;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    Calculator::AngleMode mode = Calculator::AngleMode::kDeg;
    std::string inputFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--locale" || a == "--mode") {
            if (i + 1 >= argc) Fail("missing value for " + a);
            const std::string value = argv[++i];
            if (a == "--locale") {
                if (std::setlocale(LC_ALL, value.c_str()) == nullptr)
                    Fail("unknown locale " + value);
            } else if (auto m = Calculator::ModeFromText(value)) {
                mode = *m;
            } else {
                Fail("bad mode " + value);
            }
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            Fail("unknown option " + a);
        } else {
            inputFile = a;
        }
    }

    std::ifstream file;
    if (!inputFile.empty() && inputFile != "-") {
        file.open(inputFile, std::ios::binary);
        if (!file) Fail("cannot read " + inputFile);
    }
    std::istream& input = file.is_open() ? static_cast<std::istream&>(file) : std::cin;

    std::string line;
    while (std::getline(input, line)) {
        std::cout
            << Report(line, mode).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
    }
    return 0;
}
