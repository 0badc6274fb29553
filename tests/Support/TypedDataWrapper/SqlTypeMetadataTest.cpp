/*
 * Checks the metadata that a factory builds for ODBC SQL type codes. A fixture sets two database
 * encodings on the factory and offers a helper that asks the installed factory instance for new
 * metadata, so encodings and instance are static state shared by the tests. One table-driven test
 * compares the defaults of a long list of codes; the rest change metadata through its setters or
 * fields and check sizes, limits, equality, copying and resetting to another type. Encodings must
 * be set before metadata is made, because the values in force are taken at that moment. A test
 * that installs its own factory has to remove it again.
 */
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/BadTypeMetadataException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {
namespace {

// The narrow and wide encodings differ on purpose: if they were the same, a type that took the
// wrong one of the two would still pass the encoding checks.
constexpr EncodingType CHAR_ENCODING = ENC_LATIN1;
constexpr EncodingType WCHAR_ENCODING = ENC_UTF16_LE;

// Sets the database encodings for a test and puts back the defaults after it.
class SqlTypeMetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test body, so metadata made there already carries these two encodings.
        SqlTypeMetadataFactory::SetDatabaseCharEncoding(CHAR_ENCODING);
        SqlTypeMetadataFactory::SetDatabaseWCharEncoding(WCHAR_ENCODING);
    }

    void TearDown() override
    {
        // The setters are static, so without this the values would stay in force for whatever test
        // runs next in the same process.
        SqlTypeMetadataFactory::SetDatabaseCharEncoding(0);
        SqlTypeMetadataFactory::SetDatabaseWCharEncoding(0);
    }

    // Goes through GetInstance() rather than a factory of its own, so a factory installed with
    // SetInstance() also serves the calls made here. The returned pointer owns the metadata.
    static AutoPtr<SqlTypeMetadata> Make(int16_t sqlType, bool isUnsigned = false, int32_t attached = 0)
    {
        return SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, attached);
    }
};

// One row per type: what new metadata of the code holds. Sizes not written by
// the set-up are 0 in new metadata.
struct ExpectedType
{
    // GetSqlType() must give this code back unchanged, even where an older code shares its id with
    // a newer one: SQL_DATE and SQL_TYPE_DATE both expect TDW_SQL_TYPE_DATE but keep their own
    // codes.
    int16_t m_code;
    // The signedness asked for, which only the integer types follow. SQL_REAL is asked for as
    // unsigned and still expects m_isUnsigned false, while SQL_CHAR is asked for as signed and
    // expects true.
    bool m_unsigned;
    TDWType m_id;
    const char16_t* m_typeName;
    // Differs from m_typeName for the integers other than BIT, where it also tells the signedness:
    // INTEGER becomes SINTEGER or UINTEGER.
    const char16_t* m_localTypeName;
    const char16_t* m_createParams;
    const char16_t* m_prefix;
    const char16_t* m_suffix;
    // For exact numerics this is the precision plus 2, so the default precision 38 gives 40. It is
    // 0 for character and binary types, whose size depends on a length not yet set.
    int64_t m_octetLength;
    int32_t m_columnSize;
    // Counts the sign where there is one: a signed INTEGER has 10 digits and a display size of 11,
    // an unsigned one has 10 for both.
    int32_t m_displaySize;
    // The meaning follows the type: decimal digits for exact numerics and integers, bits for
    // approximate numerics (24 for REAL, 53 for DOUBLE), and digits of fractional seconds for
    // timestamps and intervals that end in seconds, 6 by default.
    int16_t m_precision;
    // Shares one field with the leading precision of intervals, which is why the interval rows
    // hold 2 here.
    int64_t m_length;
    // Base in which the precision counts: 10 for exact numerics and integers, 2 for approximate
    // numerics, 0 where a radix has no meaning.
    int32_t m_radix;
    // True for the non-numeric types too, not just for unsigned integers; it is false for exact
    // and approximate numerics and for signed integers.
    bool m_isUnsigned;
    bool m_wide;
    // Equals the type code except for datetime and interval types, which collapse to 9 and 10 and
    // are told apart by m_intervalCode. SQL_TYPE_TIME, for instance, expects 9 here with subcode
    // 2.
    int16_t m_verbose;
    // Subcode within the verbose type, 0 for other types. The same number can occur in both
    // groups: 3 is a timestamp under verbose type 9 and a day interval under 10, so it has to be
    // read together with m_verbose.
    int16_t m_intervalCode;
    const char* m_flags; // A approx, B binary, C character, D datetime, E exact, I integer, V interval, L
                         // long, T time or timestamp, W wide
};

