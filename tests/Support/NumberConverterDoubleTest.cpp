/*
 * Checks the conversion between text and double in both directions, down to the last bit and the
 * last character. The parsing tests compare results with exact hexadecimal values and build the
 * longest boundary texts with big-number helpers, because rounding errors show up only at or next
 * to a half-way point. The formatting tests compare whole strings, including the switch between
 * plain digits and the exponent form. The last test repeats a few conversions under a locale with
 * a decimal comma, which must not change them.
 */
#include "Support/NumberConverter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using Orvel::Support::NumberConverter;

namespace {

// Decimal digits of base^exponent times multiplier, for building exact
// boundary texts.
std::string DecimalDigits(unsigned base, int exponent, uint64_t multiplier = 1)
{
    // Multiplication works as on paper, one decimal digit at a time. With the digit 5 and the
    // factor 25 the product is 125: 5 stays, the carry 12 is appended as 2 and 1, and reading
    // backwards gives "125".
    std::vector<unsigned> digits{1}; // least significant first
    auto multiply = [&digits](uint64_t factor) {
        // A digit times a 64-bit factor plus the carry can exceed 64 bits, hence the wider type.
        unsigned __int128 carry = 0;
        for (unsigned& digit : digits)
        {
            const unsigned __int128 product = static_cast<unsigned __int128>(digit) * factor + carry;
            digit = static_cast<unsigned>(product % 10);
            carry = product / 10;
        }
        while (carry > 0)
        {
            digits.push_back(static_cast<unsigned>(carry % 10));
            carry /= 10;
        }
    };
    for (int i = 0; i < exponent; ++i)
    {
        multiply(base);
    }
    multiply(multiplier);
    std::string text;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    {
        text += static_cast<char>('0' + *it);
    }
    return text;
}

// Subtracts one from a decimal text by borrowing through trailing zeros: "1200" becomes "1199".
// The length never changes, so "100" gives "099". The text must hold at least one digit other than
// zero, or there is nothing to borrow from.
std::string DecrementLastDigit(std::string digits)
{
    size_t i = digits.size();
    while (i > 0 && '0' == digits[i - 1])
    {
        digits[--i] = '9';
    }
    --digits[i - 1];
    return digits;
}

double Parse(const std::string& text)
{
    return NumberConverter::ParseDouble(text.c_str());
}

// Compares the bytes because 0.0 == -0.0 is true in C++, and these tests must notice a lost or
// invented sign of zero.
bool SameBits(double expected, double actual)
{
    return 0 == std::memcmp(&expected, &actual, sizeof(double));
}

struct ParseCase
{
    const char* m_text;
    double m_expected;
};

constexpr double DENORM_MIN = std::numeric_limits<double>::denorm_min();
constexpr double INF = std::numeric_limits<double>::infinity();

} // namespace

TEST(ParseDoubleTest, HardCasesAreCorrectlyRounded)
{
    // Above 2^53 only even integers are doubles. So 9007199254740993 is a tie between ...992 and
    // ...994 and goes to ...992, whose significand is even, while ...995 goes up to ...996. Any
    // non-zero digit after the tie, however far to the right, must push the result up to ...994,
    // so the parser may not drop late digits.
    const ParseCase cases[] = {
        // Exactly half-way between 1 and the next double: ties to even.
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"1.000000000000000111022302462515654042363166809082031250001", 0x1.0000000000001p+0},
        // Around 2^53, where the spacing of doubles becomes 2.
        {"9007199254740991", 0x1.fffffffffffffp+52},
        {"9007199254740992", 0x1.0p+53},
        {"9007199254740993", 0x1.0p+53},
        {"9007199254740995", 0x1.0000000000002p+53},
        {"9007199254740993.00000000000000000000000001", 0x1.0000000000001p+53},
        // Largest finite value and the overflow boundary.
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1.7976931348623158e308", std::numeric_limits<double>::max()},
        {"1.7976931348623159e308", INF},
        {"-1.7976931348623159e308", -INF},
        // Smallest normal value and the largest subnormal.
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"2.2250738585072012e-308", std::numeric_limits<double>::min()},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        // Smallest subnormal and the underflow boundary.
        {"4.9406564584124654e-324", DENORM_MIN},
        {"4.9e-324", DENORM_MIN},
        {"2.4703282292062328e-324", DENORM_MIN},
        {"2.4703282292062327e-324", 0.0},
        {"-2.4703282292062327e-324", -0.0},
        {"1e-320", 0x0.00000000007e8p-1022},
        // Classic difficult conversions.
        {"1e23", 0x1.52d02c7e14af6p+76},
        {"8.533e+68", 0x1.fa69165a8eea2p+228},
        {"4.35e-9", 0x1.2aee02610a2f5p-28},
        {"7.038531e-26", 0x1.5c87fb0000000p-84},
        {"1448997445238699", 0x1.4976c0803feacp+50},
        {"0.1", 0x1.999999999999ap-4},
        {"0.3", 0x1.3333333333333p-2},
        // Long digit strings and leading zeros.
        {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
        {"3.14159265358979323846264338327950288419716939937510582097494459", 0x1.921fb54442d18p+1},
        {"0.000000000000000000000000000000000000000000001e45", 1.0},
        {"0000000000000000000000001.5", 1.5},
        {"1e000000000000000000001", 10.0},
        // Zeros keep the sign of the text; huge exponents saturate.
        {"-0.000", -0.0},
        {"0e99999", 0.0},
        {"-0e-99999", -0.0},
        {"1e400", INF},
        {"-1e-400", -0.0},
        {"1e99999999999999999999", INF},
        {"1e-99999999999999999999", 0.0},
        {"-1e99999999999999999999", -INF},
    };
    for (const ParseCase& c : cases)
    {
        const char* end = nullptr;
        const double actual = NumberConverter::ParseDouble(c.m_text, &end);
        EXPECT_TRUE(SameBits(c.m_expected, actual)) << c.m_text << " gave " << actual;
        // The whole text must be used up, even where a huge exponent has already decided the
        // result.
        EXPECT_EQ(c.m_text + std::strlen(c.m_text), end) << c.m_text;
    }
}

