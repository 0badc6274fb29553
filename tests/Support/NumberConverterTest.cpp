/*
 * Tests the number converter from its integer parsers and formatters to its floating-point entry
 * points. Most failure checks go through Outcome, which turns a returned value or a thrown
 * exception into one string, so tables can list both kinds of result side by side. Key builds the
 * expected failure strings in the same shape. The parsing tables pin down which error wins when a
 * text has several, and what part of the text the error carries. The writer tests surround their
 * output with filler bytes to catch anything written outside it.
 */
#include "Support/NumberConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Support/DecimalDigits.h"
#include "Support/NumberConversionException.h"
#include "tests/Support/AnsiEncodingScope.h"

using namespace Orvel::Support;

namespace {

// The outcome of one conversion as text: the value, or "Key[parameter]" for a
// failure ("!class" is appended when the key comes with the wrong class).
template <typename F>
std::string Outcome(F call)
{
    try
    {
        // The call runs inside the try block, so its exception becomes text. Any exception type
        // other than the two caught here leaves the function and fails the test.
        return call();
    }
    catch (const NumberConversionInvalidDataException& e)
    {
        const std::string key = e.GetMessageKey().ToUtf8String();
        const auto& parameters = e.GetMessageParameters();
        std::string text = key + "[" + (parameters.empty() ? "" : parameters[0].ToUtf8String()) + "]";
        // Malformed input and a failed formatting are the only keys allowed for this class. The
        // overflow, underflow and unsigned keys belong to the out-of-range class, so seeing one
        // here adds "!class" and breaks the comparison.
        if ("StrToNumConvFailed" != key && "NumToStrConvFailed" != key)
        {
            text += "!class";
        }
        if (63 != static_cast<int>(e.GetDiagState()) || 3 != e.GetComponentId())
        {
            text += "!state";
        }
        return text;
    }
    catch (const NumberConversionOutOfRangeException& e)
    {
        const std::string key = e.GetMessageKey().ToUtf8String();
        const auto& parameters = e.GetMessageParameters();
        std::string text = key + "[" + (parameters.empty() ? "" : parameters[0].ToUtf8String()) + "]";
        // The mirror of the check above: a plain syntax failure must not arrive as an out-of-range
        // error.
        if ("StrToNumConvFailed" == key)
        {
            text += "!class";
        }
        if (63 != static_cast<int>(e.GetDiagState()) || 3 != e.GetComponentId())
        {
            text += "!state";
        }
        return text;
    }
}

struct IntegerCase
{
    // Source text of the call, printed when the row fails.
    const char* m_call;
    std::function<std::string()> m_run;
    const char* m_expected;
};

// Turns a call into a table row: #call keeps its source text for messages and the lambda delays it
// until Outcome runs it. Commas inside the call's own parentheses do not split the macro
// arguments. The unary plus promotes 8-bit results to int, so they are printed as numbers and not
// as characters.
#define ROW(call, expected) {#call, []() { return std::to_string(+(NumberConverter::call)); }, expected}

// Shares its name with the FAIL() macro of GoogleTest. That macro takes arguments and expands only
// before an opening parenthesis, so the bare word means this constant.
const char* const FAIL = "StrToNumConvFailed";

std::string Key(const char* key, const char* parameter)
{
    return std::string(key) + "[" + parameter + "]";
}

} // namespace