// clang-format off
const ExpectedType EXPECTED_TYPES[] = {
    { SQL_CHAR, false, TDW_SQL_CHAR, u"CHAR", u"CHAR", u"length", u"'", u"'", 0, 0, 0, 1, 1, 0, true, false, 1, 0, "C" },
    { SQL_VARCHAR, false, TDW_SQL_VARCHAR, u"VARCHAR", u"VARCHAR", u"length", u"'", u"'", 0, 0, 0, 1, 1, 0, true, false, 12, 0, "C" },
    { SQL_LONGVARCHAR, false, TDW_SQL_LONGVARCHAR, u"LONGVARCHAR", u"LONGVARCHAR", u"length", u"'", u"'", 0, 0, 0, 1, 1, 0, true, false, -1, 0, "CL" },
    { SQL_WCHAR, false, TDW_SQL_WCHAR, u"WCHAR", u"WCHAR", u"max length", u"'", u"'", 0, 0, 0, 0, 0, 0, true, true, -8, 0, "W" },
    { SQL_WVARCHAR, false, TDW_SQL_WVARCHAR, u"WVARCHAR", u"WVARCHAR", u"length", u"'", u"'", 0, 0, 0, 0, 0, 0, true, true, -9, 0, "W" },
    { SQL_WLONGVARCHAR, false, TDW_SQL_WLONGVARCHAR, u"WLONGVARCHAR", u"WLONGVARCHAR", u"length", u"'", u"'", 0, 0, 0, 0, 0, 0, true, true, -10, 0, "WL" },
    { SQL_BIT, false, TDW_SQL_BIT, u"BIT", u"BIT", u"", u"", u"", 1, 1, 1, 1, 1, 0, true, false, -7, 0, "" },
    { SQL_BINARY, false, TDW_SQL_BINARY, u"BINARY", u"BINARY", u"length", u"0x", u"", 0, 0, 0, 1, 1, 0, true, false, -2, 0, "B" },
    { SQL_VARBINARY, false, TDW_SQL_VARBINARY, u"VARBINARY", u"VARBINARY", u"length", u"0x", u"", 0, 0, 0, 1, 1, 0, true, false, -3, 0, "B" },
    { SQL_LONGVARBINARY, false, TDW_SQL_LONGVARBINARY, u"LONGVARBINARY", u"LONGVARBINARY", u"length", u"0x", u"", 0, 0, 0, 1, 1, 0, true, false, -4, 0, "BL" },
    { SQL_NUMERIC, false, TDW_SQL_NUMERIC, u"NUMERIC", u"NUMERIC", u"precision,scale", u"", u"", 40, 0, 0, 38, 38, 10, false, false, 2, 0, "E" },
    { SQL_DECIMAL, true, TDW_SQL_DECIMAL, u"DECIMAL", u"DECIMAL", u"precision,scale", u"", u"", 40, 0, 0, 38, 38, 10, false, false, 3, 0, "E" },
    { SQL_TINYINT, false, TDW_SQL_STINYINT, u"TINYINT", u"STINYINT", u"", u"", u"", 1, 3, 4, 3, 3, 10, false, false, -6, 0, "I" },
    { SQL_TINYINT, true, TDW_SQL_UTINYINT, u"TINYINT", u"UTINYINT", u"", u"", u"", 1, 3, 3, 3, 3, 10, true, false, -6, 0, "I" },
    { SQL_SMALLINT, false, TDW_SQL_SSMALLINT, u"SMALLINT", u"SSMALLINT", u"", u"", u"", 2, 5, 6, 5, 5, 10, false, false, 5, 0, "I" },
    { SQL_SMALLINT, true, TDW_SQL_USMALLINT, u"SMALLINT", u"USMALLINT", u"", u"", u"", 2, 5, 5, 5, 5, 10, true, false, 5, 0, "I" },
    { SQL_INTEGER, false, TDW_SQL_SINTEGER, u"INTEGER", u"SINTEGER", u"", u"", u"", 4, 10, 11, 10, 10, 10, false, false, 4, 0, "I" },
    { SQL_INTEGER, true, TDW_SQL_UINTEGER, u"INTEGER", u"UINTEGER", u"", u"", u"", 4, 10, 10, 10, 10, 10, true, false, 4, 0, "I" },
    // Transfer octet length 8, as every 64-bit integer.
    { SQL_BIGINT, false, TDW_SQL_SBIGINT, u"BIGINT", u"SBIGINT", u"", u"", u"", 8, 19, 20, 19, 19, 10, false, false, -5, 0, "I" },
    { SQL_BIGINT, true, TDW_SQL_UBIGINT, u"BIGINT", u"UBIGINT", u"", u"", u"", 8, 20, 20, 20, 19, 10, true, false, -5, 0, "I" },
    { SQL_REAL, true, TDW_SQL_REAL, u"REAL", u"REAL", u"", u"", u"", 4, 7, 14, 24, 14, 2, false, false, 7, 0, "A" },
    { SQL_FLOAT, false, TDW_SQL_FLOAT, u"FLOAT", u"FLOAT", u"", u"", u"", 8, 15, 24, 53, 24, 2, false, false, 6, 0, "A" },
    { SQL_DOUBLE, false, TDW_SQL_DOUBLE, u"DOUBLE", u"DOUBLE", u"", u"", u"", 8, 15, 24, 53, 24, 2, false, false, 8, 0, "A" },
    { SQL_DATE, false, TDW_SQL_TYPE_DATE, u"DATE", u"DATE", u"", u"'", u"'", 6, 10, 10, 0, 10, 0, true, false, 9, 1, "D" },
    { SQL_TYPE_DATE, false, TDW_SQL_TYPE_DATE, u"TYPE_DATE", u"TYPE_DATE", u"", u"'", u"'", 6, 10, 10, 0, 10, 0, true, false, 9, 1, "D" },
    { SQL_TIME, false, TDW_SQL_TYPE_TIME, u"TIME", u"TIME", u"", u"'", u"'", 6, 8, 8, 0, 8, 0, true, false, 9, 2, "DT" },
    { SQL_TYPE_TIME, false, TDW_SQL_TYPE_TIME, u"TYPE_TIME", u"TYPE_TIME", u"", u"'", u"'", 6, 8, 8, 0, 8, 0, true, false, 9, 2, "DT" },
    { SQL_TIMESTAMP, false, TDW_SQL_TYPE_TIMESTAMP, u"TIMESTAMP", u"TIMESTAMP", u"", u"'", u"'", 16, 26, 26, 6, 26, 0, true, false, 9, 3, "DT" },
    { SQL_TYPE_TIMESTAMP, false, TDW_SQL_TYPE_TIMESTAMP, u"TYPE_TIMESTAMP", u"TYPE_TIMESTAMP", u"", u"'", u"'", 16, 26, 26, 6, 26, 0, true, false, 9, 3, "DT" },
    { SQL_GUID, false, TDW_SQL_GUID, u"GUID", u"GUID", u"", u"", u"", 16, 36, 36, 16, 36, 0, true, false, -11, 0, "" },
    { 0, false, TDW_SQL_NOTYPE, u"", u"", u"", u"", u"", 0, 0, 0, 1, 1, 0, true, false, 0, 0, "" },
    { SQL_INTERVAL_YEAR, false, TDW_SQL_INTERVAL_YEAR, u"INTERVAL_YEAR", u"INTERVAL_YEAR", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 1, "V" },
    { SQL_INTERVAL_MONTH, false, TDW_SQL_INTERVAL_MONTH, u"INTERVAL_MONTH", u"INTERVAL_MONTH", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 2, "V" },
    { SQL_INTERVAL_DAY, false, TDW_SQL_INTERVAL_DAY, u"INTERVAL_DAY", u"INTERVAL_DAY", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 3, "V" },
    { SQL_INTERVAL_HOUR, false, TDW_SQL_INTERVAL_HOUR, u"INTERVAL_HOUR", u"INTERVAL_HOUR", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 4, "V" },
    { SQL_INTERVAL_MINUTE, false, TDW_SQL_INTERVAL_MINUTE, u"INTERVAL_MINUTE", u"INTERVAL_MINUTE", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 5, "V" },
    { SQL_INTERVAL_SECOND, false, TDW_SQL_INTERVAL_SECOND, u"INTERVAL_SECOND", u"INTERVAL_SECOND", u"precision", u"", u"", 34, 0, 0, 6, 2, 0, true, false, 10, 6, "V" },
    { SQL_INTERVAL_YEAR_TO_MONTH, false, TDW_SQL_INTERVAL_YEAR_TO_MONTH, u"INTERVAL_YEAR_TO_MONTH", u"INTERVAL_YEAR_TO_MONTH", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 7, "V" },
    { SQL_INTERVAL_DAY_TO_HOUR, false, TDW_SQL_INTERVAL_DAY_TO_HOUR, u"INTERVAL_DAY_TO_HOUR", u"INTERVAL_DAY_TO_HOUR", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 8, "V" },
    { SQL_INTERVAL_DAY_TO_MINUTE, false, TDW_SQL_INTERVAL_DAY_TO_MINUTE, u"INTERVAL_DAY_TO_MINUTE", u"INTERVAL_DAY_TO_MINUTE", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 9, "V" },
    { SQL_INTERVAL_DAY_TO_SECOND, false, TDW_SQL_INTERVAL_DAY_TO_SECOND, u"INTERVAL_DAY_TO_SECOND", u"INTERVAL_DAY_TO_SECOND", u"precision", u"", u"", 34, 0, 0, 6, 2, 0, true, false, 10, 10, "V" },
    { SQL_INTERVAL_HOUR_TO_MINUTE, false, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, u"INTERVAL_HOUR_TO_MINUTE", u"INTERVAL_HOUR_TO_MINUTE", u"precision", u"", u"", 34, 0, 0, 0, 2, 0, true, false, 10, 11, "V" },
    { SQL_INTERVAL_HOUR_TO_SECOND, false, TDW_SQL_INTERVAL_HOUR_TO_SECOND, u"INTERVAL_HOUR_TO_SECOND", u"INTERVAL_HOUR_TO_SECOND", u"precision", u"", u"", 34, 0, 0, 6, 2, 0, true, false, 10, 12, "V" },
    { SQL_INTERVAL_MINUTE_TO_SECOND, false, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, u"INTERVAL_MINUTE_TO_SECOND", u"INTERVAL_MINUTE_TO_SECOND", u"precision", u"", u"", 34, 0, 0, 6, 2, 0, true, false, 10, 13, "V" },
};
// clang-format on