TEST(ParseDoubleTest, ExactHalfwayTextsAtTheRangeLimits)
{
    // 2^-1075 (half the smallest subnormal) is 5^1075 * 10^-1075.
    const std::string halfOfMinimum = DecimalDigits(5, 1075);
    // A tie between zero and the smallest subnormal goes to zero, the even neighbour.
    EXPECT_TRUE(SameBits(0.0, Parse(halfOfMinimum + "e-1075")));
    // Appending a digit 1 and lowering the exponent by one adds a tiny amount to the same value,
    // just enough to break the tie upwards.
    EXPECT_TRUE(SameBits(DENORM_MIN, Parse(halfOfMinimum + "1e-1076")));
    // 3 * 2^-1075: half-way between one and two smallest subnormals.
    EXPECT_TRUE(SameBits(2 * DENORM_MIN, Parse(DecimalDigits(5, 1075, 3) + "e-1075")));

    // 2^1024 - 2^970: half-way between the largest double and 2^1024.
    const std::string overflowBoundary = DecimalDigits(2, 970, (uint64_t{1} << 54) - 1);
    // The tie goes to 2^1024, which no double can hold, so the result is infinity. One unit less
    // in the last of more than 300 digits must give the largest finite value.
    EXPECT_EQ(INF, Parse(overflowBoundary));
    EXPECT_EQ(std::numeric_limits<double>::max(), Parse(DecrementLastDigit(overflowBoundary)));
    EXPECT_EQ(-std::numeric_limits<double>::max(), Parse("-" + DecrementLastDigit(overflowBoundary) + ".99999"));
}

TEST(ParseDoubleTest, EndPositionAndRefusedForms)
{
    struct EndCase
    {
        const char* m_text;
        double m_expected;
        size_t m_used; // characters taken as the number
    };
    // An exponent without digits is left unread: "1e+" takes one character. Leading white space
    // counts as used only when a number follows, so "  -1.5e3x" uses 8 characters but "  +" uses
    // none. The words for infinity and NaN are not accepted at this level, and "0x1p3" ends after
    // its first zero.
    const EndCase cases[] = {
        {"  -1.5e3x", -1500.0, 8},
        {"\t\n\v\f\r 2", 2.0, 7},
        {"1e", 1.0, 1},
        {"1e+", 1.0, 1},
        {"1.5E-x", 1.5, 3},
        {"1.e5", 1e5, 4},
        {".5", 0.5, 2},
        {"5.", 5.0, 2},
        {"+7", 7.0, 2},
        {"0x1p3", 0.0, 1},
        {"1,5", 1.0, 1},
        {"1 000", 1.0, 1},
        // No number: +0 and the end at the start of the text.
        {"-", 0.0, 0},
        {"  +", 0.0, 0},
        {".e5", 0.0, 0},
        {".", 0.0, 0},
        {"e5", 0.0, 0},
        {"- 1", 0.0, 0},
        {"+-1", 0.0, 0},
        {"inf", 0.0, 0},
        {"-infinity", 0.0, 0},
        {"nan", 0.0, 0},
        {"", 0.0, 0},
        {"   ", 0.0, 0},
    };
    for (const EndCase& c : cases)
    {
        const char* end = nullptr;
        const double actual = NumberConverter::ParseDouble(c.m_text, &end);
        // The bitwise check also shows that a refused "-" gives +0 and not -0.
        EXPECT_TRUE(SameBits(c.m_expected, actual)) << "'" << c.m_text << "' gave " << actual;
        EXPECT_EQ(c.m_text + c.m_used, end) << "'" << c.m_text << "'";
    }
    // The end pointer is optional.
    EXPECT_EQ(3.0, NumberConverter::ParseDouble("3"));
}