// In strict mode bad syntax is reported before a range error: "1000x" as int8_t fails with "x",
// not with an overflow. A lenient parse stops at the first non-digit, so "99999999999x" overflows
// there and "12ab" gives 12. A lenient parse with no digits gives 0, except for a length of 0,
// which always fails.
TEST(NumberConverterTest, TextToIntegerTable)
{
    // What a syntax error carries depends on the form. NUL-terminated parsers name the rest from
    // the first bad character, so "1a2" gives "a2"; the forms with a length name the whole text,
    // so "1x" stays "1x". Range errors name the whole text in both. For unsigned types a minus
    // sign is refused even in "-0". With a length and the strict flag, syntax is checked before
    // the sign: "-1x" is malformed, while the lenient "-x" is an unsigned failure.
    const IntegerCase cases[] = {
        // Limits of every width and one past them; a number out of range is named whole.
        ROW(ParseInt8("-128"), "-128"),
        ROW(ParseInt8("127"), "127"),
        ROW(ParseInt8("128"), "StrToNumConvFailedOverflow[128]"),
        ROW(ParseInt8("-129"), "StrToNumConvFailedUnderflow[-129]"),
        ROW(ParseUInt8("255"), "255"),
        ROW(ParseUInt8("256"), "StrToNumConvFailedOverflow[256]"),
        ROW(ParseUInt8("0"), "0"),
        ROW(ParseInt16("-32768"), "-32768"),
        ROW(ParseInt16("32767"), "32767"),
        ROW(ParseInt16("32768"), "StrToNumConvFailedOverflow[32768]"),
        ROW(ParseInt16("-32769"), "StrToNumConvFailedUnderflow[-32769]"),
        ROW(ParseUInt16("65535", true), "65535"),
        ROW(ParseUInt16("65536", true), "StrToNumConvFailedOverflow[65536]"),
        ROW(ParseInt32("-2147483648", true), "-2147483648"),
        ROW(ParseInt32("2147483647", true), "2147483647"),
        ROW(ParseInt32("2147483648", true), "StrToNumConvFailedOverflow[2147483648]"),
        ROW(ParseInt32("-2147483649", true), "StrToNumConvFailedUnderflow[-2147483649]"),
        ROW(ParseUInt32("4294967295", true), "4294967295"),
        ROW(ParseUInt32("4294967296", true), "StrToNumConvFailedOverflow[4294967296]"),
        ROW(ParseInt64("-9223372036854775808"), "-9223372036854775808"),
        ROW(ParseInt64("9223372036854775807"), "9223372036854775807"),
        ROW(ParseInt64("9223372036854775808"), "StrToNumConvFailedOverflow[9223372036854775808]"),
        ROW(ParseInt64("-9223372036854775809"), "StrToNumConvFailedUnderflow[-9223372036854775809]"),
        ROW(ParseInt64("-99999999999999999999999"), "StrToNumConvFailedUnderflow[-99999999999999999999999]"),
        ROW(ParseUInt64("18446744073709551615"), "18446744073709551615"),
        ROW(ParseUInt64("18446744073709551616"), "StrToNumConvFailedOverflow[18446744073709551616]"),
        ROW(ParseUInt64("18446744073709551615", 20, true), "18446744073709551615"),
        ROW(ParseUInt64("18446744073709551616", 20, true), "StrToNumConvFailedOverflow[18446744073709551616]"),
        ROW(ParseInt64("-9223372036854775808", 20), "-9223372036854775808"),
        ROW(ParseInt64("9223372036854775808", 19), "StrToNumConvFailedOverflow[9223372036854775808]"),
        ROW(ParseInt16("-32769", 6), "StrToNumConvFailedUnderflow[-32769]"),

        // NUL-terminated, always strict.
        ROW(ParseInt8(""), "StrToNumConvFailed[]"),
        ROW(ParseInt8("-"), "StrToNumConvFailed[]"),
        ROW(ParseInt8("+5"), "5"),
        ROW(ParseInt8("1a2"), "StrToNumConvFailed[a2]"),
        ROW(ParseInt8("1000x"), "StrToNumConvFailed[x]"),
        ROW(ParseInt16(" 5"), "StrToNumConvFailed[ 5]"),
        ROW(ParseInt64("12 "), "StrToNumConvFailed[ ]"),
        ROW(ParseInt64("1,000"), "StrToNumConvFailed[,000]"),
        ROW(ParseUInt8("-0"), "StrToNumConvFailedUnsigned[-0]"),
        ROW(ParseUInt64("-x"), "StrToNumConvFailedUnsigned[-x]"),
        ROW(ParseUInt64("+18"), "18"),

        // NUL-terminated with the strict flag.
        ROW(ParseInt32("99999999999x", true), "StrToNumConvFailed[x]"),
        ROW(ParseInt32("99999999999x", false), "StrToNumConvFailedOverflow[99999999999x]"),
        ROW(ParseInt32("-99999999999x", false), "StrToNumConvFailedUnderflow[-99999999999x]"),
        ROW(ParseInt32(" 5", true), "StrToNumConvFailed[ 5]"),
        ROW(ParseInt32(" 5", false), "0"),
        ROW(ParseInt32("+5", true), "5"),
        ROW(ParseInt32("", true), "StrToNumConvFailed[]"),
        ROW(ParseInt32("", false), "0"),
        ROW(ParseInt32("-", true), "StrToNumConvFailed[]"),
        ROW(ParseInt32("-", false), "0"),
        ROW(ParseInt32("12ab", false), "12"),
        ROW(ParseInt32("-12ab", false), "-12"),
        ROW(ParseInt32("ab", false), "0"),
        ROW(ParseUInt16("-0", true), "StrToNumConvFailedUnsigned[-0]"),
        ROW(ParseUInt16("-0", false), "StrToNumConvFailedUnsigned[-0]"),
        ROW(ParseUInt32("7-", false), "7"),
        ROW(ParseUInt32("-1", false), "StrToNumConvFailedUnsigned[-1]"),

        // Pointer and length, always strict: failures carry the whole text.
        ROW(ParseInt16("123456", 3), "123"),
        ROW(ParseInt16("", 0), "StrToNumConvFailed[]"),
        ROW(ParseInt16("-", 1), "StrToNumConvFailed[-]"),
        ROW(ParseInt16("1x", 2), "StrToNumConvFailed[1x]"),
        ROW(ParseInt16("99999", 5), "StrToNumConvFailedOverflow[99999]"),
        ROW(ParseInt64("123 ", 4), "StrToNumConvFailed[123 ]"),

        // Pointer and length with the strict flag.
        ROW(ParseUInt32("12:30", 5, false), "12"),
        ROW(ParseUInt32("12:30", 5, true), "StrToNumConvFailed[12:30]"),
        ROW(ParseUInt32("12:30", 0, false), "StrToNumConvFailed[]"),
        ROW(ParseUInt32("12:30", 0, true), "StrToNumConvFailed[]"),
        ROW(ParseUInt32("+", 1, false), "0"),
        ROW(ParseUInt32("+", 1, true), "StrToNumConvFailed[+]"),
        ROW(ParseUInt32("-", 1, true), "StrToNumConvFailed[-]"),
        ROW(ParseUInt32("-12", 3, true), "StrToNumConvFailedUnsigned[-12]"),
        ROW(ParseUInt32("-1x", 3, true), "StrToNumConvFailed[-1x]"),
        ROW(ParseUInt32("-x", 2, false), "StrToNumConvFailedUnsigned[-x]"),
        ROW(ParseUInt32("4294967296", 10, false), "StrToNumConvFailedOverflow[4294967296]"),
        ROW(ParseUInt32("99999999999:", 12, false), "StrToNumConvFailedOverflow[99999999999:]"),

        // Narrow and wide entry points.
        ROW(ConvertStringToInt32("-42", true), "-42"),
        ROW(ConvertStringToInt32("42abc", false), "42"),
        ROW(ConvertStringToUInt64("77", true), "77"),
        ROW(ConvertStringToUInt64("77x", false), "77"),
        ROW(ConvertWStringToInt8(orvel_wstring(u"-128")), "-128"),
        ROW(ConvertWStringToUInt8(orvel_wstring(u"256")), "StrToNumConvFailedOverflow[256]"),
        ROW(ConvertWStringToInt16(orvel_wstring(u"-7")), "-7"),
        ROW(ConvertWStringToUInt16(orvel_wstring(u"9x")), "StrToNumConvFailed[x]"),
        ROW(ConvertWStringToUInt16(orvel_wstring(u"9x"), false), "9"),
        ROW(ConvertWStringToInt32(orvel_wstring(u"2147483647")), "2147483647"),
        ROW(ConvertWStringToUInt32(orvel_wstring(u"4294967295")), "4294967295"),
        ROW(ConvertWStringToInt64(orvel_wstring(u"-9223372036854775808")), "-9223372036854775808"),
        ROW(ConvertWStringToInt64(orvel_wstring(u"1\u00a02")), "StrToNumConvFailed[1\u00a02]"),
        ROW(ConvertWStringToInt64ViaCString(orvel_wstring(u"12")), "12"),
        ROW(ConvertWStringToUInt64(orvel_wstring(u"18446744073709551616")),
            "StrToNumConvFailedOverflow[18446744073709551616]"),
        ROW(ConvertWStringToUInt64ViaCString(orvel_wstring(u"-1")), "StrToNumConvFailedUnsigned[-1]"),
        // Digits of other scripts are not digits.
        ROW(ConvertWStringToInt32(orvel_wstring(u"\uff11")), "StrToNumConvFailed[\uff11]"),
    };
    for (const IntegerCase& c : cases)
    {
        // The source text of the call is the only thing that identifies a failing row.
        EXPECT_EQ(c.m_expected, Outcome(c.m_run)) << c.m_call;
    }

    // A NUL inside a length form is a non-digit, and the whole text is carried.
    EXPECT_EQ(std::string("StrToNumConvFailed[5\0" "7]", 23), Outcome([]() {
                  // The literal is split after "\0" because "\07" would be read as one octal
                  // escape. The expected string needs its length spelled out for the same NUL: 18
                  // characters of key, two brackets, and three characters of text make 23.
                  return std::to_string(NumberConverter::ParseUInt64("5\0" "7", 3, true));
              }));
}