bool Has(const char* flags, char c)
{
    // An empty flag string, as for BIT, GUID and no type, gives false for every letter. A NUL
    // character must not be passed, since strchr finds the terminator and would report a match.
    return nullptr != std::strchr(flags, c);
}

// Runs all rows through the same checks, with EXPECT rather than ASSERT, so one wrong field does
// not hide the others or the rows that follow.
TEST_F(SqlTypeMetadataTest, DefaultsOfEveryType)
{
    for (const ExpectedType& e : EXPECTED_TYPES)
    {
        // Adds the code and signedness to any failure in this pass of the loop; without it a
        // failure would not tell which row it came from.
        SCOPED_TRACE(::testing::Message() << "code " << e.m_code << (e.m_unsigned ? " unsigned" : ""));
        // Asks for an attached buffer on every row, so the check further down can tell types that
        // keep the mark from types that drop it to 0.
        AutoPtr<SqlTypeMetadata> m = Make(e.m_code, e.m_unsigned, 1);
        EXPECT_EQ(e.m_id, m->GetTDWType());
        EXPECT_EQ(e.m_code, m->GetSqlType());
        // Both sides become string objects, so the texts are compared and not the addresses of the
        // literals.
        EXPECT_EQ(std::u16string(e.m_typeName), m->GetTypeName().ToStdWString());
        // An empty name must still be non-null. The row with code 0 shows the difference: its name
        // is empty text, not a null string.
        EXPECT_FALSE(m->m_typeName.IsNull());
        EXPECT_EQ(std::u16string(e.m_localTypeName), m->m_localTypeName.ToStdWString());
        EXPECT_EQ(std::u16string(e.m_createParams), m->m_createParams.ToStdWString());
        EXPECT_EQ(std::u16string(e.m_prefix), m->m_literalPrefix.ToStdWString());
        EXPECT_EQ(std::u16string(e.m_suffix), m->m_literalSuffix.ToStdWString());
        // Same rule for the prefix: INTEGER has no prefix and must return empty text instead of
        // null.
        EXPECT_FALSE(m->m_literalPrefix.IsNull());
        EXPECT_EQ(e.m_octetLength, m->m_octetLength);
        EXPECT_EQ(e.m_columnSize, m->m_columnSize);
        EXPECT_EQ(e.m_displaySize, m->m_displaySize);
        EXPECT_EQ(e.m_precision, m->m_precision);
        EXPECT_EQ(0, m->m_scale);
        EXPECT_EQ(e.m_length, m->m_lengthOrIntervalPrecision);
        EXPECT_EQ(e.m_radix, m->m_numPrecRadix);
        EXPECT_EQ(e.m_isUnsigned, m->m_isUnsigned);
        EXPECT_EQ(e.m_wide ? WCHAR_ENCODING : CHAR_ENCODING, m->m_encoding);
        EXPECT_EQ(e.m_wide, m->m_hasWideEncoding);
        EXPECT_EQ(e.m_verbose, m->m_verboseType);
        EXPECT_EQ(e.m_intervalCode, m->m_intervalCode);
        EXPECT_EQ(0, m->m_customTypeCode);
        EXPECT_EQ(1, m->m_driverColumnAttribute);
        EXPECT_FALSE(m->m_isFixedPrecScale);
        EXPECT_EQ(Has(e.m_flags, 'A'), m->m_isApproximateNumeric);
        EXPECT_EQ(Has(e.m_flags, 'B'), m->m_isBinary);
        EXPECT_EQ(Has(e.m_flags, 'C'), m->m_isCharacter);
        EXPECT_EQ(Has(e.m_flags, 'D'), m->m_isDatetime);
        EXPECT_EQ(Has(e.m_flags, 'E'), m->m_isExactNumeric);
        EXPECT_EQ(Has(e.m_flags, 'I'), m->m_isInteger);
        EXPECT_EQ(Has(e.m_flags, 'V'), m->m_isInterval);
        EXPECT_EQ(Has(e.m_flags, 'L'), m->m_isLong);
        EXPECT_EQ(Has(e.m_flags, 'T'), m->m_isTimeOrTimestamp);
        EXPECT_EQ(Has(e.m_flags, 'W'), m->m_isWideCharacter);
        // The three groups whose values may need a separate buffer. The mark of 1 passed to Make()
        // survives for VARCHAR, WCHAR and BINARY and turns to 0 for INTEGER or a date.
        const bool characterOrBinary = Has(e.m_flags, 'B') || Has(e.m_flags, 'C') || Has(e.m_flags, 'W');
        EXPECT_EQ(characterOrBinary ? 1 : 0, m->m_usesAttachedBuffer);
        // Integers and plain dates are left out although they have a precision field:
        // SQL_TYPE_DATE has only the flag D and expects false, SQL_TYPE_TIME has D and T and
        // expects true.
        EXPECT_EQ(Has(e.m_flags, 'A') || Has(e.m_flags, 'E') || Has(e.m_flags, 'T') || Has(e.m_flags, 'V'),
                  m->m_hasPrecision);
        // Defaults have to pass validation as they are, before any setter is called.
        EXPECT_NO_THROW(m->Validate());
    }
}

