/*
 * Reads an expression text into a tree of elements and turns the tree into calculator keys. Read
 * cleans and decodes the text, ParseGroup builds nested groups from the tokens of ReadToken, and
 * Simplify removes needless brackets. MakeKeyScript then walks each list as an operand followed by
 * pairs of operator and operand; keys that act on a finished value wait on a stack until their
 * operand is out. Problems go to Notes and reading continues, but an exceeded length or depth
 * limit sets Error and leaves no tree.
 */
#include "app/recognition/AsciiMath.h"

#include <utility>

#include "platform/core/Utf8.h"

namespace recognition {

namespace {

using CharClass = AsciiMath::CharClass;

// Stands in for each byte that does not decode. It classifies as unknown, so ReadToken skips and
// notes it like other foreign characters.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kDivisionSign = 0x00F7;        // ÷
constexpr char32_t kMultiplicationSign = 0x00D7;  // × as handwriting is read
constexpr char32_t kMinusSign = 0x2212;           // − as the display and the tape write it

// Every occurrence of `from`, left to right, without overlaps; an empty `from` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // Needed for the loop below: an empty pattern is found at every position and start would never
    // move on. NormalizeNumber may pass an empty grouping separator.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::string Utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) core::Utf8::Append(out, c);
    return out;
}

// The decimal point as printed: only "." and "," read back as one.
std::string_view PrintedDecimal(const num::NumberLocale& separators) {
    return separators.decimal == "," ? std::string_view(",") : std::string_view(".");
}

bool IsNumberOrFunction(const AsciiMath::Element& e) {
    return e.Class == CharClass::kNumber || e.Class == CharClass::kFunction;
}

// Counts the element itself and everything below it: the tree of "2+3" gives 4, the root group and
// its three children.
size_t CountElements(const AsciiMath::Element& e) {
    size_t count = 1;
    for (const AsciiMath::ElementPtr& child : e.BracketedElements) count += CountElements(*child);
    return count;
}

}  // namespace

// ---- Element ----

std::string AsciiMath::Element::ExpressionText(bool isTop,
                                               const num::NumberLocale& separators) const {
    if (Class == CharClass::kNumber) return ReplaceAll(Content, ".", PrintedDecimal(separators));
    if (Class != CharClass::kBracketed) return Content;

    // A function's arguments are printed in brackets to keep them apart: "root" followed by 3 and
    // 8 gives "root(3)(8)", where plain joining would give "root38". The count set by one function
    // is used up by the children after it; signs and constants set it to 0.
    std::string text;
    int arguments = 0;  // how many of the next children print as a function's arguments
    for (const ElementPtr& child : BracketedElements) {
        std::string part = child->ExpressionText(false, separators);
        if (arguments > 0) {
            --arguments;
            // A group prints its own brackets.
            if (child->Class != CharClass::kBracketed) part = "(" + part + ")";
        }
        text += part;
        if (child->Class == CharClass::kFunction) {
            const std::string& name = child->Content;
            if (name == "root") {
                arguments = 2;
            } else if (name == "!" || name == "%" || name == "@" || name == "e" || name == "pi" ||
                       name == "rand") {
                arguments = 0;
            } else {
                arguments = 1;
            }
        }
    }
    // Only the outermost group goes without brackets; ExpressionRoot is a group even for a single
    // number.
    return isTop ? text : "(" + text + ")";
}

// Gives the text of a group that holds just a number or name, or a minus before one: the group
// (-1) gives "-1". Anything else gives "", which callers compare as no match. The element must be
// a group: a bare number gives "" too.
std::string AsciiMath::Element::SimpleText() const {
    if (Class != CharClass::kBracketed) return "";
    const Elements& c = BracketedElements;
    if (c.size() == 1 && IsNumberOrFunction(*c[0])) return c[0]->Content;
    if (c.size() == 2 && c[0]->Class == CharClass::kBinoperator && c[0]->Content == "-" &&
        IsNumberOrFunction(*c[1])) {
        return "-" + c[1]->Content;
    }
    return "";
}

void AsciiMath::Element::NormalizeNumber(const num::NumberLocale& separators) {
    // Grouping goes first. With "." for grouping and "," for decimals, "1.234,5" becomes "1234,5"
    // and then "1234.5"; in the reverse order the new decimal point would be removed as grouping.
    Content = ReplaceAll(Content, separators.grouping, "");
    Content = ReplaceAll(Content, separators.decimal, ".");
}