// Wide numbers are ASCII whatever the ANSI encoding; a unit outside ASCII is
// refused, also where a lenient parse would stop quietly at a non-digit.
TEST(NumberConverterTest, WideParsersReadAsciiWhateverTheAnsiEncoding)
{
    struct Case
    {
        std::function<std::string()> m_call;
        std::string m_expected;
    };
    const Case cases[] = {
        {[] { return std::to_string(NumberConverter::ConvertWStringToInt32(orvel_wstring(u"9042"))); },
         "9042"},
        {[] { return std::to_string(NumberConverter::ConvertWStringToUInt16(orvel_wstring(u"9042"))); },
         "9042"},
        {[] { return std::to_string(NumberConverter::ConvertWStringToInt64(orvel_wstring(u"-9042"))); },
         "-9042"},
        {[] { return std::to_string(NumberConverter::ConvertWStringToUInt64(orvel_wstring(u"9042"))); },
         "9042"},
        {[] { return std::to_string(NumberConverter::ConvertWStringToInt8(orvel_wstring(u"-12"))); }, "-12"},
        {[] { return std::to_string(NumberConverter::ConvertWStringToUInt32(orvel_wstring(u"12x"), false)); },
         "12"},
        {[] { return std::to_string(NumberConverter::ConvertWStringToInt32(orvel_wstring(u"9x"))); },
         "StrToNumConvFailed[x]"},
        {[] { return std::to_string(NumberConverter::ConvertWStringToInt32(orvel_wstring(u"99999999999"))); },
         "StrToNumConvFailedOverflow[99999999999]"},
        {[] {
             // U+0664 is a digit in another script. A lenient parse accepts "12x" as 12, but here
             // it must fail and carry the whole text, with the digit as its two UTF-8 bytes D9 A4.
             return std::to_string(NumberConverter::ConvertWStringToInt32(orvel_wstring(u"9\u0664"), false));
         },
         "StrToNumConvFailed[9\xD9\xA4]"},
        {[] { return NumberConverter::ConvertInt32ToWString(-9042).ToUtf8String(); }, "-9042"},
    };
    const EncodingType encodings[] = {ENC_UTF8, ENC_UTF16_LE, ENC_UTF32_LE, 41};
    for (EncodingType encoding : encodings)
    {
        // Built anew for each encoding and destroyed at the end of the round, so the rounds do not
        // overlap.
        Orvel::Support::Test::AnsiEncodingScope ansi(encoding);
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            EXPECT_EQ(cases[i].m_expected, Outcome(cases[i].m_call)) << "ANSI " << encoding << " case " << i;
        }
    }
}

