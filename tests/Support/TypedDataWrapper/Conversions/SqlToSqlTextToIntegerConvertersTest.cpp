/*
 * Checks how character text is converted into signed and unsigned integers of 8 to 64 bits, in
 * casts and in parameters. RunCases takes a table for one target type, converts each text on every
 * road and compares the result, the length, the null flag and, depending on the kind of result,
 * either the new value or the untouched old one. The separate tests supply bytes, encodings,
 * lengths or a missing buffer directly, because a row of plain text cannot express them. The
 * driver manager's encoding is shared state: the test that changes it sets it back to UTF-16LE
 * after each conversion.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntegerConverters.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlTextInTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::TextInTesting;

namespace {

// For text that is a number but does not fit the target; an infinity counts as such a number, with
// its sign choosing the side.
constexpr Expected ABOVE = OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM);
constexpr Expected BELOW = OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM);
// NaN lies on neither side of a range, so its result names no direction.
constexpr Expected NOT_A_NUMBER = OutOfRange(CONV_INFO_UNSPECIFIED);

// One text on the four roads: Sql is what a cast reports, C what a parameter
// reports. Value is checked whenever a value is stored (clean, or a cut
// fraction); refused text leaves the target's bytes alone.
template <typename INTEGER> struct IntegerCase
{
    std::string Text;
    // Rows that store nothing put 0 here as a placeholder; it is not compared.
    INTEGER Value;
    Expected Sql;
    Expected C;
};

// A null key means a clean result and has to be tested first, as a string cannot be compared with
// a null pointer. Wrapping the names in u16string compares characters instead of addresses.
// StrRightTruncErr is included because a parameter that loses a fraction reports an error and yet
// stores the whole part: "12.75" leaves 12.
bool Stores(const Expected& expected)
{
    return (nullptr == expected.Key) || (std::u16string(u"FractionalTrunc") == expected.Key) ||
           (std::u16string(u"StrRightTruncErr") == expected.Key);
}

// Malformed text only. Out-of-range results satisfy neither this nor Stores, so RunCases makes no
// claim about the bytes they leave.
bool Refuses(const Expected& expected)
{
    return (nullptr != expected.Key) && (std::u16string(u"InvalidCharValForCast") == expected.Key);
}

// The four descriptions of the target must agree: TARGET picks the converter, sqlType and
// isUnsigned build the target, and INTEGER is the type its buffer is read as. An unsigned tiny
// integer, for instance, is TDW_SQL_UTINYINT with SQL_TINYINT, true and uint8_t.
template <TDWType TARGET, typename INTEGER>
void RunCases(int16_t sqlType, bool isUnsigned, const std::vector<IntegerCase<INTEGER>>& cases)
{
    for (const IntegerCase<INTEGER>& row : cases)
    {
        for (const Road road : ALL_ROADS)
        {
            const std::string context = "'" + row.Text + "' from " + NameOf(road);
            const Expected& expected = IsFromC(road) ? row.C : row.Sql;
            SqlTarget target(sqlType, isUnsigned);
            // Taken before the conversion, so that a write made by refused text shows up as a
            // difference.
            const INTEGER before = target.Read<INTEGER>();
            ExpectResult(ConvertText<TARGET>(road, row.Text, target).Detach(), expected, context);
            // The null flag and the length are checked for every outcome: even refused text must
            // leave the target marked as not null, with its length set to the integer's size.
            EXPECT_FALSE(target.Data->IsNull()) << context;
            EXPECT_EQ(static_cast<int64_t>(sizeof(INTEGER)), target.Data->GetTag()) << context;
            if (Stores(expected))
            {
                EXPECT_EQ(row.Value, target.Read<INTEGER>()) << context;
            }
            else if (Refuses(expected))
            {
                EXPECT_EQ(before, target.Read<INTEGER>()) << context;
            }
        }
    }
}

class SqlToSqlTextToIntegerConvertersTest : public TextInTest
{};

// Blanks around the number are ignored, but a tab is not a blank and refuses the text. An exponent
// is applied before the fraction is dropped: "25E-1" is 2.5 and stores 2 with a loss, while "1e3"
// is 1000 and clean. Dropping goes toward zero, so "-12.75" gives -12, and a fraction of zeros
// loses nothing. The range is tested after the drop, which is why "2147483647.9" still fits.
TEST_F(SqlToSqlTextToIntegerConvertersTest, TextRulesIntoSInteger)
{
    RunCases<TDW_SQL_SINTEGER, int32_t>(
        SQL_INTEGER, false,
        {
            {"  42  ", 42, CLEAN, CLEAN},
            {"+42", 42, CLEAN, CLEAN},
            {"0042", 42, CLEAN, CLEAN},
            {"-0", 0, CLEAN, CLEAN},
            {"", 0, INVALID, INVALID},
            {"   ", 0, INVALID, INVALID},
            {"4 2", 0, INVALID, INVALID},
            {"42x", 0, INVALID, INVALID},
            {"0x2A", 0, INVALID, INVALID},
            {"\t42", 0, INVALID, INVALID},
            {"- 42", 0, INVALID, INVALID},
            // The infinity and NaN words, in any case and between blanks.
            {"inf", 0, ABOVE, ABOVE},
            {"Infinity", 0, ABOVE, ABOVE},
            {" INFIN ", 0, ABOVE, ABOVE},
            {"in", 0, INVALID, INVALID},
            {"infinityx", 0, INVALID, INVALID},
            {"-inf", 0, BELOW, BELOW},
            {"-INFINITY", 0, BELOW, BELOW},
            {"-in", 0, INVALID, INVALID},
            {"nan", 0, NOT_A_NUMBER, NOT_A_NUMBER},
            {"  NAN ", 0, NOT_A_NUMBER, NOT_A_NUMBER},
            {"nanx", 0, INVALID, INVALID},
            // A dropped fraction: a warning in a cast, an error in a parameter.
            {"12.75", 12, CUT, STR_TRUNC_ERR},
            {"-12.75", -12, CUT_NEGATIVE, STR_TRUNC_ERR},
            {"12.000", 12, CLEAN, CLEAN},
            {"1e3", 1000, CLEAN, CLEAN},
            {"25E-1", 2, CUT, STR_TRUNC_ERR},
            {"2147483647", 2147483647, CLEAN, CLEAN},
            {"2147483648", 0, ABOVE, ABOVE},
            {"-2147483648", INT32_MIN, CLEAN, CLEAN},
            {"-2147483649", 0, BELOW, BELOW},
            {"2147483647.9", 2147483647, CUT, STR_TRUNC_ERR},
        });
}

// Most widths pair the last value that fits with the first that does not, at both ends of the
// range. The fraction goes before the test: "-128.5" becomes -128 and fits an int8_t.
TEST_F(SqlToSqlTextToIntegerConvertersTest, LimitsOfEachWidth)
{
    RunCases<TDW_SQL_STINYINT, int8_t>(SQL_TINYINT, false,
                                       {
                                           {"127", 127, CLEAN, CLEAN},
                                           {"128", 0, ABOVE, ABOVE},
                                           {"-128", -128, CLEAN, CLEAN},
                                           {"-129", 0, BELOW, BELOW},
                                           {"-128.5", -128, CUT_NEGATIVE, STR_TRUNC_ERR},
                                       });
    // SQL_TINYINT serves both signs, so the flag is what makes this target unsigned and moves its
    // limits to 0 and 255.
    RunCases<TDW_SQL_UTINYINT, uint8_t>(SQL_TINYINT, true,
                                        {
                                            {"255", 255, CLEAN, CLEAN},
                                            {"256", 0, ABOVE, ABOVE},
                                            {"0", 0, CLEAN, CLEAN},
                                            {"-1", 0, BELOW, BELOW},
                                            // The truncated value is tested: -0.5 is 0.
                                            {"-0.5", 0, CUT_NEGATIVE, STR_TRUNC_ERR},
                                        });
    RunCases<TDW_SQL_SSMALLINT, int16_t>(SQL_SMALLINT, false,
                                         {
                                             {"32767", 32767, CLEAN, CLEAN},
                                             {"32768", 0, ABOVE, ABOVE},
                                             {"-32768", -32768, CLEAN, CLEAN},
                                             {"-32769", 0, BELOW, BELOW},
                                             {"12.75", 12, CUT, STR_TRUNC_ERR},
                                             {"12.000", 12, CLEAN, CLEAN},
                                         });
    RunCases<TDW_SQL_USMALLINT, uint16_t>(SQL_SMALLINT, true,
                                          {
                                              {"65535", 65535, CLEAN, CLEAN},
                                              {"65536", 0, ABOVE, ABOVE},
                                              {"-1", 0, BELOW, BELOW},
                                          });
    RunCases<TDW_SQL_UINTEGER, uint32_t>(SQL_INTEGER, true,
                                         {
                                             {"4294967295", 4294967295u, CLEAN, CLEAN},
                                             {"4294967296", 0, ABOVE, ABOVE},
                                             {"-1", 0, BELOW, BELOW},
                                             {"-0.5", 0, CUT_NEGATIVE, STR_TRUNC_ERR},
                                         });
    // Neighbours at this limit differ only in the last of 19 digits and become the same number in
    // a double, so the rows would catch a conversion that goes through floating point. "-1e19"
    // lies below the minimum of about -9.22e18.
    RunCases<TDW_SQL_SBIGINT, int64_t>(SQL_BIGINT, false,
                                       {
                                           {"9223372036854775807", INT64_MAX, CLEAN, CLEAN},
                                           {"9223372036854775808", 0, ABOVE, ABOVE},
                                           {"-9223372036854775808", INT64_MIN, CLEAN, CLEAN},
                                           {"-9223372036854775809", 0, BELOW, BELOW},
                                           {"inf", 0, ABOVE, ABOVE},
                                           {"-1e19", 0, BELOW, BELOW},
                                       });
    // The upper half of this range does not fit an int64_t, so the largest value also shows that
    // the digits are not gathered in a signed 64-bit integer.
    RunCases<TDW_SQL_UBIGINT, uint64_t>(SQL_BIGINT, true,
                                        {
                                            {"18446744073709551615", UINT64_MAX, CLEAN, CLEAN},
                                            {"18446744073709551616", 0, ABOVE, ABOVE},
                                            {"-1", 0, BELOW, BELOW},
                                            // Only a negative value left after the cut is refused.
                                            {"-0.5", 0, CUT_NEGATIVE, STR_TRUNC_ERR},
                                        });
}

// Wide text is read one byte per code unit, in the value's own encoding or,
// for a parameter, in the driver manager's.
TEST_F(SqlToSqlTextToIntegerConvertersTest, WideText)
{
    // Holds encoded bytes rather than plain text, since the encoding itself varies from row to
    // row.
    struct WideCase
    {
        const char* Name;
        Road TextRoad;
        EncodingType Encoding; // of the value, or of the driver manager
        std::string Bytes;
        int32_t Value;
        Expected Result;
    };
    // U+20AC in UTF-16LE, low byte first.
    const std::string euro("\xAC\x20", 2);
    // The byte counts are given because a string built from a bare literal would end at its first
    // zero byte. The literals are split after "\0" since a digit right behind it would be read as
    // part of the octal escape. In the row with an odd count, six bytes make "123" and the
    // seventh, half a code unit, is ignored.
    const std::vector<WideCase> cases = {
        {"UTF-16LE", Road::SqlWide, ENC_UTF16_LE, Utf16Le(u"123"), 123, CLEAN},
        {"UTF-16BE low byte last", Road::SqlWide, ENC_UTF16_BE,
         std::string("\0"
                     "1\0"
                     "2\0"
                     "3",
                     6),
         123, CLEAN},
        {"UTF-32LE", Road::SqlWide, ENC_UTF32_LE,
         std::string("7\0\0\0"
                     "7\0\0\0",
                     8),
         77, CLEAN},
        {"odd byte count", Road::SqlWide, ENC_UTF16_LE, Utf16Le(u"123") + "4", 123, CLEAN},
        {"U+20AC after the digits", Road::SqlWide, ENC_UTF16_LE, Utf16Le(u"12") + euro, 0, INVALID},
        {"U+0100", Road::SqlWide, ENC_UTF16_LE, Utf16Le(u"1\u0100"), 0, INVALID},
        // Narrowed to byte 178, which is no digit.
        {"U+00B2", Road::SqlWide, ENC_UTF16_LE, Utf16Le(u"1\u00B2"), 0, INVALID},
        {"parameter UTF-16LE", Road::CWide, ENC_UTF16_LE, Utf16Le(u" -45 "), -45, CLEAN},
        {"parameter UTF-16BE", Road::CWide, ENC_UTF16_BE,
         std::string("\0"
                     "4\0"
                     "5",
                     4),
         45, CLEAN},
        {"parameter UTF-32LE", Road::CWide, ENC_UTF32_LE, std::string("9\0\0\0", 4), 9, CLEAN},
        {"parameter U+20AC", Road::CWide, ENC_UTF16_LE, Utf16Le(u"9") + euro, 0, INVALID},
    };
    for (const WideCase& row : cases)
    {
        SqlTarget target(SQL_INTEGER);
        AutoPtr<ConversionResult> result;
        // A parameter's encoding comes from the driver manager's setting and a cast's from the
        // source's metadata, so the row's encoding is applied in a different place for each.
        if (Road::CWide == row.TextRoad)
        {
            orvel_wstring::SetDriverManagerEncoding(row.Encoding);
            result = ConvertBytes<TDW_SQL_SINTEGER>(row.TextRoad, row.Bytes, target);
            // Put back before the result is checked, so that later conversions, here and in other
            // tests, again read parameters as UTF-16LE.
            orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
        }
        else
        {
            // ConvertBytes is given no encoding, so a cast row builds its own source and
            // converter. The converter is created from the metadata of the same source and target
            // it then converts.
            CharacterSource source(true, row.Encoding);
            source.SetBytes(row.Bytes);
            AutoPtr<ISqlToSqlConverter> converter =
                SqlToSqlConverter<TDW_SQL_WCHAR, TDW_SQL_SINTEGER>::Create(source.Metadata(),
                                                                           *target.Metadata);
            result.Reset(converter->Convert(source.Data(), *target.Data));
        }
        ExpectResult(result.Detach(), row.Result, row.Name);
        // The length is 4, the size of an int32_t, for refused rows as well.
        EXPECT_EQ(4, target.Data->GetTag()) << row.Name;
        if (nullptr == row.Result.Key)
        {
            EXPECT_EQ(row.Value, target.Read<int32_t>()) << row.Name;
        }
    }
}

// A C WCHAR parameter is read in the driver manager's encoding, whatever the
// bound column's type says.
TEST_F(SqlToSqlTextToIntegerConvertersTest, WideParameterIgnoresTheColumnEncoding)
{
    SqlTarget target(SQL_BIGINT);
    // Read as UTF-32LE, the four bytes of "31" would form one code unit and no digits, so getting
    // 31 shows that this setting is not used.
    target.Metadata->m_encoding = ENC_UTF32_LE;
    ExpectResult(ConvertBytes<TDW_SQL_SBIGINT>(Road::CWide, Utf16Le(u"31"), target).Detach(), CLEAN,
                 "UTF-16LE");
    EXPECT_EQ(31, target.Read<int64_t>());
}

// The parameter's length bounds the text: bytes past it are never read, and
// a negative length is refused rather than read as a huge one.
TEST_F(SqlToSqlTextToIntegerConvertersTest, ParameterLength)
{
    struct LengthCase
    {
        Road TextRoad;
        // Counted in bytes, not characters: on the wide road 6 covers three code units, and 7 adds
        // half a unit that is ignored.
        int64_t Length;
        Expected Result;
        int16_t Value;
    };
    // The buffer holds "123456" on both roads, so a clean 123 shows that the conversion stopped at
    // the length. Length 0 leaves blank text, which is invalid.
    const std::vector<LengthCase> cases = {
        {Road::CNarrow, 3, CLEAN, 123}, {Road::CWide, 6, CLEAN, 123},    {Road::CWide, 7, CLEAN, 123},
        {Road::CNarrow, 0, INVALID, 0}, {Road::CNarrow, -1, INVALID, 0}, {Road::CNarrow, -3, INVALID, 0},
        {Road::CWide, -3, INVALID, 0},
    };
    for (const LengthCase& row : cases)
    {
        const std::string context =
            std::string(NameOf(row.TextRoad)) + " length " + std::to_string(row.Length);
        SqlTarget target(SQL_SMALLINT);
        ExpectResult(ConvertBytes<TDW_SQL_SSMALLINT>(row.TextRoad, BytesFor(row.TextRoad, "123456"), target,
                                                     row.Length)
                         .Detach(),
                     row.Result, context);
        // Holds for refused lengths too: the data length becomes 2, the size of an int16_t, and
        // the target is not null.
        EXPECT_EQ(2, target.Data->GetTag()) << context;
        EXPECT_FALSE(target.Data->IsNull()) << context;
        if (nullptr == row.Result.Key)
        {
            EXPECT_EQ(row.Value, target.Read<int16_t>()) << context;
        }
    }
}

// A parameter without a buffer holds no text, whatever its length says.
TEST_F(SqlToSqlTextToIntegerConvertersTest, ParameterWithoutBuffer)
{
    CDataWrapper source(SQL_C_CHAR);
    // The offset and the length are nonzero, so neither suggests missing text, and a pointer
    // formed by adding the offset would no longer be null. IsNull is false to keep the null path
    // out of the test.
    source.Data = nullptr;
    source.DataOffset = 16;
    source.BufferLength = 5;
    source.IsNull = false;
    SqlTarget target(SQL_INTEGER);
    // Built by hand, since the source here has no bytes to hand to ConvertBytes. ConvertFromC is
    // the entry for parameters, while casts go through Convert.
    AutoPtr<ICToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_SINTEGER>::Create(*source.Metadata, *target.Metadata);
    ExpectResult(converter->ConvertFromC(source, *target.Data), INVALID, "no buffer");
    EXPECT_EQ(4, target.Data->GetTag());
}

TEST_F(SqlToSqlTextToIntegerConvertersTest, NullSetsOnlyTheNullFlag)
{
    // The widest signed and the narrowest unsigned target stand for the integer types.
    ExpectNullPassesThrough<TDW_SQL_SBIGINT>(SQL_BIGINT);
    ExpectNullPassesThrough<TDW_SQL_UTINYINT>(SQL_TINYINT);
}

} // namespace