TEST_F(SqlTypeMetadataTest, UnknownCodeRaisesTypeNotSupported)
{
    // Several values sit next to known codes to catch a range check that is off by one: -12 is
    // just below SQL_GUID (-11), and 100 and 114 enclose the interval codes 101 to 113.
    for (const int16_t code : {14, -12, 100, 114, 0x4000})
    {
        try
        {
            Make(code);
            // Reached only if nothing was thrown; without it a code that is wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << code;
        }
        catch (const SupportException& e)
        {
            EXPECT_EQ(u"SQLTypeNotSupported", e.GetMessageKey().ToStdWString());
            // ASSERT leaves the test here if the count is wrong, which keeps the indexing below
            // within bounds.
            ASSERT_EQ(2u, e.GetMessageParameters().size());
            EXPECT_EQ(u"UNKNOWN", e.GetMessageParameters()[0].ToStdWString());
            // The code is reported in decimal, so 0x4000 appears as 16384.
            EXPECT_EQ(std::to_string(code), e.GetMessageParameters()[1].ToUtf8String());
        }
    }
}

// Each case sets length and precision on new metadata, then asks for both sizes with the same
// argument.
TEST_F(SqlTypeMetadataTest, ColumnAndDisplaySizes)
{
    const struct
    {
        int16_t m_code;
        int64_t m_length; // leading precision for intervals
        int16_t m_precision;
        // Length given by the caller. Character and binary types use it in place of their own:
        // VARCHAR with length 1 and argument 30 expects 30. Other types ignore it, so INTEGER with
        // 99 still expects 10.
        uint32_t m_argument;
        // For intervals this is the leading precision plus the fixed fields, plus a point and the
        // fraction if there is one. DAY_TO_SECOND with 2 and 6 gives 2 + 9 for " hh:mm:ss" = 11,
        // then 1 + 6 more = 18. A timestamp of precision 3 gives 19 + 1 + 3 = 23.
        uint64_t m_columnSize;
        // Binary values take two hex digits a byte, so 30 gives 60; DECIMAL of precision 12 adds
        // sign and point for 14. Intervals add 1 for the sign, but those ending in seconds add 2
        // when the precision is 0: DAY_TO_SECOND goes from 11 to 13.
        uint64_t m_displaySize;
    } cases[] = {
        {SQL_VARCHAR, 1, 1, 30, 30, 30},
        {SQL_WCHAR, 0, 0, 7, 7, 7},
        {SQL_VARBINARY, 1, 1, 30, 30, 60},
        {SQL_DECIMAL, 38, 12, 0, 12, 14},
        {SQL_TYPE_TIMESTAMP, 26, 0, 0, 19, 19},
        {SQL_TYPE_TIMESTAMP, 26, 3, 0, 23, 23},
        {SQL_TIMESTAMP, 26, 9, 0, 29, 29},
        {SQL_TYPE_TIME, 8, 0, 0, 8, 8},
        {SQL_TYPE_TIME, 8, 3, 0, 12, 12},
        {SQL_INTERVAL_YEAR, 4, 0, 0, 4, 5},
        {SQL_INTERVAL_MINUTE, 2, 0, 0, 2, 3},
        {SQL_INTERVAL_SECOND, 2, 0, 0, 2, 4},
        {SQL_INTERVAL_SECOND, 2, 6, 0, 9, 10},
        {SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, 0, 5, 6},
        {SQL_INTERVAL_DAY_TO_HOUR, 3, 0, 0, 6, 7},
        {SQL_INTERVAL_HOUR_TO_MINUTE, 2, 0, 0, 5, 6},
        {SQL_INTERVAL_DAY_TO_MINUTE, 2, 0, 0, 8, 9},
        {SQL_INTERVAL_DAY_TO_SECOND, 2, 0, 0, 11, 13},
        {SQL_INTERVAL_DAY_TO_SECOND, 2, 6, 0, 18, 19},
        {SQL_INTERVAL_HOUR_TO_SECOND, 2, 0, 0, 8, 10},
        {SQL_INTERVAL_HOUR_TO_SECOND, 2, 6, 0, 15, 16},
        {SQL_INTERVAL_MINUTE_TO_SECOND, 2, 0, 0, 5, 7},
        {SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, 0, 12, 13},
        {SQL_INTEGER, 10, 10, 99, 10, 11},
        {SQL_BIGINT, 19, 19, 0, 19, 20},
        {SQL_DOUBLE, 24, 53, 0, 15, 24},
        {SQL_TYPE_DATE, 10, 0, 0, 10, 10},
        {SQL_GUID, 36, 16, 0, 36, 36},
        {SQL_BIT, 1, 1, 0, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "code " << c.m_code << " p " << c.m_precision);
        AutoPtr<SqlTypeMetadata> m = Make(c.m_code);
        // For the interval rows this sets the leading precision, and the call below sets the
        // digits of fractional seconds.
        m->SetLengthOrIntervalPrecision(static_cast<uint64_t>(c.m_length));
        m->SetPrecision(c.m_precision);
        EXPECT_EQ(c.m_columnSize, m->GetColumnSize(c.m_argument));
        EXPECT_EQ(c.m_displaySize, m->GetDisplaySize(c.m_argument));
    }
    // The largest length a caller can pass does not wrap.
    EXPECT_EQ(2ull * UINT32_MAX, Make(SQL_LONGVARBINARY)->GetDisplaySize(UINT32_MAX));
    // Values of their own digits are displayed as wide as the longest such
    // text, whatever precision describes them: a varint a sign and 72
    // digits, a decimal of its own scale a sign, 72 digits and 8191 zeros.
    // A varint's column size is the 72 digits (text of column size + 2
    // bytes holds every value).
    AutoPtr<SqlTypeMetadata> varint = Make(SQL_NUMERIC);
    varint->SetPrecision(38);
    EXPECT_EQ(38u, varint->GetColumnSize(0));
    // Nothing but this mark changes, yet the column size goes from the 38 just checked to 72: the
    // declared precision no longer counts.
    varint->m_isPrecisionOfValue = true;
    EXPECT_EQ(73u, varint->GetDisplaySize(0));
    EXPECT_EQ(72u, varint->GetColumnSize(0));
    AutoPtr<SqlTypeMetadata> decimal = Make(SQL_DECIMAL);
    decimal->SetPrecision(38);
    decimal->SetScale(10);
    EXPECT_EQ(40u, decimal->GetDisplaySize(0));
    // Precision 38 and scale 10 stay set. Before the mark the width is 38 plus sign and point =
    // 40; after it, 1 + 72 + 8191 = 8264.
    decimal->m_isScaleOfValue = true;
    EXPECT_EQ(8264u, decimal->GetDisplaySize(0));
}