TEST(NumberConverterTest, IntegerTextRoundTripsAtTheLimits)
{
    using L8 = std::numeric_limits<int8_t>;
    using U8 = std::numeric_limits<uint8_t>;
    using L16 = std::numeric_limits<int16_t>;
    using U16 = std::numeric_limits<uint16_t>;
    using L32 = std::numeric_limits<int32_t>;
    using U32 = std::numeric_limits<uint32_t>;
    using L64 = std::numeric_limits<int64_t>;
    using U64 = std::numeric_limits<uint64_t>;

    // The text is checked against std::to_string as well as parsed back, since a formatter and a
    // parser with matching errors would pass a pure round trip. The values sit at the limits and
    // where the number of digits grows, such as 9 and 10.
    for (int8_t v : {L8::min(), int8_t(-1), int8_t(0), int8_t(9), int8_t(10), L8::max()})
    {
        const orvel_wstring text = NumberConverter::ConvertInt8ToWString(v);
        EXPECT_EQ(std::to_string(v), text.ToUtf8String());
        EXPECT_EQ(v, NumberConverter::ConvertWStringToInt8(text));
    }
    for (uint8_t v : {uint8_t(0), uint8_t(99), uint8_t(100), U8::max()})
    {
        const orvel_wstring text = NumberConverter::ConvertUInt8ToWString(v);
        EXPECT_EQ(std::to_string(v), text.ToUtf8String());
        EXPECT_EQ(v, NumberConverter::ConvertWStringToUInt8(text));
    }
    for (int16_t v : {L16::min(), int16_t(-10), int16_t(0), L16::max()})
    {
        EXPECT_EQ(std::to_string(v), NumberConverter::ConvertInt16ToString(v));
        EXPECT_EQ(v, NumberConverter::ConvertWStringToInt16(NumberConverter::ConvertInt16ToWString(v)));
    }
    // Only the round trip is checked for this type; its text is not compared separately.
    for (uint16_t v : {uint16_t(0), uint16_t(1000), U16::max()})
    {
        EXPECT_EQ(v, NumberConverter::ConvertWStringToUInt16(NumberConverter::ConvertUInt16ToWString(v)));
    }
    for (int32_t v : {L32::min(), -1, 0, 1, 99, 100, L32::max()})
    {
        EXPECT_EQ(std::to_string(v), NumberConverter::ConvertInt32ToString(v));
        EXPECT_EQ(v, NumberConverter::ConvertWStringToInt32(NumberConverter::ConvertInt32ToWString(v)));
    }
    for (uint32_t v : {0u, 10u, U32::max()})
    {
        EXPECT_EQ(std::to_string(v), NumberConverter::ConvertUInt32ToString(v));
        EXPECT_EQ(v, NumberConverter::ConvertWStringToUInt32(NumberConverter::ConvertUInt32ToWString(v)));
    }
    // The minimum is the hard case, because its magnitude does not fit into int64_t and cannot be
    // found by plain negation. The value one above it is the lowest that can be negated.
    for (int64_t v : {L64::min(), L64::min() + 1, int64_t(-1), int64_t(0), int64_t(1000000000000), L64::max()})
    {
        EXPECT_EQ(std::to_string(v), NumberConverter::ConvertInt64ToString(v));
        EXPECT_EQ(v, NumberConverter::ConvertWStringToInt64(NumberConverter::ConvertInt64ToWString(v)));
    }
    // 10^19 has 20 digits and lies above the int64_t maximum, so any detour through a signed type
    // would show.
    for (uint64_t v : {uint64_t(0), uint64_t(10000000000000000000ULL), U64::max()})
    {
        EXPECT_EQ(std::to_string(v), NumberConverter::ConvertUInt64ToString(v));
        EXPECT_EQ(v, NumberConverter::ConvertWStringToUInt64(NumberConverter::ConvertUInt64ToWString(v)));
    }
    // A literal expectation, independent of both std::to_string and the parser.
    EXPECT_EQ("-9223372036854775808", NumberConverter::ConvertInt64ToWString(L64::min()).ToUtf8String());
}

