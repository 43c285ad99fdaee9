#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace num {

// Arbitrary-precision signed integer (GMP).
class BigInt {
  public:
    BigInt() = default;
    BigInt(int64_t v);  // NOLINT(google-explicit-constructor): integers convert freely
    explicit BigInt(mpz_class v) : v_(std::move(v)) {}

    // Plain decimal integer: optional "-" and at least one digit, nothing else.
    static std::optional<BigInt> FromDecimal(std::string_view text);

    // n! computed exactly.
    static BigInt Factorial(unsigned long n);

    BigInt operator+(const BigInt& o) const { return BigInt(mpz_class(v_ + o.v_)); }
    BigInt operator-(const BigInt& o) const { return BigInt(mpz_class(v_ - o.v_)); }
    BigInt operator*(const BigInt& o) const { return BigInt(mpz_class(v_ * o.v_)); }
    BigInt operator>>(unsigned long bits) const;  // floor division by 2^bits
    bool operator==(const BigInt& o) const { return v_ == o.v_; }
    auto operator<=>(const BigInt& o) const { return cmp(v_, o.v_) <=> 0; }

    int Sign() const { return sgn(v_); }
    bool IsZero() const { return v_ == 0; }
    // Number of trailing zero bits of the magnitude (0 for zero).
    unsigned long TrailingZeroBits() const;
    // Compares |this| with |o|: negative, zero or positive.
    int CompareMagnitude(const BigInt& o) const;
    // Decimal digits of |this|.
    std::string MagnitudeText() const;
    // Decimal text with "-" when negative.
    std::string ToString() const { return v_.get_str(10); }
    // The value when it fits in 64 bits.
    std::optional<int64_t> ToInt64() const;
    size_t BitLength() const;

    const mpz_class& Raw() const { return v_; }

  private:
    mpz_class v_;
};

}  // namespace num