// Covers which types limit their precision. Times, timestamps and intervals accept 0 to 9, exact
// numerics refuse negative values, and for approximate numerics, integers and dates even odd
// values such as -1 for DOUBLE are stored as given.
TEST_F(SqlTypeMetadataTest, PrecisionChecks)
{
    const struct
    {
        int16_t m_code;
        int16_t m_precision;
        const char16_t* m_key; // nullptr: accepted
    } cases[] = {
        {SQL_INTERVAL_DAY_TO_SECOND, 10, u"MaxPrecisionExceeded"},
        {SQL_INTERVAL_DAY_TO_SECOND, 9, nullptr},
        {SQL_INTERVAL_YEAR, -1, u"PrecLessThanZero"},
        {SQL_INTERVAL_YEAR, 0, nullptr},
        {SQL_TYPE_TIMESTAMP, 10, u"MaxPrecisionExceeded"},
        {SQL_TYPE_TIMESTAMP, -1, u"PrecLessThanZero"},
        {SQL_TIME, 9, nullptr},
        {SQL_TIME, 10, u"MaxPrecisionExceeded"},
        {SQL_NUMERIC, -1, u"PrecLessThanZero"},
        {SQL_NUMERIC, 0, nullptr},
        {SQL_DOUBLE, -1, nullptr},
        {SQL_INTEGER, 100, nullptr},
        {SQL_TYPE_DATE, 20, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "code " << c.m_code << " p " << c.m_precision);
        AutoPtr<SqlTypeMetadata> m = Make(c.m_code);
        // Remembered so that the end of the loop can show that a refused call leaves the old
        // precision in place, such as the default 6 of a timestamp.
        const int16_t before = m->m_precision;
        if (nullptr == c.m_key)
        {
            EXPECT_NO_THROW(m->SetPrecision(c.m_precision));
            EXPECT_EQ(c.m_precision, m->m_precision);
            continue;
        }
        try
        {
            m->SetPrecision(c.m_precision);
            ADD_FAILURE();
        }
        catch (const BadPrecisionException& e)
        {
            EXPECT_EQ(std::u16string(c.m_key), e.GetMessageKey().ToStdWString());
            // Only the error for too large a precision carries parameters, the refused value and
            // then the limit 9; the error for a negative one carries none.
            if (0 == std::u16string(c.m_key).compare(u"MaxPrecisionExceeded"))
            {
                ASSERT_EQ(2u, e.GetMessageParameters().size());
                EXPECT_EQ(std::to_string(c.m_precision), e.GetMessageParameters()[0].ToUtf8String());
                EXPECT_EQ(u"9", e.GetMessageParameters()[1].ToStdWString());
            }
            else
            {
                EXPECT_TRUE(e.GetMessageParameters().empty());
            }
        }
        EXPECT_EQ(before, m->m_precision);
    }

    AutoPtr<SqlTypeMetadata> numeric = Make(SQL_NUMERIC);
    numeric->SetPrecision(20);
    // Setting the precision also updates the octet length: 20 + 2 = 22, the same rule that gives
    // 40 for the default 38.
    EXPECT_EQ(22, numeric->m_octetLength);
}

TEST_F(SqlTypeMetadataTest, IntervalLeadingPrecisionAtMostNine)
{
    AutoPtr<SqlTypeMetadata> interval = Make(SQL_INTERVAL_HOUR);
    interval->SetLengthOrIntervalPrecision(9);
    EXPECT_EQ(9, interval->m_lengthOrIntervalPrecision);
    try
    {
        // As a signed 64-bit number this value would be -1 and slip under an upper limit, so the
        // check has to be made on the unsigned argument. The message must show it unsigned as
        // well.
        interval->SetLengthOrIntervalPrecision(UINT64_MAX);
        ADD_FAILURE();
    }
    catch (const BadPrecisionException& e)
    {
        EXPECT_EQ(u"MaxPrecisionExceeded", e.GetMessageKey().ToStdWString());
        ASSERT_EQ(2u, e.GetMessageParameters().size());
        EXPECT_EQ(u"18446744073709551615", e.GetMessageParameters()[0].ToStdWString());
    }
    // The refused call must not have touched the 9 set earlier.
    EXPECT_EQ(9, interval->m_lengthOrIntervalPrecision);

    AutoPtr<SqlTypeMetadata> varchar = Make(SQL_VARCHAR);
    // The limit of 9 belongs to intervals; for other types the same setter stores a plain length.
    varchar->SetLengthOrIntervalPrecision(100000);
    EXPECT_EQ(100000, varchar->m_lengthOrIntervalPrecision);
}

