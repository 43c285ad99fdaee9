// Runs key scripts through a calculator set up as the main screen sets it up and prints, after
// each input line, one JSON object: the display text, isResult, the memory registers as display
// text and the widget's last lines. Used for golden tables of the engine.
//
//   calc_script [options] [FILE]      (standard input without FILE)
//
// Each input line holds space-separated operation strings ("_7", "|12", "plus", "=", ...) and
// "paste:<text>" tokens. Options: --budget N, --locale NAME, --fixed N, --rule near|up|down,
// --memory a,b,c (oldest first), --state FILE (restore first), --save FILE (after the last
// line), --continue (all lines on one calculator).

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/CalcDisplay.h"
#include "app/engine/Calculator.h"
#include "app/engine/ParseNumberText.h"
#include "app/engine/RoundingRule.h"

namespace {

using engine::Calculator;

// Turns command-line options into calculator settings, feeds input lines to a calculator token by
// token, and prints the state it ends in as compact JSON. The options and the state file are read
// once; MakeCalculator builds a calculator from them, RunLine drives it, and Report reads it
// through a const reference. Unless --continue is given, each line gets a newly built calculator,
// so lines cannot influence one another. Bad options and unreadable files end the process with
// status 2 through Fail.
struct Options {
    std::optional<int> budget;
    std::optional<int> fixed;
    engine::RoundingRule rule = engine::RoundingRule::kToNearestOrAwayFromZero;
    std::vector<num::BigFloat> memory;
    std::string stateFile;
    std::string saveFile;
    std::string inputFile;
    bool keepCalculator = false;
};

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "calc_script: " << message << "\n";
    std::exit(2);
}

// Accepts 0 to 1000. strtol stops at the first character it cannot use, so "12x" leaves end on the
// x and fails. Empty text needs its own test, because there end already points at the terminator
// and the result would pass as 0. errno is cleared first since strtol sets it only on failure.
int ParseInt(const std::string& text, const char* what) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < 0 || v > 1000) {
        Fail(std::string("bad ") + what + ": " + text);
    }
    return static_cast<int>(v);
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    // Moves the caller's index onto the value, so the loop does not read it again as an option.
    // The next argument is taken whatever it looks like: "--fixed --rule" fails in ParseInt as bad
    // decimals.
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) Fail(std::string("missing value for ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--budget") {
            o.budget = ParseInt(value(i), "budget");
        } else if (a == "--locale") {
            const std::string name = value(i);
            // Takes effect at once for the whole process instead of travelling in Options, so it
            // is already in force when the calculators are built.
            if (std::setlocale(LC_ALL, name.c_str()) == nullptr) Fail("unknown locale " + name);
        } else if (a == "--fixed") {
            o.fixed = ParseInt(value(i), "decimals");
        } else if (a == "--rule") {
            const std::string r = value(i);
            if (r == "near") {
                o.rule = engine::RoundingRule::kToNearestOrAwayFromZero;
            } else if (r == "up") {
                o.rule = engine::RoundingRule::kAwayFromZero;
            } else if (r == "down") {
                o.rule = engine::RoundingRule::kTowardZero;
            } else {
                Fail("bad rule " + r);
            }
        } else if (a == "--memory") {
            std::stringstream list(value(i));
            std::string item;
            // A repeated --memory appends to the earlier registers. A trailing comma adds no item,
            // so "1,2," gives two, while "1,,2" hands an empty middle item to Parse.
            while (std::getline(list, item, ',')) {
                std::optional<num::BigFloat> x = num::BigFloat::Parse(item);
                if (!x) Fail("bad register " + item);
                o.memory.push_back(*x);
            }
        } else if (a == "--state") {
            o.stateFile = value(i);
        } else if (a == "--save") {
            o.saveFile = value(i);
        } else if (a == "--continue") {
            o.keepCalculator = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            Fail("unknown option " + a);
        } else {
            // A lone "-" also lands here and later selects standard input. With several names the
            // last one wins.
            o.inputFile = a;
        }
    }
    return o;
}

