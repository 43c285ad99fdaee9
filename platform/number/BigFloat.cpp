#include "platform/number/BigFloat.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Division by 10^19, the largest power of ten in a limb, by multiplying with its reciprocal
// (Möller and Granlund, "Improved division by invariant integers"). 10^19 has its top bit set,
// so it needs no normalising shift.
constexpr uint64_t kChunk = 10'000'000'000'000'000'000ULL;
constexpr int kChunkDigits = 19;
constexpr uint64_t kChunkInverse = static_cast<uint64_t>(
    ~static_cast<unsigned __int128>(0) / kChunk - (static_cast<unsigned __int128>(1) << 64));

// (high, low) / 10^19 for high < 10^19: the quotient, and the remainder in `high`.
inline uint64_t DivideByChunk(uint64_t& high, uint64_t low) {
    const unsigned __int128 product = static_cast<unsigned __int128>(kChunkInverse) * high +
                                      ((static_cast<unsigned __int128>(high) << 64) | low);
    uint64_t quotient = static_cast<uint64_t>(product >> 64) + 1;
    uint64_t remainder = low - quotient * kChunk;
    if (remainder > static_cast<uint64_t>(product)) {
        --quotient;
        remainder += kChunk;
    }
    if (remainder >= kChunk) {
        ++quotient;
        remainder -= kChunk;
    }
    high = remainder;
    return quotient;
}

// The digits of a value below 10^19, written backwards from `end`, two at a time; with `all`,
// padded with zeros to 19 digits. Returns where they begin.
char* WriteChunkBackwards(char* end, uint64_t value, bool all) {
    static constexpr char kPairs[] =
        "000102030405060708091011121314151617181920212223242526272829303132333435363738394041424344"
        "4546474849"
        "505152535455565758596061626364656667686970717273747576777879808182838485868788899091929394"
        "9596979899";
    char* p = end;
    while (value >= 100) {
        const auto pair = static_cast<size_t>(value % 100) * 2;
        value /= 100;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (value >= 10) {
        *--p = kPairs[value * 2 + 1];
        *--p = kPairs[value * 2];
    } else {
        *--p = static_cast<char>('0' + value);
    }
    if (all)
        while (end - p < kChunkDigits) *--p = '0';
    return p;
}

// The power of two that scales the odd part of a significand of `count` limbs whose lowest
// nonzero limb is `low`, with `shift` zero bits below its lowest one.
long Exponent(mpfr_srcptr v, size_t count, size_t low, int shift) {
    return static_cast<long>(mpfr_get_exp(v)) - static_cast<long>(count * GMP_NUMB_BITS) +
           static_cast<long>(low * GMP_NUMB_BITS) + shift;
}

// Writes the decimal digits of the nonzero n-limb integer at `limbs` (consumed) backwards
// from `end`, for integers of up to kMaxLimbs limbs: the calculator's numbers have four. Each
// division by 10^19 gives the next 19 digits from the right. Returns where they begin.
constexpr size_t kMaxLimbs = 8;
constexpr size_t kMaxDigits = kMaxLimbs * 20;
char* WriteDecimalBackwards(char* end, mp_limb_t* limbs, size_t n) {
    char* first = end;
    while (n > 0) {
        uint64_t remainder = 0;
        for (size_t i = n; i-- > 0;) limbs[i] = DivideByChunk(remainder, limbs[i]);
        while (n > 0 && limbs[n - 1] == 0) --n;
        first = WriteChunkBackwards(first, remainder, n > 0);
    }
    return first;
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
    char text[kCodedChars];
    if (char* end = ToCodedChars(text, text + sizeof text)) {
        out.append(text, static_cast<size_t>(end - text));
        return;
    }
    // A significand of more limbs than the writer takes: GMP converts it.
    const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(v_));
    const size_t count = (mpfr_get_prec(v_) - 1) / GMP_NUMB_BITS + 1;
    size_t low = 0;
    while (limbs[low] == 0) ++low;  // a nonzero number has a nonzero limb
    const int shift = std::countr_zero(limbs[low]);
    size_t n = count - low;
    // Kept for the thread: no allocation per number once they have grown.
    thread_local std::vector<mp_limb_t> odd;
    thread_local std::vector<unsigned char> digits;
    odd.resize(n);
    if (shift > 0) {
        mpn_rshift(odd.data(), limbs + low, n, shift);
    } else {
        std::copy(limbs + low, limbs + count, odd.begin());
    }
    if (odd[n - 1] == 0) --n;
    // At most 20 decimal digits a limb, and one more; the conversion consumes its input.
    digits.resize(n * 20 + 1);
    const size_t length = mpn_get_str(digits.data(), 10, odd.data(), static_cast<mp_size_t>(n));
    size_t first = 0;
    while (first + 1 < length && digits[first] == 0) ++first;
    for (size_t i = first; i < length; ++i) digits[i] += '0';
    if (mpfr_signbit(v_)) out += '-';
    out.append(reinterpret_cast<const char*>(digits.data() + first), length - first);
    out += 'p';
    AppendNumber(out, Exponent(v_, count, low, shift));
}

