// Builds a tape from key-script lines and exports it; prints one JSON object with the file's
// path, the format and the number of tape lines. Its own tool so that calc_script stays free of
// the drawing libraries.
//
//   tape_export --format txt|rtf|pdf|csv|png [options] [FILE]   (standard input without FILE)
//
// Every input line holds space-separated operation strings ("_7", "|12", "plus", "=", ...) and
// "paste:<text>" tokens, all run on one calculator. Options: --out FILE (replaced when it
// exists; else a new file in the documents folder), --now YYYY-MM-DDTHH:MM:SS (local time),
// --limit N (kept tape lines, 0 keeps all; the default), --locale NAME (default: the
// environment), --fixed N, --rule near|up|down.

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/engine/CalcDisplay.h"
#include "app/engine/Calculator.h"
#include "app/engine/ParseNumberText.h"
#include "app/engine/RoundingRule.h"
#include "app/export/TapeExport.h"
#include "platform/core/Log.h"

namespace {

[[noreturn]] void Fail(const std::string& message, int code = 2) {
    std::cerr << "tape_export: " << message << "\n";
    std::exit(code);
}

long ParseNumber(const std::string& text, const char* what, long max) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < 0 || v > max)
        Fail(std::string("bad ") + what + ": " + text);
    return v;
}

std::chrono::system_clock::time_point ParseMoment(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    if (in.fail() || in.peek() != EOF) Fail("bad moment " + text + " (YYYY-MM-DDTHH:MM:SS)");
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == -1) Fail("bad moment " + text);
    return std::chrono::system_clock::from_time_t(t);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Standard output carries only the JSON answer.
    core::Log::SetSink([](core::Log::Level, std::string_view line) { std::cerr << line << "\n"; });
    exports::ExportOptions options;
    std::optional<exports::ExportFormat> format;
    std::string formatName, inputFile;
    long limit = 0;
    std::optional<int> fixed;
    engine::RoundingRule rule = engine::RoundingRule::kToNearestOrAwayFromZero;
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) Fail(std::string("missing value for ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--format") {
            formatName = value(i);
            for (exports::ExportFormat f : exports::kExportFormats)
                if (exports::Extension(f) == formatName) format = f;
            if (!format) Fail("bad format " + formatName + " (txt, rtf, pdf, csv or png)");
        } else if (a == "--out") {
            options.outputPath = value(i);
        } else if (a == "--now") {
            options.moment = ParseMoment(value(i));
        } else if (a == "--limit") {
            limit = ParseNumber(value(i), "limit", 1000000000);
        } else if (a == "--locale") {
            const std::string name = value(i);
            if (std::setlocale(LC_ALL, name.c_str()) == nullptr) Fail("unknown locale " + name);
        } else if (a == "--fixed") {
            fixed = static_cast<int>(ParseNumber(value(i), "decimals", 1000));
        } else if (a == "--rule") {
            const std::string r = value(i);
            if (r == "near") {
                rule = engine::RoundingRule::kToNearestOrAwayFromZero;
            } else if (r == "up") {
                rule = engine::RoundingRule::kAwayFromZero;
            } else if (r == "down") {
                rule = engine::RoundingRule::kTowardZero;
            } else {
                Fail("bad rule " + r);
            }
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            Fail("unknown option " + a);
        } else {
            inputFile = a;
        }
    }
    if (!format) Fail("--format is required");

    std::ifstream file;
    if (!inputFile.empty() && inputFile != "-") {
        file.open(inputFile);
        if (!file) Fail("cannot read " + inputFile);
    }
    std::istream& input = file.is_open() ? static_cast<std::istream&>(file) : std::cin;

    // Set up as calc_script sets up its calculator.
    engine::Calculator calc;
    calc.History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    calc.RunScript({"_CE"});
    calc.History.SetZeroLevelLimit(limit);
    if (fixed) {
        calc.Display.FixedDecimals = true;
        calc.Display.RoundDecimals = *fixed;
    }
    calc.Display.RoundType = rule;

    std::string line;
    while (std::getline(input, line)) {
        std::istringstream in(line);
        std::string token;
        while (in >> token) {
            if (token.rfind("paste:", 0) == 0) {
                num::BigFloat v = engine::ParseNumberText(std::string_view(token).substr(6));
                if (!v.IsNaN()) calc.EnterValue(v);
            } else {
                calc.RunScript({token});
            }
        }
    }

    std::optional<std::filesystem::path> path = exports::TapeExport::Export(*format, calc, options);
    if (!path) Fail("the export made no file", 1);
    nlohmann::json out = {
        {"path", path->string()}, {"format", formatName}, {"lines", calc.History.History.size()}};
    std::cout << out.dump() << "\n";
    return 0;
}
