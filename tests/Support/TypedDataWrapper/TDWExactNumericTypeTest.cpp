/*
 * Checks an exact decimal number kept as a fixed-size record: an invalid flag, a decimal exponent,
 * a word count and two's complement words of 16 bits. Numbers are parsed from text, put through an
 * operation, and compared as text, by exponent or byte by byte. Byte comparison works because
 * words above the count are kept at zero. The tests go from parsing and conversion through
 * arithmetic, comparison and rounding to the word routines beneath them. Failures either raise
 * with a key and parameters or leave a zero record flagged invalid, depending on the method and
 * its arguments.
 */
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/SupportException.h"
#include "tests/Support/AnsiEncodingScope.h"

namespace Orvel
{
namespace Support
{
namespace
{

// The last argument asks Parse to raise on bad text, so a mistyped number in a test cannot pass on
// as an invalid record.
TDWExactNumericType Num(const std::string& text)
{
    TDWExactNumericType value;
    value.Parse(text.data(), text.size(), true);
    return value;
}

// leadingZero decides between "0.5" and ".5"; numbers of 1 and more are written alike either way.
std::string Text(const TDWExactNumericType& value, bool leadingZero = true)
{
    std::string out;
    value.ToString(out, leadingZero);
    return out;
}

// The record that failing operations leave behind: exponent and words of a default zero, with the
// flag set.
TDWExactNumericType InvalidZero()
{
    TDWExactNumericType value;
    value.IsInvalid = 1;
    return value;
}

// Compares flag, exponent, count and each word, used or not. 1.0 and 1.00 are equal numbers yet
// differ here.
bool SameRecord(const TDWExactNumericType& left, const TDWExactNumericType& right)
{
    return 0 == std::memcmp(&left, &right, sizeof(TDWExactNumericType));
}

// Runs action and expects a SupportException with key and these parameters.
template <typename Action>
void ExpectError(Action&& action, const std::u16string& key, const std::vector<std::u16string>& parameters)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception";
    }
    catch (const SupportException& error)
    {
        EXPECT_EQ(key, error.GetMessageKey().ToStdWString());
        // A result beyond the exact range is a value out of range.
        EXPECT_EQ((u"TDWNumericArithmeticError" == key) ? DIAG_22003 : DIAG_HY000, error.GetDiagState());
        const std::vector<orvel_wstring>& actual = error.GetMessageParameters();
        // Fatal on purpose of indexing: if the counts differ, the loop below would read past the
        // end of the expected parameters.
        ASSERT_EQ(parameters.size(), actual.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            EXPECT_EQ(parameters[i], actual[i].ToStdWString());
        }
    }
}

// Pins the record's bytes: three 16-bit fields and sixteen 16-bit words make 6 + 32 = 38 bytes.
TEST(TDWExactNumericTypeTest, RecordLayoutAndDefault)
{
    EXPECT_EQ(0u, offsetof(TDWExactNumericType, IsInvalid));
    EXPECT_EQ(2u, offsetof(TDWExactNumericType, Exponent));
    EXPECT_EQ(4u, offsetof(TDWExactNumericType, WordCount));
    EXPECT_EQ(6u, offsetof(TDWExactNumericType, Words));
    const TDWExactNumericType zero;
    // The 2 is the low byte of the word count on a little-endian machine, as even zero counts two
    // words. The elements not listed are zero.
    const unsigned char expected[38] = {0, 0, 0, 0, 2, 0};
    EXPECT_EQ(0, std::memcmp(&zero, expected, sizeof(expected)));
}

// The exponent is checked beside the text, because different exponents of zero and above can print
// the same digits.
TEST(TDWExactNumericTypeTest, ParsesTextForms)
{
    struct Case
    {
        const char* m_text;
        const char* m_withZero;
        const char* m_withoutZero;
        int16_t m_exponent;
    };
    // The places after the point and the written exponent add up: "1.5E3" is mantissa 15 with
    // exponent -1 + 3 = 2. Zeros written in an integer such as "1200" stay in the mantissa, and
    // zero keeps its exponent, as "0.E5" shows.
    const Case cases[] = {
        {"000123.4500", "123.4500", "123.4500", -4},
        {"1.5E3", "1500", "1500", 2},
        {"0.000", "0.000", ".000", -3},
        {"-0", "0", "0", 0},
        {"0.E5", "0", "0", 5},
        {"1200", "1200", "1200", 0},
        {"-500", "-500", "-500", 0},
        {"1200E1", "12000", "12000", 1},
        {"12.00", "12.00", "12.00", -2},
        {"1200.", "1200", "1200", 0},
        {"+.5", "0.5", ".5", -1},
        {"-0.005", "-0.005", "-.005", -3},
        {"1e-0005", "0.00001", ".00001", -5},
        {"0.0012300", "0.0012300", ".0012300", -7},
    };
    for (const Case& c : cases)
    {
        const TDWExactNumericType value = Num(c.m_text);
        EXPECT_EQ(0, value.IsInvalid) << c.m_text;
        EXPECT_EQ(c.m_exponent, value.Exponent) << c.m_text;
        EXPECT_EQ(c.m_withZero, Text(value, true)) << c.m_text;
        EXPECT_EQ(c.m_withoutZero, Text(value, false)) << c.m_text;
    }
    // 1 followed by 100 zeros is too long for the record: mantissa 1,
    // exponent 100.
    const TDWExactNumericType big = Num("1" + std::string(100, '0'));
    EXPECT_EQ(100, big.Exponent);
    EXPECT_EQ(1, big.Words[0]);
    // 72 digits parse, 73 significant digits do not; trailing zeros of an
    // integer are not significant.
    EXPECT_EQ(0, Num(std::string(72, '9')).IsInvalid);
    // The 73rd digit is a zero, so it moves into the exponent and the 72 nines still fit.
    EXPECT_EQ(1, Num(std::string(72, '9') + "0").Exponent);
    // The exponent limits of the parser.
    EXPECT_EQ(32767, Num("1e32767").Exponent);
    EXPECT_EQ(-32767, Num("1e-32767").Exponent);
    // All the digits are zero, yet the places after the point still set the exponent, down to its
    // lower limit.
    EXPECT_EQ(-32767, Num("0." + std::string(32767, '0')).Exponent);
}

// With false as last argument a bad text overwrites the record with the invalid zero; with true
// the error carries the complete text.
TEST(TDWExactNumericTypeTest, BadTextIsInvalidOrRaisesWithTheWholeText)
{
    // The long texts go just past a limit. "1." with 72 zeros has 73 digits, and zeros after the
    // point cannot move away as an integer's can. In "e32767" with 72 zeros before it, moving
    // zeros out would push the exponent over its maximum.
    const std::string texts[] = {"1.2.3",
                                 "1e",
                                 "1 2",
                                 "1,5",
                                 "",
                                 "-",
                                 ".",
                                 "E5",
                                 "1e5x",
                                 "1e40000",
                                 "1" + std::string(72, '0') + "e32767",
                                 std::string(72, '9') + "1",
                                 "1." + std::string(72, '0'),
                                 "0." + std::string(32768, '0') + "1"};
    for (const std::string& text : texts)
    {
        // Starting from 42 proves that the failed parse replaces the old value instead of leaving
        // it.
        TDWExactNumericType value = Num("42");
        value.Parse(text.data(), text.size(), false);
        EXPECT_TRUE(SameRecord(InvalidZero(), value)) << text;
        const std::u16string wide = orvel_wstring(text).ToStdWString();
        ExpectError([&] { value.Parse(text.data(), text.size(), true); }, u"TDWNumericStringError", {wide});
    }
    ExpectError([] { TDWExactNumericType value(orvel_wstring(u"12a")); }, u"TDWNumericStringError", {u"12a"});
    // Wide text is ASCII whatever the ANSI encoding: read and reported as such.
    for (EncodingType encoding : Orvel::Support::Test::NON_ASCII_ANSI_ENCODINGS)
    {
        // The encoding applies while this object lives, so each pass of the loop restores it at
        // its end.
        Orvel::Support::Test::AnsiEncodingScope ansi(encoding);
        EXPECT_EQ("-12.5", Text(TDWExactNumericType(orvel_wstring(u"-12.5")))) << encoding;
        ExpectError([] { TDWExactNumericType value(orvel_wstring(u"12a")); }, u"TDWNumericStringError",
                    {u"12a"});
    }
    TDWExactNumericType fromWide(orvel_wstring(u"-12.50"));
    EXPECT_EQ("-12.50", Text(fromWide));
    // Set replaces the value together with its exponent: nothing of -12.50 remains.
    fromWide.Set(orvel_wstring(u"7"));
    EXPECT_EQ("7", Text(fromWide));
}

// Words run from low to high, and the top counted word holds nothing but the sign, 0 or 0xFFFF.
// The count is the smallest that allows this, but at least 2.
TEST(TDWExactNumericTypeTest, IntegersAreMinimalTwoComplementWords)
{
    struct Case
    {
        TDWExactNumericType m_value;
        uint16_t m_wordCount;
        std::vector<uint16_t> m_words;
        const char* m_text;
    };
    // 65535 needs one word plus the sign word. -65537 is 0xFFFEFFFF in 32 bits, and as its second
    // word is not a pure sign, a third follows. -65536 has 0xFFFF there already and stays at two.
    const Case cases[] = {
        {TDWExactNumericType(int32_t{0}), 2, {0, 0}, "0"},
        {TDWExactNumericType(int32_t{-1}), 2, {0xFFFF, 0xFFFF}, "-1"},
        {TDWExactNumericType(uint32_t{65535}), 2, {0xFFFF, 0}, "65535"},
        {TDWExactNumericType(int32_t{-65536}), 2, {0, 0xFFFF}, "-65536"},
        {TDWExactNumericType(int32_t{-65537}), 3, {0xFFFF, 0xFFFE, 0xFFFF}, "-65537"},
        {TDWExactNumericType(std::numeric_limits<int32_t>::min()), 3, {0, 0x8000, 0xFFFF}, "-2147483648"},
        {TDWExactNumericType(std::numeric_limits<uint64_t>::max()),
         5,
         {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0},
         "18446744073709551615"},
        {TDWExactNumericType(std::numeric_limits<int64_t>::min()),
         5,
         {0, 0, 0, 0x8000, 0xFFFF},
         "-9223372036854775808"},
        {TDWExactNumericType(std::numeric_limits<int64_t>::max()),
         5,
         {0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF, 0},
         "9223372036854775807"},
        {TDWExactNumericType(int64_t{0x8000}), 2, {0x8000, 0}, "32768"},
        {TDWExactNumericType(int64_t{-0x8000}), 2, {0x8000, 0xFFFF}, "-32768"},
        {TDWExactNumericType(int64_t{-0x100000000}), 3, {0, 0, 0xFFFF}, "-4294967296"},
        {TDWExactNumericType(int64_t{-0x1000000000000}), 4, {0, 0, 0, 0xFFFF}, "-281474976710656"},
        {TDWExactNumericType(int64_t{0xFFFFFFFFFFFF}), 4, {0xFFFF, 0xFFFF, 0xFFFF, 0}, "281474976710655"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_wordCount, c.m_value.WordCount) << c.m_text;
        EXPECT_EQ(0, c.m_value.Exponent);
        // Runs over the full array, so the words above the count are checked to be zero as well.
        for (size_t i = 0; i < TDWExactNumericType::MAX_WORD_COUNT; ++i)
        {
            EXPECT_EQ(i < c.m_words.size() ? c.m_words[i] : 0, c.m_value.Words[i])
                << c.m_text << " word " << i;
        }
        EXPECT_EQ(c.m_text, Text(c.m_value));
    }
}

// The resulting exponent is part of the contract, trailing zeros included: 0.1 becomes 17 digits
// at exponent -17, and 1.0f becomes 7 digits at exponent -6.
TEST(TDWExactNumericTypeTest, FromFloatingPoint)
{
    struct Case
    {
        TDWExactNumericType m_value;
        const char* m_text;
        int16_t m_exponent;
    };
    // 0.3 shows the nearest double, 0.29999999999999999, rather than the literal. 1e20 holds 15 of
    // its zeros in the mantissa and 5 in the exponent. Negative zero loses its sign.
    const Case cases[] = {
        {TDWExactNumericType(1.0), "1.0000", -4},
        {TDWExactNumericType(10.0), "10.0", -1},
        {TDWExactNumericType(3.0), "3.000", -3},
        {TDWExactNumericType(0.5), "0.50000", -5},
        {TDWExactNumericType(1024.0), "1024", 0},
        {TDWExactNumericType(0.1), "0.10000000000000001", -17},
        {TDWExactNumericType(0.3), "0.29999999999999999", -17},
        {TDWExactNumericType(-123.456), "-123.45600000000000", -14},
        {TDWExactNumericType(1e20), "100000000000000000000", 5},
        {TDWExactNumericType(-0.0), "0", 0},
        {TDWExactNumericType(1.0f), "1.000000", -6},
        {TDWExactNumericType(0.1f), "0.1000000", -7},
        {TDWExactNumericType(16777216.0f), "16777216", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_text, Text(c.m_value));
        EXPECT_EQ(c.m_exponent, c.m_value.Exponent) << c.m_text;
    }
    // NaN and the infinities have no decimal record, so the constructor raises and names the
    // value, with the sign of an infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    ExpectError([&] { TDWExactNumericType value(nan); }, u"TDWNumericValueError", {u"NaN"});
    ExpectError([&] { TDWExactNumericType value(-infinity); }, u"TDWNumericValueError", {u"-INFINITY"});
    ExpectError([&] { TDWExactNumericType value(static_cast<float>(infinity)); }, u"TDWNumericValueError",
                {u"INFINITY"});
}

// The field receives the low-order digits, filled with zeros on the left, without sign or point:
// 1.25 in four places is "0125". A positive exponent is written out as zeros.
TEST(TDWExactNumericTypeTest, WriteDigitsFillsAFixedField)
{
    struct Case
    {
        const char* m_number;
        uint16_t m_width;
        const char* m_field;
        int m_leadingZeros; // -1: not relied on (digits dropped)
    };
    // A field that is too narrow loses the high digits: 12345 in three places is "345". For zero
    // the last 0 counts as a digit, so five places report four leading zeros.
    const Case cases[] = {
        {"12345", 3, "345", -1}, {"7", 4, "0007", 3},   {"12E3", 10, "0000012000", 5}, {"-5", 4, "0005", 3},
        {"0", 5, "00000", 4},    {"0.00", 3, "000", 2}, {"1.25", 4, "0125", 1},        {"12E3", 2, "00", -1},
    };
    for (const Case& c : cases)
    {
        char field[16];
        // The filler makes a write past the field's width visible in the character that follows
        // it.
        std::memset(field, 'x', sizeof(field));
        uint16_t leadingZeros = 999;
        EXPECT_TRUE(Num(c.m_number).WriteDigits(c.m_width, field, leadingZeros));
        // The width bounds the string because the field gets no terminator.
        EXPECT_EQ(c.m_field, std::string(field, c.m_width)) << c.m_number;
        EXPECT_EQ('x', field[c.m_width]) << "wrote beyond the field";
        if (c.m_leadingZeros >= 0)
        {
            EXPECT_EQ(c.m_leadingZeros, leadingZeros) << c.m_number;
        }
    }
    uint16_t leadingZeros = 0;
    char field[4];
    // An invalid record is refused by the return value here, not by an exception.
    EXPECT_FALSE(InvalidZero().WriteDigits(4, field, leadingZeros));
}

// The fraction is cut off first and the range checked afterwards, so 127.9 still fits an int8_t.
TEST(TDWExactNumericTypeTest, NarrowingTruncatesTowardZeroAndFlagsRange)
{
    // Starts as true so that the next check proves the getter clears the flag, not just sets it.
    bool out = true;
    EXPECT_EQ(127, Num("127.9").GetInt8(&out));
    EXPECT_FALSE(out);
    // Cutting toward zero gives -128, the lowest int8_t; rounding would give -129 and miss the
    // range.
    EXPECT_EQ(-128, Num("-128.7").GetInt8(&out));
    EXPECT_FALSE(out);
    // The returned number is ignored, as the flag is what tells that the value does not fit.
    Num("128").GetInt8(&out);
    EXPECT_TRUE(out);
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), Num("-2147483648").GetInt32(&out));
    EXPECT_FALSE(out);
    Num("2147483648").GetInt32(&out);
    EXPECT_TRUE(out);
    EXPECT_EQ(255, Num("255.99").GetUInt8(&out));
    EXPECT_FALSE(out);
    // A negative fraction becomes 0 and is in range for an unsigned type, whereas -1 is not.
    EXPECT_EQ(0u, Num("-0.5").GetUInt32(&out));
    EXPECT_FALSE(out);
    Num("-1").GetUInt8(&out);
    EXPECT_TRUE(out);
    EXPECT_EQ(0u, Num("-0.5").GetUInt64(&out));
    EXPECT_FALSE(out);
    Num("-1").GetUInt64(&out);
    EXPECT_TRUE(out);
    EXPECT_EQ(std::numeric_limits<int64_t>::min(), Num("-9223372036854775808.9").GetInt64(&out));
    EXPECT_FALSE(out);
    // The exponent alone puts this far outside, while the opposite case below, 123E-400, is cut to
    // a plain 0.
    Num("1E300").GetInt64(&out);
    EXPECT_TRUE(out);
    EXPECT_EQ(0, Num("123E-400").GetInt16(&out));
    EXPECT_FALSE(out);
    // Without a flag argument the getter returns the number or raises.
    EXPECT_EQ(18446744073709551615u, Num("18446744073709551615").GetUInt64());
    EXPECT_EQ(4294967295u, Num("4294967295.5").GetUInt32());

    // The parameters are the value's text and the name of the target type.
    ExpectError([] { Num("4294967296").GetUInt32(); }, u"TDWNumericOutOfRangeError",
                {u"4294967296", u"uint32"});
    EXPECT_EQ(0u, Num("-.5").GetUInt32());
    // The error shows the value as it was before the fraction was cut off.
    ExpectError([] { Num("-1.5").GetUInt32(); }, u"TDWNumericOutOfRangeError", {u"-1.5", u"uint32"});
    ExpectError([] { Num("-1").GetUInt64(); }, u"TDWNumericOutOfRangeError", {u"-1", u"uint64"});
}