// Applies the options first and the saved state last, so whatever Restore sets wins over the
// options. A null state means there is nothing to restore.
std::unique_ptr<Calculator> MakeCalculator(const Options& o, const nlohmann::json* state) {
    auto calc = std::make_unique<Calculator>();
    calc->History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
    calc->RunScript({"_CE"});
    if (o.budget) calc->Display.DisplayLimit = *o.budget;
    if (o.fixed) {
        calc->Display.FixedDecimals = true;
        calc->Display.RoundDecimals = *o.fixed;
    }
    calc->Display.RoundType = o.rule;
    // Without --memory the calculator keeps the registers it started with; they are not cleared.
    if (!o.memory.empty()) calc->Memory.memData = o.memory;
    if (state != nullptr) {
        calc->Restore(*state);
        calc->Memory.TrimToSize();
    }
    return calc;
}

// Tokens end at whitespace, so pasted text cannot hold a space: "paste:1 5" pastes 1 and then runs
// "5" as an operation. An empty line runs nothing but still gets its report.
void RunLine(Calculator& calc, const std::string& line) {
    std::istringstream in(line);
    std::string token;
    while (in >> token) {
        // Searching backwards from position 0 makes this a test of the prefix alone; the 6 below
        // is the length of "paste:", so "paste:12" yields "12".
        if (token.rfind("paste:", 0) == 0) {
            // As the display's paste command: a rejected text changes nothing.
            num::BigFloat v = engine::ParseNumberText(std::string_view(token).substr(6));
            if (!v.IsNaN()) calc.EnterValue(v);
        } else {
            calc.RunScript({token});
        }
    }
}

nlohmann::json Report(const Calculator& calc) {
    nlohmann::json out = nlohmann::json::object();
    const std::string text = calc.Display.DisplayText();
    out["display"] = text;
    out["isResult"] = calc.Display.isResult;
    nlohmann::json memory = nlohmann::json::array();
    for (const num::BigFloat& x : calc.Memory.memData) {
        memory.push_back(calc.Display.FormatNumber(x));
    }
    out["memory"] = std::move(memory);
    nlohmann::json lines = nlohmann::json::array();
    for (const shared::CalcHistoryLine& l : calc.History.LastLines(calc.Display, text, 15)) {
        // Created as an array so that a line without highlights prints [] and not null. Each
        // history line becomes [operation, expression, [[position, length], ...]].
        nlohmann::json hl = nlohmann::json::array();
        for (const shared::CalcHLItem& s : l.HlInfo) hl.push_back({s.Pos, s.Len});
        lines.push_back({l.Op, l.Expr, std::move(hl)});
    }
    out["lastLines"] = std::move(lines);
    return out;
}

// Writes beside the target and renames only after the whole text went out, so a failed write
// leaves an existing file as it was.
bool WriteFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << text;
        // Pushes out buffered bytes so that a write error shows in the check below, not unseen in
        // the destructor.
        f.flush();
        if (!f) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    Options o = ParseOptions(argc, argv);

    std::optional<nlohmann::json> state;
    if (!o.stateFile.empty()) {
        std::ifstream f(o.stateFile, std::ios::binary);
        if (!f) Fail("cannot read " + o.stateFile);
        // With exceptions turned off, a syntax error comes back as a discarded value, which the
        // next line tests.
        state = nlohmann::json::parse(f, nullptr, false);
        if (state->is_discarded()) Fail("not JSON: " + o.stateFile);
    }

    std::ifstream file;
    if (!o.inputFile.empty() && o.inputFile != "-") {
        file.open(o.inputFile);
        if (!file) Fail("cannot read " + o.inputFile);
    }
    std::istream& input = file.is_open() ? static_cast<std::istream&>(file) : std::cin;

    std::unique_ptr<Calculator> calc;
    std::string line;
    while (std::getline(input, line)) {
        // With --continue the options and the state are applied once, before the first line;
        // otherwise they are applied afresh for every line.
        if (!calc || !o.keepCalculator) calc = MakeCalculator(o, state ? &*state : nullptr);
        RunLine(*calc, line);
        // Indent -1 keeps each report on one line, and the replace handler substitutes invalid
        // UTF-8 where dump would otherwise throw.
        std::cout << Report(*calc).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    }

    if (!o.saveFile.empty()) {
        // Input without lines never built a calculator, so one is made here and the save file is
        // written all the same. Without --continue, what is saved is the last line's calculator
        // alone.
        if (!calc) calc = MakeCalculator(o, state ? &*state : nullptr);
        nlohmann::json top = nlohmann::json::object();
        calc->Save(top);
        if (!WriteFile(o.saveFile, top.dump())) Fail("cannot write " + o.saveFile);
    }
    return 0;
}
