/*
 * Checks the table of calculator operations and the computations behind it. A key is looked up
 * with Find, and the entry goes to ApplyNullary, ApplyUnary or ApplyBinary according to its
 * operand count; small helpers join the two steps. Inexact results are compared as 30-digit text
 * or within a tolerance. Further tests cover the display symbols, the context that percent reads,
 * and the rule for when a number counts as whole, whose limits the factorial cases share.
 */
#include "app/engine/Operations.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

// The parse result is dereferenced unchecked, so the text must be a number the library accepts.
BigFloat N(const char* text) {
    return *BigFloat::Parse(text);
}

// Description rounded to 30 significant decimals, enough to compare "within working precision".
std::string Approx(const BigFloat& v) {
    // Non-finite values keep the library's words, which the tables below spell "nan", "inf" and
    // "-inf".
    if (!v.IsFinite()) return v.Description();
    // Thirty digits with sign, point and exponent fit in 64 characters, and the size argument
    // bounds the write in any case.
    char buf[64];
    // In MPFR's format the R marks an mpfr_t argument. The g style drops trailing zeros, so an
    // exact quarter prints as "0.25" and the expected texts can stay short.
    mpfr_snprintf(buf, sizeof buf, "%.30Rg", v.Raw());
    return buf;
}

TEST(OperationsTest, TableHasEveryRowWithItsTexts) {
    using A = Operations::Arity;
    // The expected table is written out in full, so changing a symbol, flag or priority in the
    // real one has to be repeated here.
    struct Row {
        const char* key;
        A type;
        const char* symbol;  // symbol for nullary/binary, symbolPre+"|"+symbolPost for unary
        bool hl;
        int priority;
    } rows[] = {
        {"pi", A::kNullary, "pi", false, 0},
        {"e", A::kNullary, "e", false, 0},
        {"rand", A::kNullary, "rand", false, 0},
        {"---", A::kNullary, "\u2014\u2014\u2014\u2014\u2014", false, 0},
        {"sqr", A::kUnary, "|\u00B2", false, 0},
        {"pow3", A::kUnary, "|\u00B3", false, 0},
        {"sqrt", A::kUnary, "\u221A|", false, 0},
        {"root3", A::kUnary, "\u221B|", false, 0},
        {"percent", A::kUnary, "|%", false, 0},
        {"inv", A::kUnary, "1/|", false, 0},
        {"factorial", A::kUnary, "|!", false, 0},
        {"log10", A::kUnary, "log\u2081\u2080(|)", false, 0},
        {"ln", A::kUnary, "ln(|)", false, 0},
        {"log2", A::kUnary, "log\u2082(|)", false, 0},
        {"epowx", A::kUnary, "e^x|", false, 0},
        {"2powx", A::kUnary, "2^x|", false, 0},
        {"sin_d", A::kUnary, "sin(|)", false, 0},
        {"cos_d", A::kUnary, "cos(|)", false, 0},
        {"tan_d", A::kUnary, "tan(|)", false, 0},
        {"arcsin_d", A::kUnary, "asin(|)", false, 0},
        {"arccos_d", A::kUnary, "acos(|)", false, 0},
        {"arctan_d", A::kUnary, "atan(|)", false, 0},
        {"sin_r", A::kUnary, "sin(|)", false, 0},
        {"cos_r", A::kUnary, "cos(|)", false, 0},
        {"tan_r", A::kUnary, "tan(|)", false, 0},
        {"arcsin_r", A::kUnary, "asin(|)", false, 0},
        {"arccos_r", A::kUnary, "acos(|)", false, 0},
        {"arctan_r", A::kUnary, "atan(|)", false, 0},
        {"@_r", A::kUnary, "|\u00B0", false, 0},
        {"@_d", A::kUnary, "|\u00B0", false, 0},
        {"plus", A::kBinary, "+", true, 10},
        {"minus", A::kBinary, "\u2212", true, 10},
        {"times", A::kBinary, "\u00D7", true, 20},
        {"div", A::kBinary, "\u00F7", true, 20},
        {"power", A::kBinary, "^", false, 30},
        {"root", A::kBinary, "\u221A", false, 30},
        {"EE", A::kBinary, "EE", false, 30},
        {"=", A::kBinary, "=", true, 0},
        {"(", A::kBinary, "(", false, 0},
        {")", A::kBinary, ")", false, 0},
    };
    // Collects distinct keys: 4 nullary, 26 unary and 10 binary rows make 40, and a row listed
    // twice by mistake would bring the count down.
    std::set<std::string> keys;
    for (const Row& r : rows) {
        const Operations::Entry* e = Operations::Find(r.key);
        // Fatal, because the checks after it read through the pointer.
        ASSERT_NE(e, nullptr) << r.key;
        keys.insert(r.key);
        EXPECT_EQ(e->type, r.type) << r.key;
        if (r.type == A::kUnary) {
            // The bar stands where the operand goes, so text on the wrong side of it fails: "ln("
            // before and ")" after give "ln(|)".
            EXPECT_EQ(e->symbolPre + "|" + e->symbolPost, r.symbol) << r.key;
            EXPECT_FALSE(e->symbol.has_value()) << r.key;
        } else {
            // The fallback "?" turns an absent symbol into a plain mismatch that names the key.
            EXPECT_EQ(e->symbol.value_or("?"), r.symbol) << r.key;
        }
        EXPECT_EQ(e->hl, r.hl) << r.key;
        EXPECT_EQ(e->priority, r.priority) << r.key;
    }
    EXPECT_EQ(keys.size(), 40u);
    // Lookup is exact and case-sensitive. The trigonometric keys exist just with their _d or _r
    // ending, so the bare names must find nothing.
    for (const char* k : {"sin", "cos", "tan", "arcsin", "arccos", "arctan", "@", "", "Plus"})
        EXPECT_EQ(Operations::Find(k), nullptr) << k;
}

