/*
 * Checks how formula text becomes a tree of elements, how that tree prints back as text and how it
 * turns into the keys the calculator is to press. Read cleans and decodes the text and either
 * builds ExpressionRoot or sets Error; ExpressionText and MakeKeyScript then work on the result,
 * and Notes tells what was dropped or replaced. Most tests are tables of inputs with expected
 * results and pass their separators explicitly, so that the process locale does not matter. The
 * last test feeds random texts to the checks shared with the fuzzer.
 */
#include "app/recognition/AsciiMath.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/ScopedLocale.h"
#include "tests/app/recognition/AsciiMathChecks.h"

namespace recognition {
namespace {

using Script = std::vector<std::string>;

// The decimal separator comes first, then the grouping one; an empty string means that there is no
// grouping.
const num::NumberLocale kEnglish{".", ","};
const num::NumberLocale kGerman{",", "."};
const num::NumberLocale kPlainC{".", ""};

using checks::Tree;

// One input with its expected tree, in the notation of checks::Tree, and its expected printed
// text. Numbers in the tree use "." as the decimal separator, while the printed text follows the
// locale: German «1,5» is "[1.5]" in the tree and "1,5" in print.
struct Reading {
    const char* input;
    const char* tree;
    const char* printed;
};

// Only for texts that read without an error, as Error must be empty in each case. The locale
// argument is just a label for failure messages; the separators do the work.
void ExpectReadings(const std::vector<Reading>& cases, const num::NumberLocale& separators,
                    const char* locale) {
    for (const Reading& c : cases) {
        AsciiMath m = AsciiMath::Read(c.input, separators);
        EXPECT_EQ(Tree(m.ExpressionRoot), c.tree) << locale << ": «" << c.input << "»";
        EXPECT_EQ(m.ExpressionText(), c.printed) << locale << ": «" << c.input << "»";
        EXPECT_EQ(m.Error, "") << c.input;
    }
}

// Of several operators in a row the last one wins, so «2*-3» is 2 - 3 and the minus is no sign of
// the 3. Brackets around a single number dissolve, as in «((7))», but a signed number or a name
// keeps its group. An x counts as a multiplication sign even inside a word, which is why «max»
// becomes "ma" and "*".
TEST(AsciiMathTest, ReadsTreesAndPrintsThem) {
    // In print, an element right after a name gets brackets unless it is a group, which brings its
    // own: "[sqrt 2 + 1]" gives "sqrt(2)+1", and "[sqrt [sqrt 16]]" does not double them. After
    // "root" both arguments get them.
    ExpectReadings(
        {
            {"", "none", ""},
            {"=[]{}", "none", ""},
            {"()", "none", ""},
            {"2+3", "[2 + 3]", "2+3"},
            {"2 + 3", "[2 + 3]", "2+3"},
            {"(2+3", "[[2 + 3]]", "(2+3)"},  // closed by the end of the text
            {"2)+3", "[2]", "2"},            // a top-level ")" ends the reading
            {"((7))", "[7]", "7"},
            {"(-1)", "[[- 1]]", "(-1)"},
            {"(e)", "[[e]]", "(e)"},
            {"((2+3))*4", "[[2 + 3] * 4]", "(2+3)*4"},
            {"2*-3", "[2 - 3]", "2-3"},
            {"6-:3", "[6 / 3]", "6/3"},
            {"6xx3", "[6 * 3]", "6*3"},
            {"6X3", "[6 * 3]", "6*3"},
            {"6XX3", "[6 * 3]", "6*3"},
            {"6÷3", "[6 / 3]", "6/3"},
            {"6:3", "[6 / 3]", "6/3"},
            {"SIN(30)", "[sin 30]", "sin(30)"},
            {"log_2(8)", "[log_ 2 8]", "log_(2)8"},
            {"log_(2)(8)", "[log_ 2 8]", "log_(2)8"},
            {"30^(@)", "[30 @]", "30@"},
            {"30^@", "[30 @]", "30@"},
            {"30 ^ ( @ )", "[30 @]", "30@"},
            {"2=(3)", "[2 [] 3]", "2()3"},  // "(" after a skipped "=" is a childless group
            {"2=)+3", "[2 [] + 3]", "2()+3"},
            {"max", "[ma *]", "ma(*)"},
            {"exp", "[e * p]", "e*p"},
            {"sqrt(2)+1", "[sqrt 2 + 1]", "sqrt(2)+1"},
            {"root(3)(8)", "[root 3 8]", "root(3)(8)"},
            {"2(3+4)", "[2 [3 + 4]]", "2(3+4)"},
            {"30@+60@", "[30 @ + 60 @]", "30@+60@"},
            {"sin^(-1)(0.5)", "[sin ^ [- 1] 0.5]", "sin(^)(-1)0.5"},
            {"5!+2pi", "[5 ! + 2 pi]", "5!+2pi"},
            {"sqrt(sqrt(16))", "[sqrt [sqrt 16]]", "sqrt(sqrt(16))"},
            {"2×3", "[2 * 3]", "2*3"},  // the sign handwriting is read with
            {"2×(3+4)", "[2 * [3 + 4]]", "2*(3+4)"},
            {"5−3", "[5 - 3]", "5-3"},  // the calculator's own minus sign
            {"1,234.5", "[1234.5]", "1234.5"},
        },
        kEnglish, "English");
}

// A grouping separator is removed wherever it stands, without a check for groups of three digits:
// German «1.5» is therefore 15, not an error.
TEST(AsciiMathTest, NumbersFollowTheLocaleRules) {
    ExpectReadings(
        {
            {"1.5", "[15]", "15"},
            {"1,5", "[1.5]", "1,5"},
            {"1.234,5*2", "[1234.5 * 2]", "1234,5*2"},
        },
        kGerman, "German");
    // With no grouping separator the comma remains part of the number token, so «1,234.5» is one
    // element and not two.
    ExpectReadings(
        {
            {"1.5", "[1.5]", "1.5"},
            {"1,5", "[1,5]", "1,5"},  // no grouping separator: the "," stays
            {"1,234.5", "[1,234.5]", "1,234.5"},
        },
        kPlainC, "C");
    // A decimal separator that the reader cannot take back prints as ".".
    ExpectReadings({{"1.5+2", "[1.5 + 2]", "1.5+2"}}, num::NumberLocale{"\u066B", "\u066C"},
                   "Arabic");
}

TEST(AsciiMathTest, DefaultSeparatorsComeFromTheProcessLocale) {
    // Must come before Read, which is called here without separators and takes them from the
    // process locale. Under German rules «1.000» is one thousand, yet the script types 1.5 with a
    // point.
    core::ScopedLocale german("de_DE.UTF-8");
    if (!german.Ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    AsciiMath m = AsciiMath::Read("1,5+1.000");
    EXPECT_EQ(Tree(m.ExpressionRoot), "[1.5 + 1000]");
    EXPECT_EQ(m.ExpressionText(), "1,5+1000");
    EXPECT_EQ(m.MakeKeyScript(), (Script{"|1.5", "plus", "|1000"}));
}

TEST(AsciiMathTest, ClassesOfTokens) {
    AsciiMath m = AsciiMath::Read("6X3+sin(2)!", kEnglish);
    ASSERT_TRUE(m.ExpressionRoot);
    using C = AsciiMath::CharClass;
    // Seven elements are expected: 6, *, 3, +, sin, 2 and !. The "(2)" counts as a plain number
    // because its brackets dissolve, and the postfix "!" has the same class as the name "sin".
    std::vector<C> classes;
    for (const auto& e : m.ExpressionRoot->BracketedElements) classes.push_back(e->Class);
    EXPECT_EQ(classes, (std::vector<C>{C::kNumber, C::kBinoperator, C::kNumber, C::kBinoperator,
                                       C::kFunction, C::kNumber, C::kFunction}));
    EXPECT_EQ(m.ExpressionRoot->Class, C::kBracketed);
    EXPECT_EQ(m.ExpressionRoot->Content, "");

    std::u32string text = U"a";
    // Index 1 is just past the only character, so there is no class at all; a character that
    // exists but is not in the table gets kUnknown instead.
    EXPECT_FALSE(m.ClassifyChar(text, 1).has_value());
    EXPECT_EQ(m.ClassifyChar(U"x", 0), C::kBinoperator);
    EXPECT_EQ(m.ClassifyChar(U"\u00E9", 0), C::kUnknown);
}

// A group has a simple text when it holds a single element, or a minus and one element after it. A
// plus sign does not qualify, and neither does a sum; both give an empty string.
TEST(AsciiMathTest, SimpleTextOfSmallGroups) {
    struct Case {
        const char* input;  // the root's first child is looked at
        const char* simple;
    };
    for (const Case& c : std::vector<Case>{
             {"(-1)", "-1"}, {"(e)", "e"}, {"(-e)", "-e"}, {"(3+4)", ""}, {"(+1)", ""}}) {
        AsciiMath m = AsciiMath::Read(c.input, kEnglish);
        ASSERT_TRUE(m.ExpressionRoot) << c.input;
        EXPECT_EQ(m.ExpressionRoot->BracketedElements.front()->SimpleText(), c.simple) << c.input;
    }
    // A bare number is no group, and the root of «(2)» holds the number itself.
    AsciiMath m = AsciiMath::Read("(2)", kEnglish);
    EXPECT_EQ(m.ExpressionRoot->BracketedElements.front()->SimpleText(), "");
    EXPECT_EQ(m.ExpressionRoot->SimpleText(), "2");
}

// Spaces are removed, then "^(@)" and "^@" shrink to "@". The result is not scanned again: in
// "^(^(@))" the inner part becomes "@", and the "^(@)" this leaves behind stays as it is.
TEST(AsciiMathTest, CleaningIsTheCallersSequence) {
    EXPECT_EQ(AsciiMath::Clean(" 30 ^(@) + 2^@ "), "30@+2@");
    EXPECT_EQ(AsciiMath::Clean("^ ( @ )"), "@");  // spaces go first
    EXPECT_EQ(AsciiMath::Clean("^(^(@))"), "^(@)");
    AsciiMath m = AsciiMath::Read(" 2 + 3 ", kEnglish);
    EXPECT_EQ(m.Source, "2+3");
}

// An item starting with "|" is a number to type, any other item is a key. Signs and function names
// follow their operand, as on the calculator: «-sqrt(4)» types 4, then presses sqrt, then the sign
// key.
TEST(AsciiMathTest, KeyScripts) {
    struct Case {
        const char* input;
        Script script;
    };
    // Two neighbouring operands get a "times" between them, as in «2(3+4)». Powers 2 and 3 have
    // keys of their own, other exponents go through "power". A logarithm's base only selects the
    // key and is not typed; base 3 has none, so that script is empty. The inverse power needs its
    // brackets: in «sin^-1(0.5)» the sine takes -1 as its argument, and 0.5 becomes a separate
    // factor.
    const std::vector<Case> cases = {
        {"", {}},
        {"=", {}},
        {"2+3*4", {"|2", "plus", "|3", "times", "|4"}},
        {"2(3+4)", {"|2", "times", "(", "|3", "plus", "|4", ")"}},
        {"-5", {"|5", "_+-"}},
        {"2-5", {"|2", "minus", "|5"}},
        {"2*-5", {"|2", "minus", "|5"}},
        {"3^2", {"|3", "sqr"}},
        {"3^3", {"|3", "pow3"}},
        {"3^4", {"|3", "power", "|4"}},
        {"2^(1/2)", {"|2", "power", "(", "|1", "div", "|2", ")"}},
        {"3^", {"|3", "power"}},
        {"5!", {"|5", "factorial"}},
        {"50%", {"|50", "percent"}},
        {"30@", {"|30", "@"}},
        {"30^(@)+60^(@)", {"|30", "@", "plus", "|60", "@"}},
        {"sqrt(2)", {"|2", "sqrt"}},
        {"sqrt(2)+1", {"|2", "sqrt", "plus", "|1"}},
        {"root(3)(8)", {"|3", "root", "|8"}},
        {"2pi", {"|2", "times", "pi"}},
        {"e^2", {"e", "sqr"}},
        {"rand", {"rand"}},
        {"arctg(1)", {"|1", "arctan"}},
        {"tg(45)", {"|45", "tan"}},
        {"foo(2)", {"times", "|2"}},
        {"1.5", {"|1.5"}},
        {"-3!", {"|3", "factorial", "_+-"}},
        {"3^2!", {"|3", "sqr", "factorial"}},
        {"sin(30)", {"|30", "sin"}},
        {"sin^(-1)(0.5)", {"|0.5", "arcsin"}},
        {"tg^(-1)(1)", {"|1", "arctan"}},
        {"sin^-1(0.5)", {"|1", "_+-", "sin", "times", "|0.5"}},
        {"log(100)", {"|100", "log10"}},
        {"ln(5)", {"|5", "ln"}},
        {"log_(2)(8)", {"|8", "log2"}},
        {"log_2(8)", {"|8", "log2"}},
        {"log_(10)(1000)", {"|1000", "log10"}},
        {"log_(e)(5)", {"|5", "ln"}},
        {"log_(3)(9)", {}},
        {"log_2", {}},
        {"3sqrt(2)", {"|3", "times", "|2", "sqrt"}},
        // A postfix sign goes with the operand before it, a function's argument included.
        {"sqrt(4)!", {"|4", "factorial", "sqrt"}},
        {"sqrt(4+5)!", {"(", "|4", "plus", "|5", ")", "factorial", "sqrt"}},
        {"-sqrt(4)", {"|4", "sqrt", "_+-"}},
        {"root(2)(9)!", {"|2", "root", "|9", "factorial"}},
        {"root", {"root"}},
        {"2=(3)", {"|2", "times", "(", ")", "times", "|3"}},
        {"*3", {"times", "|3"}},
        {"^2", {"sqr"}},
        {"^4+1", {"plus", "|1"}},
        // An inverse power after an inverse name gives the plain function.
        {"arcsin^(-1)(0.5)", {"|0.5", "sin"}},
        {"arctg^(-1)(1)", {"|1", "tan"}},
        {"5−3", {"|5", "minus", "|3"}},
        {"6×7", {"|6", "times", "|7"}},
        {"2×(3+4)", {"|2", "times", "(", "|3", "plus", "|4", ")"}},
        {"7÷8", {"|7", "div", "|8"}},
        {"1.5+2.25", {"|1.5", "plus", "|2.25"}},
    };
    for (const Case& c : cases) {
        AsciiMath m = AsciiMath::Read(c.input, kEnglish);
        EXPECT_EQ(m.MakeKeyScript(), c.script) << "«" << c.input << "»";
    }
    // Under German rules the user sees «1,5»; the calculator types a point.
    AsciiMath german = AsciiMath::Read("1,5", kGerman);
    EXPECT_EQ(german.ExpressionText(), "1,5");
    EXPECT_EQ(german.MakeKeyScript(), Script{"|1.5"});
}

// Whatever is left out or replaced on the way to the script must leave a note. In the last case
// the "+" parts two bad bytes, so there are two notes and not one.
TEST(AsciiMathTest, EveryDropIsNoted) {
    struct Case {
        const char* input;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"2+3", {}},
        {"2=3", {"unknown characters skipped: ="}},
        {"2*-3", {"operator replaced: * by -"}},
        {"2)+3", {"text after a top-level ) ignored: +3"}},
        {"foo(2)", {"name without a key: foo"}},
        {"log_(3)(9)", {"logarithm base not supported: 3"}},
        {"log_2", {"logarithm without an argument"}},
        {"*3", {"operator where an operand is due: *"}},
        {"^4", {"operator where an operand is due: ^ and the element after it"}},
        {"2\xFF+\xC3",
         {"unknown characters skipped: \uFFFD", "unknown characters skipped: \uFFFD"}},
    };
    for (const Case& c : cases) {
        AsciiMath m = AsciiMath::Read(c.input, kEnglish);
        // Taken before any script is made and compared again at the end, so making scripts must
        // leave the tree as it was.
        const std::string tree = Tree(m.ExpressionRoot);
        const Script script = m.MakeKeyScript();
        EXPECT_EQ(m.Notes, c.notes) << "«" << c.input << "»";
        // A second script has the same notes, not twice as many, and the same items.
        EXPECT_EQ(m.MakeKeyScript(), script) << c.input;
        EXPECT_EQ(m.Notes, c.notes) << c.input;
        EXPECT_EQ(Tree(m.ExpressionRoot), tree) << c.input;
    }
}

TEST(AsciiMathTest, LengthLimitCountsCodePoints) {
    // One digit and kMaxLength - 1 plus signs fill the limit exactly. The run of signs collapses
    // into one, which leaves "[1 +]".
    const std::string atLimit = "1" + std::string(AsciiMath::kMaxLength - 1, '+');
    AsciiMath ok = AsciiMath::Read(atLimit, kEnglish);
    EXPECT_EQ(ok.Error, "");
    EXPECT_EQ(Tree(ok.ExpressionRoot), "[1 +]");

    // Spaces are cleaned away before counting; "é" is one code point of two bytes.
    std::string wide;
    // Each round adds three bytes but only one code point that survives cleaning. With the final 7
    // that makes exactly kMaxLength code points, in a text far longer in bytes.
    for (size_t i = 0; i < AsciiMath::kMaxLength - 1; ++i) wide += "é ";
    AsciiMath wideOk = AsciiMath::Read(wide + "7", kEnglish);
    EXPECT_EQ(wideOk.Error, "");
    EXPECT_EQ(Tree(wideOk.ExpressionRoot), "[7]");

    // Both texts are one code point over the limit. A failed reading leaves nothing half done:
    // there is no root, no printed text, no script and no notes.
    for (const std::string& tooLong : {atLimit + "2", wide + "78"}) {
        AsciiMath m = AsciiMath::Read(tooLong, kEnglish);
        EXPECT_EQ(m.Error, AsciiMath::kTooLong);
        EXPECT_EQ(m.ExpressionRoot, nullptr);
        EXPECT_EQ(m.ExpressionText(), "");
        EXPECT_TRUE(m.MakeKeyScript().empty());
        EXPECT_TRUE(m.Notes.empty());
    }
}

TEST(AsciiMathTest, NestingLimit) {
    // The "+1" outside the brackets shows that reading goes on correctly after the deepest group
    // has closed.
    const auto nested = [](int depth) {
        return std::string(depth, '(') + "5" + std::string(depth, ')') + "+1";
    };
    AsciiMath ok = AsciiMath::Read(nested(AsciiMath::kMaxDepth), kEnglish);
    EXPECT_EQ(ok.Error, "");
    EXPECT_EQ(Tree(ok.ExpressionRoot), "[5 + 1]");
    EXPECT_EQ(ok.MakeKeyScript(), (Script{"|5", "plus", "|1"}));

    // Unclosed brackets count as well; groups that do not flatten print and script every level.
    std::string open;
    // Each level holds a sum, so it cannot dissolve. It contributes four items, "(", "|1", "plus"
    // and ")", and the innermost 2 adds one more, hence 4 * kMaxDepth + 1 below.
    for (int i = 0; i < AsciiMath::kMaxDepth; ++i) open += "(1+";
    AsciiMath deep = AsciiMath::Read(open + "2", kEnglish);
    EXPECT_EQ(deep.Error, "");
    EXPECT_EQ(deep.ExpressionText(), open + "2" + std::string(AsciiMath::kMaxDepth, ')'));
    EXPECT_EQ(deep.MakeKeyScript().size(), 4u * AsciiMath::kMaxDepth + 1);

    // One level too many with closed brackets, the same without closing them, and a text of
    // brackets that just meets the length limit, so that depth is what fails. The "=" in the
    // second text would normally leave a note, but an error must leave none.
    for (const std::string& tooDeep : {nested(AsciiMath::kMaxDepth + 1), "2=3+" + open + "(",
                                       std::string(AsciiMath::kMaxLength, '(')}) {
        AsciiMath m = AsciiMath::Read(tooDeep, kEnglish);
        EXPECT_EQ(m.Error, AsciiMath::kTooDeep);
        EXPECT_EQ(m.ExpressionRoot, nullptr);
        EXPECT_TRUE(m.MakeKeyScript().empty());
        EXPECT_TRUE(m.Notes.empty());
    }
    // Past the length limit no nesting is read at all.
    AsciiMath huge = AsciiMath::Read(std::string(100000, '('), kEnglish);
    EXPECT_EQ(huge.Error, AsciiMath::kTooLong);
}

TEST(AsciiMathTest, LongChainsOfPrefixesNeedNoRecursion) {
    // Every sign and name waits for its operand; none of them nests a call.
    std::string text;
    while (text.size() + 4 < AsciiMath::kMaxLength) text += "-sin";
    text += "30";
    AsciiMath m = AsciiMath::Read(text, kEnglish);
    ASSERT_EQ(m.Error, "");
    // The prefixes unwind from the operand outwards: «-sin-sin30» gives 30, sin, sign, sin, sign.
    // So the number comes first and the sign of the very first minus comes last.
    const Script script = m.MakeKeyScript();
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.front(), "|30");
    EXPECT_EQ(script[1], "sin");
    EXPECT_EQ(script.back(), "_+-");

