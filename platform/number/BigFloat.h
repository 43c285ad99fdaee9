#pragma once

#include <mpfr.h>

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/number/BigInt.h"

namespace num {

// Arbitrary-precision binary floating-point number (MPFR).
//
// Every value carries its own precision. Results of arithmetic and of every function are rounded
// (to nearest) to the process-wide global precision; values built from integers are exact with all
// their bits. Zero is always +0. A NaN operand always gives NaN. The binary exponent is limited to
// about +/-2^20: larger results become infinities, smaller ones zero.
class BigFloat {
  public:
    BigFloat();                            // +0
    BigFloat(int64_t v);                   // NOLINT(google-explicit-constructor): exact
    explicit BigFloat(const BigInt& v);    // exact, with all its bits
    static BigFloat FromDouble(double d);  // exact
    static BigFloat NaN();
    static BigFloat Infinity(bool negative = false);

    BigFloat(const BigFloat& o);
    BigFloat(BigFloat&& o) noexcept;
    BigFloat& operator=(const BigFloat& o);
    BigFloat& operator=(BigFloat&& o) noexcept;
    ~BigFloat();

    // Process-wide working precision in bits (default 256).
    static void SetGlobalPrecision(long bits);
    static long GlobalPrecision();
    long Precision() const;

    // Decimal reader: optional "-", digits, optionally "." and digits, optionally "e", an optional
    // "-" and digits; the whole text must match. Rounded to the global precision.
    static std::optional<BigFloat> Parse(std::string_view text);

    // In-place arithmetic at the global precision; Negate is exact.
    void Add(const BigFloat& o);
    void Multiply(const BigFloat& o);
    void Divide(const BigFloat& o);
    void Negate();

    BigFloat operator+(const BigFloat& o) const;
    BigFloat operator-(const BigFloat& o) const;
    BigFloat operator*(const BigFloat& o) const;
    BigFloat operator/(const BigFloat& o) const;
    BigFloat operator-() const;

    // Functions, all at the global precision.
    BigFloat Sqrt() const;
    BigFloat Root(
        const BigInt& n) const;  // n-th root; NaN for n <= 0 or an even root of a negative
    BigFloat PowInt(const BigInt& n) const;  // this^n
    static BigFloat Pow(const BigFloat& base, const BigFloat& exponent);
    BigFloat Exp() const;
    BigFloat Log() const;
    BigFloat Log2() const;
    BigFloat Log10() const;
    std::pair<BigFloat, BigFloat> SinCos() const;  // {sine, cosine}
    BigFloat Tan() const;
    // this − n·divisor with n the quotient truncated toward zero (the sign of this), exact
    // whenever the remainder fits the global precision; NaN for an infinite this or a zero divisor.
    BigFloat Fmod(const BigFloat& divisor) const;
    BigFloat Asin() const;
    BigFloat Acos() const;
    BigFloat Atan() const;
    static BigFloat Pi();
    static BigFloat E();  // exp(1)

    bool IsNaN() const;
    bool IsInfinite() const;  // +inf or -inf
    bool IsFinite() const { return !IsNaN() && !IsInfinite(); }
    bool IsZero() const;
    int Sign() const;  // -1, 0, 1 (0 for NaN)
    // Three-way comparison; absent when either side is NaN.
    std::optional<int> Compare(const BigFloat& o) const;
    bool operator==(const BigFloat& o) const;  // false when either is NaN

    // Positional decimal text, never an exponent: up to 64 significant digits, trailing fraction
    // zeros dropped, "0" for zero, "nan", "inf", "-inf" for non-finite values.
    std::string Description() const;

    // The integer value when finite and integral.
    std::optional<BigInt> ToBigInt() const;

    // Lossless coded form: one JSON string "<odd decimal significand>p<binary exponent>", "0p0",
    // "nan", "inf" or "-inf".
    nlohmann::json ToJson() const;
    static std::optional<BigFloat> FromJson(const nlohmann::json& j);
    std::string CodedText() const;
    void AppendCodedText(std::string& out) const;  // the same, appended
    // The same written into [first, last) as std::to_chars does: the end of the text, or null
    // when it does not fit. The calculator's numbers fit kCodedChars.
    static constexpr size_t kCodedChars = 200;
    char* ToCodedChars(char* first, char* last) const;
    static std::optional<BigFloat> FromCodedText(std::string_view text);
    // The same into this number, with no new one made; false, and this unchanged, for a text
    // that is no coded form.
    bool AssignCodedText(std::string_view text);

    // The coded form with the significand in lowercase hexadecimal ("-3p2" is "-3p2", 0.1 at 256
    // bits "ccc…cdp-259"): as lossless, shorter, and written and read straight from the
    // significand's bits. The tape's saved lines use it; the same rules of one spelling apply.
    std::string HexCodedText() const;
    void AppendHexCodedText(std::string& out) const;
    // Into [first, last) as std::to_chars does: the end, or null when it does not fit.
    char* ToHexCodedChars(char* first, char* last) const;
    static std::optional<BigFloat> FromHexCodedText(std::string_view text);
    bool AssignHexCodedText(std::string_view text);

    mpfr_srcptr Raw() const { return v_; }

  private:
    explicit BigFloat(long precision, int /*tag*/);
    void Normalize();  // -0 -> +0

    mpfr_t v_;
};

// Exponent range of every BigFloat (binary exponents).
inline constexpr long kMaxBinaryExponent = 1L << 20;

}  // namespace num