// An unknown key, the empty key and a unary key, which has no single symbol, give empty text, so
// the result can be used without asking first whether the key exists.
TEST(OperationsTest, Symbol) {
    EXPECT_EQ(Operations::Symbol(""), "");
    EXPECT_EQ(Operations::Symbol("sqrt"), "");
    EXPECT_EQ(Operations::Symbol("times"), "\u00D7");
    EXPECT_EQ(Operations::Symbol("---"), "\u2014\u2014\u2014\u2014\u2014");
    EXPECT_EQ(Operations::Symbol("nosuchkey"), "");
}

// The key must be in the table, since the found entry is dereferenced unchecked. Leaving out the
// context gives a default one with no pending operation.
BigFloat Unary(const char* key, const BigFloat& x, Operations::Context ctx = {}) {
    return Operations::ApplyUnary(*Operations::Find(key), x, ctx);
}
BigFloat Binary(const char* key, const BigFloat& l, const BigFloat& r) {
    return Operations::ApplyBinary(*Operations::Find(key), l, r, {});
}

// Poles and domain errors differ at this level: 1/0 is inf and ln 0 is -inf, while the square root
// of -4 is nan. Factorial first asks whether its argument is whole to twelve decimals, so
// 3.0000000000001 counts as 3 and gives 6, but 2.999999999999 gives nan. A negative whole number
// gives 1, and a too large one such as 100000 gives the error marker.
TEST(OperationsTest, UnaryComputations) {
    struct Case {
        const char* key;
        const char* x;
        const char* expected;  // Approx() text; "nan" for the error marker
    } cases[] = {
        {"sqr", "-3", "9"},
        {"pow3", "-2", "-8"},
        {"sqrt", "2", "1.41421356237309504880168872421"},
        {"sqrt", "-4", "nan"},
        {"root3", "-27", "-3"},
        {"inv", "4", "0.25"},
        {"inv", "0", "inf"},
        {"factorial", "0", "1"},
        {"factorial", "5", "120"},
        {"factorial", "-3", "1"},
        {"factorial", "2.5", "nan"},
        {"factorial", "3.0000000000001", "6"},
        {"factorial", "2.999999999999", "nan"},
        {"factorial", "100000", "nan"},
        {"factorial", "1e30", "nan"},
        {"log10", "1000", "3"},
        {"ln", "0", "-inf"},
        {"log2", "1024", "10"},
        {"log2", "-1", "nan"},
        {"epowx", "0", "1"},
        {"2powx", "10", "1024"},
        {"2powx", "-1", "0.5"},
        {"sin_d", "30", "0.5"},
        {"cos_d", "60", "0.5"},
        {"tan_d", "45", "1"},
        {"arcsin_d", "0.5", "30"},
        {"arccos_d", "0.5", "60"},
        {"arctan_d", "1", "45"},
        {"arcsin_d", "2", "nan"},
        {"sin_r", "0", "0"},
        {"cos_r", "0", "1"},
        {"arctan_r", "1", "0.78539816339744830961566084582"},
        {"@_r", "180", "3.14159265358979323846264338328"},
        {"@_d", "180", "180"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Approx(Unary(c.key, N(c.x))), c.expected) << c.key << " " << c.x;
    }
}

