/*
 * Builds each new number in a local mpz_class that GMP fills and then moves it into the result, so
 * operands stay unchanged. The queries read the value in place and answer zero themselves where
 * GMP's reply would mislead.
 */
#include "platform/number/BigInt.h"

namespace num {

static_assert(sizeof(long) == sizeof(int64_t), "GMP's signed long must hold 64 bits");

BigInt::BigInt(int64_t v) : v_(static_cast<long>(v)) {}

std::optional<BigInt> BigInt::FromDecimal(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    if (i == text.size()) return std::nullopt;
    // GMP's parser skips white space, so without this check "1 2" would be read as 12.
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    mpz_class v;
    if (v.set_str(std::string(text), 10) != 0) return std::nullopt;
    return BigInt(std::move(v));
}

BigInt BigInt::Factorial(unsigned long n) {
    mpz_class r;
    mpz_fac_ui(r.get_mpz_t(), n);
    return BigInt(std::move(r));
}

BigInt BigInt::operator>>(unsigned long bits) const {
    mpz_class r;
    // Rounds toward minus infinity: -5 shifted by 1 gives -3, not -2.
    mpz_fdiv_q_2exp(r.get_mpz_t(), v_.get_mpz_t(), bits);
    return BigInt(std::move(r));
}

unsigned long BigInt::TrailingZeroBits() const {
    // With no 1 bit to find, mpz_scan1 would return the largest unsigned long.
    if (v_ == 0) return 0;
    return mpz_scan1(v_.get_mpz_t(), 0);
}

int BigInt::CompareMagnitude(const BigInt& o) const {
    int c = mpz_cmpabs(v_.get_mpz_t(), o.v_.get_mpz_t());
    return (c > 0) - (c < 0);
}

std::string BigInt::MagnitudeText() const {
    mpz_class a = abs(v_);
    return a.get_str(10);
}

std::optional<int64_t> BigInt::ToInt64() const {
    if (!v_.fits_slong_p()) return std::nullopt;
    return static_cast<int64_t>(v_.get_si());
}

size_t BigInt::BitLength() const {
    // mpz_sizeinbase reports 1 for zero.
    if (v_ == 0) return 0;
    return mpz_sizeinbase(v_.get_mpz_t(), 2);
}

}  // namespace num