TEST_F(SqlTypeMetadataTest, ValidateChecksExactNumericsOnly)
{
    AutoPtr<SqlTypeMetadata> numeric = Make(SQL_NUMERIC);
    // Written straight to the field, because the aim is to test Validate() and not the checks in
    // the setters.
    numeric->m_scale = -1;
    EXPECT_THROW(numeric->Validate(), BadScaleException);
    // Scale is still -1, so both fields are bad now. The expected exception shows that precision
    // is judged before scale.
    numeric->m_precision = -1;
    EXPECT_THROW(numeric->Validate(), BadPrecisionException);

    AutoPtr<SqlTypeMetadata> integer = Make(SQL_INTEGER);
    integer->m_scale = -1;
    integer->m_precision = -1;
    EXPECT_NO_THROW(integer->Validate());
}

TEST_F(SqlTypeMetadataTest, SetUnsignedSwitchesIntegerIds)
{
    AutoPtr<SqlTypeMetadata> m = Make(SQL_BIGINT);
    // Switching signedness moves the metadata to the defaults of the other integer id: precision
    // and column size go from 19 to 20 and the local type name changes with them.
    m->SetUnsigned(true);
    EXPECT_EQ(TDW_SQL_UBIGINT, m->GetTDWType());
    EXPECT_EQ(20, m->m_precision);
    EXPECT_EQ(20, m->m_columnSize);
    EXPECT_EQ(u"UBIGINT", m->m_localTypeName.ToStdWString());
    m->SetUnsigned(false);
    EXPECT_EQ(TDW_SQL_SBIGINT, m->GetTDWType());
    EXPECT_EQ(19, m->m_precision);

    AutoPtr<SqlTypeMetadata> tinyint = Make(SQL_TINYINT, true);
    tinyint->SetUnsigned(false);
    EXPECT_EQ(TDW_SQL_STINYINT, tinyint->GetTDWType());
    // The display size grows from 3 to 4, since a signed value such as -128 needs room for its
    // sign.
    EXPECT_EQ(4, tinyint->m_displaySize);

    AutoPtr<SqlTypeMetadata> varchar = Make(SQL_VARCHAR);
    // New VARCHAR metadata starts out marked unsigned, so this is a real change. A non-integer
    // type stores the flag but keeps its id.
    varchar->SetUnsigned(false);
    EXPECT_FALSE(varchar->m_isUnsigned);
    EXPECT_EQ(TDW_SQL_VARCHAR, varchar->GetTDWType());
}

TEST_F(SqlTypeMetadataTest, SetUnsignedOffersCustomHookFirst)
{
    class CustomFactory : public SqlTypeMetadataFactory
    {
    public:
        // Returning true tells the caller that the change is done; false lets the standard switch
        // of the integer id go ahead.
        bool SetCustomUnsigned(SqlTypeMetadata& metadata, bool isUnsigned) override
        {
            ++m_calls;
            if (0 == metadata.m_customTypeCode)
            {
                return false;
            }
            metadata.m_isUnsigned = isUnsigned;
            return true;
        }
        int m_calls = 0;
    };
    // The raw pointer is kept just to read the call count, while the AutoPtr handed over below
    // owns the object. It must not be used once another instance has been set.
    CustomFactory* factory = new CustomFactory();
    SqlTypeMetadataFactory::SetInstance(AutoPtr<SqlTypeMetadataFactory>(factory));

    AutoPtr<SqlTypeMetadata> standard = Make(SQL_INTEGER);
    standard->SetUnsigned(true);
    EXPECT_EQ(TDW_SQL_UINTEGER, standard->GetTDWType());

    AutoPtr<SqlTypeMetadata> custom = Make(SQL_INTEGER);
    custom->SetCustomTypeCode(3);
    custom->SetUnsigned(true);
    EXPECT_TRUE(custom->m_isUnsigned);
    // The hook wrote only the flag and returned true, so the standard step did not run and the id
    // is still the signed one.
    EXPECT_EQ(TDW_SQL_SINTEGER, custom->GetTDWType());

    custom->SetUnsigned(true); // no change: not offered
    // One call came from the standard metadata and one from the custom one; the repeated
    // SetUnsigned(true) added none.
    EXPECT_EQ(2, factory->m_calls);

    // Takes the custom factory out again so that later tests do not run with it. It has to come
    // after the last read of m_calls.
    SqlTypeMetadataFactory::SetInstance(AutoPtr<SqlTypeMetadataFactory>());
}

TEST_F(SqlTypeMetadataTest, CustomHookSuppliesMetadata)
{
    class CustomFactory : public SqlTypeMetadataFactory
    {
    public:
        AutoPtr<SqlTypeMetadata> CreateNewCustomSqlTypeMetadata(int16_t sqlType, bool isUnsigned,
                                                                int32_t usesAttachedBuffer) override
        {
            // An empty pointer means the code is not a custom one, and the factory goes on with
            // its standard types.
            if (-150 != sqlType)
            {
                return AutoPtr<SqlTypeMetadata>();
            }
            // Asks for SQL_VARCHAR and not for its own code: passing -150 again would lead back
            // into this hook without end.
            AutoPtr<SqlTypeMetadata> metadata =
                MakeNewSqlTypeMetadata(SQL_VARCHAR, isUnsigned, usesAttachedBuffer);
            metadata->SetCustomTypeCode(1);
            return metadata;
        }
    };
    // A local object called directly, so the shared instance is untouched and nothing has to be
    // restored.
    CustomFactory factory;
    EXPECT_EQ(1, factory.MakeNewSqlTypeMetadata(-150, false, 0)->m_customTypeCode);
    EXPECT_EQ(0, factory.MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 0)->m_customTypeCode);
}

