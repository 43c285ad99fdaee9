/*
 * Pins down the behaviour of BigFloat, a wrapper over MPFR numbers, and of its companion BigInt.
 * Values come in through decimal text, integers or one of two coded texts, and are compared mostly
 * through Description, which rounds to 64 digits, or CodedText, which shows every bit. Results of
 * arithmetic take the global precision, a setting shared by all tests in the process, so a test
 * that changes it must set it back before it ends.
 */
#include "platform/number/BigFloat.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace num {
namespace {

// Dereferences the result unchecked, so it is only for literals the grammar accepts; rejected text
// would be undefined behaviour and not a failed test.
BigFloat P(const char* text) {
    return *BigFloat::Parse(text);
}

TEST(BigFloatTest, ZeroIsAlwaysPositive) {
    BigFloat zero;
    EXPECT_EQ(zero.Description(), "0");
    // MPFR keeps a sign on zero, and -0 compares equal to 0, so only the sign bit can tell them
    // apart. Negating zero or multiplying it by -3 would give -0 under the usual rules.
    EXPECT_FALSE(mpfr_signbit((-zero).Raw()));
    EXPECT_FALSE(mpfr_signbit((BigFloat(-3) * BigFloat()).Raw()));
    EXPECT_FALSE(mpfr_signbit(P("-0").Raw()));
    EXPECT_FALSE(mpfr_signbit((BigFloat(5) - BigFloat(5)).Raw()));
    EXPECT_EQ(P("-0.0").CodedText(), "0p0");
}

TEST(BigFloatTest, NaNPropagatesEvenWhereIeeeWouldNot) {
    BigFloat nan = BigFloat::NaN();
    // pow(NaN, 0) and pow(1, NaN) are both 1 in IEEE 754 and in MPFR, so NaN operands have to be
    // caught before the library function decides.
    EXPECT_TRUE(BigFloat::Pow(nan, BigFloat(0)).IsNaN());
    EXPECT_TRUE(BigFloat::Pow(BigFloat(1), nan).IsNaN());
    EXPECT_TRUE(nan.PowInt(BigInt(0)).IsNaN());
    EXPECT_TRUE(nan.Root(BigInt(3)).IsNaN());
    EXPECT_TRUE((nan + BigFloat(1)).IsNaN());
    EXPECT_FALSE(nan == nan);
    // NaN has no order relative to a number, so Compare answers with an empty optional and not
    // with a sign.
    EXPECT_FALSE(nan.Compare(BigFloat(1)).has_value());
}

TEST(BigFloatTest, ReaderAcceptsExactlyTheGrammar) {
    struct Case {
        const char* text;
        const char* description;  // nullptr: rejected
    } cases[] = {
        {"0", "0"},           {"12", "12"},       {"-12.5", "-12.5"}, {"1e5", "100000"},
        {"1.5e-3", "0.0015"}, {"-2e-1", "-0.2"},  {"007", "7"},       {"", nullptr},
        {"-", nullptr},       {"1.", nullptr},    {".5", nullptr},    {"1e", nullptr},
        {"1e+5", nullptr},    {"+1", nullptr},    {" 1", nullptr},    {"1 ", nullptr},
        {"inf", nullptr},     {"nan", nullptr},   {"0x10", nullptr},  {"1,5", nullptr},
        {"1E5", nullptr},     {"1e5.0", nullptr}, {"--1", nullptr},   {"1x5", nullptr},
    };
    // The accepted form is an optional minus, digits, an optional point with digits on both sides,
    // and an optional lower-case e with an optionally negative integer. Leading zeros pass, as in
    // 007; a plus sign, surrounding spaces and named values do not.
    for (const Case& c : cases) {
        auto v = BigFloat::Parse(c.text);
        if (c.description) {
            ASSERT_TRUE(v.has_value()) << c.text;
            EXPECT_EQ(v->Description(), c.description) << c.text;
        } else {
            EXPECT_FALSE(v.has_value()) << c.text;
        }
    }
}

TEST(BigFloatTest, HugeExponentsBecomeInfinityOrZero) {
    EXPECT_TRUE(P("1e999999999").IsInfinite());
    EXPECT_TRUE(P("1e-999999999").IsZero());
    // 10^400000 is about 2^1328771. MPFR by itself can hold exponents far larger, so the overflow
    // comes from the narrower range BigFloat works in.
    EXPECT_TRUE((BigFloat(10).PowInt(BigInt(400000))).IsInfinite());
}

TEST(BigFloatTest, DescriptionIsPositionalWith64Digits) {
    struct Case {
        BigFloat value;
        const char* text;
    } cases[] = {
        {BigFloat(2).PowInt(BigInt(100)), "1267650600228229401496703205376"},
        {BigFloat(BigInt::Factorial(20)), "2432902008176640000"},
        {BigFloat(1) / BigFloat(3),
         "0.3333333333333333333333333333333333333333333333333333333333333333"},
        {P("1e-70"), "0.0000000000000000000000000000000000000000000000000000000000000000000001"},
        {BigFloat(-7) / BigFloat(2), "-3.5"},
        {BigFloat(2).Sqrt() * BigFloat(2).Sqrt(), "2"},
        {BigFloat::NaN(), "nan"},
        {BigFloat::Infinity(true), "-inf"},
    };
    // No exponent notation appears even for 1e-70. The product of the two rounded square roots may
    // miss 2 in its last bits, but at 256 bits, some 77 digits, that error lies beyond the 64
    // digits shown.
    for (const Case& c : cases) EXPECT_EQ(c.value.Description(), c.text);
    // 100! keeps 64 significant digits and pads the rest with zeros.
    std::string f100 = BigFloat(BigInt::Factorial(100)).Description();
    EXPECT_EQ(f100.size(), 158u);
    EXPECT_EQ(f100.substr(0, 10), "9332621544");
}

// The general conversion: 64 significant digits rounded to nearest, written out positionally.
std::string General64Digits(const BigFloat& x) {
    // mpfr_get_str returns bare digits d and an exponent such that the value is 0.d times
    // 10^exp10. This layout holds for finite, non-zero numbers, the only kind passed in below.
    mpfr_exp_t exp10 = 0;
    char* raw = mpfr_get_str(nullptr, &exp10, 10, 64, x.Raw(), MPFR_RNDN);
    std::string digits(raw);
    // The string belongs to MPFR's allocator, so it is copied first and then released with MPFR's
    // own function.
    mpfr_free_str(raw);
    std::string out;
    if (digits[0] == '-') {
        out = "-";
        digits.erase(0, 1);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const long n = static_cast<long>(digits.size());
    // With trailing zeros gone, -0.5 is digits 5 with exp10 = 0 and becomes -0.5; 1e-70 has exp10
    // = -69, which puts 69 zeros after the point.
    if (exp10 <= 0) return out + "0." + std::string(static_cast<size_t>(-exp10), '0') + digits;
    // 1000000 is the single digit 1 with exp10 = 7, so 7 - 1 = 6 zeros follow it.
    if (exp10 >= n) return out + digits + std::string(static_cast<size_t>(exp10 - n), '0');
    // 12.5 is 125 with exp10 = 2: two digits go before the point and the rest after it.
    return out + digits.substr(0, exp10) + "." + digits.substr(exp10);
}

TEST(BigFloatTest, DescriptionOfSmallIntegersMatchesTheGeneralConversion) {
    // The cases sit on both sides of the 64-bit integer range and include near misses: a value
    // with a quarter left over, and a product that may be -6 only once rounded to 64 digits. A
    // shortcut for small integers must not change the text of any of them.
    const BigFloat cases[] = {
        BigFloat(1),
        BigFloat(-1),
        BigFloat(12),
        BigFloat(1000000),
        BigFloat(INT64_MAX),
        BigFloat(INT64_MIN),
        BigFloat(INT64_MAX) + BigFloat(1),  // 2^63: beyond 64 signed bits
        BigFloat(INT64_MIN) - BigFloat(1),
        BigFloat(10).PowInt(BigInt(18)),
        -BigFloat(10).PowInt(BigInt(19)),
        P("12.5"),
        P("-0.5"),
        BigFloat(2).Sqrt(),
        P("123456789012345678.25"),
        BigFloat(7) / BigFloat(7),
        BigFloat(2).Sqrt() * BigFloat(2).Sqrt() * BigFloat(-3),
    };
    for (const BigFloat& x : cases) EXPECT_EQ(x.Description(), General64Digits(x));
}

TEST(BigFloatTest, IntegersAreExactWithAllBits) {
    BigFloat f(BigInt::Factorial(100));
    // 100! is 525 bits long, more than the 256 the other tests compute with, so converting from an
    // integer must size the number to its argument and not round to the global precision.
    EXPECT_EQ(f.ToBigInt()->ToString(), BigInt::Factorial(100).ToString());
    // 2^53 + 1 is the first integer a double cannot hold; a detour through double would lose the
    // final 3.
    EXPECT_EQ(BigFloat(int64_t{-9007199254740993}).ToBigInt()->ToString(), "-9007199254740993");
}

TEST(BigFloatTest, ArithmeticRoundsToGlobalPrecision) {
    BigFloat big(BigInt::Factorial(100));
    // The left operand is held with more bits than the global precision, yet the sum does not
    // inherit them.
    EXPECT_EQ((big + BigFloat(1)).Precision(), BigFloat::GlobalPrecision());
    BigFloat::SetGlobalPrecision(64);
    EXPECT_EQ((BigFloat(1) / BigFloat(3)).Precision(), 64);
    // The setting outlives the test, so it goes back to 256 for those that run after it.
    BigFloat::SetGlobalPrecision(256);
}

TEST(BigFloatTest, FunctionsAndConstants) {
    EXPECT_EQ(BigFloat::E().Description().substr(0, 12), "2.7182818284");
    EXPECT_EQ(BigFloat::Pi().Description().substr(0, 12), "3.1415926535");
    EXPECT_EQ(BigFloat(27).Root(BigInt(3)).Description(), "3");
    // Odd roots of negative numbers are real, while even roots of them and the zeroth root are
    // NaN. A negative degree inverts the result: the root of 8 with degree -3 is 1 / 2.
    EXPECT_EQ(BigFloat(-27).Root(BigInt(3)).Description(), "-3");
    EXPECT_TRUE(BigFloat(-4).Root(BigInt(2)).IsNaN());
    EXPECT_TRUE(BigFloat(4).Root(BigInt(0)).IsNaN());
    EXPECT_EQ(BigFloat(8).Root(BigInt(-3)).Description(), "0.5");
    EXPECT_EQ(BigFloat(2).PowInt(BigInt(-2)).Description(), "0.25");
    EXPECT_EQ(BigFloat(1000).Log10().Description(), "3");
    EXPECT_TRUE(BigFloat(-1).Log().IsNaN());
    EXPECT_TRUE((BigFloat(1) / BigFloat(0)).IsInfinite());
    auto [s, c] = BigFloat(0).SinCos();
    EXPECT_EQ(s.Description(), "0");
    EXPECT_EQ(c.Description(), "1");
}

TEST(BigFloatTest, FmodIsExactAndKeepsTheSign) {
    // 1000 mod 360 is 280, and 2800 mod 360 is 280 again, so every further power of ten leaves
    // 280. The operand is exact because 10^80 = 5^80 * 2^80 and 5^80 needs only 186 bits.
    EXPECT_EQ(P("1e80").Fmod(BigFloat(360)).Description(), "280");  // 10^80 is held exactly
    // The result takes the sign of the dividend and is not moved into 0 to 360.
    EXPECT_EQ(P("-1e80").Fmod(BigFloat(360)).Description(), "-280");
    EXPECT_EQ(P("100000000000000000000.5").Fmod(BigFloat(360)).Description(), "280.5");
    EXPECT_EQ(P("720").Fmod(BigFloat(360)).Description(), "0");
    EXPECT_TRUE(BigFloat::Infinity().Fmod(BigFloat(360)).IsNaN());
    EXPECT_TRUE(BigFloat(5).Fmod(BigFloat(0)).IsNaN());
}

TEST(BigFloatTest, JsonRoundTripIsLossless) {
    BigFloat values[] = {BigFloat(1) / BigFloat(3),
                         BigFloat(BigInt::Factorial(100)),
                         BigFloat::NaN(),
                         BigFloat::Infinity(false),
                         BigFloat::Infinity(true),
                         BigFloat(),
                         P("-1e-70"),
                         BigFloat::FromDouble(0.1)};
    for (const BigFloat& v : values) {
        nlohmann::json j = v.ToJson();
        // JSON numbers have no NaN or infinity and many readers turn them into doubles, so each
        // value travels as a string.
        ASSERT_TRUE(j.is_string());
        auto back = BigFloat::FromJson(j);
        ASSERT_TRUE(back.has_value()) << j;
        EXPECT_EQ(back->CodedText(), v.CodedText());
        // NaN is not equal to itself, so it needs a check of its own.
        if (!v.IsNaN())
            EXPECT_TRUE(*back == v) << j;
        else
            EXPECT_TRUE(back->IsNaN());
    }
    // The coded form is an odd decimal significand, then p, then a power of two: 12 = 3 * 2^2 and
    // -0.5 = -1 * 2^-1.
    EXPECT_EQ(BigFloat(12).CodedText(), "3p2");
    EXPECT_EQ(P("-0.5").CodedText(), "-1p-1");
}

TEST(BigFloatTest, JsonDecoderRejectsEverythingElse) {
    // Each number has exactly one accepted spelling, so equal values have equal texts. That rules
    // out an even significand (2p0 must be 1p1), zero with any exponent but 0, a negative zero,
    // leading zeros and plus signs, besides exponents out of range.
    const char* bad[] = {
        "",          "p",          "1p",   "p1",   "2p0",      "0p1",  "1.5p0",
        "1p1.5",     "+1p0",       "1 p0", "NaN",  "Infinity", "1e5",  "1p9999999999999",
        "1p2000000", "1p-2000000", "01p0", "1p-0", "1p01",     "-0p0", "-01p0",
        "1p-01",     "1p--1",      "1p+1", "3p00", "1p-"};
    for (const char* t : bad) EXPECT_FALSE(BigFloat::FromCodedText(t).has_value()) << t;
    EXPECT_EQ(BigFloat::FromCodedText("-3p-2")->CodedText(), "-3p-2");
    // A JSON number is refused even when, like 1.5, it could be represented exactly.
    EXPECT_FALSE(BigFloat::FromJson(nlohmann::json(1.5)).has_value());
    EXPECT_FALSE(BigFloat::FromJson(nlohmann::json(nullptr)).has_value());
}

// Integers are written from the significand's top limb up to 2^63 and by the big-integer path from
// there: both give the same text whatever the precision the number is held with.
TEST(BigFloatTest, IntegersCodeTheSameAtEveryPrecision) {
    // The cases gather around 2^62 to 2^64, where the writer changes paths. 6917529027641081856 is
    // 3 * 2^61, while 2^63 - 1 is odd and keeps all its digits with exponent 0.
    const struct {
        const char* decimal;
        const char* coded;
    } cases[] = {
        {"1", "1p0"},
        {"-12", "-3p2"},
        {"4611686018427387904", "1p62"},
        {"6917529027641081856", "3p61"},
        {"9223372036854775807", "9223372036854775807p0"},
        {"-9223372036854775807", "-9223372036854775807p0"},
        {"9223372036854775808", "1p63"},
        {"-9223372036854775808", "-1p63"},
        {"18446744073709551616", "1p64"},
    };
    const long precision = BigFloat::GlobalPrecision();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimal);
        EXPECT_EQ(BigFloat::FromCodedText(c.coded)->CodedText(), c.coded);  // exactly its bits
        // 64 bits fill one limb and 65 spill into a second, so the same integer lies differently
        // in memory. The longest significand here has 63 bits, so none of these precisions rounds
        // it.
        for (long bits : {64L, 65L, 256L, 1000L}) {
            BigFloat::SetGlobalPrecision(bits);
            EXPECT_EQ(P(c.decimal).CodedText(), c.coded) << bits;
        }
        BigFloat::SetGlobalPrecision(precision);
    }
}