TEST(ParseDoubleTest, LargeExponentsWithLongDigitStringsStayExact)
{
    // The exponent is never clamped: the digits bring these back into range.
    const std::string digits = "1" + std::string(19990, '0');
    EXPECT_EQ(1e-110, Parse(digits + "e-20100"));
    EXPECT_EQ(1e109, Parse("0." + std::string(19990, '0') + "1e20100"));
    EXPECT_EQ(INF, Parse(digits + "e-19000"));
    EXPECT_EQ(0.0, Parse("0." + std::string(19990, '0') + "1e19000"));
}

TEST(FormatDoubleFastTest, ExactTexts)
{
    struct FormatCase
    {
        double m_value;
        // Counts significant digits, not decimals: 0.0123456789 at 7 gives 0.0123457.
        uint16_t m_precision;
        const char* m_expected;
    };
    // Precision 40 gives the same text as 15, and precision 0 still gives a digit. Exact ties go
    // to the even digit, so 2.5 becomes "2" and 3.5 becomes "4". Trailing zeros are dropped. Whole
    // numbers may show more digits than the precision asks for, as 123456789 does at 7.
    const FormatCase cases[] = {
        {0.1, 15, "0.1"},
        {100.0, 15, "100"},
        {1.0 / 3.0, 15, "0.333333333333333"},
        {1.0 / 3.0, 40, "0.333333333333333"},
        {0.0123456789, 7, "0.0123457"},
        {12345678.9, 7, "12345679"},
        {123456789.0, 7, "123456789"},
        {1.25, 2, "1.2"},
        {1.95, 2, "2"},
        {1.375, 3, "1.38"},
        {2.5, 1, "2"},
        {3.5, 1, "4"},
        {0.95, 1, "1"},
        {9.9999999, 7, "10"},
        {-1.5, 15, "-1.5"},
        {-0.0123456789, 7, "-0.0123457"},
        {2147483647.0, 15, "2147483647"},
        {1e-15, 15, "0.000000000000001"},
        // The general format, with an exponent of at least two digits as "%g".
        {2147483648.0, 15, "2147483648"},
        {-2147483648.0, 15, "-2147483648"},
        {1e-16, 15, "1e-16"},
        {1e20, 15, "1e+20"},
        {-1.5e300, 15, "-1.5e+300"},
        {0.00001234, 3, "1.23e-05"},
        {std::numeric_limits<double>::max(), 15, "1.79769313486232e+308"},
        {-DENORM_MIN, 15, "-4.94065645841247e-324"},
        {0.0, 15, "0"},
        {-0.0, 15, "-0"},
        {0.5, 0, "0.5"},
        {INF, 15, "inf"},
    };
    for (const FormatCase& c : cases)
    {
        char buffer[NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE];
        // The filler makes a missing terminator visible, since the buffer would otherwise hold
        // chance bytes.
        std::memset(buffer, 'x', sizeof(buffer));
        const size_t length = NumberConverter::FormatDoubleFast(c.m_value, buffer, c.m_precision);
        EXPECT_STREQ(c.m_expected, buffer) << c.m_value << " at " << c.m_precision;
        EXPECT_EQ(std::strlen(c.m_expected), length);
    }
}

// Converting NaN to an integer type is undefined in C++, so a path that casts the value must not
// be entered with it.
TEST(FormatDoubleFastTest, NaNTakesGeneralFormatInsteadOfIntegerCast)
{
    char buffer[NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE];
    NumberConverter::FormatDoubleFast(std::numeric_limits<double>::quiet_NaN(), buffer, 15);
    EXPECT_STREQ("nan", buffer);
}

TEST(FormatDoubleFastTest, IgnoresHostLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = (nullptr != previous) ? previous : "C";
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool switched = false;
    for (const char* name : commaLocales)
    {
        if (nullptr != std::setlocale(LC_ALL, name))
        {
            switched = true;
            break;
        }
    }
    char buffer[NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE];
    // This value takes the general format and 1.5 below takes the plain one, so both paths run
    // under the changed locale.
    NumberConverter::FormatDoubleFast(1.5e300, buffer, 15);
    const std::string general = buffer;
    NumberConverter::FormatDoubleFast(1.5, buffer, 15);
    const std::string fast = buffer;
    const double parsed = NumberConverter::ParseDouble("2.5");
    // The locale belongs to the whole process. It is put back before the checks and before the
    // skip, which returns from the test.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ("1.5e+300", general);
    EXPECT_EQ("1.5", fast);
    EXPECT_EQ(2.5, parsed);
    // The checks above have run in any case; the skip only reports that no comma locale was there
    // to make them meaningful.
    if (!switched)
    {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
}
