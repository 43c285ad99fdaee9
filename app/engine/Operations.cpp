/*
 * Holds the calculator's operations as rows of data: key, symbols, priority and a function that
 * computes the result. The rows go into one map on first use; callers look up an entry with Find,
 * then hand it to the Apply method of its arity. Each Apply method stores the caller's context in
 * a file-level variable before running the function, which is how the percent computation learns
 * the preceding result and operator. Operands that a function here rejects give the NaN marker,
 * not an exception.
 */
#include "app/engine/Operations.h"

#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

using Arity = Operations::Arity;
using Entry = Operations::Entry;

std::optional<Operations::Context> g_current;

BigFloat DegToRad(const BigFloat& x) {
    return x / BigFloat(180) * BigFloat::Pi();
}
// An angle for sin/cos/tan: reduced modulo 360 first, which is exact, since the radian form of a
// huge degree value keeps nothing of where on the circle it lies.
BigFloat AngleToRad(const BigFloat& x) {
    return DegToRad(x.Fmod(BigFloat(360)));
}
BigFloat RadToDeg(const BigFloat& y) {
    return y / BigFloat::Pi() * BigFloat(180);
}

// After plus or minus the percentage is taken of the running result: with LastResult 200, x = 10
// gives 200 / 100 * 10 = 20. After any other operator, or with no context stored, 10 gives 0.1.
BigFloat Percent(const BigFloat& x) {
    const Operations::Context* c = Operations::CurrentContext();
    if (c && (c->LastOp == "plus" || c->LastOp == "minus"))
        return c->LastResult / BigFloat(100) * x;
    return x / BigFloat(100);
}

// n! grows past the number range long before a loop would finish; such results are the error
// marker, decided from log2(n!) without building the product.
BigFloat Factorial(const BigFloat& x) {
    std::optional<BigInt> n = ToIntegerIfWhole(x);
    if (!n) return ErrorNumber();
    if (n->Sign() <= 0) return BigFloat(1);  // 0! = 1; a negative n runs no loop step
    std::optional<int64_t> small = n->ToInt64();
    if (!small) return ErrorNumber();
    // lgamma(n + 1) is ln(n!), and dividing by ln 2 turns it into log2: for n = 5, ln 120 / ln 2
    // is about 6.9.
    double log2Fact = std::lgamma(static_cast<double>(*small) + 1.0) / std::log(2.0);
    if (log2Fact >= static_cast<double>(num::kMaxBinaryExponent) - 1) return ErrorNumber();
    return BigFloat(BigInt::Factorial(static_cast<unsigned long>(*small)));
}

// The left operand is the degree and the right one the radicand, so 3 root 8 is 2; a fractional
// degree such as 2.5 gives the error marker.
BigFloat Root(const BigFloat& l, const BigFloat& r) {
    std::optional<BigInt> n = ToIntegerIfWhole(l);
    if (!n) return ErrorNumber();
    return r.Root(*n);
}

BigFloat Random() {
    static std::random_device source;
    for (;;) {
        // The cast precedes the shift because shifting a 32-bit value by 32 is undefined. The next
        // line keeps 53 bits, as many as a double holds exactly, so results run from 0 to 1 -
        // 2^-53.
        uint64_t word = (static_cast<uint64_t>(source()) << 32) | source();
        double d = static_cast<double>(word & ((uint64_t{1} << 53) - 1)) * 0x1p-53;
        if (d < 1.0) return BigFloat::FromDouble(d);
    }
}

Entry Nullary(std::string key, std::string symbol, std::function<BigFloat()> op) {
    Entry e;
    e.key = std::move(key);
    e.type = Arity::kNullary;
    e.symbol = std::move(symbol);
    e.op0 = std::move(op);
    return e;
}