// An invalid record raises even where a range flag is passed; the flag is for valid numbers that
// do not fit. The parameter names the method or operator.
TEST(TDWExactNumericTypeTest, InvalidRecordRaisesFromEveryAccessor)
{
    const TDWExactNumericType invalid = InvalidZero();
    bool out = false;
    ExpectError([&] { invalid.GetInt8(&out); }, u"TDWNumericArithmeticError", {u"GetInt8"});
    ExpectError([&] { invalid.GetInt16(&out); }, u"TDWNumericArithmeticError", {u"GetInt16"});
    ExpectError([&] { invalid.GetInt32(&out); }, u"TDWNumericArithmeticError", {u"GetInt32"});
    ExpectError([&] { invalid.GetInt64(&out); }, u"TDWNumericArithmeticError", {u"GetInt64"});
    ExpectError([&] { invalid.GetUInt8(&out); }, u"TDWNumericArithmeticError", {u"GetUInt8"});
    ExpectError([&] { invalid.GetUInt16(&out); }, u"TDWNumericArithmeticError", {u"GetUInt16"});
    ExpectError([&] { invalid.GetUInt32(); }, u"TDWNumericArithmeticError", {u"GetUInt32"});
    ExpectError([&] { invalid.GetUInt64(&out); }, u"TDWNumericArithmeticError", {u"GetUInt64"});
    ExpectError([&] { invalid.GetDouble(); }, u"TDWNumericArithmeticError", {u"GetDouble"});
    ExpectError([&] { invalid.GetSingle(&out); }, u"TDWNumericArithmeticError", {u"GetSingle"});
    ExpectError([&] { invalid.HasFraction(); }, u"TDWNumericArithmeticError", {u"HasFraction"});
    // ToString and GetPrecision use a key of their own, unlike the getters above.
    ExpectError([&] { Text(invalid); }, u"TDWNumericOperationOnInvalid", {u"ToString"});
    ExpectError([&] { invalid.GetPrecision(); }, u"TDWNumericOperationOnInvalid", {u"GetPrecision"});
    // Negate and Round change the record, so they need a copy that is not const.
    TDWExactNumericType copy = invalid;
    ExpectError([&] { copy.Negate(); }, u"TDWNumericArithmeticError", {u"Negate"});
    ExpectError([&] { copy.Round(2); }, u"TDWNumericArithmeticError", {u"Round"});
    // The invalid operand stands on the right here and on the left in the next check, so both
    // sides are covered.
    ExpectError([&] { Num("1") + invalid; }, u"TDWNumericArithmeticError", {u"+"});
    ExpectError([&] { invalid* Num("1"); }, u"TDWNumericArithmeticError", {u"*"});
}