void AsciiMath::Element::NormalizeOperator() {
    // Only ASCII letters are lowered, so multi-byte signs in the UTF-8 text keep their bytes for
    // the comparisons below.
    for (char& c : Content) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (Content == "x" || Content == "xx" || Content == "\u00D7") {
        Content = "*";
        // The class is set as well as the text: a capital "X" is classified as a function
        // character and only here becomes an operator.
        Class = CharClass::kBinoperator;
    } else if (Content == ":" || Content == "\u00F7") {
        Content = "/";
        Class = CharClass::kBinoperator;
    } else if (Content == "\u2212") {
        Content = "-";
        Class = CharClass::kBinoperator;
    }
}

// ---- Reading ----

AsciiMath::AsciiMath() : AsciiMath(num::NumberLocale::Current()) {}

AsciiMath::AsciiMath(num::NumberLocale separators) : separators_(std::move(separators)) {}

std::string AsciiMath::Clean(std::string_view text) {
    // Spaces go first, so that "^ (@)" matches the next pattern too. Without its "^", the "@" in
    // "30^(@)" becomes a sign directly after its number, which is how the key script expects it.
    std::string cleaned = ReplaceAll(text, " ", "");
    cleaned = ReplaceAll(cleaned, "^(@)", "@");
    return ReplaceAll(cleaned, "^@", "@");
}

AsciiMath AsciiMath::Read(std::string_view text) {
    return Read(text, num::NumberLocale::Current());
}

AsciiMath AsciiMath::Read(std::string_view text, num::NumberLocale separators) {
    AsciiMath reading(std::move(separators));
    reading.Source = Clean(text);
    // Decoding starts from the cleaned Source, so positions count code points of that text, not
    // bytes of the caller's.
    const std::u32string points = Decode(reading.Source);
    size_t position = 0;
    reading.ExpressionRoot = reading.Parse(points, position);
    if (reading.ExpressionRoot) Simplify(*reading.ExpressionRoot);
    return reading;
}

std::u32string AsciiMath::Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    char32_t c = 0;
    while (i < text.size()) {
        const size_t length = core::Utf8::DecodeAt(text, i, c);
        out += length > 0 ? c : kReplacement;
        // A failed decode still moves on by one byte, so the loop ends on malformed input too.
        i += length > 0 ? length : 1;
    }
    return out;
}

std::optional<CharClass> AsciiMath::ClassifyChar(std::u32string_view text, size_t position) const {
    // No class at the end of the text: this stops the scanning loops in ReadToken without a bounds
    // check of their own.
    if (position >= text.size()) return std::nullopt;
    const char32_t c = text[position];
    // Both marks count as part of a number whatever the locale; NormalizeNumber decides afterwards
    // which one is grouping and which is the decimal.
    if ((c >= '0' && c <= '9') || c == '.' || c == ',') return CharClass::kNumber;
    switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
        // A small "x" is an operator, not a letter of a name, so "2xsin(1)" splits into 2, times
        // and sin.
        case 'x':
        case ':':
        case kDivisionSign:
        case kMultiplicationSign:
        case kMinusSign:
            return CharClass::kBinoperator;
        case '(':
        case ')':
            return CharClass::kBracketed;
        case '!':
        case '%':
        // The underscore belongs to names, so that "log_" is read as one token and its base as the
        // next.
        case '_':
        case '@':
            return CharClass::kFunction;
        default:
            break;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return CharClass::kFunction;
    return CharClass::kUnknown;
}

AsciiMath::ElementPtr AsciiMath::ReadToken(std::u32string_view text, size_t& position) {
    const size_t skipped = position;
    while (ClassifyChar(text, position) == CharClass::kUnknown) ++position;
    // A run of unknown characters gives one note, not one for each character.
    if (position > skipped) {
        Note("unknown characters skipped: " + Utf8(text.substr(skipped, position - skipped)));
    }
    const std::optional<CharClass> cls = ClassifyChar(text, position);
    // Null means the text ended, perhaps after skipped characters; position is then at the end, so
    // the caller's loop stops.
    if (!cls) return nullptr;

    // An operator is always one character; other tokens run while the class stays the same.
    const size_t start = position++;
    if (*cls != CharClass::kBinoperator) {
        while (ClassifyChar(text, position) == cls) ++position;
    }
    auto token = std::make_shared<Element>(Utf8(text.substr(start, position - start)), *cls);
    if (*cls == CharClass::kNumber) {
        token->NormalizeNumber(separators_);
    } else if (*cls == CharClass::kBinoperator || *cls == CharClass::kFunction) {
        token->NormalizeOperator();
    }
    return token;
}

