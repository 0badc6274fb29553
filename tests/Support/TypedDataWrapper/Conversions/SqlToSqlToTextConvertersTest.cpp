/*
 * Checks the text that converters write for integers, dates, times, approximate and exact numbers
 * and bits, into narrow and wide targets. A source is either an SQL record passed to Convert or an
 * application's C value passed to ConvertFromC, and the converter is created beforehand from the
 * metadata of source and target. Simple cases are table rows handed to ExpectSqlText or
 * ExpectCText; cases that depend on the state of the target build the source, target and converter
 * themselves. The target's tag carries the data length in bytes, which can exceed what was stored
 * when text is cut. Tests that change ConversionTextSettings use fixtures derived from
 * TextSwitchesTest.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlToTextConverters.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "SqlToSqlTextTestSupport.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "Support/TypedDataWrapper/TDWTime.h"

namespace Orvel {
namespace Support {
namespace {

using namespace SqlTextTest;

// One case for the loops that need no more than a source value, its text and the expected result.
// The same struct serves both roads, so m_type must be read together with the helper that the loop
// calls.
struct TextRow
{
    TextClasses m_classes;
    int16_t m_type; // the SQL type of an SQL row, the C type of a C row
    // Raw bytes of the source value. The type given to RecordBytes fixes how many there are, so it
    // must match the width that the converter class reads.
    std::string m_record;
    const char* m_text;
    Expected m_expected;
};

// Signedness comes from the converter class, not from the SQL type: the signed and unsigned BIGINT
// rows both say SQL_BIGINT. The rows favour the ends of each range, such as the lowest int64_t,
// whose magnitude does not fit in int64_t and so cannot be reached by plain negation.
TEST(SqlToSqlToTextConvertersTest, IntegersOfEveryWidth)
{
    const TextRow rows[] = {
        {TextClassesOf<TDW_SQL_SBIGINT>(), SQL_BIGINT, RecordBytes(std::numeric_limits<int64_t>::min()),
         "-9223372036854775808", CLEAN},
        {TextClassesOf<TDW_SQL_UBIGINT>(), SQL_BIGINT, RecordBytes(std::numeric_limits<uint64_t>::max()),
         "18446744073709551615", CLEAN},
        {TextClassesOf<TDW_SQL_SINTEGER>(), SQL_INTEGER, RecordBytes(int32_t(-42)), "-42", CLEAN},
        {TextClassesOf<TDW_SQL_SINTEGER>(), SQL_INTEGER, RecordBytes(int32_t(0)), "0", CLEAN},
        {TextClassesOf<TDW_SQL_UINTEGER>(), SQL_INTEGER, RecordBytes(uint32_t(4294967295u)), "4294967295",
         CLEAN},
        {TextClassesOf<TDW_SQL_SSMALLINT>(), SQL_SMALLINT, RecordBytes(int16_t(-32768)), "-32768", CLEAN},
        {TextClassesOf<TDW_SQL_USMALLINT>(), SQL_SMALLINT, RecordBytes(uint16_t(65535)), "65535", CLEAN},
        {TextClassesOf<TDW_SQL_STINYINT>(), SQL_TINYINT, RecordBytes(int8_t(-128)), "-128", CLEAN},
        {TextClassesOf<TDW_SQL_UTINYINT>(), SQL_TINYINT, RecordBytes(uint8_t(0)), "0", CLEAN},
    };
    for (const TextRow& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectSqlText(row.m_classes, row.m_type, row.m_record, row.m_text, row.m_expected);
    }
}

// The C type names the application's layout, while the class decides how the bytes are read.
// SQL_C_SHORT and SQL_C_LONG, which do not state a sign, are paired with the signed classes here,
// unlike SQL_C_TINYINT.
TEST(SqlToSqlToTextConvertersTest, ApplicationIntegersAreReadAtTheClassWidth)
{
    const TextRow rows[] = {
        {TextClassesOf<TDW_SQL_SBIGINT>(), SQL_C_SBIGINT, RecordBytes(std::numeric_limits<int64_t>::min()),
         "-9223372036854775808", CLEAN},
        {TextClassesOf<TDW_SQL_UBIGINT>(), SQL_C_UBIGINT, RecordBytes(std::numeric_limits<uint64_t>::max()),
         "18446744073709551615", CLEAN},
        // The plain C TINYINT shares the unsigned class: the byte 0xFF is 255.
        {TextClassesOf<TDW_SQL_UTINYINT>(), SQL_C_TINYINT, RecordBytes(uint8_t(0xFF)), "255", CLEAN},
        {TextClassesOf<TDW_SQL_STINYINT>(), SQL_C_STINYINT, RecordBytes(uint8_t(0xFF)), "-1", CLEAN},
        {TextClassesOf<TDW_SQL_SSMALLINT>(), SQL_C_SHORT, RecordBytes(int16_t(-7)), "-7", CLEAN},
        {TextClassesOf<TDW_SQL_USMALLINT>(), SQL_C_USHORT, RecordBytes(uint16_t(65535)), "65535", CLEAN},
        {TextClassesOf<TDW_SQL_SINTEGER>(), SQL_C_LONG, RecordBytes(int32_t(-42)), "-42", CLEAN},
        {TextClassesOf<TDW_SQL_UINTEGER>(), SQL_C_ULONG, RecordBytes(uint32_t(7)), "7", CLEAN},
    };
    for (const TextRow& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectCText(row.m_classes, row.m_type, row.m_record, row.m_text, row.m_expected);
    }
}

TEST(SqlToSqlToTextConvertersTest, WideIntegerTextInEachByteOrder)
{
    // -42: "2D 00 34 00 32 00" in UTF-16LE, each unit turned round in UTF-16BE.
    SqlValue source(SQL_INTEGER);
    source.Set(int32_t(-42));
    SqlValue little(SQL_WVARCHAR, ENC_UTF16_LE);
    SqlValue big(SQL_WVARCHAR, ENC_UTF16_BE);
    // One converter serves both targets although it is created from the metadata of the
    // little-endian one. The byte order therefore has to come from the target passed to Convert,
    // not from anything kept at creation.
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_SINTEGER, TDW_SQL_WCHAR>::Create(source.Metadata(), little.Metadata());
    ExpectOwnedResult(converter->Convert(source.Data(), little.Data()), CLEAN);
    ExpectOwnedResult(converter->Convert(source.Data(), big.Data()), CLEAN);
    // The length of 6 is given because the text holds zero bytes, at which a plain C string would
    // end. The digits are written as hex escapes because "\0" followed directly by "4" would be
    // read as the single octal escape "\04".
    EXPECT_EQ(std::string("\x2D\0\x34\0\x32\0", 6), little.Bytes());
    EXPECT_EQ(std::string("\0\x2D\0\x34\0\x32", 6), big.Bytes());
    // The tag counts bytes, not characters: three characters of two bytes each give 6.
    EXPECT_EQ(6, little.Data().GetTag());
}

// Fills the fields without checking them, so that the tests can also build dates that do not
// exist, such as 2023-02-29.
TDWDate Date(int16_t year, uint16_t month, uint16_t day)
{
    TDWDate date;
    date.Year = year;
    date.Month = month;
    date.Day = day;
    return date;
}

// The year is padded to four digits and its sign stands outside the padding: 5 becomes "0005" and
// -44 becomes "-0044". Each row goes through both the SQL record and the application's struct,
// which must give the same text.
TEST(SqlToSqlToTextConvertersTest, Dates)
{
    struct Row
    {
        int16_t m_year;
        uint16_t m_month;
        uint16_t m_day;
        const char* m_text;
    };
    const Row rows[] = {
        {2024, 2, 29, "2024-02-29"},
        {5, 1, 1, "0005-01-01"},
        {-44, 3, 15, "-0044-03-15"},
        {9999, 12, 31, "9999-12-31"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectSqlText(TextClassesOf<TDW_SQL_TYPE_DATE>(), SQL_TYPE_DATE,
                      RecordBytes(Date(row.m_year, row.m_month, row.m_day)), row.m_text, CLEAN);
        const CDateStruct date{row.m_year, row.m_month, row.m_day};
        ExpectCText(TextClassesOf<TDW_SQL_TYPE_DATE>(), SQL_C_TYPE_DATE, RecordBytes(date), row.m_text,
                    CLEAN);
    }
}

// The four dates fail for different reasons: 2023 is no leap year, there is no year 0 although
// negative years are accepted, month 13 is past the end, and April has 30 days.
TEST(SqlToSqlToTextConvertersTest, InvalidDatesLeaveTheTargetAlone)
{
    const TDWDate dates[] = {Date(2023, 2, 29), Date(0, 1, 1), Date(2024, 13, 1), Date(2024, 4, 31)};
    for (const TDWDate& date : dates)
    {
        // Packs the date into one readable number for the failure message: 2023, 2, 29 gives
        // 20230229.
        SCOPED_TRACE(date.Year * 10000 + date.Month * 100 + date.Day);
        SqlValue source(SQL_TYPE_DATE);
        source.Set(date);
        SqlValue target(SQL_VARCHAR);
        // The old bytes and the tag of 3 are markers. An empty target could not show whether a
        // refused conversion had cleared it.
        target.SetBytes("old");
        target.Data().SetTag(3);
        AutoPtr<ISqlToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_TYPE_DATE, TDW_SQL_CHAR>::Create(source.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->Convert(source.Data(), target.Data()), DATETIME_OVERFLOW);
        EXPECT_EQ("old", target.Bytes());
        EXPECT_EQ(3, target.Data().GetTag());

        CSource application(SQL_C_TYPE_DATE);
        application.Set(CDateStruct{date.Year, date.Month, date.Day});
        // The target is reused with "old" still in it, which works because the refused SQL
        // conversion has written nothing. The wide class can be given a VARCHAR target here for
        // the same reason: no text gets as far as being encoded.
        AutoPtr<ICToSqlConverter> fromC = SqlToSqlConverter<TDW_SQL_TYPE_DATE, TDW_SQL_WCHAR>::Create(
            application.Metadata(), target.Metadata());
        ExpectOwnedResult(fromC->ConvertFromC(application.Wrapper(), target.Data()), DATETIME_OVERFLOW);
        EXPECT_EQ("old", target.Bytes());
    }
}

// The fraction counts billionths of a second, so 120000000 is .12 and 5 is .000000005. Nothing is
// range-checked, which lets the tests build hours such as 24 and 100.
TDWTime Time(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction)
{
    TDWTime time{};
    time.Hour = hour;
    time.Minute = minute;
    time.Second = second;
    time.Fraction = fraction;
    return time;
}

// The display switches are set through static calls, not on a converter, so the time tests that
// change them share this fixture.
class SqlToSqlTimeTextTest : public TextSwitchesTest
{};

// Digits beyond the source's precision are dropped, not rounded: 123456789 at precision 3 gives
// ".123" and reports the loss of 456789, while 120000000 loses nothing and is clean. At precision
// 0 no fraction is written and its loss is not reported, so 999999999 still gives a clean
// "13:05:09".
TEST_F(SqlToSqlTimeTextTest, FractionToThePrecisionOfTheSource)
{
    struct Row
    {
        TDWTime m_time;
        int16_t m_precision;
        // Matters when the fraction is zero: at precision 3 the text ends in ".000" with the
        // switch on and has no fraction with it off. A fraction that is not zero is shown with the
        // switch off as well.
        bool m_showFraction;
        const char* m_text;
        Expected m_expected;
    };
    const Row rows[] = {
        {Time(13, 5, 9, 123456789), 3, false, "13:05:09.123", STRING_CUT},
        {Time(13, 5, 9, 120000000), 3, false, "13:05:09.120", CLEAN},
        {Time(13, 5, 9, 0), 3, false, "13:05:09", CLEAN},
        {Time(13, 5, 9, 0), 3, true, "13:05:09.000", CLEAN},
        {Time(13, 5, 9, 999999999), 0, false, "13:05:09", CLEAN},
        {Time(0, 0, 0, 5), 9, false, "00:00:00.000000005", CLEAN},
        // The record's fields are written unchecked.
        {Time(24, 0, 0, 0), 0, false, "24:00:00", CLEAN},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        // Set for every row, the false ones too, because the row before may have left the switch
        // on.
        ConversionTextSettings::SetShowTimeFraction(row.m_showFraction);
        ExpectSqlText(TextClassesOf<TDW_SQL_TYPE_TIME>(), SQL_TYPE_TIME, RecordBytes(row.m_time), row.m_text,
                      row.m_expected, row.m_precision);
    }
}

TEST_F(SqlToSqlTimeTextTest, SqlTextKeepsTheTerminatorOutOfItsLength)
{
    SqlValue source(SQL_TYPE_TIME);
    source.Set(Time(1, 2, 3, 0));
    SqlValue target(SQL_WVARCHAR, ENC_UTF16_LE);
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_TYPE_TIME, TDW_SQL_WCHAR>::Create(source.Metadata(), target.Metadata());
    ExpectOwnedResult(converter->Convert(source.Data(), target.Data()), CLEAN);
    // Eight characters of two bytes each make 16; the zero unit behind them is not counted.
    EXPECT_EQ(16u, target.Data().GetLength());
    // Looks at the two bytes just past the reported length, which must lie inside the buffer and
    // hold the UTF-16 zero unit.
    EXPECT_EQ(0, std::memcmp("\0\0", static_cast<const char*>(target.Data().GetBuffer()) + 16, 2));
}

// Application times are range-checked, unlike the fields of an SQL record: hour 24 is refused here
// but written as "24:00:00" from a record. Seconds may go up to 61, which leaves room for leap
// seconds.
TEST_F(SqlToSqlTimeTextTest, ApplicationTimes)
{
    ExpectCText(TextClassesOf<TDW_SQL_TYPE_TIME>(), SQL_C_TYPE_TIME, RecordBytes(CTimeStruct{23, 59, 61}),
                "23:59:61", CLEAN);
    // A C time has no fraction: only the switch shows one.
    ConversionTextSettings::SetShowTimeFraction(true);
    ExpectCText(TextClassesOf<TDW_SQL_TYPE_TIME>(), SQL_C_TYPE_TIME, RecordBytes(CTimeStruct{8, 0, 1}),
                "08:00:01.00", CLEAN, 2);

    // Each entry puts one field a single step past its highest accepted value; 23:59:61 above
    // holds all three highest values at once.
    const CTimeStruct outOfRange[] = {{24, 0, 0}, {0, 60, 0}, {0, 0, 62}};
    for (const CTimeStruct& time : outOfRange)
    {
        CSource source(SQL_C_TYPE_TIME);
        source.Set(time);
        SqlValue target(SQL_VARCHAR);
        AutoPtr<ICToSqlConverter> converter =
            SqlToSqlConverter<TDW_SQL_TYPE_TIME, TDW_SQL_CHAR>::Create(source.Metadata(), target.Metadata());
        ExpectOwnedResult(converter->ConvertFromC(source.Wrapper(), target.Data()), DATETIME_OVERFLOW);
        // The target is new, so a length and a tag of 0 show that the refused time left neither
        // text nor a data length behind.
        EXPECT_EQ(0u, target.Data().GetLength());
        EXPECT_EQ(0, target.Data().GetTag());
    }
}

// Record fields are not range-checked, so the hour 100 reaches the writer, which has two digits
// for it. This ends in an exception, not in a returned result as for an application time out of
// range. Callers of Convert must expect both.
TEST_F(SqlToSqlTimeTextTest, AnHourBeyondTwoDigitsCannotBeWritten)
{
    SqlValue source(SQL_TYPE_TIME);
    source.Set(Time(100, 0, 0, 0));
    SqlValue target(SQL_VARCHAR);
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_TYPE_TIME, TDW_SQL_CHAR>::Create(source.Metadata(), target.Metadata());
    EXPECT_THROW(converter->Convert(source.Data(), target.Data()), ErrorException);
}

// Moderate values are written in plain notation and very large ones with an exponent. A REAL is
// written with the digits a float needs: 3e38f is not exactly 3e38, and written as a double it
// would show further digits instead of "3e+38". Infinity and NaN become words, not errors.
TEST(SqlToSqlToTextConvertersTest, ApproximateNumbers)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const TextRow rows[] = {
        {TextClassesOf<TDW_SQL_REAL>(), SQL_REAL, RecordBytes(1.5f), "1.5", CLEAN},
        {TextClassesOf<TDW_SQL_REAL>(), SQL_REAL, RecordBytes(-0.25f), "-0.25", CLEAN},
        {TextClassesOf<TDW_SQL_REAL>(), SQL_REAL, RecordBytes(3e38f), "3e+38", CLEAN},
        {TextClassesOf<TDW_SQL_REAL>(), SQL_REAL, RecordBytes(-infinity), "-INFINITY", CLEAN},
        {TextClassesOf<TDW_SQL_FLOAT>(), SQL_DOUBLE, RecordBytes(123456789012.5), "123456789012.5", CLEAN},
        {TextClassesOf<TDW_SQL_FLOAT>(), SQL_DOUBLE, RecordBytes(1.0 / 3.0), "0.3333333333333333", CLEAN},
        {TextClassesOf<TDW_SQL_FLOAT>(), SQL_DOUBLE, RecordBytes(std::nan("")), "NaN", CLEAN},
        {TextClassesOf<TDW_SQL_FLOAT>(), SQL_DOUBLE, RecordBytes(1e300), "1e+300", CLEAN},
    };
    for (const TextRow& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectSqlText(row.m_classes, row.m_type, row.m_record, row.m_text, row.m_expected);
    }
    ExpectCText(TextClassesOf<TDW_SQL_REAL>(), SQL_C_FLOAT, RecordBytes(1.5f), "1.5", CLEAN);
    // Multiplying by 1.0 turns the float infinity into a double, so that RecordBytes yields the
    // eight bytes that SQL_C_DOUBLE calls for instead of four.
    ExpectCText(TextClassesOf<TDW_SQL_FLOAT>(), SQL_C_DOUBLE, RecordBytes(-infinity * 1.0), "-INFINITY",
                CLEAN);
}

// A byte other than zero counts as set, so 2 is written as "1" and not as its own digit.
TEST(SqlToSqlToTextConvertersTest, BitsAreOneCharacter)
{
    ExpectSqlText(TextClassesOf<TDW_SQL_BIT>(), SQL_BIT, RecordBytes(uint8_t(0)), "0", CLEAN);
    ExpectSqlText(TextClassesOf<TDW_SQL_BIT>(), SQL_BIT, RecordBytes(uint8_t(2)), "1", CLEAN);
    ExpectCText(TextClassesOf<TDW_SQL_BIT>(), SQL_C_BIT, RecordBytes(uint8_t(1)), "1", CLEAN);
    ExpectCText(TextClassesOf<TDW_SQL_BIT>(), SQL_C_BIT, RecordBytes(uint8_t(0)), "0", CLEAN);
}

// Targets that cannot take what the converter asks for.
TEST(SqlToSqlToTextConvertersTest, ShortTargets)
{
    struct Row
    {
        SqlToSqlConverterCreator m_creator;
        int16_t m_sourceType;
        std::string m_record;
        // Bytes the target can take, the closing zero unit included: "1" needs 2 and the ten
        // characters of a date need 11.
        uint32_t m_capacity;
        const char* m_text; // what the target then holds
        // The length of the whole text before any cut, without the zero unit. It is reported for
        // refused values too: -100 does not fit in 3 bytes, yet the length is 4.
        int64_t m_dataLength;
        Expected m_expected;
    };
    const Row rows[] = {
        // Fraction digits go ("StrRightTrunc"), the integer part and text in
        // exponent form never. The target keeps room for a zero unit.
        {&SqlToSqlConverter<TDW_SQL_REAL, TDW_SQL_CHAR>::Create, SQL_REAL, RecordBytes(1.2345f), 4, "1.2", 6,
         STRING_CUT},
        {&SqlToSqlConverter<TDW_SQL_FLOAT, TDW_SQL_CHAR>::Create, SQL_DOUBLE, RecordBytes(-1.25), 5, "-1.2",
         5, STRING_CUT},
        {&SqlToSqlConverter<TDW_SQL_FLOAT, TDW_SQL_CHAR>::Create, SQL_DOUBLE, RecordBytes(12.5), 1, "", 4,
         OUT_OF_RANGE_NO_SIDE},
        {&SqlToSqlConverter<TDW_SQL_FLOAT, TDW_SQL_CHAR>::Create, SQL_DOUBLE, RecordBytes(1e300), 5, "", 6,
         OUT_OF_RANGE_NO_SIDE},
        {&SqlToSqlConverter<TDW_SQL_FLOAT, TDW_SQL_CHAR>::Create, SQL_DOUBLE, RecordBytes(std::nan("")), 2,
         "", 3, OUT_OF_RANGE_NO_SIDE},
        {&SqlToSqlConverter<TDW_SQL_SBIGINT, TDW_SQL_CHAR>::Create, SQL_BIGINT, RecordBytes(int64_t(-100)), 3,
         "", 4, OUT_OF_RANGE_NO_SIDE},
        {&SqlToSqlConverter<TDW_SQL_BIT, TDW_SQL_CHAR>::Create, SQL_BIT, RecordBytes(uint8_t(1)), 0, "", 1,
         OUT_OF_RANGE_NO_SIDE},
        // The writer ends text with a zero unit, which the target must take too.
        {&SqlToSqlConverter<TDW_SQL_BIT, TDW_SQL_CHAR>::Create, SQL_BIT, RecordBytes(uint8_t(1)), 1, "", 1,
         OUT_OF_RANGE_NO_SIDE},
        {&SqlToSqlConverter<TDW_SQL_BIT, TDW_SQL_CHAR>::Create, SQL_BIT, RecordBytes(uint8_t(1)), 2, "1", 1,
         CLEAN},
        {&SqlToSqlConverter<TDW_SQL_TYPE_DATE, TDW_SQL_CHAR>::Create, SQL_TYPE_DATE,
         RecordBytes(Date(2024, 1, 2)), 9, "", 10, OUT_OF_RANGE_NO_SIDE},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        SCOPED_TRACE(row.m_capacity);
        SqlValue source(row.m_sourceType);
        source.SetBytes(row.m_record);
        SqlValue description(SQL_VARCHAR);
        // The description lends its metadata only; the converted text goes into this bounded
        // target, whose capacity is set apart from the declared type.
        BoundedSqlData target(description.Metadata(), row.m_capacity);
        AutoPtr<ISqlToSqlConverter> converter = row.m_creator(source.Metadata(), description.Metadata());
        ExpectOwnedResult(converter->Convert(source.Data(), target), row.m_expected);
        if (nullptr == row.m_expected.m_key || u"FractionalTrunc" == std::u16string(row.m_expected.m_key))
        {
            EXPECT_EQ(row.m_text, target.Bytes());
        }
        EXPECT_EQ(row.m_dataLength, target.GetTag());
        // Catches a write past the capacity, for example a zero unit put one byte behind text that
        // fills the target.
        EXPECT_TRUE(target.GuardIntact());
    }
}

class SqlToSqlExactTextTest : public TextSwitchesTest
{
protected:
    // The narrow class into VARCHAR or the wide one into WVARCHAR.
    static AutoPtr<ISqlToSqlConverter> Converter(bool wide, SqlValue& source, SqlValue& target)
    {
        return wide ? SqlToSqlConverter<TDW_SQL_NUMERIC, TDW_SQL_WCHAR>::Create(source.Metadata(),
                                                                                target.Metadata())
                    : SqlToSqlConverter<TDW_SQL_NUMERIC, TDW_SQL_CHAR>::Create(source.Metadata(),
                                                                               target.Metadata());
    }

    // The value through the narrow class into VARCHAR or the wide class into
    // WVARCHAR (UTF-16LE) of the declared length.
    void Expect(const char* value, bool wide, int64_t declared, const char* text, int64_t dataLength,
                const Expected& expected)
    {
        SCOPED_TRACE(value);
        SqlValue source(SQL_NUMERIC);
        source.Set(NumericsTest::Exact(value));
        const EncodingType encoding = wide ? ENC_UTF16_LE : ENC_UTF8;
        // The declared length counts characters while the data length counts bytes, so "12.34" in
        // a declared length of 5 gives 10 in UTF-16.
        SqlValue target(wide ? SQL_WVARCHAR : SQL_VARCHAR, encoding, declared);
        // The temporary converter lives until the end of the whole expression, so it still exists
        // while its result is being checked.
        ExpectOwnedResult(Converter(wide, source, target)->Convert(source.Data(), target.Data()), expected);
        // A null text means that the target's content is not checked, as for refused values. The
        // data length below is compared either way.
        if (nullptr != text)
        {
            EXPECT_EQ(Units(text, encoding), target.Bytes());
        }
        EXPECT_EQ(dataLength, target.Data().GetTag());
    }
};

// The leading-zero switch governs the zero before the point for every value, the lone-zero switch
// for the value zero alone: with only the latter on, "0.00" keeps its zero but "-0.5" becomes
// "-.5". A zero without fraction digits stays "0" with both off, since nothing else would be left.
// The scale is kept, and a positive exponent is written out, so "12E2" becomes "1200".
TEST_F(SqlToSqlExactTextTest, SwitchesShapeZeroAndSmallNumbers)
{
    struct Row
    {
        const char* m_value;
        bool m_loneZero;
        bool m_leadingZero;
        const char* m_text;
    };
    const Row rows[] = {
        {"0.00", true, false, "0.00"},      {"0.00", false, false, ".00"}, {"0.00", false, true, "0.00"},
        {"-0.5", true, false, "-.5"},       {"-0.5", true, true, "-0.5"},  {"0.05", true, false, ".05"},
        {"123.456", true, true, "123.456"}, {"12E2", true, false, "1200"}, {"0", false, false, "0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ConversionTextSettings::SetExactNumericLoneZero(row.m_loneZero);
        ConversionTextSettings::SetExactNumericLeadingZero(row.m_leadingZero);
        const int64_t length = static_cast<int64_t>(std::strlen(row.m_text));
        // The narrow class is given a declared length of 0 and still writes the whole text, so
        // that length does not limit it. The wide class obeys it and gets 40, ample for these
        // rows.
        Expect(row.m_value, false, 0, row.m_text, length, CLEAN);
        Expect(row.m_value, true, 40, row.m_text, 2 * length, CLEAN);
    }
}

// "12.3456" has seven characters. A length of 5 leaves "12.34", cut and not rounded to "12.35". A
// length of 2 still holds the integer part, but 1 does not, and the value is refused with a data
// length of 0, since dropping integer digits would change its size.
TEST_F(SqlToSqlExactTextTest, WideTextFitsTheDeclaredLength)
{
    Expect("12.3456", true, 5, "12.34", 10, STRING_CUT);
    // No fraction digit left: the point goes too.
    Expect("12.3456", true, 3, "12", 4, STRING_CUT);
    Expect("12.3456", true, 2, "12", 4, STRING_CUT);
    Expect("12.3456", true, 1, nullptr, 0, OUT_OF_RANGE_NO_SIDE);
    // A lone zero needs no declared room.
    Expect("0E2", true, 0, "0", 2, CLEAN);
    // A negative declared length leaves no room at all; it is not taken as unlimited.
    Expect("1", true, -5, nullptr, 0, OUT_OF_RANGE_NO_SIDE);
}

// The point and 127 zeros fill the 128 characters, so the 1 in the last place is lost and the cut
// is reported. The expected text starts with the point, so this test needs the leading-zero switch
// to be off.
TEST_F(SqlToSqlExactTextTest, NarrowTextFitsOneHundredTwentyEightCharacters)
{
    // "." and 130 fraction digits: cut to 127 of them; the data length stays full.
    Expect("1E-130", false, 0, ("." + std::string(127, '0')).c_str(), 131, STRING_CUT);
    // One digit and 130 zeros make 131 integer digits with no fraction to cut, so the value is
    // refused. The narrow class still reports the full length here, where the wide class reports 0
    // for a refused value.
    Expect("1E+130", false, 0, nullptr, 131, OUT_OF_RANGE_NO_SIDE);
}

// A number no record holds, kept beside its holder's marked record, is
// written whole by both classes, whatever the room: a cast fits it to its
// type afterwards.
TEST_F(SqlToSqlExactTextTest, LongNumbersAreWrittenWhole)
{
    std::string digits;
    for (int i = 0; i < 150; ++i)
    {
        // Repeats 1 to 9, so a lost or shifted digit shows in the text and there is no zero that
        // could be trimmed unnoticed.
        digits.push_back(static_cast<char>('1' + i % 9));
    }
    // An exponent of -50 puts the point 50 digits from the right, leaving 100 of the 150 digits
    // before it. With 9000 the text takes exponent form: one digit stays before the point, the
    // other 149 move behind it, and the exponent becomes 9000 + 149 = 9149.
    const struct
    {
        bool m_negative;
        int64_t m_exponent;
        std::string m_text;
    } rows[] = {
        {true, -50, "-" + digits.substr(0, 100) + "." + digits.substr(100)},
        {false, 9000, "1.23456789" + digits.substr(9) + "E+9149"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        for (bool wide : {false, true})
        {
            SqlValue source(SQL_DECIMAL);
            // The holder is told to accept long numbers before it is given one. SetLongNumber
            // reports whether it took the number, and the test stops if it did not, since the
            // conversion would then have nothing meaningful to write.
            source.Data().AcceptLongNumbers();
            TDWLongNumber number;
            number.m_isNegative = row.m_negative;
            number.m_digits = digits;
            number.m_exponent = row.m_exponent;
            ASSERT_TRUE(source.Data().SetLongNumber(number));
            const EncodingType encoding = wide ? ENC_UTF16_LE : ENC_UTF8;
            // The declared length of 20 is far below the 152 characters of the first text, which
            // also exceeds the narrow class's usual 128. A clean, whole result shows that neither
            // limit is applied.
            SqlValue target(wide ? SQL_WVARCHAR : SQL_VARCHAR, encoding, 20);
            ExpectOwnedResult(Converter(wide, source, target)->Convert(source.Data(), target.Data()), CLEAN);
            EXPECT_EQ(Units(row.m_text.c_str(), encoding), target.Bytes());
        }
    }
}

// A NULL source sets only the target's null flag, on both roads of every class.
TEST(SqlToSqlToTextConvertersTest, NullSetsOnlyTheNullFlag)
{
    struct Row
    {
        TextClasses m_classes;
        int16_t m_sqlType;
        // Zero marks a class for which this test has no application type, so the loop skips the
        // second half for it.
        int16_t m_cType;
    };
    const Row rows[] = {
        {TextClassesOf<TDW_SQL_SINTEGER>(), SQL_INTEGER, SQL_C_SLONG},
        {TextClassesOf<TDW_SQL_TYPE_DATE>(), SQL_TYPE_DATE, SQL_C_TYPE_DATE},
        {TextClassesOf<TDW_SQL_TYPE_TIME>(), SQL_TYPE_TIME, SQL_C_TYPE_TIME},
        {TextClassesOf<TDW_SQL_FLOAT>(), SQL_DOUBLE, SQL_C_DOUBLE},
        {TextClassesOf<TDW_SQL_BIT>(), SQL_BIT, SQL_C_BIT},
        {TextClassesOf<TDW_SQL_NUMERIC>(), SQL_NUMERIC, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_sqlType);
        for (const bool wide : {false, true})
        {
            SqlValue source(row.m_sqlType);
            source.SetNull();
            SqlValue target(SQL_WVARCHAR, ENC_UTF16_LE);
            target.SetBytes("keep");
            target.Data().SetTag(4);
            // The same WVARCHAR target serves the narrow classes too, because a NULL source
            // produces no text to encode.
            AutoPtr<ISqlToSqlConverter> converter =
                (wide ? row.m_classes.m_sqlWide : row.m_classes.m_sqlNarrow)(source.Metadata(),
                                                                             target.Metadata());
            ExpectOwnedResult(converter->Convert(source.Data(), target.Data()), CLEAN);
            EXPECT_TRUE(target.Data().IsNull());
            EXPECT_EQ("keep", target.Bytes());
            EXPECT_EQ(4, target.Data().GetTag());
            if (0 == row.m_cType)
            {
                continue;
            }
            CSource application(row.m_cType);
            application.SetNull();
            AutoPtr<ICToSqlConverter> fromC = (wide ? row.m_classes.m_cWide : row.m_classes.m_cNarrow)(
                application.Metadata(), target.Metadata());
            // The first conversion has set the flag. Clearing it makes the check below prove that
            // ConvertFromC sets it by itself.
            target.Data().SetNull(false);
            ExpectOwnedResult(fromC->ConvertFromC(application.Wrapper(), target.Data()), CLEAN);
            EXPECT_TRUE(target.Data().IsNull());
            EXPECT_EQ("keep", target.Bytes());
        }
    }
}

// A missing buffer is not a NULL value: NULL gives a clean result and sets the flag, while this
// gives an error result and leaves the target empty.
TEST(SqlToSqlToTextConvertersTest, ApplicationValueWithoutABufferIsRefused)
{
    CSource source(SQL_C_SLONG);
    source.Set(int32_t(1));
    source.Wrapper().Data = nullptr;
    SqlValue target(SQL_VARCHAR);
    AutoPtr<ICToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_SINTEGER, TDW_SQL_CHAR>::Create(source.Metadata(), target.Metadata());
    // The caller owns the returned result, so the AutoPtr releases it. The assertion must come
    // before MessageKey is read, as the pointer may be null.
    AutoPtr<ConversionResult> result(converter->ConvertFromC(source.Wrapper(), target.Data()));
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(orvel_wstring(u"ConvInvalidData"), result->MessageKey);
    EXPECT_EQ(0u, target.Data().GetLength());
}

} // namespace
} // namespace Support
} // namespace Orvel