TEST(TDWExactNumericTypeTest, FloatingPointValues)
{
    bool out = true;
    EXPECT_EQ(123.45, Num("123.45").GetDouble(&out));
    EXPECT_FALSE(out);
    // A zero mantissa gives 0.0 however small the exponent is.
    EXPECT_EQ(0.0, Num("0E-9000").GetDouble());
    EXPECT_EQ(-2.5f, Num("-2.5").GetSingle());
    // Beyond 10^308 in the divisor the quotient is still a (subnormal) double.
    const double tiny = Num("123456789012345678901234567890E-340").GetDouble(&out);
    EXPECT_FALSE(out);
    EXPECT_GT(tiny, 0.0);
    // Subnormal doubles carry fewer bits, so the check allows a small distance instead of asking
    // for the nearest value.
    EXPECT_NEAR(1.2345678901234568e-311, tiny, 1e-320);
    // The largest float is in range; above it rounds to infinity.
    EXPECT_EQ(std::numeric_limits<float>::max(), Num("3.4028235E38").GetSingle(&out));
    EXPECT_FALSE(out);
    // With the flag form a number too large comes back as an infinity of its own sign, and the
    // flag is set.
    EXPECT_TRUE(std::isinf(Num("-1E39").GetSingle(&out)));
    EXPECT_TRUE(out);
    // Without a flag the same condition raises, and the parameter spells out all 401 digits.
    const std::string huge = "1" + std::string(400, '0');
    ExpectError([&] { Num(huge).GetDouble(); }, u"TDWNumericOutOfRangeError",
                {orvel_wstring(huge).ToStdWString(), u"double"});
    ExpectError([] { Num("1E39").GetSingle(); }, u"TDWNumericOutOfRangeError",
                {u"1000000000000000000000000000000000000000", u"float"});
}

