/*
 * Runs the converters from SQL character, binary, numeric, date, time, timestamp and GUID values
 * into C bytes, structures and text. Each ConverterCase gives the source's raw bytes, the target
 * type and buffer length, and the expected bytes, report and length. RunCases takes it through
 * three conversions with one converter: into a buffer, without a buffer and from NULL. The fixture
 * fixes the process-wide wide-character encoding for the length of each test and restores it
 * afterwards. TIME into TIMESTAMP has a test of its own because its result depends on the current
 * date.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeConverters.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/orvel_wstring.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

using Creator = AutoPtr<ISqlToCConverter> (*)(const SqlTypeMetadata&, const SqlCTypeMetadata&);

// Copies the object's memory as it stands, which turns numbers and value records into the byte
// form the case table uses for both input and expected output. Suitable only for types without
// pointers to other storage, and the bytes follow the machine's byte order.
template <typename T> std::vector<unsigned char> BytesOf(const T& value)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    return std::vector<unsigned char>(bytes, bytes + sizeof(value));
}

// One byte per character and no terminator, the narrow counterpart of the Widened calls with width
// 2.
std::vector<unsigned char> Text(const std::string& text)
{
    return Widened(text, 1, false);
}

// Copies by the string's own length, so zero bytes inside it survive. A caller with embedded zeros
// must build the string with an explicit count, as the WVARCHAR case does.
std::vector<unsigned char> Raw(const std::string& bytes)
{
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// A negative year is allowed, as in the case for the year -44.
CDateStruct CDate(int16_t year, uint16_t month, uint16_t day)
{
    CDateStruct value{};
    value.Year = year;
    value.Month = month;
    value.Day = day;
    return value;
}

// The date is always 2016-01-02 and the minute stays 0, matching the timestamps the cases make
// with MakeTimestamp. A case with another minute could not be expressed with this helper.
CTimestampStruct CTimestamp(uint16_t hour, uint16_t second, uint32_t fraction)
{
    CTimestampStruct value{};
    value.Year = 2016;
    value.Month = 1;
    value.Day = 2;
    value.Hour = hour;
    value.Second = second;
    value.Fraction = fraction;
    return value;
}

// The structure has no fraction field, so a source fraction can only be dropped on the way into
// it.
CTimeStruct CTime(uint16_t hour, uint16_t minute, uint16_t second)
{
    CTimeStruct value{};
    value.Hour = hour;
    value.Minute = minute;
    value.Second = second;
    return value;
}

// Built once on first use and shared by reference, so the cases for structure and text start from
// the same value. The 36 is the length of the text with its hyphens.
const TDWGuid& SampleGuid()
{
    static const TDWGuid guid("0123ABCD-4567-89EF-0011-2233445566FF", 36, true);
    return guid;
}

// The first three groups are integers in the machine's byte order, while the last eight bytes keep
// the order of the text. On a little-endian machine Data1 therefore starts with 0xCD although the
// text starts with 01.
std::vector<unsigned char> SampleGuidStruct()
{
    CGuidStruct value{};
    value.Data1 = 0x0123ABCD;
    value.Data2 = 0x4567;
    value.Data3 = 0x89EF;
    const unsigned char data4[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF};
    std::memcpy(value.Data4, data4, 8);
    return BytesOf(value);
}

// Wide text goes out in UTF-16LE; the switches stay at their defaults.
class SqlToCBinaryDateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before it is replaced, since the setting belongs to the whole process and other
        // tests may rely on it.
        m_driverManagerEncoding = orvel_wstring::GetDriverManagerEncoding();
        orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in the test body, so the setting is
        // put back in that case too.
        orvel_wstring::SetDriverManagerEncoding(m_driverManagerEncoding);
        ConversionTextSettings::ResetToDefaults();
    }

private:
    // The initial value is a placeholder; SetUp overwrites it before TearDown can use it.
    EncodingType m_driverManagerEncoding = ENC_UTF8;
};

// One row of the tables. Inputs and outputs are plain bytes so that text, numbers and structures
// fit the same type.
struct ConverterCase
{
    const char* Name;
    Creator Create;
    int16_t SqlType;
    std::vector<unsigned char> Value; // the source's bytes or value record
    // Limits the fraction digits of times and timestamps: at precision 3 a half second is written
    // as ".500", at 0 it is left out.
    int16_t SourcePrecision;          // -1: the type's default
    int16_t CType;
    // In bytes, including room for a terminator where the target is text. Rows for fixed-size
    // structures pass 0.
    int64_t BufferLength; // for the variable-length C types
    std::vector<unsigned char> Written;
    Reported Result;
    // For text and bytes that were cut, the full length the value needs. For a number, date or
    // time image that does not fit a binary buffer, the rows expect the buffer's own length: a
    // DOUBLE into 4 bytes gives 4.
    int64_t Length;
};

// Gives each case its own source and targets, and runs the steps in a fixed order because the last
// one destroys the source value by making it NULL.
void RunCases(const std::vector<ConverterCase>& cases)
{
    for (const ConverterCase& c : cases)
    {
        // Several cases share a name and differ only in buffer length, so both go into the
        // message.
        const std::string context = std::string(c.Name) + " into " + std::to_string(c.BufferLength);
        SourceValue source = MakeSource(c.SqlType, c.Value.data(), c.Value.size());
        if (0 <= c.SourcePrecision)
        {
            // Has to come before Create, which receives this metadata and may read the precision
            // from it.
            source.Metadata->SetPrecision(c.SourcePrecision);
        }
        TargetBuffer target(c.CType, c.BufferLength);
        if (SQL_C_WCHAR == c.CType)
        {
            target.Wrapper.Metadata->m_encoding = ENC_UTF16_LE;
        }
        AutoPtr<ISqlToCConverter> converter = c.Create(*source.Metadata, *target.Wrapper.Metadata);
        // Fatal, because the converter is dereferenced next. It leaves RunCases, so the remaining
        // cases of the table do not run.
        ASSERT_FALSE(converter.IsNull()) << context;
        // The raw pointer returned by Convert is owned here; it is null when there is nothing to
        // report.
        AutoPtr<ConversionResult> result(converter->Convert(*source.Data, target.Wrapper));
        ExpectWritten(target, c.Written, context);
        EXPECT_EQ(c.Length, target.Wrapper.OutputLength) << context;
        EXPECT_FALSE(target.Wrapper.IsNull) << context;
        ExpectReported(c.Result, result.Get(), context);

        // Without a buffer: the same result and length, nothing written.
        TargetBuffer unbound(c.CType, c.BufferLength);
        // The memory still exists behind the wrapper, so a converter that ignored the flag would
        // be caught by the check on its bytes.
        unbound.Wrapper.HasBuffer = false;
        if (SQL_C_WCHAR == c.CType)
        {
            unbound.Wrapper.Metadata->m_encoding = ENC_UTF16_LE;
        }
        // The converter made for the first target is used again, so it must not carry anything
        // over from the earlier conversion.
        AutoPtr<ConversionResult> unboundResult(converter->Convert(*source.Data, unbound.Wrapper));
        EXPECT_TRUE(unbound.Untouched(0)) << context;
        // The declared buffer length is the same as before, which matters for rows where the
        // length follows the buffer.
        EXPECT_EQ(c.Length, unbound.Wrapper.OutputLength) << context;

        // A NULL value touches only the null flag.
        source.Data->SetNull(true);
        TargetBuffer nullTarget(c.CType, c.BufferLength);
        // An arbitrary mark: finding it unchanged after the call shows that a NULL source does not
        // write the length.
        nullTarget.Wrapper.OutputLength = 99;
        AutoPtr<ConversionResult> nullResult(converter->Convert(*source.Data, nullTarget.Wrapper));
        EXPECT_EQ(nullptr, nullResult.Get()) << context;
        EXPECT_TRUE(nullTarget.Wrapper.IsNull) << context;
        EXPECT_EQ(99, nullTarget.Wrapper.OutputLength) << context;
        EXPECT_TRUE(nullTarget.Untouched(0)) << context;
    }
}

TEST_F(SqlToCBinaryDateTimeTest, BytesAndImages)
{
    // Contains a zero byte in the middle, so a converter that stopped at a terminator would lose
    // the 0xFF behind it.
    const std::vector<unsigned char> sample = {0x01, 0xAB, 0x00, 0xFF};
    const double number = 1.5;
    int64_t bigint = -2;
    // Three 16-bit fields for hour, minute and second, then the fraction in nanoseconds as 32
    // bits, lowest byte first: 500000000 is 0x1DCD6500. Together they take 10 bytes with no
    // padding.
    const std::vector<unsigned char> timeImage = {10, 0, 20, 0, 30, 0, 0x00, 0x65, 0xCD, 0x1D}; // .5 seconds
    // Bytes may be cut and need no terminator: 12 bytes into 10 store the first ten and report 12.
    // Hex text does need one, so the four sample bytes take 9, and a buffer of 8 ends in half a
    // byte, "01AB00F". Wide hex in 10 bytes holds four digits and the terminator. Numbers, dates
    // and times are all or nothing, since part of such an image has no meaning: a DATE needs 6
    // bytes and 5 store none.
    RunCases({
        {"CHAR", &SqlToCConverter<TDW_SQL_CHAR, TDW_C_BINARY>::Create, SQL_CHAR, Raw("0123456789AB"), -1,
         SQL_C_BINARY, 10, Raw("0123456789"), TRUNCATED, 12},
        {"WVARCHAR", &SqlToCConverter<TDW_SQL_CHAR, TDW_C_BINARY>::Create, SQL_WVARCHAR,
         Raw(std::string("a\0b\0", 4)), -1, SQL_C_BINARY, 10, Raw(std::string("a\0b\0", 4)), CLEAN, 4},
        {"VARBINARY", &SqlToCConverter<TDW_SQL_CHAR, TDW_C_BINARY>::Create, SQL_VARBINARY, sample, -1,
         SQL_C_BINARY, 4, sample, CLEAN, 4},
        {"BINARY hex", &SqlToCConverter<TDW_SQL_BINARY, TDW_C_CHAR>::Create, SQL_BINARY, sample, -1,
         SQL_C_CHAR, 9, Text("01AB00FF"), CLEAN, 8},
        {"BINARY hex", &SqlToCConverter<TDW_SQL_BINARY, TDW_C_CHAR>::Create, SQL_VARBINARY, sample, -1,
         SQL_C_CHAR, 8, Text("01AB00F"), TRUNCATED, 8},
        {"BINARY wide hex", &SqlToCConverter<TDW_SQL_BINARY, TDW_C_WCHAR>::Create, SQL_LONGVARBINARY, sample,
         -1, SQL_C_WCHAR, 10, Widened("01AB", 2, false), TRUNCATED, 16},
        {"BINARY wide hex", &SqlToCConverter<TDW_SQL_BINARY, TDW_C_WCHAR>::Create, SQL_BINARY, sample, -1,
         SQL_C_WCHAR, 18, Widened("01AB00FF", 2, false), CLEAN, 16},
        {"DOUBLE",
         &SqlToCConverter<TDW_SQL_SBIGINT, TDW_C_BINARY>::Create,
         SQL_DOUBLE,
         BytesOf(number),
         -1,
         SQL_C_BINARY,
         4,
         {},
         OUT_OF_RANGE,
         4},
        {"DOUBLE", &SqlToCConverter<TDW_SQL_SBIGINT, TDW_C_BINARY>::Create, SQL_DOUBLE, BytesOf(number), -1,
         SQL_C_BINARY, 8, BytesOf(number), CLEAN, 8},
        {"BIGINT", &SqlToCConverter<TDW_SQL_SBIGINT, TDW_C_BINARY>::Create, SQL_BIGINT, BytesOf(bigint), -1,
         SQL_C_BINARY, 20, BytesOf(bigint), CLEAN, 8},
        {"DATE", &SqlToCConverter<TDW_SQL_TYPE_DATE, TDW_C_BINARY>::Create, SQL_TYPE_DATE,
         BytesOf(MakeDate(2016, 1, 2)), -1, SQL_C_BINARY, 6, BytesOf(CDate(2016, 1, 2)), CLEAN, 6},
        {"DATE",
         &SqlToCConverter<TDW_SQL_TYPE_DATE, TDW_C_BINARY>::Create,
         SQL_TYPE_DATE,
         BytesOf(MakeDate(2016, 1, 2)),
         -1,
         SQL_C_BINARY,
         5,
         {},
         OUT_OF_RANGE,
         5},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_BINARY>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(10, 20, 30, 500000000)), -1, SQL_C_BINARY, 12, timeImage, CLEAN, 10},
        {"TIME",
         &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_BINARY>::Create,
         SQL_TYPE_TIME,
         BytesOf(MakeTime(10, 20, 30, 500000000)),
         -1,
         SQL_C_BINARY,
         9,
         {},
         OUT_OF_RANGE,
         9},
    });
}

// Shows which lost parts are reported when one date or time structure is turned into another.
TEST_F(SqlToCBinaryDateTimeTest, Structures)
{
    // A timestamp into a date reports a cut only if its time is not zero, so one second past
    // midnight is enough. Into a time, the lost date goes unreported while a lost fraction is
    // reported; a TIME source with a fraction gives no report. At precision 3 the fraction
    // 123456789 is stored as 123000000 with a report, and 123000000 passes unchanged without one.
    RunCases({
        {"DATE", &SqlToCConverter<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>::Create, SQL_TYPE_DATE,
         BytesOf(MakeDate(-44, 3, 15)), -1, SQL_C_TYPE_DATE, 0, BytesOf(CDate(-44, 3, 15)), CLEAN, 6},
        {"DATE", &SqlToCConverter<TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>::Create, SQL_TYPE_DATE,
         BytesOf(MakeDate(2016, 1, 2)), -1, SQL_C_TYPE_TIMESTAMP, 0, BytesOf(CTimestamp(0, 0, 0)), CLEAN, 16},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(10, 20, 30, 0)), -1, SQL_C_TYPE_TIME, 0, BytesOf(CTime(10, 20, 30)), CLEAN, 6},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(10, 20, 30, 5)), -1, SQL_C_TYPE_TIME, 0, BytesOf(CTime(10, 20, 30)), CLEAN, 6},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 0, 0, 0, 0)), -1, SQL_C_TYPE_DATE, 0, BytesOf(CDate(2016, 1, 2)), CLEAN,
         6},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 0, 0, 1, 0)), -1, SQL_C_TYPE_DATE, 0, BytesOf(CDate(2016, 1, 2)),
         FRACTION_CUT, 6},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 0)), -1, SQL_C_TYPE_TIME, 0, BytesOf(CTime(3, 0, 5)), CLEAN, 6},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 7)), -1, SQL_C_TYPE_TIME, 0, BytesOf(CTime(3, 0, 5)),
         FRACTION_CUT, 6},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>::Create,
         SQL_TYPE_TIMESTAMP, BytesOf(MakeTimestamp(2016, 3, 0, 5, 123456789)), 3, SQL_C_TYPE_TIMESTAMP, 0,
         BytesOf(CTimestamp(3, 5, 123000000)), FRACTION_CUT, 16},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>::Create,
         SQL_TYPE_TIMESTAMP, BytesOf(MakeTimestamp(2016, 3, 0, 5, 123000000)), 3, SQL_C_TYPE_TIMESTAMP, 0,
         BytesOf(CTimestamp(3, 5, 123000000)), CLEAN, 16},
        {"GUID", &SqlToCConverter<TDW_SQL_GUID, TDW_C_GUID>::Create, SQL_GUID, BytesOf(SampleGuid()), -1,
         SQL_C_GUID, 0, SampleGuidStruct(), CLEAN, 16},
    });
}

// Text may lose fraction digits but never part of a date, of the whole time fields or of a GUID,
// which are refused when they do not fit.
TEST_F(SqlToCBinaryDateTimeTest, Texts)
{
    // 36 characters, so the narrow form needs 37 bytes and the wide form 74 with the terminator.
    const std::string guidText = "0123ABCD-4567-89EF-0011-2233445566FF";
    // The wide timestamp with fraction .25 is 22 characters, or 44 bytes, and needs 46. With 45
    // bytes only 22 whole units fit, so 21 characters and the terminator are written; 40 leave the
    // 19 characters of the whole fields, and 39 are one byte short of that and refused. Losing
    // only zeros is not reported: "08:05:09.500" in 22 wide bytes becomes "08:05:09.5" without a
    // warning. A timestamp whose fraction is 0 is written without a point, even at precision 6.
    RunCases({
        {"DATE", &SqlToCConverter<TDW_SQL_TYPE_DATE, TDW_C_CHAR>::Create, SQL_TYPE_DATE,
         BytesOf(MakeDate(-44, 3, 15)), -1, SQL_C_CHAR, 12, Text("-0044-03-15"), CLEAN, 11},
        {"DATE",
         &SqlToCConverter<TDW_SQL_TYPE_DATE, TDW_C_CHAR>::Create,
         SQL_TYPE_DATE,
         BytesOf(MakeDate(-44, 3, 15)),
         -1,
         SQL_C_CHAR,
         11,
         {},
         OUT_OF_RANGE,
         11},
        {"DATE", &SqlToCConverter<TDW_SQL_TYPE_DATE, TDW_C_WCHAR>::Create, SQL_TYPE_DATE,
         BytesOf(MakeDate(2016, 1, 2)), -1, SQL_C_WCHAR, 22, Widened("2016-01-02", 2, false), CLEAN, 20},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_CHAR>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(8, 5, 9, 500000000)), 3, SQL_C_CHAR, 13, Text("08:05:09.500"), CLEAN, 12},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_CHAR>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(8, 5, 9, 500000000)), 0, SQL_C_CHAR, 13, Text("08:05:09"), CLEAN, 8},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_CHAR>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(8, 5, 9, 500000000)), 3, SQL_C_CHAR, 10, Text("08:05:09"), TRUNCATED, 12},
        // Only the whole fields must fit: the fraction and its point are cut.
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_CHAR>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(8, 5, 9, 500000000)), 3, SQL_C_CHAR, 9, Text("08:05:09"), TRUNCATED, 12},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_CHAR>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(8, 5, 9, 500000000)), 3, SQL_C_CHAR, 8, {}, OUT_OF_RANGE, 12},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 250000000)), 2, SQL_C_CHAR, 20, Text("2016-01-02 03:00:05"),
         TRUNCATED, 22},
        {"TIME", &SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_WCHAR>::Create, SQL_TYPE_TIME,
         BytesOf(MakeTime(8, 5, 9, 500000000)), 3, SQL_C_WCHAR, 22, Widened("08:05:09.5", 2, false), CLEAN,
         24},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 0)), 6, SQL_C_CHAR, 30, Text("2016-01-02 03:00:05"), CLEAN, 19},
        {"TIMESTAMP",
         &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>::Create,
         SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 0)),
         6,
         SQL_C_CHAR,
         19,
         {},
         OUT_OF_RANGE,
         19},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 250000000)), 2, SQL_C_WCHAR, 46,
         Widened("2016-01-02 03:00:05.25", 2, false), CLEAN, 44},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 250000000)), 2, SQL_C_WCHAR, 45,
         Widened("2016-01-02 03:00:05.2", 2, false), TRUNCATED, 44},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 250000000)), 2, SQL_C_WCHAR, 40,
         Widened("2016-01-02 03:00:05", 2, false), TRUNCATED, 44},
        {"TIMESTAMP", &SqlToCConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>::Create, SQL_TYPE_TIMESTAMP,
         BytesOf(MakeTimestamp(2016, 3, 0, 5, 250000000)), 2, SQL_C_WCHAR, 39, {}, OUT_OF_RANGE, 44},
        {"GUID", &SqlToCConverter<TDW_SQL_GUID, TDW_C_CHAR>::Create, SQL_GUID, BytesOf(SampleGuid()), -1,
         SQL_C_CHAR, 37, Text(guidText), CLEAN, 36},
        {"GUID",
         &SqlToCConverter<TDW_SQL_GUID, TDW_C_CHAR>::Create,
         SQL_GUID,
         BytesOf(SampleGuid()),
         -1,
         SQL_C_CHAR,
         36,
         {},
         OUT_OF_RANGE,
         36},
        {"GUID", &SqlToCConverter<TDW_SQL_GUID, TDW_C_WCHAR>::Create, SQL_GUID, BytesOf(SampleGuid()), -1,
         SQL_C_WCHAR, 74, Widened(guidText, 2, false), CLEAN, 72},
    });
}

// The date part comes from the clock, so the expected value cannot stand in a fixed table like the
// others.
TEST_F(SqlToCBinaryDateTimeTest, TimeIntoTimestampTakesTodaysDate)
{
    const struct
    {
        int16_t TargetPrecision;
        uint32_t Stored;
        Reported Result;
    } cases[] = {
        // Today's date, the time, fraction 0 and no warning at any precision.
        {6, 0, CLEAN},
        {9, 0, CLEAN},
    };
    for (const auto& c : cases)
    {
        // The source carries a fraction of 500 nanoseconds, so the expected 0 shows that it is
        // dropped and not merely absent.
        SourceValue source = MakeRecordSource(SQL_TYPE_TIME, MakeTime(10, 20, 30, 500));
        TargetBuffer target(SQL_C_TYPE_TIMESTAMP);
        target.Wrapper.Metadata->m_precision = c.TargetPrecision;
        const std::time_t now = std::time(nullptr);
        AutoPtr<ConversionResult> result =
            ConvertOnce<SqlToCConverter<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>>(source, target);
        std::tm local{};
        // The expected date is taken in the local time zone, which can differ from the UTC date
        // near midnight.
        localtime_r(&now, &local);
        CTimestampStruct value;
        // Copied out because the target is a plain byte buffer, which gives no structure to read
        // in place.
        std::memcpy(&value, target.Bytes.data(), sizeof(value));
        // tm_year counts from 1900 and tm_mon from 0, while the structure holds the calendar year
        // and a month from 1 to 12.
        EXPECT_EQ(local.tm_year + 1900, value.Year);
        EXPECT_EQ(local.tm_mon + 1, value.Month);
        EXPECT_EQ(10, value.Hour);
        EXPECT_EQ(20, value.Minute);
        EXPECT_EQ(30, value.Second);
        EXPECT_EQ(c.Stored, value.Fraction);
        EXPECT_EQ(16, target.Wrapper.OutputLength);
        // The structure fills 16 bytes, and the check from offset 16 on shows that nothing was
        // written behind it.
        EXPECT_TRUE(target.Untouched(16));
        ExpectReported(c.Result, result.Get(), std::to_string(c.TargetPrecision));
    }
}

} // namespace
