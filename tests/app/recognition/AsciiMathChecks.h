#pragma once

// What every reading must satisfy, whatever the text: shared by the property test and the fuzzer.

#include <set>
#include <string>
#include <vector>

#include "app/engine/Calculator.h"
#include "app/engine/Operations.h"
#include "app/recognition/AsciiMath.h"

namespace recognition::checks {

// Compact tree: a group is [children], a token its Content.
inline std::string Tree(const AsciiMath::ElementPtr& e) {
    if (!e) return "none";
    if (e->Class != AsciiMath::CharClass::kBracketed) return e->Content;
    std::string text = "[";
    for (const AsciiMath::ElementPtr& child : e->BracketedElements) {
        if (text.size() > 1) text += " ";
        text += Tree(child);
    }
    return text + "]";
}

// "" when every item is one the generator may emit, the brackets balance and every operation
// key is a table key after the calculator's angle mapping; else the first fault.
inline std::string KeyScriptProblem(const std::vector<std::string>& script,
                                    const engine::Calculator& calc) {
    static const std::set<std::string> kOperations = {
        "(",    ")",      "plus",      "minus",   "times", "div",  "power", "root", "sqr",
        "pow3", "sqrt",   "factorial", "percent", "log10", "log2", "ln",    "sin",  "cos",
        "tan",  "arcsin", "arccos",    "arctan",  "@",     "pi",   "e",     "rand"};
    int open = 0;
    for (const std::string& item : script) {
        if (item == "_+-") continue;
        if (item.starts_with("|")) {
            if (item.find_first_not_of("0123456789.,", 1) != std::string::npos) {
                return "typed item " + item;
            }
            continue;
        }
        if (kOperations.count(item) == 0) return "unlisted item " + item;
        if (engine::Operations::Find(calc.ModeOpKey(item)) == nullptr) {
            return "no operation for " + item;
        }
        if (item == "(") ++open;
        if (item == ")" && --open < 0) return "\")\" before its \"(\"";
    }
    return open == 0 ? "" : "unclosed \"(\"";
}

// The root is absent or a group, a second Simplify changes nothing, and the script passes.
inline std::string ReadingProblem(AsciiMath& reading, const engine::Calculator& calc) {
    if (reading.ExpressionRoot) {
        if (reading.ExpressionRoot->Class != AsciiMath::CharClass::kBracketed)
            return "root no group";
        const std::string tree = Tree(reading.ExpressionRoot);
        AsciiMath::Simplify(*reading.ExpressionRoot);
        if (Tree(reading.ExpressionRoot) != tree) return "second Simplify changed " + tree;
    }
    return KeyScriptProblem(reading.MakeKeyScript(), calc);
}

}  // namespace recognition::checks