AsciiMath::ElementPtr AsciiMath::Parse(std::u32string_view text, size_t& position) {
    Error.clear();
    ElementPtr group;
    // The limit counts code points and is tested before any parsing starts.
    if (text.size() > kMaxLength) {
        Error = kTooLong;
    } else {
        group = ParseGroup(text, position, 0);
    }
    if (!Error.empty()) {
        // A limit gives no reading at all, so nothing of a partial one is noted either.
        group = nullptr;
        position = text.size();
        Notes.clear();
    }
    // Marks where the notes of reading end. MakeKeyScript cuts back to this point before adding
    // its own.
    parseNotes_ = Notes.size();
    return group;
}

// Reads one group from just after its opening bracket and consumes the closing one; at the end of
// the text a missing ")" is taken as given. Null means either an empty group or a limit reached,
// and Error tells which.
AsciiMath::ElementPtr AsciiMath::ParseGroup(std::u32string_view text, size_t& position, int depth) {
    Elements list;
    while (position < text.size()) {
        if (text[position] == ')') {
            ++position;
            // At depth 0 there is no bracket to close, so reading stops: "2)+3" gives only 2, with
            // a note about "+3".
            if (depth == 0 && position < text.size()) {
                Note("text after a top-level ) ignored: " + Utf8(text.substr(position)));
            }
            break;
        }
        if (text[position] == '(') {
            ++position;
            // Bounds the recursion: kMaxDepth brackets inside one another are accepted, and one
            // more gives up.
            if (depth == kMaxDepth) {
                Error = kTooDeep;
                return nullptr;
            }
            ElementPtr group = ParseGroup(text, position, depth + 1);
            // Error is checked before the null test, because empty brackets also return null but
            // are simply dropped.
            if (!Error.empty()) return nullptr;
            if (group) list.push_back(std::move(group));
            continue;
        }
        ElementPtr token = ReadToken(text, position);
        if (!token) continue;
        // Of two operators in a row the later one stays: "2+*3" reads as "2*3". The list therefore
        // does not hold two adjacent operators.
        if (token->Class == CharClass::kBinoperator && !list.empty() &&
            list.back()->Class == CharClass::kBinoperator) {
            Note("operator replaced: " + list.back()->Content + " by " + token->Content);
            list.pop_back();
        }
        list.push_back(std::move(token));
    }
    if (list.empty()) return nullptr;
    auto group = std::make_shared<Element>("", CharClass::kBracketed);
    group->BracketedElements = std::move(list);
    return group;
}

// Works from the inside out, so one pass removes several layers: "((5))" ends as 5 and "((3+4))"
// as one group. A lone name keeps its brackets. Only children are replaced, so the root stays a
// group, as MakeKeyScript needs.
void AsciiMath::Simplify(Element& element) {
    if (element.Class != CharClass::kBracketed) return;
    for (ElementPtr& child : element.BracketedElements) {
        Simplify(*child);
        if (child->Class != CharClass::kBracketed || child->BracketedElements.size() != 1) continue;
        // This copy of the shared pointer keeps the grandchild alive while the group that held it
        // is emptied and replaced.
        ElementPtr grandchild = child->BracketedElements.front();
        if (grandchild->Class == CharClass::kNumber || grandchild->Class == CharClass::kBracketed) {
            child->BracketedElements.clear();
            child = std::move(grandchild);
        }
    }
}

std::string AsciiMath::ExpressionText() const {
    return ExpressionRoot ? ExpressionRoot->ExpressionText(true, separators_) : "";
}

void AsciiMath::Note(std::string text) {
    Notes.push_back(std::move(text));
}

// ---- Key script ----