TEST(OperationsTest, DegreeTrigonometryReducesHugeAnglesExactly) {
    // A degree value is reduced modulo 360 before it becomes radians: converting 1e80 degrees
    // first keeps no trace of where on the circle the angle lies. Expected values: the input as
    // the engine holds it (1e111 and 1e1000 are rounded to 256 bits), reduced exactly, then
    // evaluated at high precision.
    struct Case {
        const char* x;
        const char* sin;
        const char* cos;
        const char* tan;
    } cases[] = {
        {"1e3", "-0.98480775301220805936674302459", "0.173648177666930348851716626769",
         "-5.67128181961770953099441843986"},
        {"1e70", "-0.98480775301220805936674302459", "0.173648177666930348851716626769",
         "-5.67128181961770953099441843986"},
        {"1e80", "-0.98480775301220805936674302459", "0.173648177666930348851716626769",
         "-5.67128181961770953099441843986"},
        {"1e110", "-0.98480775301220805936674302459", "0.173648177666930348851716626769",
         "-5.67128181961770953099441843986"},
        {"-1e100", "0.98480775301220805936674302459", "0.173648177666930348851716626769",
         "5.67128181961770953099441843986"},
        {"1e111", "-0.999390827019095730006243440044", "0.0348994967025009716459951816253",
         "-28.6362532829156035507565093209"},
        {"1e1000", "-0.970295726275996472306377874034", "-0.2419218955996677225604423741",
         "4.01078093353584471634571512946"},
        {"100000000000000000000.5", "-0.983254907563954584554632056431",
         "0.182235525492147456602573371437", "-5.39551717431913744676272672693"},
    };
    // Compares by absolute distance, because a difference in the last printed digit would already
    // break a text comparison.
    auto near = [](const BigFloat& got, const char* want) {
        BigFloat diff = got - N(want);
        if (diff.Sign() < 0) diff = -diff;
        return *diff.Compare(N("1e-25")) < 0;
    };
    for (const Case& c : cases) {
        EXPECT_PRED2(near, Unary("sin_d", N(c.x)), c.sin) << "sin " << c.x;
        EXPECT_PRED2(near, Unary("cos_d", N(c.x)), c.cos) << "cos " << c.x;
        EXPECT_PRED2(near, Unary("tan_d", N(c.x)), c.tan) << "tan " << c.x;
    }
    // Angles that land on the axes stay as close to exact as for their small forms.
    EXPECT_EQ(Approx(Unary("sin_d", N("123456789012345678901234567890"))), "1");
    EXPECT_EQ(Approx(Unary("sin_d", N("3.6e103"))), "0");  // 360 × 10^101, exact
    EXPECT_EQ(Approx(Unary("cos_d", N("3.6e103"))), "1");
    // An infinite angle has no remainder modulo 360, so neither sign gives a sine.
    for (bool negative : {false, true}) {
        EXPECT_TRUE(Unary("sin_d", BigFloat::Infinity(negative)).IsNaN());
    }
}

TEST(OperationsTest, FactorialKeepsAllDigits) {
    BigFloat f = Unary("factorial", N("30"));
    // 30! has 33 digits, more than the 30 that Approx prints, so the check goes through the exact
    // integer.
    EXPECT_EQ(f.ToBigInt()->ToString(), "265252859812191058636308480000000");
    // The largest factorials inside the number range are still computed.
    EXPECT_TRUE(Unary("factorial", N("20000")).IsFinite());
}