    // Each "!" gives one factorial and each skipped "=" gives nothing, so the script is the 3 plus
    // one item for each pair. With a limit of 10, four pairs would fit, and (10 - 2) / 2 is 4.
    std::string postfix = "3";
    while (postfix.size() + 2 < AsciiMath::kMaxLength) postfix += "!=";
    AsciiMath p = AsciiMath::Read(postfix, kEnglish);
    EXPECT_EQ(p.MakeKeyScript().size(), 1 + (AsciiMath::kMaxLength - 2) / 2);
}

// Each bad byte becomes one U+FFFD of its own; a broken sequence is not merged into a single
// replacement. That is why the expected counts equal the number of bytes.
TEST(AsciiMathTest, BadBytesAreUnknownCharacters) {
    EXPECT_EQ(AsciiMath::Decode("a\xC3\xA9\xE2\x88\x92"), U"a\u00E9\u2212");
    struct Case {
        std::string bytes;
        size_t replacements;
    };
    for (const Case& c : std::vector<Case>{
             {"\xC3", 1},                  // cut short at the end
             {"\xE2\x88", 2},              // cut short
             {"\xC0\x80", 2},              // overlong
             {"\xED\xA0\x80", 3},          // surrogate
             {"\xF4\x90\x80\x80", 4},      // past U+10FFFF
             {"\x80\xBF", 2},              // stray continuations
             {"\xF8\x88\x80\x80\x80", 5},  // no such lead byte
         }) {
        EXPECT_EQ(AsciiMath::Decode(c.bytes), std::u32string(c.replacements, U'\uFFFD'))
            << c.replacements;
        // Before a number, the bad bytes are skipped and nothing past the end is read.
        AsciiMath m = AsciiMath::Read(c.bytes + "2", kEnglish);
        // The 2 must survive even right after a lead byte that calls for more bytes: a broken
        // sequence may not swallow the valid character behind it.
        EXPECT_EQ(Tree(m.ExpressionRoot), "[2]");
        AsciiMath end = AsciiMath::Read("2" + c.bytes, kEnglish);
        EXPECT_EQ(Tree(end.ExpressionRoot), "[2]");
    }
    // The length is given because a plain C string would end at the NUL. The NUL is skipped like
    // an unknown character, and the text after it still counts.
    AsciiMath nul = AsciiMath::Read(std::string("2\0+3", 4), kEnglish);
    EXPECT_EQ(Tree(nul.ExpressionRoot), "[2 + 3]");
    AsciiMath combining = AsciiMath::Read(
        "\u0301"
        "5\u0301+\u0301",
        kEnglish);
    // The accents before, between and after the tokens are skipped, and the "+" stays in the tree
    // though no operand follows it.
    EXPECT_EQ(Tree(combining.ExpressionRoot), "[5 +]");
}

TEST(AsciiMathTest, PropertiesOfRandomTexts) {
    // Pieces of the table's characters, the names with keys, and some of what is skipped.
    const std::vector<std::string> pieces = {"0",     "1",    "2",      "3",
                                             "7",     "9",    ".",      ",",
                                             "+",     "-",    "*",      "/",
                                             "^",     "x",    "X",      ":",
                                             "÷",     "−",    "(",      "(",
                                             ")",     ")",    "sin",    "cos",
                                             "tan",   "tg",   "arcsin", "arctg",
                                             "log",   "ln",   "log_",   "sqrt",
                                             "root",  "pi",   "e",      "rand",
                                             "!",     "%",    "@",      "_",
                                             "^(-1)", "^(@)", "^2",     "^3",
                                             "=",     "×",    " ",      "a",
                                             "Z",     "é",    "\xFF",   std::string(1, '\0')};
    // The seed is fixed, and the raw numbers of mt19937 are set by the C++ standard, so a failing
    // text comes up again on each run and platform.
    std::mt19937 random(20261213);
    engine::Calculator calc;
    for (int round = 0; round < 3000; ++round) {
        // The angle mode alternates because KeyScriptProblem looks keys up through ModeOpKey, so
        // the mapped keys must exist in both modes.
        calc.Mode = round % 2 == 0 ? engine::Calculator::AngleMode::kDeg
                                   : engine::Calculator::AngleMode::kRad;
        std::string text;
        // From 0 to 29 pieces of at most six characters, so up to 174 code points and 29 open
        // brackets. The empty Error asserted below relies on both limits being no smaller than
        // that.
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        for (const num::NumberLocale& separators : {kEnglish, kGerman}) {
            AsciiMath m = AsciiMath::Read(text, separators);
            ASSERT_EQ(m.Error, "") << text;
            // Runs Simplify on the tree in place, but fails if that changes anything, so the text
            // printed next comes from the same tree.
            ASSERT_EQ(checks::ReadingProblem(m, calc), "") << "«" << text << "»";
            // The printed form reads again without trouble.
            AsciiMath again = AsciiMath::Read(m.ExpressionText(), separators);
            // The second tree is not compared with the first, since printing may add brackets, as
            // in "sin(^)(-1)0.5". It only has to pass the same checks.
            ASSERT_EQ(checks::ReadingProblem(again, calc), "") << "«" << text << "»";
        }
    }
}

}  // namespace
}  // namespace recognition