std::vector<std::string> AsciiMath::MakeKeyScript() {
    // Drops the notes of an earlier call, so making the script twice does not list the same
    // problems twice.
    Notes.resize(parseNotes_);
    std::vector<std::string> script;
    if (!ExpressionRoot) return script;
    // At most three items an element (a group's brackets and the product before it), reserved
    // at once: a long script otherwise grows through several fresh copies.
    script.reserve(3 * CountElements(*ExpressionRoot));
    EmitList(ExpressionRoot->BracketedElements, script);
    return script;
}

void AsciiMath::EmitList(const Elements& list, std::vector<std::string>& script) {
    // Each group gets its own position and its own stack of waiting keys, while the script is
    // shared. A function outside a bracket therefore waits until the whole bracket has been
    // written.
    ScriptState s{list, 0, script, {}};
    if (!list.empty()) EmitOperand(s);
    // Ends because EmitOperand moves on by at least one element whenever one is left, even if
    // EmitOperator stays where it is. "2+3" gives "|2", "plus", "|3".
    while (s.position < list.size()) {
        EmitOperator(s);
        EmitOperand(s);
    }
}

void AsciiMath::EmitOperator(ScriptState& s) {
    if (s.position >= s.list.size()) return;
    const Element& e = *s.list[s.position];
    // Two operands in a row multiply: «2pi», «2(3+4)», «3sqrt(2)».
    if (e.Class != CharClass::kBinoperator) {
        // The position stays put, because this element is itself the next operand.
        s.script.push_back("times");
        return;
    }
    // A square or cube is the operand step's.
    if (e.Content == "^" && s.position + 1 < s.list.size()) {
        const Element& next = *s.list[s.position + 1];
        if (next.Class == CharClass::kNumber && (next.Content == "2" || next.Content == "3"))
            return;
    }
    ++s.position;
    static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
        {"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"}, {"^", "power"}};
    for (const auto& [op, key] : kKeys) {
        if (e.Content == op) s.script.emplace_back(key);
    }
}

// Writes one operand with its signs and functions. A prefix goes on the pending stack and the loop
// takes the next element; the value ends that chain and the stack is emptied from the top.
// "-sin(30)" gives "|30", "sin", "_+-". At the end of the list no value is written, but the
// waiting keys still are.
void AsciiMath::EmitOperand(ScriptState& s) {
    for (;;) {
        bool operandFollows = false;
        if (s.position < s.list.size()) {
            const Element& e = *s.list[s.position];
            switch (e.Class) {
                case CharClass::kNumber:
                    s.script.push_back("|" + e.Content);
                    ++s.position;
                    break;
                case CharClass::kBracketed:
                    s.script.push_back("(");
                    EmitList(e.BracketedElements, s.script);
                    s.script.push_back(")");
                    ++s.position;
                    break;
                case CharClass::kFunction:
                    operandFollows = EmitFunction(s);
                    break;
                case CharClass::kBinoperator:
                    if (e.Content == "-") {  // a sign: its operand, then the change of sign
                        ++s.position;
                        s.pending.push_back("_+-");
                        operandFollows = true;
                    } else if (e.Content == "^") {
                        const Element* next =
                            s.position + 1 < s.list.size() ? s.list[s.position + 1].get() : nullptr;
                        const bool number = next != nullptr && next->Class == CharClass::kNumber;
                        if (number && next->Content == "2") {
                            s.script.push_back("sqr");
                        } else if (number && next->Content == "3") {
                            s.script.push_back("pow3");
                        } else {
                            Note("operator where an operand is due: ^ and the element after it");
                        }
                        // Passes the "^" and its exponent together. If the "^" is last, this lands
                        // one past the end, which is why positions are compared by order and not
                        // by equality.
                        s.position += 2;
                    } else {
                        Note("operator where an operand is due: " + e.Content);
                        ++s.position;
                    }
                    break;
                case CharClass::kUnknown:
                    ++s.position;
                    break;
            }
        }
        if (operandFollows) continue;

        // The operand is complete: its postfix signs, then the waiting keys from the innermost
        // out, each followed by the postfix signs that apply to its result.
        EmitPostfixSigns(s);
        bool radicandFollows = false;
        while (!s.pending.empty() && !radicandFollows) {
            std::string key = std::move(s.pending.back());
            s.pending.pop_back();
            if (key == "root") {
                // The degree is done: the key, then the radicand; an empty entry keeps the place
                // of the root's own postfix signs.
                s.script.push_back("root");
                s.pending.emplace_back();
                radicandFollows = true;
            } else {
                if (!key.empty()) s.script.push_back(std::move(key));
                EmitPostfixSigns(s);
            }
        }
        if (!radicandFollows) return;
    }
}