// After plus or minus, percent means a share of the pending left side: 10% of 200 is 200 × 10 /
// 100 = 20. After times, or with no pending operation, it is the plain fraction 10 / 100 = 0.1.
TEST(OperationsTest, PercentReadsTheContext) {
    Operations::Context plus{BigFloat(200), "plus"};
    Operations::Context minus{BigFloat(200), "minus"};
    Operations::Context times{BigFloat(200), "times"};
    EXPECT_EQ(Approx(Unary("percent", N("10"), plus)), "20");
    EXPECT_EQ(Approx(Unary("percent", N("10"), minus)), "20");
    EXPECT_EQ(Approx(Unary("percent", N("10"), times)), "0.1");
    EXPECT_EQ(Approx(Unary("percent", N("10"))), "0.1");
    // Outside a computation a context must still be available, with no operation in it; the
    // pointer is checked before it is read.
    ASSERT_NE(Operations::CurrentContext(), nullptr);
    EXPECT_EQ(Operations::CurrentContext()->LastOp, "");
}

// The left operand of root is the degree, so 3 root 27 is 3, and the degree 2.5 gives nan. EE
// multiplies the left side by ten to the right side, also for fractions: 1 EE 0.5 is the square
// root of 10. The equals sign and the brackets have table rows but compute nothing, so they yield
// nan. 0.1 plus 0.2 matches 0.3 because the text is rounded to 30 digits.
TEST(OperationsTest, BinaryComputations) {
    struct Case {
        const char* key;
        const char* l;
        const char* r;
        const char* expected;
    } cases[] = {
        {"plus", "0.1", "0.2", "0.3"}, {"minus", "5", "7", "-2"},
        {"times", "-4", "2.5", "-10"}, {"div", "1", "8", "0.125"},
        {"div", "1", "0", "inf"},      {"div", "0", "0", "nan"},
        {"power", "2", "10", "1024"},  {"power", "-8", "0.5", "nan"},
        {"root", "3", "27", "3"},      {"root", "2.5", "8", "nan"},
        {"root", "2", "-4", "nan"},    {"EE", "2", "3", "2000"},
        {"EE", "5", "-1", "0.5"},      {"EE", "1", "0.5", "3.16227766016837933199889354443"},
        {"=", "1", "2", "nan"},        {"(", "1", "2", "nan"},
        {")", "1", "2", "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Approx(Binary(c.key, N(c.l), N(c.r))), c.expected)
            << c.l << " " << c.key << " " << c.r;
    }
}

TEST(OperationsTest, Nullaries) {
    auto run = [](const char* key) { return Operations::ApplyNullary(*Operations::Find(key)); };
    EXPECT_EQ(Approx(run("pi")), "3.14159265358979323846264338328");
    EXPECT_EQ(Approx(run("e")), "2.71828182845904523536028747135");
    // The row of dashes is a table entry without a value of its own.
    EXPECT_TRUE(run("---").IsNaN());
    // Repeated draws check the half-open range: 0 is allowed, 1 is not. The fatal checks stop at
    // the first draw outside it.
    for (int i = 0; i < 1000; ++i) {
        BigFloat r = run("rand");
        ASSERT_GE(r.Sign(), 0);
        ASSERT_EQ(*r.Compare(BigFloat(1)), -1);
    }
}

// 3.0000000000001 is off by 1e-13, past the twelfth decimal, and counts as 3; 2.999999999999 is
// off by 1e-12 and does not. 1e20 lies beyond 64-bit integers, so the result has to be a big
// integer.
TEST(OperationsTest, ToIntegerIfWholeLooksAtTwelveDecimals) {
    struct Case {
        const char* x;
        const char* expected;  // nullptr: absent
    } cases[] = {
        {"3", "3"},
        {"-42", "-42"},
        {"3.0000000000001", "3"},
        {"2.999999999999", nullptr},
        {"0.5", nullptr},
        {"1e20", "100000000000000000000"},
    };
    for (const Case& c : cases) {
        auto n = ToIntegerIfWhole(N(c.x));
        if (c.expected) {
            ASSERT_TRUE(n.has_value()) << c.x;
            EXPECT_EQ(n->ToString(), c.expected);
        } else {
            EXPECT_FALSE(n.has_value()) << c.x;
        }
    }
    // NaN and infinity have no integer value, so the result is absent for both.
    EXPECT_FALSE(ToIntegerIfWhole(ErrorNumber()).has_value());
    EXPECT_FALSE(ToIntegerIfWhole(BigFloat::Infinity()).has_value());
    EXPECT_TRUE(ErrorNumber().IsNaN());
}

}  // namespace
}  // namespace engine