TEST_F(SqlTypeMetadataTest, IsEqual)
{
    AutoPtr<SqlTypeMetadata> varchar10 = Make(SQL_VARCHAR);
    AutoPtr<SqlTypeMetadata> varchar20 = Make(SQL_VARCHAR);
    varchar10->SetLengthOrIntervalPrecision(10);
    varchar20->SetLengthOrIntervalPrecision(20);
    // For character types the length does not count, so 10 and 20 are equal, but the encoding
    // does, as the next step shows.
    EXPECT_TRUE(varchar10->IsEqual(*varchar20));
    varchar20->m_encoding = ENC_UTF8;
    EXPECT_FALSE(varchar10->IsEqual(*varchar20));

    AutoPtr<SqlTypeMetadata> varbinary10 = Make(SQL_VARBINARY);
    AutoPtr<SqlTypeMetadata> varbinary20 = Make(SQL_VARBINARY);
    varbinary10->SetLengthOrIntervalPrecision(10);
    varbinary20->SetLengthOrIntervalPrecision(20);
    // Binary types differ from character types here: the length is part of the comparison.
    EXPECT_FALSE(varbinary10->IsEqual(*varbinary20));
    varbinary20->SetLengthOrIntervalPrecision(10);
    EXPECT_TRUE(varbinary10->IsEqual(*varbinary20));

    EXPECT_FALSE(Make(SQL_CHAR)->IsEqual(*Make(SQL_VARCHAR)));
    AutoPtr<SqlTypeMetadata> customVarchar = Make(SQL_VARCHAR);
    customVarchar->SetCustomTypeCode(2);
    EXPECT_FALSE(customVarchar->IsEqual(*Make(SQL_VARCHAR)));

    AutoPtr<SqlTypeMetadata> decimal1 = Make(SQL_DECIMAL);
    AutoPtr<SqlTypeMetadata> decimal2 = Make(SQL_DECIMAL);
    decimal2->SetLengthOrIntervalPrecision(5); // length is not compared for exact numerics
    EXPECT_TRUE(decimal1->IsEqual(*decimal2));
    decimal2->SetScale(2);
    EXPECT_FALSE(decimal1->IsEqual(*decimal2));

    AutoPtr<SqlTypeMetadata> second1 = Make(SQL_INTERVAL_SECOND);
    AutoPtr<SqlTypeMetadata> second2 = Make(SQL_INTERVAL_SECOND);
    EXPECT_TRUE(second1->IsEqual(*second2));
    // The default is 6, so 3 makes the two differ; for intervals the fractional-seconds precision
    // is compared.
    second2->SetPrecision(3);
    EXPECT_FALSE(second1->IsEqual(*second2));

    EXPECT_FALSE(Make(SQL_INTEGER, false)->IsEqual(*Make(SQL_INTEGER, true)));
    EXPECT_TRUE(Make(SQL_INTEGER, true)->IsEqual(*Make(SQL_INTEGER, true)));
}

TEST_F(SqlTypeMetadataTest, EncodedOctetLength)
{
    const struct
    {
        int16_t m_code;
        EncodingType m_encoding;
        // Bytes for a length of 10: 2 a character in UTF-16, 4 in UTF-32 and 1 in the others. The
        // encoding decides, not the type, so LONGVARCHAR in UTF-16 gives 20; binary ignores it and
        // stays at 10 even with UTF-32 set.
        uint64_t m_expected;
    } cases[] = {
        {SQL_WVARCHAR, ENC_UTF16_LE, 20},    {SQL_WVARCHAR, ENC_UTF16_BE, 20},
        {SQL_WVARCHAR, ENC_UTF32_LE, 40},    {SQL_WVARCHAR, ENC_UTF32_BE, 40},
        {SQL_WVARCHAR, ENC_UTF8, 10},        {SQL_VARCHAR, ENC_LATIN1, 10},
        {SQL_CHAR, ENC_UNSET, 10},           {SQL_VARBINARY, ENC_UTF32_LE, 10},
        {SQL_LONGVARCHAR, ENC_UTF16_LE, 20},
    };
    for (const auto& c : cases)
    {
        AutoPtr<SqlTypeMetadata> m = Make(c.m_code);
        m->SetLengthOrIntervalPrecision(10);
        // Replaces the database encoding that the metadata took when it was made.
        m->m_encoding = c.m_encoding;
        EXPECT_EQ(c.m_expected, m->GetEncodedOctetLength()) << c.m_code << " " << c.m_encoding;
    }
}

TEST_F(SqlTypeMetadataTest, CopiesAreIndependent)
{
    AutoPtr<SqlTypeMetadata> original = Make(SQL_VARCHAR);
    SqlTypeMetadata copy(*original);
    // Changes the copy in two string fields, then looks at the original to show that the two share
    // no text.
    copy.SetTypeName(orvel_wstring(u"TEXT"));
    copy.m_literalPrefix = u"\"";
    EXPECT_EQ(u"VARCHAR", original->GetTypeName().ToStdWString());
    EXPECT_EQ(u"'", original->m_literalPrefix.ToStdWString());

    // Starts as another type so that the assignment has to replace everything, the id as well as
    // the name changed in the copy.
    AutoPtr<SqlTypeMetadata> other = Make(SQL_INTEGER);
    *other = copy;
    EXPECT_EQ(u"TEXT", other->GetTypeName().ToStdWString());
    EXPECT_EQ(TDW_SQL_VARCHAR, other->GetTDWType());
}

// New metadata of a type made before is a fresh value: changes to earlier
// metadata do not reach it, and it takes the database encodings in force.
TEST_F(SqlTypeMetadataTest, NewMetadataIsFreshEachTime)
{
    // The mark is passed on as a number and not reduced to yes or no, so 7 must come back as 7.
    for (int32_t attached : {0, 1, 7})
    {
        AutoPtr<SqlTypeMetadata> first = Make(SQL_WVARCHAR, false, attached);
        first->SetTypeName(orvel_wstring(u"TEXT"));
        first->m_literalPrefix = u"\"";
        first->m_lengthOrIntervalPrecision = 99;
        first->m_encoding = ENC_UTF8;
        // Made with the same arguments as the first, after that one was changed, so any state
        // shared between the two would show up here.
        AutoPtr<SqlTypeMetadata> second = Make(SQL_WVARCHAR, false, attached);
        EXPECT_EQ(u"WVARCHAR", second->GetTypeName().ToStdWString()) << attached;
        EXPECT_EQ(u"'", second->m_literalPrefix.ToStdWString()) << attached;
        EXPECT_EQ(0, second->m_lengthOrIntervalPrecision) << attached;
        EXPECT_EQ(WCHAR_ENCODING, second->m_encoding) << attached;
        EXPECT_EQ(attached, second->m_usesAttachedBuffer);
    }
    // The same code asked for with both signednesses in turn must give two ids, not the result of
    // the previous request.
    EXPECT_EQ(TDW_SQL_UINTEGER, Make(SQL_INTEGER, true)->GetTDWType());
    EXPECT_EQ(TDW_SQL_SINTEGER, Make(SQL_INTEGER, false)->GetTDWType());

    SqlTypeMetadataFactory::SetDatabaseCharEncoding(ENC_UTF8);
    SqlTypeMetadataFactory::SetDatabaseWCharEncoding(ENC_UTF32_LE);
    // WVARCHAR was already made above under the old encoding; new metadata must still follow the
    // change.
    EXPECT_EQ(ENC_UTF32_LE, Make(SQL_WVARCHAR)->m_encoding);
    EXPECT_EQ(ENC_UTF8, Make(SQL_VARCHAR)->m_encoding);
    SqlTypeMetadataFactory::SetDatabaseWCharEncoding(WCHAR_ENCODING);
    EXPECT_EQ(WCHAR_ENCODING, Make(SQL_WVARCHAR)->m_encoding);
}