// Precision counts digits as a fixed-point column would. 0.005 has one significant digit but three
// places, giving 3; 12E3 is counted as 12000, giving 5; zero gives 0.
TEST(TDWExactNumericTypeTest, PrecisionAndFraction)
{
    EXPECT_EQ(3, Num("0.005").GetPrecision());
    EXPECT_EQ(5, Num("123.45").GetPrecision());
    EXPECT_EQ(5, Num("12E3").GetPrecision());
    EXPECT_EQ(0, Num("0").GetPrecision());
    EXPECT_EQ(3, Num("0.010").GetPrecision());
    // HasFraction looks at the value and not at the exponent, so zeros after the point do not
    // count.
    EXPECT_FALSE(Num("1.000").HasFraction());
    EXPECT_TRUE(Num("1.001").HasFraction());
    EXPECT_FALSE(Num("12E3").HasFraction());
    EXPECT_TRUE(Num("5E-100").HasFraction());
}

// Operands and answer of one operation. The answer's text includes trailing zeros, since the
// number of places is under test too.
struct ArithmeticCase
{
    std::string m_left;
    char m_operator;
    std::string m_right;
    std::string m_text;
    // Needed beside the text: 3 followed by 80 zeros reads the same whether those zeros sit in the
    // mantissa or the exponent.
    int16_t m_exponent;
};