// Short significands are read without a big integer: the same value, held with exactly the bits of
// its significand, as long ones.
TEST(BigFloatTest, CodedTextsOfEveryLengthDecodeExactly) {
    // The expected precision is the bit length of the significand alone: 3 takes 2 bits, and a 1
    // with a huge exponent takes 1. The exponent adds nothing to it.
    const struct {
        const char* text;
        long bits;
    } cases[] = {
        {"3p2", 2},
        {"-1p-1", 1},
        {"1p1048575", 1},
        {"-1p-1048577", 1},
        {"999999999999999999p-7", 60},
        {"-123456789012345679p3", 57},
        {"1234567890123456789p0", 61},
        {"-9223372036854775807p-100", 63},
        {"36893488147419103231p1000", 65},
    };
    for (const auto& c : cases) {
        std::optional<BigFloat> v = BigFloat::FromCodedText(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->CodedText(), c.text);
        EXPECT_EQ(v->Precision(), c.bits) << c.text;
    }
    EXPECT_EQ(BigFloat::FromCodedText("3p2")->Description(), "12");
    EXPECT_EQ(BigFloat::FromCodedText("-999999999999999999p-1")->Description(),
              "-499999999999999999.5");
    // MPFR counts exponents for a significand between 1/2 and 1, so 1p1048575 has exponent 1048576
    // and 1p-1048577 has -1048576. The limits are symmetric in that count, and one step beyond
    // either is refused. The third text fails because its significand is even.
    for (const char* t : {"1p1048576", "-1p-1048578", "999999999999999998p0", "3p2000000"})
        EXPECT_FALSE(BigFloat::FromCodedText(t).has_value()) << t;

    // Integers within a machine word are coded from it, the rest through a big integer.
    const std::pair<BigFloat, const char*> coded[] = {
        {BigFloat(INT64_MIN), "-1p63"},
        {BigFloat(INT64_MAX), "9223372036854775807p0"},
        {BigFloat(INT64_MAX) + BigFloat(1), "1p63"},
        {BigFloat(-96), "-3p5"},
        {BigFloat(1), "1p0"},
        {P("0.75"), "3p-2"},
        {P("-1e30"), "-931322574615478515625p30"},
    };
    for (const auto& [value, text] : coded) {
        // 10^30 = 5^30 * 2^30, so the last case keeps 5^30 as its significand; -96 = -3 * 2^5.
        EXPECT_EQ(value.CodedText(), text);
        std::string out = "x";
        // The append form adds to what the string already holds and must not clear it.
        value.AppendCodedText(out);
        EXPECT_EQ(out, std::string("x") + text);
    }
}