char* BigFloat::ToCodedChars(char* first, char* last) const {
    auto put = [&](std::string_view text) -> bool {
        if (static_cast<size_t>(last - first) < text.size()) return false;
        first = std::copy(text.begin(), text.end(), first);
        return true;
    };
    auto number = [&](long n) -> bool {
        auto [end, error] = std::to_chars(first, last, n);
        if (error != std::errc()) return false;
        first = end;
        return true;
    };
    if (IsNaN()) return put("nan") ? first : nullptr;
    if (IsInfinite()) return put(Sign() < 0 ? "-inf" : "inf") ? first : nullptr;
    if (IsZero()) return put("0p0") ? first : nullptr;
    static_assert(GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0);
    const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(v_));
    if (mpfr_integer_p(v_) && mpfr_get_exp(v_) < GMP_NUMB_BITS) {
        // Integers below 2^63 (typed numbers): odd part and power of two straight from the
        // machine word, as a long tape holds tens of thousands of them. Every bit of such an
        // integer sits in the significand's top limb; MPFR's own conversions round a copy.
        const size_t top = (mpfr_get_prec(v_) - 1) / GMP_NUMB_BITS;
        const unsigned long magnitude = limbs[top] >> (GMP_NUMB_BITS - mpfr_get_exp(v_));
        const int zeros = std::countr_zero(magnitude);
        if (mpfr_signbit(v_) && !put("-")) return nullptr;
        auto [end, error] = std::to_chars(first, last, magnitude >> zeros);
        if (error != std::errc()) return nullptr;
        first = end;
        return put("p") && number(zeros) ? first : nullptr;
    }
    // Straight from the significand's limbs: its odd part (the limbs shifted past their trailing
    // zeros) in decimal, and the power of two that scales it. A limb is 64 bits and MPFR keeps
    // the significand's top bit at the top of the last limb.
    const size_t count = (mpfr_get_prec(v_) - 1) / GMP_NUMB_BITS + 1;
    size_t low = 0;
    while (limbs[low] == 0) ++low;  // a nonzero number has a nonzero limb
    const int shift = std::countr_zero(limbs[low]);
    size_t n = count - low;
    if (n > kMaxLimbs) return nullptr;
    mp_limb_t odd[kMaxLimbs];
    if (shift > 0) {
        mpn_rshift(odd, limbs + low, n, shift);
    } else {
        std::copy(limbs + low, limbs + count, odd);
    }
    if (odd[n - 1] == 0) --n;
    char digits[kMaxDigits];
    const char* start = WriteDecimalBackwards(digits + kMaxDigits, odd, n);
    if (mpfr_signbit(v_) && !put("-")) return nullptr;
    if (!put(std::string_view(start, static_cast<size_t>(digits + kMaxDigits - start))) ||
        !put("p"))
        return nullptr;
    return number(Exponent(v_, count, low, shift)) ? first : nullptr;
}

std::optional<BigFloat> BigFloat::FromCodedText(std::string_view t) {
    // One return of one object: the number is made in its place, as a move allocates.
    std::optional<BigFloat> r(std::in_place);
    if (!r->AssignCodedText(t)) r.reset();
    return r;
}

