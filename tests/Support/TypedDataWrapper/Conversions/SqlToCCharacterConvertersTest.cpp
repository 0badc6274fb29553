/*
 * Converts character text to fixed-size C targets and checks the reported result, the output
 * length and the buffer. One table pairs each target with a converter for narrow text and one for
 * wide text; tests either look up a target in it or walk all of it. Before a conversion into a
 * buffer, PointAt attaches that buffer to the target, and the checks count on it holding 0xAB
 * bytes from then on. A refused conversion therefore shows as a buffer full of 0xAB, and a write
 * past the value shows as a changed byte behind it.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterConverters.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/Support/TypedDataWrapper/Conversions/CharacterConversionTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::CharacterConversionTest;

namespace {

using RunFunction = ConversionResult* (*)(CharacterSource&, CDataWrapper&);

// One C target: its ODBC code and the narrow and wide classes that serve it.
struct TargetClasses
{
    // The key ClassesOf searches by; with a duplicate in the table, the first entry would win.
    TDWType m_target;
    int16_t m_cType;
    RunFunction m_narrow;
    RunFunction m_wide;
};

// Takes both functions from one tag, so the narrow and the wide side cannot differ in target. The
// ODBC code is a plain argument that nothing checks against the tag, so the two must be kept in
// step by hand.
template <TDWType TARGET> constexpr TargetClasses Classes(int16_t cType)
{
    return {TARGET, cType, &RunConverter<TDW_SQL_CHAR, TARGET>, &RunConverter<TDW_SQL_WCHAR, TARGET>};
}

// The tests for null sources and for text above Latin-1 walk this table, so a target added here is
// covered by them without further changes.
const TargetClasses TARGETS[] = {
    Classes<TDW_C_BIT>(SQL_C_BIT),
    Classes<TDW_C_STINYINT>(SQL_C_STINYINT),
    Classes<TDW_C_UTINYINT>(SQL_C_UTINYINT),
    Classes<TDW_C_SSHORT>(SQL_C_SSHORT),
    Classes<TDW_C_USHORT>(SQL_C_USHORT),
    Classes<TDW_C_SLONG>(SQL_C_SLONG),
    Classes<TDW_C_ULONG>(SQL_C_ULONG),
    Classes<TDW_C_SBIGINT>(SQL_C_SBIGINT),
    Classes<TDW_C_UBIGINT>(SQL_C_UBIGINT),
    Classes<TDW_C_FLOAT>(SQL_C_FLOAT),
    Classes<TDW_C_DOUBLE>(SQL_C_DOUBLE),
    Classes<TDW_C_NUMERIC>(SQL_C_NUMERIC),
    Classes<TDW_C_TYPE_DATE>(SQL_C_TYPE_DATE),
    Classes<TDW_C_TYPE_TIME>(SQL_C_TYPE_TIME),
    Classes<TDW_C_TYPE_TIMESTAMP>(SQL_C_TYPE_TIMESTAMP),
    Classes<TDW_C_GUID>(SQL_C_GUID),
};

const TargetClasses& ClassesOf(TDWType target)
{
    for (const TargetClasses& classes : TARGETS)
    {
        if (classes.m_target == target)
        {
            return classes;
        }
    }
    // Records a failure without leaving the function, which still has to return a valid reference.
    // The first entry serves for that, and the test goes on but is marked as failed.
    ADD_FAILURE() << "no classes for " << target;
    return TARGETS[0];
}

// Gives the bytes of the value as they lie in memory, in the host's byte order. The size follows
// T, so callers spell the type out where a literal would have another one: Bytes<uint8_t>(1) is
// one byte, a plain 1 would be an int.
template <typename T> std::string Bytes(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string DateBytes(int16_t year, uint16_t month, uint16_t day)
{
    return Bytes(CDateStruct{year, month, day});
}

std::string TimeBytes(uint16_t hour, uint16_t minute, uint16_t second)
{
    return Bytes(CTimeStruct{hour, minute, second});
}

// The fraction counts billionths of a second, so .1 is 100000000 and .123 is 123000000.
std::string TimestampBytes(int16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                           uint16_t second, uint32_t fraction)
{
    TDWTimestamp value;
    value.Year = year;
    value.Month = month;
    value.Day = day;
    value.Hour = hour;
    value.Minute = minute;
    value.Second = second;
    value.Fraction = fraction;
    return Bytes(value);
}

// The value is the number without its decimal point, and the sign is 1 for positive and 0 for
// negative. At scale 2, 123.45 is passed as sign 1 and 12345, and -0.5 as sign 0 and 50.
std::string NumericBytes(uint8_t precision, int8_t scale, uint8_t sign, uint64_t value)
{
    CNumericStruct numeric = {};
    numeric.Precision = precision;
    numeric.Scale = scale;
    numeric.Sign = sign;
    // Fills only the first eight bytes of the value; the others stay zero from the initializer
    // above.
    std::memcpy(numeric.Value, &value, sizeof(value));
    return Bytes(numeric);
}

// Mixes upper and lower case digits, so a match with GuidBytes also shows that case does not
// matter.
const std::string GUID_TEXT = "01234567-89ab-CDEF-0123-456789abcdef";

std::string GuidBytes()
{
    // The first three fields are numbers in host byte order, whereas the last eight bytes follow
    // the order of the text.
    CGuidStruct guid = {0x01234567u, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    return Bytes(guid);
}

// Larger than the largest value here, the 19-byte numeric, so that there are bytes behind each
// value to check.
constexpr size_t BUFFER_SIZE = 40;

// Runs the class of the target on narrow and on UTF-16LE text and checks
// both against one expectation. An empty expected byte string means the
// buffer is left untouched.
struct Case
{
    TDWType m_target;
    std::string m_text;
    Expected m_expected;
    std::string m_bytes;
    // The size of the target type, expected for refused text as well: "abc" to TDW_C_SLONG still
    // gives 4.
    int64_t m_outputLength;
};

void RunCase(const Case& c, bool wide)
{
    const TargetClasses& classes = ClassesOf(c.m_target);
    const std::string context =
        std::string(wide ? "wide" : "narrow") + " to " + std::to_string(c.m_target) + " '" + c.m_text + "'";
    CharacterSource source(wide);
    // Turns each char into one UTF-16 unit, which is right only for ASCII, so the texts of the
    // cases must stay within it.
    std::u16string text16(c.m_text.begin(), c.m_text.end());
    source.SetBytes(wide ? Utf16Le(text16) : c.m_text);
    CDataWrapper target(classes.m_cType);
    // Two decimals make "123.456" store 12345 and report a fractional truncation.
    if (TDW_C_NUMERIC == c.m_target)
    {
        target.Metadata->m_precision = 10;
        target.Metadata->m_scale = 2;
    }
    // Three fraction digits cut 12.123456 seconds to 123000000 billionths, while a fraction of .1
    // passes whole.
    if (TDW_C_TYPE_TIMESTAMP == c.m_target)
    {
        target.Metadata->m_precision = 3;
    }
    char buffer[BUFFER_SIZE];
    PointAt(target, buffer, BUFFER_SIZE);
    ExpectResult((wide ? classes.m_wide : classes.m_narrow)(source, target), c.m_expected, context);
    // Refused text must not be mistaken for a null value.
    EXPECT_FALSE(target.IsNull) << context;
    EXPECT_EQ(c.m_outputLength, target.OutputLength) << context;
    const std::string untouched(BUFFER_SIZE, '\xAB');
    // With no expected bytes the whole buffer is compared with the marker, and the check of the
    // remainder below then compares two empty strings.
    const std::string& expected = c.m_bytes.empty() ? untouched : c.m_bytes;
    EXPECT_EQ(expected, std::string(buffer, expected.size())) << context;
    EXPECT_EQ(untouched.substr(expected.size()),
              std::string(buffer + expected.size(), BUFFER_SIZE - expected.size()))
        << context << ": bytes past the value";
}

} // namespace

// In these rows OutOfRange carries 0 for a value above the range, 1 for one below it and 2 for
// NaN. A lost fraction is no failure: the cut value is stored and reported, so "-32768.9" still
// fits TDW_C_SSHORT as -32768. A double too small to hold, such as 1e-320, becomes a clean 0, but
// 1e400 is refused. Blanks around numbers are accepted; before an escape clause they are accepted
// for a time and refused for a date.
TEST(SqlToCCharacterConvertersTest, NarrowAndWideTextIntoEveryTarget)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {TDW_C_SLONG, " 42 ", CLEAN, Bytes<int32_t>(42), 4},
        {TDW_C_SLONG, "4.5", FractionalTrunc(1), Bytes<int32_t>(4), 4},
        {TDW_C_SLONG, "-4.5", FractionalTrunc(0), Bytes<int32_t>(-4), 4},
        {TDW_C_SLONG, "abc", INVALID, "", 4},
        {TDW_C_ULONG, "4294967295", CLEAN, Bytes<uint32_t>(4294967295u), 4},
        {TDW_C_UTINYINT, "300", OutOfRange(0), "", 1},
        {TDW_C_STINYINT, "-128", CLEAN, Bytes<int8_t>(-128), 1},
        {TDW_C_SSHORT, "-32768.9", FractionalTrunc(0), Bytes<int16_t>(-32768), 2},
        {TDW_C_USHORT, "-1", OutOfRange(1), "", 2},
        {TDW_C_SBIGINT, "inf", OutOfRange(0), "", 8},
        {TDW_C_SBIGINT, "-INF", OutOfRange(1), "", 8},
        {TDW_C_SBIGINT, "nan", OutOfRange(2), "", 8},
        {TDW_C_SBIGINT, "in", INVALID, "", 8},
        {TDW_C_UBIGINT, "18446744073709551615", CLEAN, Bytes<uint64_t>(UINT64_MAX), 8},
        {TDW_C_DOUBLE, "-INFINITY", CLEAN, Bytes(-inf), 8},
        {TDW_C_DOUBLE, "1e400", OutOfRange(0), "", 8},
        {TDW_C_DOUBLE, "1e-320", CLEAN, Bytes(0.0), 8},
        {TDW_C_DOUBLE, "", INVALID, "", 8},
        {TDW_C_FLOAT, " 1.5 ", CLEAN, Bytes(1.5f), 4},
        {TDW_C_FLOAT, "1e39", OutOfRange(0), "", 4},
        {TDW_C_BIT, "0.5", FractionalTrunc(0), Bytes<uint8_t>(0), 1},
        {TDW_C_BIT, "1.5", FractionalTrunc(1), Bytes<uint8_t>(1), 1},
        {TDW_C_BIT, "2", OutOfRange(0), "", 1},
        {TDW_C_BIT, "", INVALID, "", 1}, // blank text is no value: 22018
        {TDW_C_NUMERIC, "123.456", FractionalTrunc(1), NumericBytes(10, 2, 1, 12345), 19},
        {TDW_C_NUMERIC, "-0.5", CLEAN, NumericBytes(10, 2, 0, 50), 19},
        {TDW_C_NUMERIC, "x", INVALID, "", 19},
        {TDW_C_TYPE_DATE, "2016-02-29", CLEAN, DateBytes(2016, 2, 29), 6},
        {TDW_C_TYPE_DATE, "{d '2016-02-29'}", CLEAN, DateBytes(2016, 2, 29), 6},
        {TDW_C_TYPE_DATE, "2016-02-29 10:00:00", FractionalTrunc(1), DateBytes(2016, 2, 29), 6},
        {TDW_C_TYPE_DATE, "2015-02-29", INVALID, "", 6},
        {TDW_C_TYPE_DATE, "{ab", INVALID, "", 6},
        {TDW_C_TYPE_DATE, "10:00:00", INVALID, "", 6},
        {TDW_C_TYPE_DATE, " {d '2016-02-29'}", INVALID, "", 6},
        {TDW_C_TYPE_TIME, "23:59:61", CLEAN, TimeBytes(23, 59, 61), 6},
        {TDW_C_TYPE_TIME, " {t '01:02:03'} ", CLEAN, TimeBytes(1, 2, 3), 6},
        {TDW_C_TYPE_TIME, "12:00:00.5", FractionalTrunc(1), TimeBytes(12, 0, 0), 6},
        {TDW_C_TYPE_TIME, "24:00:00", INVALID, "", 6},
        {TDW_C_TYPE_TIME, "2016-02-29", INVALID, "", 6},
        {TDW_C_TYPE_TIMESTAMP, "2016-02-29 10:11:12.123456", FractionalTrunc(1),
         TimestampBytes(2016, 2, 29, 10, 11, 12, 123000000), 16},
        {TDW_C_TYPE_TIMESTAMP, "{ts '2016-02-29 10:11:12.1'}", CLEAN,
         TimestampBytes(2016, 2, 29, 10, 11, 12, 100000000), 16},
        {TDW_C_TYPE_TIMESTAMP, "  ", INVALID, "", 16},
        {TDW_C_TYPE_TIMESTAMP, "2016-13-01", INVALID, "", 16},
        {TDW_C_GUID, GUID_TEXT, CLEAN, GuidBytes(), 16},
        {TDW_C_GUID, " {" + GUID_TEXT + "} ", CLEAN, GuidBytes(), 16},
        {TDW_C_GUID, "{guid '" + GUID_TEXT + "'}", CLEAN, GuidBytes(), 16},
        {TDW_C_GUID, GUID_TEXT.substr(1), INVALID, "", 16},
        {TDW_C_GUID, "not a guid", INVALID, "", 16},
    };
    // Each row runs once as narrow and once as wide text, with the same expectation for both.
    for (const Case& c : cases)
    {
        RunCase(c, false);
        RunCase(c, true);
    }
}

TEST(SqlToCCharacterConvertersTest, TimestampOfATimeTakesTodaysDate)
{
    CharacterSource source(false);
    source.SetBytes("10:11:12");
    CDataWrapper target(SQL_C_TYPE_TIMESTAMP);
    char buffer[16];
    PointAt(target, buffer, sizeof(buffer));
    const time_t now = time(nullptr);
    struct tm local = {};
    // The date is expected in local time, not UTC.
    localtime_r(&now, &local);
    ExpectResult((RunConverter<TDW_SQL_CHAR, TDW_C_TYPE_TIMESTAMP>(source, target)), CLEAN, "time alone");
    TDWTimestamp stored;
    // Copied out because a char array need not be aligned for the record.
    std::memcpy(&stored, buffer, sizeof(stored));
    // tm_year counts from 1900.
    EXPECT_EQ(local.tm_year + 1900, stored.Year);
    EXPECT_EQ(local.tm_mday, stored.Day);
    EXPECT_EQ(10, stored.Hour);
}

// U+0100 is the first code point above Latin-1, and its low byte is zero. The digit in front of it
// makes sure that a converter which stopped there or kept only low bytes, and so took the text for
// a 1, would be caught.
TEST(SqlToCCharacterConvertersTest, WideTextAboveLatin1IsRefusedByEveryClass)
{
    for (const TargetClasses& classes : TARGETS)
    {
        CharacterSource source(true);
        source.SetBytes(Utf16Le(u"1\u0100"));
        CDataWrapper target(classes.m_cType);
        char buffer[BUFFER_SIZE];
        PointAt(target, buffer, BUFFER_SIZE);
        const std::string context = "target " + std::to_string(classes.m_target);
        ExpectResult(classes.m_wide(source, target), INVALID, context);
        // The length is written even though the text is refused, and it must equal the size the
        // metadata gives for the target.
        EXPECT_EQ(target.Metadata->GetEffectiveOctetLength(), target.OutputLength) << context;
        EXPECT_EQ(std::string(BUFFER_SIZE, '\xAB'), std::string(buffer, BUFFER_SIZE)) << context;
    }
}

TEST(SqlToCCharacterConvertersTest, WideSourcesInOtherEncodings)
{
    const struct
    {
        EncodingType m_encoding;
        // Raw source bytes with an explicit length, since they contain zeros. The literals are
        // split so that a digit after \0 is not read as part of an octal escape. The last row's
        // second unit is 0x00010032: its low half alone would be the digit 2, so dropping the high
        // half would wrongly give 42.
        std::string m_bytes;
        Expected m_expected;
    } cases[] = {
        {ENC_UTF8, "42", CLEAN},
        {ENC_UTF8, "4\xc3\xa9", INVALID},
        {ENC_UTF16_BE,
         std::string("\0"
                     "4\0"
                     "2",
                     4),
         CLEAN},
        {ENC_UTF32_LE,
         std::string("4\0\0\0"
                     "2\0\0\0",
                     8),
         CLEAN},
        {ENC_UTF32_BE,
         std::string("\0\0\0"
                     "4\0\0\0"
                     "2",
                     8),
         CLEAN},
        {ENC_UTF32_LE,
         std::string("4\0\0\0"
                     "2\0\1\0",
                     8),
         INVALID},
    };
    for (const auto& c : cases)
    {
        CharacterSource source(true, c.m_encoding);
        source.SetBytes(c.m_bytes);
        CDataWrapper target(SQL_C_SLONG);
        int32_t value = 0;
        PointAt(target, &value, sizeof(value));
        const std::string context = "encoding " + std::to_string(c.m_encoding);
        ExpectResult((RunConverter<TDW_SQL_WCHAR, TDW_C_SLONG>(source, target)), c.m_expected, context);
        EXPECT_EQ(4, target.OutputLength) << context;
        // A null Key stands for a clean conversion; for refused text the value is not compared.
        if (nullptr == c.m_expected.Key)
        {
            EXPECT_EQ(42, value) << context;
        }
    }
}

TEST(SqlToCCharacterConvertersTest, NullSourceSetsOnlyTheNullFlag)
{
    for (const TargetClasses& classes : TARGETS)
    {
        for (bool wide : {false, true})
        {
            CharacterSource source(wide);
            // The text stays a valid 1 under the null flag, so a converter that ignored the flag
            // would write a value and fail the checks below.
            source.SetBytes("1").SetNull();
            CDataWrapper target(classes.m_cType);
            char buffer[BUFFER_SIZE];
            PointAt(target, buffer, BUFFER_SIZE);
            const std::string context = "target " + std::to_string(classes.m_target);
            ExpectResult((wide ? classes.m_wide : classes.m_narrow)(source, target), CLEAN, context);
            EXPECT_TRUE(target.IsNull) << context;
            // The length keeps the -99 it had before the run, unlike refused text, for which the
            // length is written.
            EXPECT_EQ(-99, target.OutputLength) << context;
            EXPECT_EQ(std::string(BUFFER_SIZE, '\xAB'), std::string(buffer, BUFFER_SIZE)) << context;
        }
    }
}

// The NUMERIC row uses the precision and scale a new wrapper starts with, since only RunCase sets
// its own.
TEST(SqlToCCharacterConvertersTest, NoBufferRunsEveryCheckAndWritesTheLength)
{
    const struct
    {
        TDWType m_target;
        std::string m_text;
        Expected m_expected;
        int64_t m_outputLength;
    } cases[] = {
        {TDW_C_SLONG, "abc", INVALID, 4},
        {TDW_C_SLONG, "4.5", FractionalTrunc(1), 4},
        {TDW_C_TYPE_DATE, "2016-02-29", CLEAN, 6},
        {TDW_C_DOUBLE, "1e400", OutOfRange(0), 8},
        {TDW_C_NUMERIC, "1.005", FractionalTrunc(1), 19},
        {TDW_C_GUID, GUID_TEXT, CLEAN, 16},
        {TDW_C_BIT, "1", CLEAN, 1},
    };
    for (const auto& c : cases)
    {
        const TargetClasses& classes = ClassesOf(c.m_target);
        CharacterSource source(false);
        source.SetBytes(c.m_text);
        CDataWrapper target(classes.m_cType);
        // PointAt is left out here, so the target has neither the flag nor an address, and any
        // attempt to store the value would go through a null pointer.
        target.HasBuffer = false;
        target.Data = nullptr;
        ExpectResult(classes.m_narrow(source, target), c.m_expected, c.m_text);
        EXPECT_EQ(c.m_outputLength, target.OutputLength) << c.m_text;
    }
}

TEST(SqlToCCharacterConvertersTest, UnalignedTargetAtAnOffset)
{
    CharacterSource source(false);
    source.SetBytes("2016-02-29 10:11:12");
    CDataWrapper target(SQL_C_TYPE_TIMESTAMP);
    char buffer[BUFFER_SIZE];
    PointAt(target, buffer, BUFFER_SIZE);
    // The value must start at Data plus this offset and take bytes 3 to 18. An odd offset rules
    // out storing it through an aligned record pointer when the buffer itself is aligned.
    target.DataOffset = 3;
    ExpectResult((RunConverter<TDW_SQL_CHAR, TDW_C_TYPE_TIMESTAMP>(source, target)), CLEAN, "offset 3");
    EXPECT_EQ(TimestampBytes(2016, 2, 29, 10, 11, 12, 0), std::string(buffer + 3, 16));
    // The bytes in front of the offset must keep the marker.
    EXPECT_EQ(std::string(3, '\xAB'), std::string(buffer, 3));
}