// Leaves symbol unset, so Symbol returns "" for a unary key; the text is split into the parts
// before and after the operand.
Entry Unary(std::string key, std::string pre, std::string post,
            std::function<BigFloat(const BigFloat&)> op) {
    Entry e;
    e.key = std::move(key);
    e.type = Arity::kUnary;
    e.symbolPre = std::move(pre);
    e.symbolPost = std::move(post);
    e.op1 = std::move(op);
    return e;
}

// A higher priority binds tighter. The values must stay well below OpStack::kBracketStep, so that
// a plus inside one bracket (1010) still outranks a power outside it (30).
Entry Binary(std::string key, std::string symbol, bool hl, int priority,
             std::function<BigFloat(const BigFloat&, const BigFloat&)> op) {
    Entry e;
    e.key = std::move(key);
    e.type = Arity::kBinary;
    e.symbol = std::move(symbol);
    e.hl = hl;
    e.priority = priority;
    e.op2 = std::move(op);
    return e;
}

std::unordered_map<std::string, Entry> BuildTable() {
    // Shared by "=", "(" and ")", which have rows so that Find knows them but compute nothing.
    auto err2 = [](const BigFloat&, const BigFloat&) { return ErrorNumber(); };
    std::vector<Entry> rows = {
        Nullary("pi", "pi", [] { return BigFloat::Pi(); }),
        Nullary("e", "e", [] { return BigFloat::E(); }),
        Nullary("rand", "rand", Random),
        Nullary("---", "\u2014\u2014\u2014\u2014\u2014", [] { return ErrorNumber(); }),

        Unary("sqr", "", "\u00B2", [](const BigFloat& x) { return x * x; }),
        Unary("pow3", "", "\u00B3", [](const BigFloat& x) { return x.PowInt(BigInt(3)); }),
        Unary("sqrt", "\u221A", "", [](const BigFloat& x) { return x.Sqrt(); }),
        Unary("root3", "\u221B", "", [](const BigFloat& x) { return x.Root(BigInt(3)); }),
        Unary("percent", "", "%", Percent),
        Unary("inv", "1/", "", [](const BigFloat& x) { return BigFloat(1) / x; }),
        Unary("factorial", "", "!", Factorial),
        Unary("log10", "log\u2081\u2080(", ")", [](const BigFloat& x) { return x.Log10(); }),
        Unary("ln", "ln(", ")", [](const BigFloat& x) { return x.Log(); }),
        Unary("log2", "log\u2082(", ")", [](const BigFloat& x) { return x.Log2(); }),
        Unary("epowx", "e^x", "", [](const BigFloat& x) { return x.Exp(); }),
        Unary("2powx", "2^x", "", [](const BigFloat& x) { return BigFloat::Pow(BigFloat(2), x); }),
        Unary("sin_d", "sin(", ")", [](const BigFloat& x) { return AngleToRad(x).SinCos().first; }),
        Unary("cos_d", "cos(", ")",
              [](const BigFloat& x) { return AngleToRad(x).SinCos().second; }),
        Unary("tan_d", "tan(", ")", [](const BigFloat& x) { return AngleToRad(x).Tan(); }),
        Unary("arcsin_d", "asin(", ")", [](const BigFloat& x) { return RadToDeg(x.Asin()); }),
        Unary("arccos_d", "acos(", ")", [](const BigFloat& x) { return RadToDeg(x.Acos()); }),
        Unary("arctan_d", "atan(", ")", [](const BigFloat& x) { return RadToDeg(x.Atan()); }),
        Unary("sin_r", "sin(", ")", [](const BigFloat& x) { return x.SinCos().first; }),
        Unary("cos_r", "cos(", ")", [](const BigFloat& x) { return x.SinCos().second; }),
        Unary("tan_r", "tan(", ")", [](const BigFloat& x) { return x.Tan(); }),
        Unary("arcsin_r", "asin(", ")", [](const BigFloat& x) { return x.Asin(); }),
        Unary("arccos_r", "acos(", ")", [](const BigFloat& x) { return x.Acos(); }),
        Unary("arctan_r", "atan(", ")", [](const BigFloat& x) { return x.Atan(); }),
        Unary("@_r", "", "\u00B0", DegToRad),
        Unary("@_d", "", "\u00B0", [](const BigFloat& x) { return x; }),

        Binary("plus", "+", true, 10, [](const BigFloat& l, const BigFloat& r) { return l + r; }),
        Binary("minus", "\u2212", true, 10,
               [](const BigFloat& l, const BigFloat& r) { return l + (-r); }),
        Binary("times", "\u00D7", true, 20,
               [](const BigFloat& l, const BigFloat& r) { return l * r; }),
        Binary("div", "\u00F7", true, 20,
               [](const BigFloat& l, const BigFloat& r) { return l / r; }),
        Binary("power", "^", false, 30,
               [](const BigFloat& l, const BigFloat& r) { return BigFloat::Pow(l, r); }),
        Binary("root", "\u221A", false, 30, Root),
        Binary("EE", "EE", false, 30,
               [](const BigFloat& l, const BigFloat& r) {
                   return l * BigFloat::Pow(BigFloat(10), r);
               }),
        Binary("=", "=", true, 0, err2),
        Binary("(", "(", false, 0, err2),
        Binary(")", ")", false, 0, err2),
    };
    std::unordered_map<std::string, Entry> table;
    for (Entry& e : rows) {
        // Copied, not moved, out of the entry so that the entry's own key field stays filled.
        // emplace keeps the first row of a repeated key and drops a later one.
        std::string key = e.key;
        table.emplace(std::move(key), std::move(e));
    }
    return table;
}