bool BigFloat::AssignCodedText(std::string_view t) {
    EnsureRange();
    if (t == "nan" || t == "inf" || t == "-inf") {
        mpfr_set_prec(v_, MPFR_PREC_MIN);
        if (t == "nan") {
            mpfr_set_nan(v_);
        } else {
            mpfr_set_inf(v_, t[0] == '-' ? -1 : 1);
        }
        return true;
    }
    if (t == "0p0") {
        mpfr_set_prec(v_, g_precision.load());
        mpfr_set_zero(v_, 1);
        return true;
    }
    size_t p = t.find('p');
    if (p == std::string_view::npos) return false;
    std::string_view mant = t.substr(0, p), ex = t.substr(p + 1);
    if (MatchSignedDigits(mant, 0) != mant.size()) return false;
    if (MatchSignedDigits(ex, 0) != ex.size() || ex.size() > 12) return false;
    // Significands of in-range values have at most 2^20 bits (about 315,700 digits).
    if (mant.size() > 320000) return false;
    // Only the canonical spelling decodes: no leading zeros, no "-0" exponent, and nothing lost
    // to rounding. Checked on the digits and the binary form: writing the decimal text again to
    // compare was most of the cost of reading a long tape.
    const size_t first = mant[0] == '-' ? 1 : 0;
    if (mant[first] == '0') return false;  // the significand is odd, so never zero itself
    if (ex[0] == '-' ? (ex.size() < 2 || ex[1] == '0') : (ex[0] == '0' && ex.size() > 1))
        return false;
    long e = 0;
    std::from_chars(ex.data(), ex.data() + ex.size(), e);
    // value = m × 2^e, whose binary exponent (MPFR's convention) is bits + e. Inside the range
    // and held with exactly the significand's bits, the value is exact.
    auto inRange = [e](long bits) {
        return bits + e <= kMaxBinaryExponent && bits + e >= -kMaxBinaryExponent;
    };

    // Most significands fit 64 bits (typed numbers, short results): read through a machine word.
    if (mant.size() - first <= 18) {
        int64_t m = 0;
        std::from_chars(mant.data(), mant.data() + mant.size(), m);
        const auto magnitude = static_cast<uint64_t>(m < 0 ? -m : m);
        const long bits = std::bit_width(magnitude);
        if ((magnitude & 1) == 0 || !inRange(bits)) return false;
        mpfr_set_prec(v_, std::max<long>(bits, MPFR_PREC_MIN));
        mpfr_set_si(v_, static_cast<long>(m), MPFR_RNDN);
        mpfr_mul_2si(v_, v_, e, MPFR_RNDN);
        return true;
    }

    // Longer ones straight into limbs, kept for the thread: no allocation per number once they
    // have grown. Each limb holds more than 19 digits; the conversion wants one limb to spare.
    const std::string_view digitText = mant.substr(first);
    thread_local std::vector<unsigned char> digits;
    thread_local std::vector<mp_limb_t> limbs;
    digits.resize(digitText.size());
    for (size_t i = 0; i < digitText.size(); ++i)
        digits[i] = static_cast<unsigned char>(digitText[i] - '0');
    limbs.resize(digitText.size() / 19 + 3);
    const mp_size_t n = mpn_set_str(limbs.data(), digits.data(), digits.size(), 10);
    if ((limbs[0] & 1) == 0) return false;
    const long bits =
        static_cast<long>(n) * GMP_NUMB_BITS - std::countl_zero(limbs[static_cast<size_t>(n) - 1]);
    // Wider than any number can be held: it would round.
    if (!inRange(bits) || bits > kMaxBinaryExponent + 64) return false;
    mpz_t m;
    mpz_roinit_n(m, limbs.data(), first == 1 ? -n : n);
    mpfr_set_prec(v_, bits);
    mpfr_set_z(v_, m, MPFR_RNDN);
    mpfr_mul_2si(v_, v_, e, MPFR_RNDN);
    return true;
}

std::string BigFloat::HexCodedText() const {
    std::string text;
    AppendHexCodedText(text);
    return text;
}

void BigFloat::AppendHexCodedText(std::string& out) const {
    // Sign, 16 digits a limb, "p" and the exponent.
    const size_t room = (static_cast<size_t>(mpfr_get_prec(v_)) / GMP_NUMB_BITS + 1) * 16 + 32;
    const size_t at = out.size();
    out.resize(at + room);
    char* end = ToHexCodedChars(out.data() + at, out.data() + out.size());
    out.resize(end ? static_cast<size_t>(end - out.data()) : at);
}

char* BigFloat::ToHexCodedChars(char* first, char* last) const {
    auto put = [&](std::string_view text) -> bool {
        if (static_cast<size_t>(last - first) < text.size()) return false;
        first = std::copy(text.begin(), text.end(), first);
        return true;
    };
    if (IsNaN()) return put("nan") ? first : nullptr;
    if (IsInfinite()) return put(Sign() < 0 ? "-inf" : "inf") ? first : nullptr;
    if (IsZero()) return put("0p0") ? first : nullptr;
    static constexpr char kHex[] = "0123456789abcdef";
    const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(v_));
    const size_t count = (mpfr_get_prec(v_) - 1) / GMP_NUMB_BITS + 1;
    size_t low = 0;
    while (limbs[low] == 0) ++low;  // a nonzero number has a nonzero limb
    const int shift = std::countr_zero(limbs[low]);
    // The odd part's limbs, lowest first, shifted on the fly: limb i of it is the bits from
    // limbs[low + i] up.
    auto odd = [&](size_t i) -> uint64_t {
        const uint64_t below = limbs[low + i] >> shift;
        if (shift == 0 || low + i + 1 >= count) return below;
        return below | (limbs[low + i + 1] << (GMP_NUMB_BITS - shift));
    };
    size_t n = count - low;
    if (odd(n - 1) == 0) --n;
    const uint64_t top = odd(n - 1);
    const int topDigits = (std::bit_width(top) + 3) / 4;
    const size_t digits = static_cast<size_t>(topDigits) + (n - 1) * 16;
    if (static_cast<size_t>(last - first) < digits + 2) return nullptr;
    if (mpfr_signbit(v_)) *first++ = '-';
    for (int d = topDigits; d-- > 0;) *first++ = kHex[(top >> (4 * d)) & 15];
    for (size_t i = n - 1; i-- > 0;) {
        const uint64_t limb = odd(i);
        for (int d = 16; d-- > 0;) *first++ = kHex[(limb >> (4 * d)) & 15];
    }
    *first++ = 'p';
    auto [end, error] = std::to_chars(first, last, Exponent(v_, count, low, shift));
    return error == std::errc() ? end : nullptr;
}