// Handles the name at the current position and moves past it. True means that its key waits on the
// stack and an operand must follow; false means that it is finished, either written at once or
// noted as having no key.
bool AsciiMath::EmitFunction(ScriptState& s) {
    const std::string& name = s.list[s.position]->Content;
    if (name == "sin" || name == "cos" || name == "tan" || name == "tg" || name == "arcsin" ||
        name == "arccos" || name == "arctan" || name == "arctg") {
        return EmitTrig(s);
    }
    if (name == "log" || name == "ln" || name == "log_") return EmitLog(s);

    ++s.position;
    if (name == "pi" || name == "e" || name == "rand" || name == "@") {
        s.script.push_back(name);
    } else if (name == "!") {
        s.script.push_back("factorial");
    } else if (name == "%") {
        s.script.push_back("percent");
    } else if (name == "sqrt" || name == "root") {
        s.pending.push_back(name);
        return true;
    } else {
        Note("name without a key: " + name);
    }
    return false;
}

// Brings two spellings to one key name and takes in a following inverse power: "sin^(-1)(0.5)"
// gives "|0.5", "arcsin", and "arctg^(-1)" gives "tan".
bool AsciiMath::EmitTrig(ScriptState& s) {
    std::string name = s.list[s.position]->Content;
    if (name == "tg") name = "tan";
    if (name == "arctg") name = "arctan";
    ++s.position;
    if (SkipInversePower(s)) {
        // The inverse of an inverse is the plain function.
        name = name.starts_with("arc") ? name.substr(3) : "arc" + name;
    }
    s.pending.push_back(std::move(name));
    return true;
}

// Moves past "^" and a bracketed -1, and only then returns true; otherwise the position is
// unchanged and the elements are left for the operand step.
bool AsciiMath::SkipInversePower(ScriptState& s) {
    const Elements& list = s.list;
    if (s.position + 1 >= list.size()) return false;
    const Element& power = *list[s.position];
    if (power.Class != CharClass::kBinoperator || power.Content != "^") return false;
    if (list[s.position + 1]->SimpleText() != "-1") return false;
    s.position += 2;
    return true;
}

bool AsciiMath::EmitLog(ScriptState& s) {
    const size_t at = s.position;
    const std::string& name = s.list[at]->Content;
    if (name == "log" || name == "ln") {
        ++s.position;
        s.pending.push_back(name == "log" ? "log10" : "ln");
        return true;
    }
    // "log_": a base, then the argument.
    s.position = at + 2;
    if (at + 2 >= s.list.size()) {
        Note("logarithm without an argument");
        return false;
    }
    const Element& base = *s.list[at + 1];
    // The base may be bare or in brackets. A name in brackets survives Simplify as a group, so
    // "log_(e)(5)" reaches SimpleText and ends as "ln".
    const std::string text = base.Class == CharClass::kBracketed ? base.SimpleText()
                             : IsNumberOrFunction(base)          ? base.Content
                                                                 : std::string();
    if (text == "10" || text == "2" || text == "e") {
        s.pending.push_back(text == "10" ? "log10" : text == "2" ? "log2" : "ln");
        return true;
    }
    // The argument is skipped along with the base, so that it does not enter the script without
    // its logarithm.
    ++s.position;
    Note("logarithm base not supported: " + base.ExpressionText(true, separators_));
    return false;
}

bool AsciiMath::IsPostfix(const ScriptState& s) {
    if (s.position >= s.list.size()) return false;
    const Element& e = *s.list[s.position];
    return e.Class == CharClass::kFunction &&
           (e.Content == "!" || e.Content == "%" || e.Content == "@");
}

// Ends because each of the three postfix signs makes EmitFunction move on by one; its result is
// false for them and can be ignored.
void AsciiMath::EmitPostfixSigns(ScriptState& s) {
    while (IsPostfix(s)) EmitFunction(s);
}

}  // namespace recognition