// Significands of every digit count up to nine limbs, with runs of zeros and nines across the
// 19-digit groups the writer divides them into, are written back exactly as read.
TEST(BigFloatTest, LongSignificandsWriteBackTheirDigits) {
    std::vector<std::string> significands;
    // 172 digits take 572 bits, just within the 576 of nine 64-bit limbs.
    for (size_t digits = 1; digits <= 172; ++digits) {
        significands.push_back(std::string(digits, '9'));  // 10^k - 1
        if (digits > 1)
            significands.push_back("1" + std::string(digits - 2, '0') + "1");  // 10^k + 1
        std::string mixed;
        // 7 and 9 share no factor, so nine digits in a row run through all of 1 to 9, and the
        // digit count shifts where the run begins.
        for (size_t i = 0; i < digits; ++i) mixed += static_cast<char>('1' + (i * 7 + digits) % 9);
        // The reader refuses even significands, so an even last digit is swapped for an odd one.
        // For one digit the formula gives 2, which becomes 7.
        if ((mixed.back() - '0') % 2 == 0) mixed.back() = '7';
        significands.push_back(mixed);
    }
    // 2^64 - 1, 2^128 - 1 and 2^256 - 1: every bit of one, two and four limbs.
    significands.push_back("18446744073709551615");
    significands.push_back("340282366920938463463374607431768211455");
    significands.push_back(
        "115792089237316195423570985008687907853269984665640564039457584007913129639935");
    for (const std::string& digits : significands) {
        // The two suffixes cover both signs of the number and of the exponent; neither should
        // affect the digits.
        for (const std::string& text : {digits + "p-3", "-" + digits + "p7"}) {
            std::optional<BigFloat> v = BigFloat::FromCodedText(text);
            ASSERT_TRUE(v.has_value()) << text;
            EXPECT_EQ(v->CodedText(), text);
        }
    }
}