TEST(NumberConverterTest, FormatCheckedFieldsAndDigitCounts)
{
    char buffer[32];
    std::memset(buffer, '#', sizeof(buffer));
    // The size counts the terminator, so three digits need four bytes. The call must fail before
    // it touches the buffer, which the filler shows.
    EXPECT_EQ(Key("NumToStrConvFailed", ""), Outcome([&]() {
                  NumberConverter::FormatUnsignedChecked(123, 3, buffer);
                  return std::string("written");
              }));
    EXPECT_EQ('#', buffer[0]);
    EXPECT_EQ(Key("NumToStrConvFailed", ""), Outcome([&]() {
                  NumberConverter::FormatUnsignedChecked(0, 0, buffer);
                  return std::string("written");
              }));
    EXPECT_EQ(buffer, NumberConverter::FormatUnsignedChecked(123, 4, buffer));
    EXPECT_STREQ("123", buffer);

    std::memset(buffer, '#', sizeof(buffer));
    // The number is written at the end of the field: with size 6 the digit lands at index 4 and
    // the terminator at index 5. Bytes before it keep their old content, so callers must use the
    // returned pointer and not the start of the buffer.
    char* first = NumberConverter::FormatUnsignedChecked(5, 6, buffer);
    EXPECT_EQ(buffer + 4, first);
    EXPECT_EQ(0, std::memcmp("####5\0", buffer, 6));

    // The largest value has 20 digits and fits exactly into 21 bytes; with 20 there is no room for
    // the terminator.
    first = NumberConverter::FormatUnsignedChecked(std::numeric_limits<uint64_t>::max(), 21, buffer);
    EXPECT_STREQ("18446744073709551615", first);
    EXPECT_THROW(NumberConverter::FormatUnsignedChecked(std::numeric_limits<uint64_t>::max(), 20, buffer),
                 NumberConversionInvalidDataException);

    struct FieldCase
    {
        int32_t m_value;
        const char* m_expected; // nullptr: does not fit
    };
    // Four characters fit, and the minus sign is one of them. That is why 9999 and -999 pass while
    // 10000 and -1000 do not.
    const FieldCase fields[] = {{0, "0"}, {9999, "9999"}, {-999, "-999"}, {-5, "-5"}, {10000, nullptr}, {-1000, nullptr},
                                {std::numeric_limits<int32_t>::min(), nullptr}};
    for (const FieldCase& c : fields)
    {
        // Four characters and the terminator.
        char field[5];
        if (nullptr == c.m_expected)
        {
            EXPECT_THROW(NumberConverter::FormatInt32Checked(c.m_value, field), NumberConversionInvalidDataException)
                << c.m_value;
            continue;
        }
        EXPECT_STREQ(c.m_expected, NumberConverter::FormatInt32Checked(c.m_value, field));
        // However short the number is, the terminator sits in the last byte, because the text is
        // aligned to the right.
        EXPECT_EQ('\0', field[4]);
        // Rows that do not fit have already left through continue. The range test keeps the cast
        // below from changing a value.
        if (c.m_value >= std::numeric_limits<int16_t>::min() && c.m_value <= std::numeric_limits<int16_t>::max())
        {
            EXPECT_STREQ(c.m_expected, NumberConverter::FormatInt16Checked(static_cast<int16_t>(c.m_value), field));
        }
    }
    // This buffer has 32 bytes, so the refusal comes from the fixed width of the field and not
    // from the array that is passed.
    EXPECT_THROW(NumberConverter::FormatInt16Checked(-32768, buffer), NumberConversionInvalidDataException);

    // Every power of ten and its neighbours.
    uint64_t power = 1;
    // In each round power is 10^(digits - 1), the smallest number with that many digits, and the
    // value just below it must count one digit less.
    for (int32_t digits = 1; digits <= 20; ++digits)
    {
        EXPECT_EQ(digits, NumberConverter::GetUInt64DigitCount(power)) << power;
        EXPECT_EQ(digits, NumberConverter::GetUInt64DigitCount(power + 1)) << power;
        // Skipped for 1, because the value below it is 0, which still counts as one digit.
        if (power > 1)
        {
            EXPECT_EQ(digits - 1, NumberConverter::GetUInt64DigitCount(power - 1)) << power;
        }
        // 10^19 is the last power of ten that fits into 64 bits, so the final round must not
        // multiply again.
        power = (digits < 20) ? power * 10 : power;
    }
    EXPECT_EQ(1, NumberConverter::GetUInt32DigitCount(0));
    EXPECT_EQ(10, NumberConverter::GetUInt32DigitCount(std::numeric_limits<uint32_t>::max()));
    EXPECT_EQ(20, NumberConverter::GetUInt64DigitCount(std::numeric_limits<uint64_t>::max()));
    // The sign is not counted: -32768 has 5 digits and -10 has 2. The minimum values check that
    // the magnitude is taken without overflowing the signed type.
    EXPECT_EQ(5, NumberConverter::GetInt16DigitCount(std::numeric_limits<int16_t>::min()));
    EXPECT_EQ(2, NumberConverter::GetInt32DigitCount(-10));
    EXPECT_EQ(10, NumberConverter::GetInt32DigitCount(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(19, NumberConverter::GetInt64DigitCount(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(19, NumberConverter::GetInt64DigitCount(std::numeric_limits<int64_t>::max()));
}

// Digits of every count, forward and backward, each side of every power
// of ten: exactly the digits, nothing written around them (the grouped
// 32-bit writer: nothing beyond three bytes past them).
TEST(NumberConverterTest, WriteDigitsOfEveryCount)
{
    std::vector<uint64_t> values = {0, std::numeric_limits<uint64_t>::max(), UINT32_MAX, uint64_t(UINT32_MAX) + 1};
    // Dividing the limit by 10 keeps power * 10 in range. The last round uses 10^18 and so still
    // reaches 10^19 + 7.
    for (uint64_t power = 1; power <= std::numeric_limits<uint64_t>::max() / 10; power *= 10)
    {
        values.insert(values.end(), {power * 10 - 1, power * 10, power * 10 + 7, power * 3 + power / 2});
    }
    // 32-bit values are written from a fixed-point scaling: a spread of
    // them, and every ending of each digit count's smallest and largest.
    for (uint64_t value = 1; value <= UINT32_MAX; value = value * 3 + 17)
    {
        // The sequence runs 1, 20, 77, 248 and so on. The 64-bit counter can step past UINT32_MAX,
        // which ends the loop instead of wrapping round.
        values.push_back(value);
    }
    for (uint64_t power = 100; power <= UINT32_MAX; power *= 10)
    {
        // Since 13 and 100 have no common factor, power + ending * 13 meets each of the 100
        // possible last two digits once, and it also changes the digits before them.
        for (uint64_t ending = 0; ending < 100; ++ending)
        {
            values.insert(values.end(), {power + ending * 13, power * 10 - 1 - ending * 13});
        }
    }
    for (const uint64_t value : values)
    {
        const std::string expected = std::to_string(value);
        char forward[40];
        std::memset(forward, '#', sizeof(forward));
        // The returned pointer is one past the last digit, and no terminator is written. With at
        // most 20 digits starting at offset 10, at least 10 filler bytes remain on each side.
        EXPECT_EQ(forward + 10 + expected.size(), NumberConverter::WriteDigits(value, forward + 10)) << value;
        EXPECT_EQ(std::string(10, '#') + expected + std::string(30 - expected.size(), '#'),
                  std::string(forward, sizeof(forward)));
        char backward[40];
        std::memset(backward, '#', sizeof(backward));
        // Here the caller passes the end of the text and gets back its first digit, so the digits
        // grow towards lower addresses and the bytes from offset 30 on must stay untouched.
        EXPECT_EQ(backward + 30 - expected.size(), NumberConverter::WriteDigitsBefore(value, backward + 30)) << value;
        EXPECT_EQ(std::string(30 - expected.size(), '#') + expected + std::string(10, '#'),
                  std::string(backward, sizeof(backward)));
        // The grouped writer takes only 32-bit values; larger ones are covered by the two writers
        // above.
        if (value <= UINT32_MAX)
        {
            // Three digits at a time: the same digits, and at most three
            // bytes written past them.
            char grouped[40];
            std::memset(grouped, '#', sizeof(grouped));
            const char* const end = DecimalDigits::WriteUInt32InGroups(static_cast<uint32_t>(value), grouped + 10);
            EXPECT_EQ(grouped + 10 + expected.size(), end) << value;
            // A const pointer, so that both arguments of the string constructor below have the
            // same type, which its iterator form requires.
            const char* const first = grouped;
            EXPECT_EQ(std::string(10, '#') + expected, std::string(first, end));
            // Three bytes after the end may be overwritten and are left out of the check. What
            // remains is 40 - 10 - 3 = 27 bytes less the digits. Callers need that much spare room
            // behind the number.
            EXPECT_EQ(std::string(27 - expected.size(), '#'), std::string(end + 3, first + sizeof(grouped)));
        }
    }
}

TEST(NumberConverterTest, TextToDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct DoubleCase
    {
        const char* m_text;
        double m_expected;
    };
    // Infinity is accepted in any case and from three letters on, so "Infin" is valid. Empty text
    // gives 0, and values too large or too small saturate to infinity or to a zero that keeps its
    // sign.
    const DoubleCase values[] = {
        {"1e400", inf},   {"-1e400", -inf}, {" 1.5", 1.5},     {"-inf", -inf},  {"inf", inf},
        {"Infin", inf},   {"INFINITY", inf}, {"-InFiNiTy", -inf}, {"", 0.0},     {"-1e-400", -0.0},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
    };
    for (const DoubleCase& c : values)
    {
        const double actual = NumberConverter::ConvertStringToDouble(c.m_text);
        EXPECT_EQ(c.m_expected, actual) << c.m_text;
        // Needed for "-1e-400", because EXPECT_EQ treats 0.0 and -0.0 as equal.
        EXPECT_EQ(std::signbit(c.m_expected), std::signbit(actual)) << c.m_text;
    }
    for (const char* text : {"nan", "NaN", "NAN"})
    {
        const double nan = NumberConverter::ConvertStringToDouble(text);
        uint64_t bits;
        // NaN is not equal even to itself, so the bits are compared. Each spelling must give the
        // same positive quiet NaN.
        std::memcpy(&bits, &nan, sizeof(bits));
        EXPECT_EQ(0x7ff8000000000000ULL, bits) << text;
    }
    // Unlike ParseDouble, this entry point must use the whole text: "1e" and "1,5" fail here
    // instead of stopping after the 1. Leading blanks are allowed but trailing ones are not, and
    // blanks alone fail although empty text gives 0. Infinity may take a minus sign but no plus.
    for (const char* text : {"1.5 ", "+inf", "in", "infinityx", "-in", "nana", "   ", "1e", "0x10", "1,5", "--1"})
    {
        EXPECT_EQ(Key(FAIL, text), Outcome([text]() {
                      return std::to_string(NumberConverter::ConvertStringToDouble(text));
                  }));
    }

    // The length form never reads past its length and takes no NUL as the end.
    EXPECT_EQ(1.5, NumberConverter::ConvertStringToDouble("1.5xyz", 3));
    // Only "inf" lies within the length, and that is a valid spelling by itself.
    EXPECT_EQ(inf, NumberConverter::ConvertStringToDouble("infinity", 3));
    // The NUL is part of the text and therefore an invalid character, not the end. The expected
    // length is 18 for the key, two brackets and five characters of text, which makes 25.
    EXPECT_EQ(std::string("StrToNumConvFailed[1.5\0" "7]", 25), Outcome([]() {
                  return std::to_string(NumberConverter::ConvertStringToDouble("1.5\0" "7", 5));
              }));

    EXPECT_EQ(-2.25, NumberConverter::ConvertWStringToDouble(orvel_wstring(u"-2.25")));
    // The middle dot is outside ASCII and must be reported unchanged, not replaced or dropped on
    // the way to narrow text.
    EXPECT_EQ(Key(FAIL, "2\u00b73"), Outcome([]() {
                  return std::to_string(NumberConverter::ConvertWStringToDouble(orvel_wstring(u"2\u00b73")));
              }));
}

TEST(NumberConverterTest, TextToFloatRoundsAndSaturatesToInfinity)
{
    const float maxFloat = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(0.1f, NumberConverter::ConvertStringToFloat("0.1"));
    EXPECT_EQ(maxFloat, NumberConverter::ConvertStringToFloat("3.4028235e38"));
    // Larger than the greatest float but still below the half-way point of about 3.40282357e38, so
    // it rounds down to a finite value.
    EXPECT_EQ(maxFloat, NumberConverter::ConvertStringToFloat("3.40282356e38"));
    // 2^128 - 2^103, half-way between the largest float and 2^128.
    EXPECT_EQ(inf, NumberConverter::ConvertStringToFloat("340282356779733661637539395458142568448"));
    EXPECT_EQ(inf, NumberConverter::ConvertStringToFloat("1e39"));
    // A finite double, but far outside the range of float; the narrowing must give infinity and
    // not an error.
    EXPECT_EQ(-inf, NumberConverter::ConvertStringToFloat("-1e300"));
    EXPECT_EQ(-inf, NumberConverter::ConvertStringToFloat("-inf"));
    EXPECT_TRUE(std::isnan(NumberConverter::ConvertWStringToFloat(orvel_wstring(u"NaN"))));
    // Less than half the smallest subnormal float, which is about 1.4e-45, so zero is the nearest
    // value.
    EXPECT_EQ(0.0f, NumberConverter::ConvertStringToFloat("1e-50"));
    EXPECT_EQ(2.5f, NumberConverter::ConvertWStringToFloat(orvel_wstring(u"2.5")));
}

TEST(NumberConverterTest, FloatingToText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ("NaN", NumberConverter::ConvertDoubleToString(nan));
    // The sign of a NaN is not shown.
    EXPECT_EQ("NaN", NumberConverter::ConvertDoubleToString(-nan));
    // These entry points have their own spelling for special values, in contrast to the "inf" and
    // "nan" of FormatDoubleFast.
    EXPECT_EQ("INFINITY", NumberConverter::ConvertDoubleToString(inf));
    EXPECT_EQ("-INFINITY", NumberConverter::ConvertDoubleToString(-inf));
    EXPECT_EQ("0.1", NumberConverter::ConvertDoubleToString(0.1));
    EXPECT_EQ("0.333333333333333", NumberConverter::ConvertDoubleToString(1.0 / 3.0));
    EXPECT_EQ("1e+20", NumberConverter::ConvertDoubleToString(1e20));
    EXPECT_EQ("0.1", NumberConverter::ConvertFloatToString(0.1f));
    // A float is written with seven significant digits and a double with 15.
    EXPECT_EQ("0.3333333", NumberConverter::ConvertFloatToString(1.0f / 3.0f));
    // Seven digits do not identify a float exactly: this text is slightly below the largest float,
    // so reading it back would give a smaller value.
    EXPECT_EQ("3.402823e+38", NumberConverter::ConvertFloatToString(std::numeric_limits<float>::max()));
    EXPECT_EQ("NaN", NumberConverter::ConvertFloatToString(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ("-INFINITY", NumberConverter::ConvertFloatToWString(-std::numeric_limits<float>::infinity()).ToUtf8String());
    EXPECT_EQ("-1.5", NumberConverter::ConvertDoubleToWString(-1.5).ToUtf8String());
    // 2^24 has eight digits, one more than the float precision, yet as a whole number it is
    // written in full and without an exponent.
    EXPECT_EQ("16777216", NumberConverter::ConvertFloatToWString(16777216.0f).ToUtf8String());
}