// Addition and subtraction take the finer exponent, multiplication adds the exponents, and
// division gives 18 places, or the dividend's if it has more. A quotient is cut, not rounded: 2 /
// 3 ends in 6. A remainder takes the dividend's sign, so -7 % 2 is -1.
TEST(TDWExactNumericTypeTest, ArithmeticFollowsTheScaleRules)
{
    // Zeros give way when the mantissa is full. 72 nines + 1.0 would have exponent -1, but the sum
    // 1 followed by 72 zeros fits at exponent 0. Likewise 3E80 ends at exponent 9, with 71 zeros
    // left in the mantissa.
    const ArithmeticCase cases[] = {
        {"1.5", '+', "2.25", "3.75", -2},
        {"5", '+', "0.000", "5.000", -3},
        // Every digit that fits is kept: 1E-60 + 3 has 61 digits.
        {"1E-60", '+', "3", "3." + std::string(59, '0') + "1", -60},
        {"3", '-', "1E-60", "2." + std::string(60, '9'), -60},
        // Trailing zeros of the finer operand go where the words need them.
        {std::string(72, '9'), '+', "1.0", "1" + std::string(72, '0'), 0},
        {"0.1", '*', "0.1", "0.01", -2},
        {"1.50", '*', "2", "3.00", -2},
        {"123.45", '*', "0", "0", 0},
        {"0.00", '*', "5", "0.00", -2},
        {"-3", '*', "-3", "9", 0},
        // Products are exact; trailing zeros move into the exponent.
        {"12345678901234567890123456789012345678", '*', "98765432109876",
         "1219326311370211245953421124595342112370523389715928", 0},
        {"1" + std::string(40, '0') + ".", '*', "3" + std::string(40, '0') + ".",
         "3" + std::string(80, '0'), 9},
        {"1E-30", '*', "4E-11", "0." + std::string(40, '0') + "4", -41},
        {"1", '/', "3", "0.333333333333333333", -18},
        {"2", '/', "3", "0.666666666666666666", -18},
        {"10", '/', "4", "2.500000000000000000", -18},
        {"-1", '/', "3", "-0.333333333333333333", -18},
        {"1E-20", '/', "3", "0.00000000000000000000", -20},
        // Divisors of any length divide whole (never cut to a few words).
        {"1", '/', "1.00000000000000000000000000000000000000000001", "0.999999999999999999", -18},
        {"100000000000000000000000000000000000000000000999999999999999999999999999", '/',
         "100000000000000000000000000000000000000000001", "999999999999999999999999999.999999999999999999", -18},
        {std::string(72, '9'), '/', "0." + std::string(71, '0') + "1", std::string(72, '9') + std::string(72, '0'), 72},
        {std::string(72, '9'), '/', std::string(71, '9') + "8", "1.000000000000000000", -18},
        {"1", '/', "7" + std::string(71, '0'), "0.000000000000000000", -18},
        // Divisors of two to four words divide in machine words (dividends
        // scaled up to at most eight words at once, longer ones a word at a
        // time); five words and more bit by bit.
        {"1000000007", '/', "65537", "15258.556342218899247753", -18},
        {"-98765432109", '/', "1099511627777", "-0.089826637221367648", -18},
        {"12345678901234567890", '/', "18446744073709551615", "0.669260594276348691", -18},
        {"7", '/', "18446744073709551615", "0.000000000000000000", -18},
        {"123456789012345678901234567890123456789", '/', "4294967311",
         "28744523548795335383458188068.645688649107392473", -18},
        {"1" + std::string(30, '0'), '/', "18446744073709551616", "54210108624.275221700372640043", -18},
        {"1" + std::string(35, '0') + "12345", '%', "281474976710663", "244223606874350", 0},
        {"7", '%', "2", "1", 0},
        {"-7", '%', "2", "-1", 0},
        {"7", '%', "-2", "1", 0},
        {"1", '%', "2.0", "1", 0},
        {"7.5", '%', "2", "1.5", -1},
        {"1E30", '%', "7", "1", 0},
        {"3", '-', "3.00", "0.00", -2},
        {"-2.5", '-', "1", "-3.5", -1},
    };
    for (const ArithmeticCase& c : cases)
    {
        const TDWExactNumericType left = Num(c.m_left);
        const TDWExactNumericType right = Num(c.m_right);
        TDWExactNumericType result;
        switch (c.m_operator)
        {
        case '+':
            result = left + right;
            break;
        case '-':
            result = left - right;
            break;
        case '*':
            result = left * right;
            break;
        case '/':
            result = left / right;
            break;
        default:
            result = left % right;
            break;
        }
        EXPECT_EQ(c.m_text, Text(result)) << c.m_left << c.m_operator << c.m_right;
        EXPECT_EQ(c.m_exponent, result.Exponent) << c.m_left << c.m_operator << c.m_right;
    }
    // Integer operands are exact records at exponent 0; the int64 divisor is signed.
    EXPECT_EQ("-2.500000000000000000", Text(Num("10") / int64_t{-4}));
    // The int32_t operand converts to exponent 0, so the sum keeps the single place of 1.5.
    EXPECT_EQ("3.5", Text(Num("1.5") + int32_t{2}));
}

// Quotients of mantissas of at most 64 bits (made in 128 bits) against the
// long division of the scaled dividend by the word routines: both signs, the
// ends of 64 bits, dividends from the divisor's exponent to 17 below it.
TEST(TDWExactNumericTypeTest, ShortQuotientsAgreeWithLongDivision)
{
    // Includes -18446744073709551616, whose magnitude is one past 64 bits, so both sides of that
    // limit are divided.
    std::vector<std::string> mantissas = {"0", "1", "-1", "7", "-10", "4294967311", "1000000000000000000",
                                          "9999999999999999999", "18446744073709551615", "-18446744073709551615",
                                          "-18446744073709551616"};
    // The fixed seed gives the same operands on each run, so a failure can be repeated.
    std::mt19937_64 generator(20261216);
    for (int i = 0; i < 24; ++i)
    {
        // The random shift spreads the magnitudes over different bit lengths; unshifted numbers
        // would nearly all be close to 64 bits long.
        const uint64_t magnitude = generator() >> (generator() % 64);
        mantissas.push_back(((0 == i % 2) ? "-" : "") + std::to_string(magnitude));
    }
    for (const std::string& dividendText : mantissas)
    {
        for (const std::string& divisorText : mantissas)
        {
            for (const int32_t divisorExponent : {0, -4, 3})
            {
                // The gap is how far the dividend's exponent lies below the divisor's. It stays
                // under 18, so the scaling below always has at least one step.
                for (const int32_t gap : {0, 1, 9, 17})
                {
                    const TDWExactNumericType left =
                        Num(dividendText + "E" + std::to_string(divisorExponent - gap));
                    const TDWExactNumericType right = Num(divisorText + "E" + std::to_string(divisorExponent));
                    // Zero is in the list as a dividend; as a divisor it would raise.
                    if (right.IsZero())
                    {
                        continue;
                    }
                    TDWExactNumericType expected = left;
                    // Brings the dividend 18 places below the divisor's exponent, so the quotient
                    // of the mantissas has exponent -18. With divisor exponent -4 and gap 1 the
                    // dividend goes from -5 to -22, and -22 - (-4) = -18.
                    expected.ScaleUp(18 - gap);
                    TDWExactNumericType quotient;
                    // Leaves the remainder in expected. The quotient comes without its sign, which
                    // the next step adds when the operands' signs differ.
                    expected.LongDivide(right, quotient);
                    if (left.IsNegative() != right.IsNegative())
                    {
                        quotient.NegateWords();
                    }
                    quotient.Exponent = -18;
                    const TDWExactNumericType actual = left / right;
                    // The byte comparison also demands the same word count and zeroed upper words,
                    // not just the same number.
                    EXPECT_TRUE(SameRecord(quotient, actual))
                        << dividendText << "E" << (divisorExponent - gap) << " / " << divisorText << "E"
                        << divisorExponent << ": " << Text(actual) << " not " << Text(quotient);
                }
            }
        }
    }
}