// The hexadecimal coded form holds the same bits as the decimal one: every value, precision and
// exponent reads back to the number the decimal form gives, and writes back to its own text.
TEST(BigFloatTest, HexCodedTextsHoldTheSameBits) {
    std::vector<BigFloat> values = {BigFloat(12),
                                    BigFloat(-7),
                                    BigFloat(1),
                                    BigFloat(INT64_MAX),
                                    BigFloat(INT64_MIN),
                                    BigFloat(BigInt::Factorial(60)),
                                    P("0.1"),
                                    P("-0.75"),
                                    BigFloat(2).Sqrt(),
                                    -BigFloat::Pi(),
                                    BigFloat(1) / BigFloat(3),
                                    P("1e-300000"),
                                    P("-3e315000"),
                                    BigFloat::NaN(),
                                    BigFloat::Infinity(false),
                                    BigFloat::Infinity(true),
                                    BigFloat()};
    const long precision = BigFloat::GlobalPrecision();
    // The precisions lie just below, at and just above one and two limbs, plus the smallest
    // possible and some much longer. Values are made while each is in force and keep their bits
    // after it is reset.
    for (long bits : {1L, 2L, 63L, 64L, 65L, 127L, 128L, 129L, 1000L, 4000L}) {
        BigFloat::SetGlobalPrecision(bits);
        values.push_back(BigFloat(3).Sqrt());
        values.push_back(-BigFloat::E() / BigFloat(1000));
    }
    BigFloat::SetGlobalPrecision(precision);
    for (const BigFloat& v : values) {
        const std::string hex = v.HexCodedText();
        SCOPED_TRACE(v.CodedText() + " / " + hex);
        std::optional<BigFloat> back = BigFloat::FromHexCodedText(hex);
        ASSERT_TRUE(back.has_value());
        // Comparing texts and not values lets NaN go through the same check as the others.
        EXPECT_EQ(back->CodedText(), v.CodedText());
        EXPECT_EQ(back->HexCodedText(), hex);
        // Reading sizes a number to its significand, so the precision is compared with that of the
        // decimal reader and not with v, which may hold trailing zero bits.
        EXPECT_EQ(back->Precision(), BigFloat::FromCodedText(v.CodedText())->Precision());
        std::string out = "x";
        v.AppendHexCodedText(out);
        EXPECT_EQ(out, "x" + hex);
        char small[8];
        char* end = v.ToHexCodedChars(small, small + sizeof small);
        // The buffer form returns null when the text does not fit. A text of exactly eight
        // characters does fit, as no terminator is written.
        if (hex.size() <= sizeof small) {
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(std::string(small, end), hex);
        } else {
            EXPECT_EQ(end, nullptr);
        }
    }
    // clang-format off
    const std::pair<const char*, const char*> spelled[] = {
        {"3p2", "3p2"}, {"-1p-1", "-1p-1"}, {"1p63", "1p63"},
        {"9223372036854775807p0", "7fffffffffffffffp0"},
        {"18446744073709551617p-3", "10000000000000001p-3"},
        {"-931322574615478515625p30", "-327cb2734119d3b7a9p30"},
        {"0p0", "0p0"}, {"nan", "nan"}, {"-inf", "-inf"},
    };
    // clang-format on
    for (const auto& [decimal, hex] : spelled) {
        // Only the significand is in hexadecimal; the exponent stays a decimal power of two, so
        // p30 and p63 read the same in both forms.
        EXPECT_EQ(BigFloat::FromCodedText(decimal)->HexCodedText(), hex) << decimal;
        EXPECT_EQ(BigFloat::FromHexCodedText(hex)->CodedText(), decimal) << hex;
    }
    // The rules of the decimal form apply here too. ap0 and 12p3 fail because 10 and 0x12 = 18 are
    // even, and Bp0 because only lower-case digits count.
    for (const char* t :
         {"",     "p",         "1p",   "p1",   "2p0",   "ap0",  "0p1",       "01p0",       "-0p0",
          "1p-0", "1p01",      "1p+1", "Bp0",  "1.5p0", "xp0",  "1p2000000", "1p-2000000", "-",
          "-p1",  "1p1048576", "NaN",  "-nan", "+inf",  "12p3", "3p2 ",      "g1p0"})
        EXPECT_FALSE(BigFloat::FromHexCodedText(t).has_value()) << t;
    EXPECT_EQ(BigFloat::FromHexCodedText("1p1048575")->Precision(), 1);
    // f is 15, and 15 / 2^4 = 0.9375.
    EXPECT_EQ(BigFloat::FromHexCodedText("fp-4")->Description(), "0.9375");
}