std::optional<BigFloat> BigFloat::FromHexCodedText(std::string_view t) {
    std::optional<BigFloat> r(std::in_place);
    if (!r->AssignHexCodedText(t)) r.reset();
    return r;
}

namespace {

// Each byte's value as a lowercase hexadecimal digit; 0xff for any other byte.
constexpr std::array<uint8_t, 256> kHexDigits = [] {
    std::array<uint8_t, 256> digits{};
    for (size_t c = 0; c < digits.size(); ++c) digits[c] = 0xff;
    for (int c = 0; c < 10; ++c) digits[static_cast<size_t>('0' + c)] = static_cast<uint8_t>(c);
    for (int c = 0; c < 6; ++c) digits[static_cast<size_t>('a' + c)] = static_cast<uint8_t>(10 + c);
    return digits;
}();

}  // namespace

bool BigFloat::AssignHexCodedText(std::string_view t) {
    const size_t p = t.find('p');
    if (p == std::string_view::npos) return AssignCodedText(t);  // nan and the infinities
    if (t == "0p0") return AssignCodedText(t);
    std::string_view mant = t.substr(0, p), ex = t.substr(p + 1);
    const bool negative = !mant.empty() && mant[0] == '-';
    if (negative) mant.remove_prefix(1);
    auto digit = [](char c) { return kHexDigits[static_cast<unsigned char>(c)]; };
    // One spelling: no leading zero, an odd significand, the exponent as in the decimal form.
    if (mant.empty() || mant[0] == '0' || (digit(mant.back()) & 1) == 0) return false;
    // Significands of in-range values have at most 2^20 bits.
    if (mant.size() > (kMaxBinaryExponent + 64) / 4 + 1) return false;
    if (MatchSignedDigits(ex, 0) != ex.size() || ex.size() > 12) return false;
    if (ex[0] == '-' ? (ex.size() < 2 || ex[1] == '0') : (ex[0] == '0' && ex.size() > 1))
        return false;
    // At most 12 characters, checked above: the digits are added up here.
    long e = 0;
    for (size_t i = ex[0] == '-' ? 1 : 0; i < ex.size(); ++i) e = e * 10 + (ex[i] - '0');
    if (ex[0] == '-') e = -e;
    // Limbs of 16 digits each from the last digit up; the calculator's numbers need four.
    const size_t n = (mant.size() + 15) / 16;
    mp_limb_t local[kMaxLimbs];
    std::vector<mp_limb_t> wide;
    mp_limb_t* limbs = local;
    if (n > kMaxLimbs) {
        wide.resize(n);
        limbs = wide.data();
    }
    const char* end = mant.data() + mant.size();
    for (size_t i = 0; i < n; ++i) {
        const char* from = i + 1 < n ? end - 16 : mant.data();
        mp_limb_t limb = 0;
        unsigned bad = 0;  // any byte that is no digit sets the high bits
        for (const char* c = from; c < end; ++c) {
            const unsigned d = digit(*c);
            bad |= d;
            limb = (limb << 4) | (d & 15);
        }
        if (bad > 15) return false;
        limbs[i] = limb;
        end = from;
    }
    const long bits = static_cast<long>(n) * GMP_NUMB_BITS - std::countl_zero(limbs[n - 1]);
    if (bits + e > kMaxBinaryExponent || bits + e < -kMaxBinaryExponent) return false;
    // The range checked here is narrower than any thread's: the value is exact as it is.
    mpfr_set_prec(v_, std::max<long>(bits, MPFR_PREC_MIN));
    if (n == 1) {
        mpfr_set_ui_2exp(v_, limbs[0], e, MPFR_RNDN);
    } else {
        mpz_t m;
        mpz_roinit_n(m, limbs, static_cast<mp_size_t>(n));
        mpfr_set_z_2exp(v_, m, e, MPFR_RNDN);
    }
    if (negative) mpfr_neg(v_, v_, MPFR_RNDN);
    return true;
}

nlohmann::json BigFloat::ToJson() const {
    return CodedText();
}

std::optional<BigFloat> BigFloat::FromJson(const nlohmann::json& j) {
    if (!j.is_string()) return std::nullopt;
    return FromCodedText(j.get_ref<const std::string&>());
}

}  // namespace num