// The parameter is the operator's sign. For += and /= it is still the plain "+" or "/".
TEST(TDWExactNumericTypeTest, ArithmeticFailuresRaiseTheOperator)
{
    ExpectError([] { Num("1") / Num("0"); }, u"TDWNumericArithmeticError", {u"/"});
    // The exponents add up to 8192, beyond what the arithmetic accepts, though the mantissa is
    // just 1.
    ExpectError([] { Num("1E4096") * Num("1E4096"); }, u"TDWNumericArithmeticError", {u"*"});
    // Exact results that need more digits than a record holds fail, never
    // come back with other digits.
    ExpectError([] { Num("12345678901234567890123456789012345678") * Num("98765432109876543210987654321098765432"); },
                u"TDWNumericArithmeticError", {u"*"});
    // The product has 76 digits and ends in 1, so no trailing zeros can move into the exponent to
    // make room.
    ExpectError([] { Num(std::string(38, '9')) * Num(std::string(38, '9')); }, u"TDWNumericArithmeticError",
                {u"*"});
    // The exact sum would need 201 digits.
    ExpectError([] { Num("1E100") + Num("1E-100"); }, u"TDWNumericArithmeticError", {u"+"});
    // The result ends in 8.9 and has 73 significant digits, more than the words can hold at this
    // size.
    ExpectError([] { Num(std::string(72, '9')) - Num("0.1"); }, u"TDWNumericArithmeticError", {u"-"});
    // Two of these make nearly 2E72, while the words below the sign hold less than 2^240, about
    // 1.77E72.
    ExpectError([] { Num(std::string(72, '9')) + Num(std::string(72, '9')) + Num(std::string(72, '9')); },
                u"TDWNumericArithmeticError", {u"+"});
    ExpectError([] { Num("1") % Num("0.0"); }, u"TDWNumericArithmeticError", {u"%"});
    // The in-place forms leave the invalid result in the record.
    TDWExactNumericType value = Num("5");
    ExpectError([&] { value /= Num("0"); }, u"TDWNumericArithmeticError", {u"/"});
    EXPECT_EQ(1, value.IsInvalid);
    TDWExactNumericType sum = Num(std::string(72, '9'));
    // This sum is 1E72 and still fits the words, so the failure comes from the addition that
    // follows.
    sum += Num("1");
    ExpectError([&] { sum += Num(std::string(72, '9')); }, u"TDWNumericArithmeticError", {u"+"});
    // No digit of the earlier sum survives the failed addition.
    EXPECT_TRUE(SameRecord(InvalidZero(), sum));
}

// Order follows the value, whatever the exponents, and comparing has no failure for operands that
// cannot be brought to a common exponent.
TEST(TDWExactNumericTypeTest, ComparisonByValue)
{
    EXPECT_EQ(2, TDWExactNumericType::Compare(Num("1.0"), Num("1.00")));
    EXPECT_EQ(1, TDWExactNumericType::Compare(Num("-0.1"), Num("0")));
    // Of two negative numbers the one closer to zero is greater, even 200 powers of ten apart.
    EXPECT_EQ(3, TDWExactNumericType::Compare(Num("-1E-100"), Num("-1E100")));
    // Every digit that fits the words at the common exponent counts.
    const TDWExactNumericType longOne = Num("1." + std::string(70, '0') + "1");
    EXPECT_EQ(1, TDWExactNumericType::Compare(Num("1"), longOne));
    // Operands are never changed, also when the alignment is lossy.
    const TDWExactNumericType before = longOne;
    const TDWExactNumericType other = Num("1E60");
    EXPECT_TRUE(longOne < other);
    // Aligning the exponents must happen on copies; the bytes of the left operand are the same
    // afterwards.
    EXPECT_TRUE(SameRecord(before, longOne));
    EXPECT_TRUE(Num("0.000").IsZero());
    EXPECT_FALSE(Num("0.001").IsZero());
    EXPECT_TRUE(Num("-0.001").IsNegative());
    // Native integers can be compared directly, without building a record in the test.
    EXPECT_TRUE(Num("2.5") > int32_t{2});
    EXPECT_TRUE(Num("-2.5") < int32_t{-2});
    // GetSign uses the codes of a comparison with zero: 1 for negative, 2 for zero, 3 for
    // positive.
    EXPECT_EQ(1, TDWExactNumericType::GetSign(Num("-3")));
    EXPECT_EQ(2, TDWExactNumericType::GetSign(Num("0.0")));
    EXPECT_EQ(3, TDWExactNumericType::GetSign(Num("3E-9")));
    // Beyond the arithmetic exponent bound comparison still works.
    EXPECT_TRUE(Num("1E-8190") > Num("2E-8195"));
    // Mantissas of 64 bits and less, exponents up to 18 apart and beyond:
    // 1 less, 2 equal, 3 greater.
    const struct
    {
        const char* m_left;
        const char* m_right;
        int32_t m_order;
    } cases[] = {
        {"12.3", "12.30", 2},
        {"-12.3", "-12.29", 1},
        {"18446744073709551615", "18446744073709551614.999999999999999999", 3},
        {"-18446744073709551615", "-18446744073709551615.000000000000000001", 3},
        {"-18446744073709551616", "-18446744073709551615", 1},
        {"18446744073709551616", "18446744073709551615.9", 3},
        {"1", "0.999999999999999999", 3},
        {"1", "1.0000000000000000001", 1},
        {"-1", "-0.9999999999999999999", 1},
        {"65536", "65535.99", 3},
        {"-65536", "-65536.00", 2},
        {"0", "-0.000", 2},
        {"5E18", "5000000000000000000.000000000000000000", 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_order, TDWExactNumericType::Compare(Num(c.m_left), Num(c.m_right)))
            << c.m_left << " " << c.m_right;
        // Swapped operands must give the mirrored code, which 4 minus the order yields.
        EXPECT_EQ(4 - c.m_order, TDWExactNumericType::Compare(Num(c.m_right), Num(c.m_left)))
            << c.m_right << " " << c.m_left;
    }
    // Only the words below the count are the value's.
    TDWExactNumericType stray = Num("-5.0");
    // -5.0 counts two words, so these two lie above its count. A comparison that read them would
    // see another number.
    stray.Words[3] = 0x1234;
    stray.Words[4] = 0x5678;
    EXPECT_EQ(2, TDWExactNumericType::Compare(stray, Num("-5")));
}