TEST(BigIntTest, DecimalReaderAndHelpers) {
    EXPECT_EQ(BigInt::FromDecimal("-120")->ToString(), "-120");
    EXPECT_FALSE(BigInt::FromDecimal("1e3").has_value());
    EXPECT_FALSE(BigInt::FromDecimal("").has_value());
    EXPECT_FALSE(BigInt::FromDecimal("-").has_value());
    EXPECT_FALSE(BigInt::FromDecimal(" 1").has_value());
    BigInt v = *BigInt::FromDecimal("-96");
    // 96 = 3 * 2^5, and the sign plays no part in the count. Shifting by that many bits drops only
    // zeros, so -3 is exact.
    EXPECT_EQ(v.TrailingZeroBits(), 5u);
    EXPECT_EQ(v.MagnitudeText(), "96");
    EXPECT_EQ((v >> 5).ToString(), "-3");
    // The sign is ignored: -96 and 96 tie, and 3 is smaller than -96 in magnitude.
    EXPECT_EQ(v.CompareMagnitude(BigInt(96)), 0);
    EXPECT_EQ(BigInt(3).CompareMagnitude(v), -1);
    EXPECT_EQ((BigInt(7) * BigInt(6) - BigInt(2) + BigInt(1)).ToString(), "41");
}

}  // namespace
}  // namespace num
