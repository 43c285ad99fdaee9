#include "platform/number/BigFloat.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace num {
namespace {

std::atomic<long> g_precision{256};

// MPFR keeps its exponent range per thread; every constructor makes sure this thread has ours.
void EnsureRange() {
    thread_local bool done = false;
    if (!done) {
        mpfr_set_emax(kMaxBinaryExponent);
        mpfr_set_emin(-kMaxBinaryExponent);
        done = true;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Matches "-?digits" starting at i; returns the index after it, or npos.
size_t MatchSignedDigits(std::string_view t, size_t i) {
    if (i < t.size() && t[i] == '-') ++i;
    size_t start = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    return i == start ? std::string_view::npos : i;
}

template <class Integer>
void AppendNumber(std::string& out, Integer n) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

BigFloat::BigFloat(long precision, int) {
    EnsureRange();
    mpfr_init2(v_, precision);
}

BigFloat::BigFloat() : BigFloat(g_precision.load(), 0) {
    mpfr_set_zero(v_, 1);
}

BigFloat::BigFloat(int64_t v) : BigFloat(64, 0) {
    mpfr_set_si(v_, static_cast<long>(v), MPFR_RNDN);
    Normalize();
}

// Exact with all its bits; integers too wide for the exponent range overflow to infinity anyway,
// so their precision is capped there.
BigFloat::BigFloat(const BigInt& v)
    : BigFloat(std::clamp<long>(static_cast<long>(v.BitLength()), MPFR_PREC_MIN,
                                kMaxBinaryExponent + 64),
               0) {
    mpfr_set_z(v_, v.Raw().get_mpz_t(), MPFR_RNDN);
    Normalize();
}

BigFloat BigFloat::FromDouble(double d) {
    BigFloat r(53, 0);
    mpfr_set_d(r.v_, d, MPFR_RNDN);
    r.Normalize();
    return r;
}

BigFloat BigFloat::NaN() {
    BigFloat r(MPFR_PREC_MIN, 0);
    mpfr_set_nan(r.v_);
    return r;
}

BigFloat BigFloat::Infinity(bool negative) {
    BigFloat r(MPFR_PREC_MIN, 0);
    mpfr_set_inf(r.v_, negative ? -1 : 1);
    return r;
}

BigFloat::BigFloat(const BigFloat& o) : BigFloat(mpfr_get_prec(o.v_), 0) {
    mpfr_set(v_, o.v_, MPFR_RNDN);
}

BigFloat::BigFloat(BigFloat&& o) noexcept : BigFloat(MPFR_PREC_MIN, 0) {
    mpfr_swap(v_, o.v_);
}

BigFloat& BigFloat::operator=(const BigFloat& o) {
    if (this != &o) {
        mpfr_set_prec(v_, mpfr_get_prec(o.v_));
        mpfr_set(v_, o.v_, MPFR_RNDN);
    }
    return *this;
}

BigFloat& BigFloat::operator=(BigFloat&& o) noexcept {
    mpfr_swap(v_, o.v_);
    return *this;
}

BigFloat::~BigFloat() {
    mpfr_clear(v_);
}

void BigFloat::SetGlobalPrecision(long bits) {
    g_precision = std::clamp<long>(bits, MPFR_PREC_MIN, 1L << 20);
}

long BigFloat::GlobalPrecision() {
    return g_precision.load();
}

long BigFloat::Precision() const {
    return mpfr_get_prec(v_);
}

void BigFloat::Normalize() {
    if (mpfr_zero_p(v_)) mpfr_set_zero(v_, 1);
}

std::optional<BigFloat> BigFloat::Parse(std::string_view text) {
    // Grammar: -?digits(.digits)?(e-?digits)? — checked here so that MPFR's lenient reader
    // ("inf", "+1", " 1", hex) never sees anything else.
    size_t i = MatchSignedDigits(text, 0);
    if (i == std::string_view::npos) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        size_t start = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (i == start) return std::nullopt;
    }
    if (i < text.size() && text[i] == 'e') {
        i = MatchSignedDigits(text, i + 1);
        if (i == std::string_view::npos) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    BigFloat r(g_precision.load(), 0);
    std::string s(text);
    char* end = nullptr;
    mpfr_strtofr(r.v_, s.c_str(), &end, 10, MPFR_RNDN);
    if (end != s.c_str() + s.size()) return std::nullopt;
    r.Normalize();
    return r;
}

// Arithmetic -----------------------------------------------------------------------------------

#define TALLIVO_BINARY(fn)             \
    BigFloat r(g_precision.load(), 0); \
    fn(r.v_, a.v_, b.v_, MPFR_RNDN);   \
    r.Normalize();                     \
    return r

void BigFloat::Add(const BigFloat& o) {
    *this = *this + o;
}
void BigFloat::Multiply(const BigFloat& o) {
    *this = *this * o;
}
void BigFloat::Divide(const BigFloat& o) {
    *this = *this / o;
}

void BigFloat::Negate() {
    mpfr_neg(v_, v_, MPFR_RNDN);  // exact: same precision
    Normalize();
}

BigFloat BigFloat::operator+(const BigFloat& b) const {
    const BigFloat& a = *this;
    TALLIVO_BINARY(mpfr_add);
}
BigFloat BigFloat::operator-(const BigFloat& b) const {
    const BigFloat& a = *this;
    TALLIVO_BINARY(mpfr_sub);
}
BigFloat BigFloat::operator*(const BigFloat& b) const {
    const BigFloat& a = *this;
    TALLIVO_BINARY(mpfr_mul);
}
BigFloat BigFloat::operator/(const BigFloat& b) const {
    const BigFloat& a = *this;
    TALLIVO_BINARY(mpfr_div);
}
#undef TALLIVO_BINARY

BigFloat BigFloat::operator-() const {
    BigFloat r(*this);
    r.Negate();
    return r;
}

// Functions ------------------------------------------------------------------------------------

#define TALLIVO_UNARY(fn)              \
    BigFloat r(g_precision.load(), 0); \
    fn(r.v_, v_, MPFR_RNDN);           \
    r.Normalize();                     \
    return r

BigFloat BigFloat::Sqrt() const {
    TALLIVO_UNARY(mpfr_sqrt);
}
BigFloat BigFloat::Exp() const {
    TALLIVO_UNARY(mpfr_exp);
}
BigFloat BigFloat::Log() const {
    TALLIVO_UNARY(mpfr_log);
}
BigFloat BigFloat::Log2() const {
    TALLIVO_UNARY(mpfr_log2);
}
BigFloat BigFloat::Log10() const {
    TALLIVO_UNARY(mpfr_log10);
}
BigFloat BigFloat::Tan() const {
    TALLIVO_UNARY(mpfr_tan);
}
BigFloat BigFloat::Fmod(const BigFloat& divisor) const {
    BigFloat r(g_precision.load(), 0);
    mpfr_fmod(r.v_, v_, divisor.v_, MPFR_RNDN);
    r.Normalize();
    return r;
}
BigFloat BigFloat::Asin() const {
    TALLIVO_UNARY(mpfr_asin);
}
BigFloat BigFloat::Acos() const {
    TALLIVO_UNARY(mpfr_acos);
}
BigFloat BigFloat::Atan() const {
    TALLIVO_UNARY(mpfr_atan);
}
#undef TALLIVO_UNARY

std::pair<BigFloat, BigFloat> BigFloat::SinCos() const {
    BigFloat s(g_precision.load(), 0), c(g_precision.load(), 0);
    mpfr_sin_cos(s.v_, c.v_, v_, MPFR_RNDN);
    s.Normalize();
    c.Normalize();
    return {std::move(s), std::move(c)};
}

BigFloat BigFloat::Root(const BigInt& n) const {
    if (IsNaN() || n.Sign() == 0) return NaN();
    if (n.Sign() < 0) return BigFloat(1) / Root(BigInt(mpz_class(-n.Raw())));
    BigFloat r(g_precision.load(), 0);
    const mpz_class& z = n.Raw();
    if (z.fits_ulong_p()) {
        mpfr_rootn_ui(r.v_, v_, z.get_ui(), MPFR_RNDN);
        r.Normalize();
        return r;
    }
    // A degree beyond a machine word: |x|^(1/n), negative only for an odd degree.
    if (IsZero()) return BigFloat();
    bool odd = mpz_odd_p(z.get_mpz_t()) != 0;
    if (Sign() < 0 && !odd) return NaN();
    BigFloat mag(*this);
    if (mag.Sign() < 0) mag.Negate();
    BigFloat res = (mag.Log() / BigFloat(n)).Exp();
    if (Sign() < 0) res.Negate();
    return res;
}

BigFloat BigFloat::PowInt(const BigInt& n) const {
    if (IsNaN()) return NaN();
    BigFloat r(g_precision.load(), 0);
    mpfr_pow_z(r.v_, v_, n.Raw().get_mpz_t(), MPFR_RNDN);
    r.Normalize();
    return r;
}

BigFloat BigFloat::Pow(const BigFloat& base, const BigFloat& exponent) {
    // IEEE gives pow(NaN, 0) = 1 and pow(1, NaN) = 1; the calculator wants NaN to stick.
    if (base.IsNaN() || exponent.IsNaN()) return NaN();
    BigFloat r(g_precision.load(), 0);
    mpfr_pow(r.v_, base.v_, exponent.v_, MPFR_RNDN);
    r.Normalize();
    return r;
}

BigFloat BigFloat::Pi() {
    BigFloat r(g_precision.load(), 0);
    mpfr_const_pi(r.v_, MPFR_RNDN);
    return r;
}

BigFloat BigFloat::E() {
    BigFloat r(g_precision.load(), 0);
    mpfr_set_ui(r.v_, 1, MPFR_RNDN);
    mpfr_exp(r.v_, r.v_, MPFR_RNDN);
    return r;
}

// Tests ----------------------------------------------------------------------------------------

bool BigFloat::IsNaN() const {
    return mpfr_nan_p(v_) != 0;
}
bool BigFloat::IsInfinite() const {
    return mpfr_inf_p(v_) != 0;
}
bool BigFloat::IsZero() const {
    return mpfr_zero_p(v_) != 0;
}
int BigFloat::Sign() const {
    return IsNaN() ? 0 : mpfr_sgn(v_);
}

std::optional<int> BigFloat::Compare(const BigFloat& o) const {
    if (IsNaN() || o.IsNaN()) return std::nullopt;
    int c = mpfr_cmp(v_, o.v_);
    return (c > 0) - (c < 0);
}

bool BigFloat::operator==(const BigFloat& o) const {
    auto c = Compare(o);
    return c && *c == 0;
}

// Conversions ----------------------------------------------------------------------------------

std::string BigFloat::Description() const {
    if (IsNaN()) return "nan";
    if (IsInfinite()) return Sign() < 0 ? "-inf" : "inf";
    if (IsZero()) return "0";
    // An integer within 64 bits has fewer than 64 digits, so its plain digits are the text; typed
    // numbers are mostly such, and the general conversion costs far more than the tape's rest.
    if (mpfr_integer_p(v_) && mpfr_fits_slong_p(v_, MPFR_RNDN))
        return std::to_string(mpfr_get_si(v_, MPFR_RNDN));
    constexpr size_t kDigits = 64;
    mpfr_exp_t exp10 = 0;
    char* raw = mpfr_get_str(nullptr, &exp10, 10, kDigits, v_, MPFR_RNDN);
    std::string digits(raw);
    mpfr_free_str(raw);
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    // value = 0.digits × 10^exp10
    std::string out = negative ? "-" : "";
    const long n = static_cast<long>(digits.size());
    if (exp10 <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exp10), '0');
        out += digits;
    } else if (exp10 >= n) {
        out += digits;
        out.append(static_cast<size_t>(exp10 - n), '0');
    } else {
        out += digits.substr(0, exp10);
        out += '.';
        out += digits.substr(exp10);
    }
    return out;
}

std::optional<BigInt> BigFloat::ToBigInt() const {
    if (!IsFinite() || !mpfr_integer_p(v_)) return std::nullopt;
    mpz_class z;
    mpfr_get_z(z.get_mpz_t(), v_, MPFR_RNDN);
    return BigInt(std::move(z));
}

std::string BigFloat::CodedText() const {
    std::string text;
    AppendCodedText(text);
    return text;
}

void BigFloat::AppendCodedText(std::string& out) const {
    if (IsNaN()) {
        out += "nan";
    } else if (IsInfinite()) {
        out += Sign() < 0 ? "-inf" : "inf";
    } else if (IsZero()) {
        out += "0p0";
    } else if (mpfr_integer_p(v_) && mpfr_get_exp(v_) < GMP_NUMB_BITS) {
        // Integers below 2^63 (typed numbers): odd part and power of two straight from the
        // machine word, as a long tape holds tens of thousands of them. Every bit of such an
        // integer sits in the significand's top limb; MPFR's own conversions round a copy.
        static_assert(GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0);
        const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(v_));
        const size_t top = (mpfr_get_prec(v_) - 1) / GMP_NUMB_BITS;
        const unsigned long magnitude = limbs[top] >> (GMP_NUMB_BITS - mpfr_get_exp(v_));
        const int zeros = std::countr_zero(magnitude);
        if (mpfr_signbit(v_)) out += '-';
        AppendNumber(out, magnitude >> zeros);
        out += 'p';
        AppendNumber(out, zeros);
    } else {
        // One significand kept for the thread: no allocation per number once it has grown.
        thread_local mpz_class m;
        const mpfr_exp_t e = mpfr_get_z_2exp(m.get_mpz_t(), v_);
        const unsigned long tz = mpz_scan1(m.get_mpz_t(), 0);
        mpz_fdiv_q_2exp(m.get_mpz_t(), m.get_mpz_t(), tz);
        const size_t at = out.size();
        out.resize(at + mpz_sizeinbase(m.get_mpz_t(), 10) + 2);
        mpz_get_str(out.data() + at, 10, m.get_mpz_t());
        out.resize(at + std::strlen(out.data() + at));
        out += 'p';
        AppendNumber(out, static_cast<long>(e) + static_cast<long>(tz));
    }
}