TEST_F(SqlTypeMetadataTest, ResetTypeDefaults)
{
    SqlTypeMetadataFactory* factory = SqlTypeMetadataFactory::GetInstance();

    // Integer to integer keeps length, precision and scale, and the signedness.
    AutoPtr<SqlTypeMetadata> m = Make(SQL_INTEGER, true);
    // Neither 7 nor 3 is a default of INTEGER or SMALLINT, so finding them after the reset proves
    // that they were kept.
    m->SetPrecision(7);
    m->SetScale(3);
    factory->ResetTypeDefaults(SQL_SMALLINT, *m);
    EXPECT_EQ(TDW_SQL_USMALLINT, m->GetTDWType());
    EXPECT_EQ(7, m->m_precision);
    EXPECT_EQ(3, m->m_scale);
    // This is the length from INTEGER; new SMALLINT metadata would hold 5.
    EXPECT_EQ(10, m->m_lengthOrIntervalPrecision);

    // To CHAR: length and precision from the new type, the scale kept.
    factory->ResetTypeDefaults(SQL_CHAR, *m);
    EXPECT_EQ(TDW_SQL_CHAR, m->GetTDWType());
    EXPECT_EQ(1, m->m_lengthOrIntervalPrecision);
    EXPECT_EQ(1, m->m_precision);
    EXPECT_EQ(3, m->m_scale);
    EXPECT_EQ(CHAR_ENCODING, m->m_encoding);
    EXPECT_TRUE(m->m_isCharacter);
    EXPECT_FALSE(m->m_isInteger);

    // To a timestamp: the length kept, precision from the type.
    m->SetLengthOrIntervalPrecision(40);
    factory->ResetTypeDefaults(SQL_TYPE_TIMESTAMP, *m);
    // The type's own default is 26, so 40 can only be the value set before the reset.
    EXPECT_EQ(40, m->m_lengthOrIntervalPrecision);
    EXPECT_EQ(6, m->m_precision);
    // The scale of 3 outlived the step to CHAR but is cleared by the step to a timestamp.
    EXPECT_EQ(0, m->m_scale);

    // To DECIMAL: nothing kept.
    m->SetScale(4);
    factory->ResetTypeDefaults(SQL_DECIMAL, *m);
    EXPECT_EQ(38, m->m_precision);
    EXPECT_EQ(0, m->m_scale);
    // The length of 40 carried through the timestamp is dropped for the default of DECIMAL.
    EXPECT_EQ(38, m->m_lengthOrIntervalPrecision);

    // From no type, TINYINT becomes unsigned and INTEGER signed.
    AutoPtr<SqlTypeMetadata> none = Make(0);
    factory->ResetTypeDefaults(SQL_TINYINT, *none);
    EXPECT_EQ(TDW_SQL_UTINYINT, none->GetTDWType());
    AutoPtr<SqlTypeMetadata> none2 = Make(0);
    factory->ResetTypeDefaults(SQL_INTEGER, *none2);
    // Metadata without a type is marked unsigned, yet INTEGER comes out signed. The mark is
    // therefore not simply carried over, as it was from INTEGER to SMALLINT above.
    EXPECT_EQ(TDW_SQL_SINTEGER, none2->GetTDWType());

    // The attached-buffer mark stays with the metadata.
    AutoPtr<SqlTypeMetadata> attached = Make(SQL_VARCHAR, false, 1);
    factory->ResetTypeDefaults(SQL_VARBINARY, *attached);
    EXPECT_EQ(1, attached->m_usesAttachedBuffer);
}

// A code that cannot be served leaves the metadata as it was.
TEST_F(SqlTypeMetadataTest, FailedResetLeavesMetadataUnchanged)
{
    SqlTypeMetadataFactory* factory = SqlTypeMetadataFactory::GetInstance();
    // Code 0 can be used to make new metadata but is refused as the target of a reset.
    for (const int16_t code : {0, 14, 0x4000})
    {
        AutoPtr<SqlTypeMetadata> m = Make(SQL_INTEGER);
        // Differs from the default 10, so a reset that wrote defaults before it failed would be
        // noticed.
        m->SetPrecision(7);
        try
        {
            factory->ResetTypeDefaults(code, *m);
            ADD_FAILURE() << code;
        }
        catch (const SupportException& e)
        {
            EXPECT_EQ(u"SQLTypeNotSupported", e.GetMessageKey().ToStdWString()) << code;
        }
        EXPECT_EQ(SQL_INTEGER, m->GetSqlType());
        EXPECT_EQ(TDW_SQL_SINTEGER, m->GetTDWType());
        EXPECT_TRUE(m->m_isInteger);
        EXPECT_EQ(7, m->m_precision);
    }
}

TEST_F(SqlTypeMetadataTest, EncodingPairTakesBothEncodings)
{
    AutoPtr<SqlTypeMetadata> narrow = Make(SQL_VARCHAR);
    AutoPtr<SqlTypeMetadata> wide = Make(SQL_WVARCHAR);
    // The first argument supplies the source encoding and the second the target. As the two types
    // have different encodings, a swap would fail the checks.
    const EncodingPair pair(*narrow, *wide);
    EXPECT_EQ(CHAR_ENCODING, pair.m_sourceEncoding);
    EXPECT_EQ(WCHAR_ENCODING, pair.m_targetEncoding);
}

} // namespace
} // namespace Support
} // namespace Orvel