// One table drives five operations that change a record in place; the operation's name selects the
// call.
TEST(TDWExactNumericTypeTest, RoundingAndRescaling)
{
    struct Case
    {
        const char* m_value;
        const char* m_operation;
        // Places for Round and SetScale, the highest exponent for DropTrailingZeros, and the
        // number of digits for the two truncating operations.
        int m_first;
        // Places for TruncateToPrecision but an exponent for RescaleAndTruncate; the other
        // operations ignore it.
        int m_second;
        const char* m_text;
        int16_t m_invalid;
    };
    // Round takes halves away from zero (-2.345 to -2.35) and never adds places, while SetScale
    // cuts and does pad. TruncateToPrecision drops low digits. RescaleAndTruncate drops high ones:
    // 12.345 at exponent -2 is 1234, and three digits leave 234, read as 2.34 and flagged invalid.
    const Case cases[] = {
        {"9.995", "Round", 2, 0, "10.00", 0},
        {"0.004", "Round", 2, 0, "0.00", 0},
        {"2.345", "Round", 2, 0, "2.35", 0},
        {"-2.345", "Round", 2, 0, "-2.35", 0},
        {"2.5", "Round", 3, 0, "2.5", 0},
        {"-0.004", "Round", 2, 0, "0.00", 0},
        {"1250", "Round", -2, 0, "1300", 0},
        {"-2.79", "SetScale", 1, 0, "-2.7", 0},
        {"2.5", "SetScale", 3, 0, "2.500", 0},
        {"12E3", "SetScale", 0, 0, "12000", 0},
        {"12.345", "TruncateToPrecision", 3, 2, "12.3", 0},
        {"0.005", "TruncateToPrecision", 2, 3, "0.00", 0},
        {"12.345", "RescaleAndTruncate", 3, -2, "2.34", 1},
        {"12.345", "RescaleAndTruncate", 4, -2, "12.34", 0},
        {"-12.345", "RescaleAndTruncate", 3, -2, "-2.34", 1},
        {"123456", "RescaleAndTruncate", 65535, 2, "123400", 0},
        {"2.500000", "DropTrailingZeros", 0, 0, "2.5", 0},
        {"-2.500000", "DropTrailingZeros", -3, 0, "-2.500", 0},
        {"2.000000", "DropTrailingZeros", 0, 0, "2", 0},
        {"0.000", "DropTrailingZeros", 0, 0, "0", 0},
        {"1.000000000000000000000000000000000000001", "DropTrailingZeros", 0, 0,
         "1.000000000000000000000000000000000000001", 0},
        {"1200", "DropTrailingZeros", 0, 0, "1200", 0},
    };
    for (const Case& c : cases)
    {
        TDWExactNumericType value = Num(c.m_value);
        const std::string operation = c.m_operation;
        if ("Round" == operation)
        {
            value.Round(static_cast<int16_t>(c.m_first));
        }
        else if ("SetScale" == operation)
        {
            value.SetScale(static_cast<int16_t>(c.m_first));
        }
        else if ("DropTrailingZeros" == operation)
        {
            value.DropTrailingZeros(static_cast<int16_t>(c.m_first));
        }
        else if ("TruncateToPrecision" == operation)
        {
            value.TruncateToPrecision(static_cast<uint16_t>(c.m_first), static_cast<int16_t>(c.m_second));
        }
        else
        {
            value.RescaleAndTruncate(static_cast<uint16_t>(c.m_first), static_cast<int16_t>(c.m_second));
        }
        EXPECT_EQ(c.m_invalid, value.IsInvalid) << c.m_value << " " << operation;
        // ToString raises on an invalid record, so the flag is cleared, once checked, to read the
        // digits that were kept.
        value.IsInvalid = 0;
        EXPECT_EQ(c.m_text, Text(value)) << c.m_value << " " << operation;
    }
    TDWExactNumericType outside = Num("1");
    // An exponent out of range leaves nothing to keep, so the result is the invalid zero rather
    // than flagged digits.
    outside.RescaleAndTruncate(10, 8192);
    EXPECT_TRUE(SameRecord(InvalidZero(), outside));

    TDWExactNumericType shifted = Num("1.5");
    // Works on the exponent alone: -1 + 3 = 2, with the mantissa still 15.
    shifted.MultiplyByTenToThePowerOf(3);
    EXPECT_EQ(2, shifted.Exponent);
    EXPECT_EQ(15, shifted.Words[0]);
    TDWExactNumericType top = Num("1E32767");
    // The exponent is already at its maximum, so adding 1 must raise instead of wrapping around.
    ExpectError([&] { top.MultiplyByTenToThePowerOf(1); }, u"TDWNumericArithmeticError",
                {u"MultiplyByTenToThePowerOf"});
}

