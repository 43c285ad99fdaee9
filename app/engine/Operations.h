#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/number/BigFloat.h"
#include "platform/number/BigInt.h"

namespace engine {

using num::BigFloat;
using num::BigInt;

// The static table of the calculator's named operations ("plus", "sqrt", "sin_d" …).
class Operations {
  public:
    enum class Arity { kNullary, kUnary, kBinary };

    // What a computation may read; only "percent" does.
    struct Context {
        BigFloat LastResult;  // 0 by default
        std::string LastOp;   // "" by default
    };

    struct Entry {
        std::string key;
        Arity type = Arity::kNullary;
        std::optional<std::string> symbol;             // nullary and binary entries
        std::string symbolPre;                         // unary entries ("" when absent)
        std::string symbolPost;                        // unary entries ("" when absent)
        bool hl = false;                               // binary entries: operator token highlighted
        int priority = 0;                              // binary entries
        std::function<BigFloat()> op0;                 // nullary
        std::function<BigFloat(const BigFloat&)> op1;  // unary
        std::function<BigFloat(const BigFloat&, const BigFloat&)> op2;  // binary
    };

    Operations() = delete;

    // The entry of a key, or null for a key outside the table.
    static const Entry* Find(std::string_view key);
    // "" for the empty key, an unknown key or an entry without a symbol.
    static std::string Symbol(std::string_view key);

    // Each stores `context` as the current context, then runs the computation.
    static BigFloat ApplyNullary(const Entry& entry, const Context& context = {});
    static BigFloat ApplyUnary(const Entry& entry, const BigFloat& x, const Context& context);
    static BigFloat ApplyBinary(const Entry& entry, const BigFloat& l, const BigFloat& r,
                                const Context& context);

    // The context of the computation run last (null before the first).
    static const Context* CurrentContext();
};

// The engine's non-finite marker (a NaN); shown as "Error".
BigFloat ErrorNumber();

// x as a big integer when it counts as one: only the first 12 decimals of its description are
// looked at, so 3.0000000000001 is 3.
std::optional<BigInt> ToIntegerIfWhole(const BigFloat& x);

}  // namespace engine