const std::unordered_map<std::string, Entry>& Table() {
    static const std::unordered_map<std::string, Entry> table = BuildTable();  // built once
    return table;
}

}  // namespace

// The pointer stays valid while the program runs, since the table is never changed once built.
// Keys match exactly, case included.
const Entry* Operations::Find(std::string_view key) {
    const auto& t = Table();
    auto it = t.find(std::string(key));
    return it == t.end() ? nullptr : &it->second;
}

std::string Operations::Symbol(std::string_view key) {
    if (key.empty()) return "";
    const Entry* e = Find(key);
    return e && e->symbol ? *e->symbol : "";
}

BigFloat Operations::ApplyNullary(const Entry& entry, const Context& context) {
    g_current = context;
    return entry.op0 ? entry.op0() : ErrorNumber();
}

// The context must be stored before op1 runs, since Percent reads it through CurrentContext. An
// entry of another arity has an empty op1 and yields the error marker instead of a thrown
// std::bad_function_call.
BigFloat Operations::ApplyUnary(const Entry& entry, const BigFloat& x, const Context& context) {
    g_current = context;
    return entry.op1 ? entry.op1(x) : ErrorNumber();
}

BigFloat Operations::ApplyBinary(const Entry& entry, const BigFloat& l, const BigFloat& r,
                                 const Context& context) {
    g_current = context;
    return entry.op2 ? entry.op2(l, r) : ErrorNumber();
}

// Points into the shared variable, so the next Apply call changes what the pointer shows.
const Operations::Context* Operations::CurrentContext() {
    return g_current ? &*g_current : nullptr;
}

BigFloat ErrorNumber() {
    return BigFloat::NaN();
}

std::optional<BigInt> ToIntegerIfWhole(const BigFloat& x) {
    std::string d = x.Description();
    size_t dot = d.find('.');
    if (dot != std::string::npos) {
        // Takes at most 12 characters after the point; one that isn't '0', an exponent letter
        // included, rejects the number. Nothing is rounded up, so 2.9999 is refused rather than
        // read as 3.
        std::string_view frac = std::string_view(d).substr(dot + 1, 12);
        for (char c : frac) {
            if (c != '0') return std::nullopt;
        }
        d.resize(dot);
    }
    return BigInt::FromDecimal(d);
}

}  // namespace engine