// Covers the routines on mantissa words directly, where word counts, remainders and limits can be
// seen.
TEST(TDWExactNumericTypeTest, WordLevelRoutines)
{
    // Negating the most negative value of a word count gains a word.
    TDWExactNumericType value(int32_t{-65536});
    // -65536 is {0, 0xFFFF}, but +65536 is {0, 1, 0}, because the top word must be a pure sign.
    // Negating back drops the extra word again.
    value.NegateWords();
    EXPECT_EQ(3, value.WordCount);
    EXPECT_EQ("65536", Text(value));
    value.NegateWords();
    EXPECT_EQ(2, value.WordCount);

    uint16_t remainder = 0;
    TDWExactNumericType dividend = Num("1000000000007");
    // Divides in place and hands the remainder back through the second argument.
    dividend.DivideBySmall(10, remainder);
    EXPECT_EQ(7, remainder);
    EXPECT_EQ("100000000000", Text(dividend));

    // Scaling beyond sixteen words or below exponent -8191 gives the invalid zero.
    TDWExactNumericType wide = Num(std::string(70, '9'));
    // 70 nines times 1000 is almost 1E73, beyond the roughly 1.77E72 that the words can hold.
    wide.ScaleUp(3);
    EXPECT_TRUE(SameRecord(InvalidZero(), wide));
    TDWExactNumericType low = Num("1E-8190");
    // Scaling by two places would take the exponent from -8190 to -8192, one below the limit.
    low.ScaleUp(2);
    EXPECT_TRUE(SameRecord(InvalidZero(), low));
    TDWExactNumericType down = Num("123456");
    // The return value is the number formed by the digits cut off, which a caller would need for
    // rounding.
    EXPECT_EQ(56, down.ScaleDown(2));
    // The mantissa lost its last two digits to the exponent: 1234E2.
    EXPECT_EQ("123400", Text(down));
    EXPECT_EQ(1234, down.Words[0]);
    EXPECT_EQ(2, down.Exponent);

    TDWExactNumericType bits(int32_t{1});
    // Bit 0 moves to bit 200, so 201 bits are in use; moving back by 199 leaves bit 1, the number
    // 2.
    bits.ShiftLeft(200);
    EXPECT_EQ(201, bits.BitLength());
    bits.ShiftRight(199);
    EXPECT_EQ("2", Text(bits));
    // Bits equal to the sign are not counted, and -1 consists of nothing else.
    EXPECT_EQ(0, TDWExactNumericType(int32_t{-1}).BitLength());
    TDWExactNumericType set;
    // Bit 239 is the last one below the sign word: fifteen words of 16 bits. Bit 240 would need a
    // seventeenth word, so the record becomes invalid.
    set.SetBit(239);
    EXPECT_EQ(16, set.WordCount);
    set.SetBit(240);
    EXPECT_EQ(1, set.IsInvalid);

    TDWExactNumericType numerator = Num("100000000000000000000000000000007");
    TDWExactNumericType quotient;
    // The quotient goes to the second argument and the dividend becomes the remainder. 9 times
    // 1E31 + 1 is 9E31 + 9, which leaves 1E31 - 2 of the original 1E32 + 7.
    numerator.LongDivide(Num("10000000000000000000000000000001"), quotient);
    EXPECT_EQ("9", Text(quotient));
    EXPECT_EQ("9999999999999999999999999999998", Text(numerator));

    // Trailing zeros go up to the exponent given, the value unchanged.
    const struct
    {
        const char* m_value;
        // The exponent at which dropping stops, even if more zeros follow.
        int16_t m_exponent;
        const char* m_text;
        // Lower than the limit when the zeros run out first: 1200 with limit 5 becomes 12 at
        // exponent 2. With limit -2, -7.000000 stops at -7.00.
        int16_t m_resultExponent;
    } zeroCases[] = {
        {"2.500000000000000000", 0, "2.5", -1},
        {"-7.000000", -2, "-7.00", -2},
        {"123.4567000", 0, "123.4567", -4},
        {"1.00001", 0, "1.00001", -5},
        {"0.000000000000000000", 0, "0", 0},
        {"1200", 5, "1200", 2},
        {"-3.000000000000000000", 0, "-3", 0},
        // Mantissas of 65 to 128 bits, eighteen zeros at a time.
        {"12345000000000000.00000000000000000000", 0, "12345000000000000", 0},
        {"12345000000000000.00000000000000000000", 5, "12345000000000000", 5},
        {"-1000000000000000000000000000000000000.0", 40, "-1000000000000000000000000000000000000", 36},
        {"340282366920938463463374607431768211.450", 0, "340282366920938463463374607431768211.45", -2},
        // A whole number of 2^64 or more stays whole.
        {"100000000000000000000.000000000000000000", 0, "100000000000000000000", 0},
        {"18446744073709551617.000000000000000000", 0, "18446744073709551617", 0},
    };
    for (const auto& c : zeroCases)
    {
        TDWExactNumericType shorter = Num(c.m_value);
        shorter.DropTrailingZeros(c.m_exponent);
        EXPECT_EQ(c.m_text, Text(shorter)) << c.m_value;
        EXPECT_EQ(c.m_resultExponent, shorter.Exponent) << c.m_value;
        // Compares by value, which shows that moving zeros into the exponent changed the form and
        // not the number.
        EXPECT_TRUE(Num(c.m_value) == shorter) << c.m_value;
    }

    TDWExactNumericType appended = Num("12");
    // Appending shifts the mantissa up by the number of digits and adds them: 12 * 100000 + 34567.
    appended.AppendDigits(5, "34567");
    EXPECT_EQ("1234567", Text(appended));
    TDWExactNumericType copy;
    Num("-1.5").CopyTo(copy);
    EXPECT_EQ("-1.5", Text(copy));
    // The exponent comes first and the mantissa second, so this is -150 at exponent -2.
    copy.SetInt32(-2, -150);
    EXPECT_EQ("-1.50", Text(copy));

    // Words above the count stay zero, so equal values are equal bytes.
    TDWExactNumericType big = Num(std::string(72, '9'));
    const TDWExactNumericType difference = big - Num(std::string(72, '9'));
    // 72 nines take all sixteen words, so the difference must shrink to two counted words and
    // clear the others to match a default record.
    EXPECT_TRUE(SameRecord(TDWExactNumericType(), difference));
}

} // namespace
} // namespace Support
} // namespace Orvel