std::optional<BigFloat> BigFloat::FromCodedText(std::string_view t) {
    if (t == "nan") return NaN();
    if (t == "inf") return Infinity(false);
    if (t == "-inf") return Infinity(true);
    if (t == "0p0") return BigFloat();
    size_t p = t.find('p');
    if (p == std::string_view::npos) return std::nullopt;
    std::string_view mant = t.substr(0, p), ex = t.substr(p + 1);
    if (MatchSignedDigits(mant, 0) != mant.size()) return std::nullopt;
    if (MatchSignedDigits(ex, 0) != ex.size() || ex.size() > 12) return std::nullopt;
    // Significands of in-range values have at most 2^20 bits (about 315,700 digits).
    if (mant.size() > 320000) return std::nullopt;
    // Only the canonical spelling decodes: no leading zeros, no "-0" exponent, and nothing lost
    // to rounding. Checked on the digits and the binary form: writing the decimal text again to
    // compare was most of the cost of reading a long tape.
    const size_t first = mant[0] == '-' ? 1 : 0;
    if (mant[first] == '0') return std::nullopt;  // the significand is odd, so never zero itself
    if (ex[0] == '-' ? (ex.size() < 2 || ex[1] == '0') : (ex[0] == '0' && ex.size() > 1))
        return std::nullopt;
    long e = 0;
    std::from_chars(ex.data(), ex.data() + ex.size(), e);
    // value = m × 2^e, whose binary exponent (MPFR's convention) is bits + e.
    auto inRange = [e](long bits) {
        return bits + e <= kMaxBinaryExponent && bits + e >= -kMaxBinaryExponent;
    };

    // Most significands fit 64 bits (typed numbers, short results): read without a big integer.
    // Held with exactly its bits and scaled inside the exponent range, the value is exact.
    if (mant.size() - first <= 18) {
        int64_t m = 0;
        std::from_chars(mant.data(), mant.data() + mant.size(), m);
        const auto magnitude = static_cast<uint64_t>(m < 0 ? -m : m);
        const long bits = std::bit_width(magnitude);
        if ((magnitude & 1) == 0 || !inRange(bits)) return std::nullopt;
        // Made inside the result: a long tape reads many numbers, and each move allocates.
        std::optional<BigFloat> r(std::in_place);
        mpfr_set_prec(r->v_, std::max<long>(bits, MPFR_PREC_MIN));
        mpfr_set_si(r->v_, static_cast<long>(m), MPFR_RNDN);
        mpfr_mul_2si(r->v_, r->v_, e, MPFR_RNDN);
        return r;
    }

    auto m = BigInt::FromDecimal(mant);
    if (!m || !mpz_odd_p(m->Raw().get_mpz_t())) return std::nullopt;
    if (!inRange(static_cast<long>(m->BitLength()))) return std::nullopt;
    std::optional<BigFloat> r(std::in_place, *m);
    mpfr_mul_2si(r->v_, r->v_, e, MPFR_RNDN);
    if (!mpfr_number_p(r->v_) || mpfr_zero_p(r->v_)) return std::nullopt;
    mpz_class back;
    const mpfr_exp_t be = mpfr_get_z_2exp(back.get_mpz_t(), r->v_);
    const unsigned long tz = mpz_scan1(back.get_mpz_t(), 0);
    mpz_fdiv_q_2exp(back.get_mpz_t(), back.get_mpz_t(), tz);
    if (back != m->Raw() || static_cast<long>(be) + static_cast<long>(tz) != e) return std::nullopt;
    return r;
}

nlohmann::json BigFloat::ToJson() const {
    return CodedText();
}

std::optional<BigFloat> BigFloat::FromJson(const nlohmann::json& j) {
    if (!j.is_string()) return std::nullopt;
    return FromCodedText(j.get_ref<const std::string&>());
}

}  // namespace num
