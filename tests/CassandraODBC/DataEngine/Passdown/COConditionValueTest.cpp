/*
 * Checks the CQL text that a literal or a bound parameter gets when it is compared with a column
 * of a given Cassandra type. Each value goes through two steps that can both refuse: FromLiteral
 * or FromParameter fills a COConditionValue, then Format writes it for the column type. Two
 * helpers fold both steps into one string, in which a lone "-" means refused, so expectations
 * compare plain text. Literals are driven by a table of cases, parameters by single assertions
 * over typed C++ values.
 */
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/Passdown/COConditionValue.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using SQLEngine::PSLiteralType;

namespace {

// The CQL text of a literal against a column type, or "-" when it is not sent.
std::string FormatLiteral(PSLiteralType literalType, const char* text, bool isNegated, int32_t cqlType)
{
    // The literal's text carries no sign; a minus reaches the value through isNegated alone, so
    // "7" with true against a bigint column gives "-7".
    SQLEngine::AELiteral literal(literalType, Support::orvel_wstring::FromUtf8(text), false, false);
    COConditionValue value;
    std::string formatted;
    // Format runs after a successful FromLiteral only, since || stops at the first failure. The
    // "-" does not tell which step refused, and it cannot be mistaken for a negative number, which
    // has digits after the sign.
    if (!COConditionValue::FromLiteral(literal, isNegated, value) || !value.Format(cqlType, formatted))
    {
        return "-";
    }
    return formatted;
}

// Passes the object's own bytes and sizeof(T) as the parameter's data, so T must be the C type
// that belongs to sqlType. Where a plain constant would deduce another type, the caller has to
// name T.
template <typename T>
std::string FormatParameter(int16_t sqlType, bool isUnsigned, const T& bound, int32_t cqlType)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, false);
    COConditionValue value;
    std::string formatted;
    if (!COConditionValue::FromParameter(*type, &bound, sizeof(T), value) || !value.Format(cqlType, formatted))
    {
        return "-";
    }
    return formatted;
}

} // namespace

TEST(COConditionValueTest, LiteralsAreWrittenAsCassandraReadsThemForTheColumnType)
{
    // One literal and its expected text; "-" in m_expected stands for a refusal by either step.
    struct Case
    {
        PSLiteralType m_literalType;
        const char* m_text;
        bool m_isNegated;
        int32_t m_cqlType;
        const char* m_expected;
    };
    // Several rows sit just past a limit: 2147483648 is one above the largest int and 128 one
    // above the largest tinyint. 15E-1 is 1.5, so an int column refuses it, while 1E3 is the whole
    // number 1000. The timeuuid rows differ in the first digit of the third group, 1 against 4,
    // which is the version. 12.1234 seconds has a fourth fraction digit that milliseconds cannot
    // hold, and February 30 does not exist.
    const std::vector<Case> cases = {
        // Numbers from their value; integer columns take integers in range.
        {SQLEngine::PS_LT_USINT, "7", false, CASS_VALUE_TYPE_INT, "7"},
        {SQLEngine::PS_LT_USINT, "7", true, CASS_VALUE_TYPE_BIGINT, "-7"},
        {SQLEngine::PS_LT_USINT, "2147483648", false, CASS_VALUE_TYPE_INT, "-"},
        {SQLEngine::PS_LT_USINT, "128", false, CASS_VALUE_TYPE_TINY_INT, "-"},
        {SQLEngine::PS_LT_DECIMAL, "7.0", false, CASS_VALUE_TYPE_INT, "7"},
        {SQLEngine::PS_LT_DECIMAL, "7.5", false, CASS_VALUE_TYPE_INT, "-"},
        {SQLEngine::PS_LT_DECIMAL, ".5", false, CASS_VALUE_TYPE_DECIMAL, "0.5"},
        {SQLEngine::PS_LT_DECIMAL, "1.25", true, CASS_VALUE_TYPE_DOUBLE, "-1.25"},
        {SQLEngine::PS_LT_APPROXNUM, "1.5E3", false, CASS_VALUE_TYPE_DOUBLE, "1500"},
        {SQLEngine::PS_LT_APPROXNUM, "1E3", false, CASS_VALUE_TYPE_INT, "1000"},
        {SQLEngine::PS_LT_APPROXNUM, "15E-1", false, CASS_VALUE_TYPE_INT, "-"},
        {SQLEngine::PS_LT_USINT, "7", false, CASS_VALUE_TYPE_TEXT, "-"},
        // Text: quotes doubled; ascii and inet only when Cassandra reads them.
        {SQLEngine::PS_LT_CHARSTR, "it's", false, CASS_VALUE_TYPE_TEXT, "'it''s'"},
        {SQLEngine::PS_LT_CHARSTR, "caf\xC3\xA9", false, CASS_VALUE_TYPE_VARCHAR, "'caf\xC3\xA9'"},
        {SQLEngine::PS_LT_CHARSTR, "caf\xC3\xA9", false, CASS_VALUE_TYPE_ASCII, "-"},
        {SQLEngine::PS_LT_CHARSTR, "10.0.0.1", false, CASS_VALUE_TYPE_INET, "'10.0.0.1'"},
        {SQLEngine::PS_LT_CHARSTR, "::1", false, CASS_VALUE_TYPE_INET, "'::1'"},
        {SQLEngine::PS_LT_CHARSTR, "host", false, CASS_VALUE_TYPE_INET, "-"},
        {SQLEngine::PS_LT_CHARSTR, "7", false, CASS_VALUE_TYPE_INT, "-"},
        {SQLEngine::PS_LT_CHARSTR, "x", true, CASS_VALUE_TYPE_TEXT, "-"},
        // Uuids canonical and unquoted; a timeuuid column takes version 1 only.
        {SQLEngine::PS_LT_CHARSTR, "{5B6A5E84-0D2B-11EF-8000-000000000001}", false, CASS_VALUE_TYPE_UUID,
         "5b6a5e84-0d2b-11ef-8000-000000000001"},
        {SQLEngine::PS_LT_CHARSTR, "5b6a5e84-0d2b-11ef-8000-000000000001", false, CASS_VALUE_TYPE_TIMEUUID,
         "5b6a5e84-0d2b-11ef-8000-000000000001"},
        {SQLEngine::PS_LT_CHARSTR, "5b6a5e84-0d2b-41ef-8000-000000000001", false, CASS_VALUE_TYPE_TIMEUUID, "-"},
        {SQLEngine::PS_LT_CHARSTR, "not-a-uuid", false, CASS_VALUE_TYPE_UUID, "-"},
        {SQLEngine::PS_LT_GUID, "5B6A5E84-0D2B-11EF-8000-000000000001", false, CASS_VALUE_TYPE_UUID,
         "5b6a5e84-0d2b-11ef-8000-000000000001"},
        // Dates and timestamps in UTC, milliseconds at most.
        {SQLEngine::PS_LT_DATE, "2024-02-29", false, CASS_VALUE_TYPE_DATE, "'2024-02-29'"},
        {SQLEngine::PS_LT_DATE, "2024-02-29", false, CASS_VALUE_TYPE_TIMESTAMP, "'2024-02-29 00:00:00.000+0000'"},
        {SQLEngine::PS_LT_TIMESTAMP, "2024-02-29 10:11:12.5", false, CASS_VALUE_TYPE_TIMESTAMP,
         "'2024-02-29 10:11:12.500+0000'"},
        {SQLEngine::PS_LT_TIMESTAMP, "2024-02-29 10:11:12.1234", false, CASS_VALUE_TYPE_TIMESTAMP, "-"},
        {SQLEngine::PS_LT_TIMESTAMP, "2024-02-29 10:11:12", false, CASS_VALUE_TYPE_DATE, "-"},
        {SQLEngine::PS_LT_CHARSTR, "2024-02-29 10:11:12", false, CASS_VALUE_TYPE_TIMESTAMP,
         "'2024-02-29 10:11:12.000+0000'"},
        {SQLEngine::PS_LT_CHARSTR, "yesterday", false, CASS_VALUE_TYPE_TIMESTAMP, "-"},
        {SQLEngine::PS_LT_CHARSTR, "2024-02-30", false, CASS_VALUE_TYPE_DATE, "-"},
        {SQLEngine::PS_LT_TIME, "10:11:12", false, CASS_VALUE_TYPE_TIME, "'10:11:12'"},
        {SQLEngine::PS_LT_TIME, "10:11:12", false, CASS_VALUE_TYPE_TIMESTAMP, "-"},
        // Binary literals as CQL's blob constants, against blob columns only.
        {SQLEngine::PS_LT_BINARY, "0x0A1B", false, CASS_VALUE_TYPE_BLOB, "0x0A1B"},
        {SQLEngine::PS_LT_BINARY, "0x", false, CASS_VALUE_TYPE_BLOB, "0x"},
        {SQLEngine::PS_LT_BINARY, "0x0A1B", true, CASS_VALUE_TYPE_BLOB, "-"},
        {SQLEngine::PS_LT_BINARY, "0x41", false, CASS_VALUE_TYPE_TEXT, "-"},
    };
    for (const Case& c : cases)
    {
        // All rows share this assertion, so the message adds the text and the type's number to
        // show which one failed. EXPECT lets the remaining rows run.
        EXPECT_EQ(c.m_expected, FormatLiteral(c.m_literalType, c.m_text, c.m_isNegated, c.m_cqlType))
            << c.m_text << " against type " << c.m_cqlType;
    }
}

TEST(COConditionValueTest, ParameterValuesAreReadFromTheirBytes)
{
    EXPECT_EQ("-5", FormatParameter<int32_t>(SQL_INTEGER, false, -5, CASS_VALUE_TYPE_INT));
    // The unsigned flag decides how the four bytes FF FF FF FF are read: as 4294967295 here, where
    // a signed reading would give -1.
    EXPECT_EQ("4294967295", FormatParameter<uint32_t>(SQL_INTEGER, true, 4294967295u, CASS_VALUE_TYPE_BIGINT));
    // The same value is above 2147483647, so an int column refuses it instead of wrapping it.
    EXPECT_EQ("-", FormatParameter<uint32_t>(SQL_INTEGER, true, 4294967295u, CASS_VALUE_TYPE_INT));
    EXPECT_EQ("0.25", FormatParameter<double>(SQL_DOUBLE, false, 0.25, CASS_VALUE_TYPE_DOUBLE));
    // The division yields infinity on IEEE doubles, and it is refused even though the column is a
    // double.
    EXPECT_EQ("-", FormatParameter<double>(SQL_DOUBLE, false, 1.0 / 0.0, CASS_VALUE_TYPE_DOUBLE));
    // T is named because a bare 1 would deduce int and pass four bytes for a one-byte SQL_BIT.
    EXPECT_EQ("true", FormatParameter<unsigned char>(SQL_BIT, false, 1, CASS_VALUE_TYPE_BOOLEAN));
    EXPECT_EQ("false", FormatParameter<unsigned char>(SQL_BIT, false, 0, CASS_VALUE_TYPE_BOOLEAN));
    EXPECT_EQ("'2001-02-03'", FormatParameter(SQL_TYPE_DATE, false, Support::TDWDate(2001, 2, 3),
                                              CASS_VALUE_TYPE_DATE));
    Support::TDWTimestamp timestamp(Support::orvel_wstring(u"2001-02-03 04:05:06.789"), true);
    EXPECT_EQ("'2001-02-03 04:05:06.789+0000'",
              FormatParameter(SQL_TYPE_TIMESTAMP, false, timestamp, CASS_VALUE_TYPE_TIMESTAMP));
    // Fraction counts nanoseconds, so this is 789 milliseconds and one nanosecond more. The value
    // is refused, not rounded to .789.
    timestamp.Fraction = 789000001;
    EXPECT_EQ("-", FormatParameter(SQL_TYPE_TIMESTAMP, false, timestamp, CASS_VALUE_TYPE_TIMESTAMP));
    const Support::TDWGuid guid(Support::orvel_wstring(u"123E4567-E89B-12D3-A456-426614174000"));
    EXPECT_EQ("123e4567-e89b-12d3-a456-426614174000",
              FormatParameter(SQL_GUID, false, guid, CASS_VALUE_TYPE_UUID));
    Support::TDWExactNumericType number(Support::orvel_wstring(u"-12.50"));
    // The scale survives: the trailing zero of -12.50 is written out.
    EXPECT_EQ("-12.50", FormatParameter(SQL_DECIMAL, false, number, CASS_VALUE_TYPE_DECIMAL));
    // A decimal equals a double by the double's exact value (1e23 is
    // 99999999999999991611392) or, with a fraction, by its nearest double:
    // Cassandra would read the double's text as a decimal of its own.
    EXPECT_EQ("-", FormatParameter<double>(SQL_DOUBLE, false, 1e23, CASS_VALUE_TYPE_DECIMAL));
    EXPECT_EQ("-", FormatParameter<double>(SQL_DOUBLE, false, 0.1, CASS_VALUE_TYPE_DECIMAL));
    // One half is exact in binary, yet it is refused as well, while the exact numeric literal .5
    // is accepted for a decimal column.
    EXPECT_EQ("-", FormatParameter<float>(SQL_REAL, false, 0.5f, CASS_VALUE_TYPE_DECIMAL));
    // Against a float column the same 0.1 is sent, in its short form and not with the long digits
    // of its exact binary value.
    EXPECT_EQ("0.1", FormatParameter<double>(SQL_DOUBLE, false, 0.1, CASS_VALUE_TYPE_FLOAT));

    Support::AutoPtr<Support::SqlTypeMetadata> binary =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARBINARY, false, false);
    const unsigned char bytes[] = {0x0A, 0xFF};
    COConditionValue value;
    std::string text;
    // ASSERT ends the test here on failure, so Format is not called on a value that was not
    // filled.
    ASSERT_TRUE(COConditionValue::FromParameter(*binary, bytes, sizeof(bytes), value));
    ASSERT_TRUE(value.Format(CASS_VALUE_TYPE_BLOB, text));
    // The bound bytes hold no prefix; Format adds 0x and writes two upper-case digits for each
    // byte, keeping the leading zero of 0A.
    EXPECT_EQ("0x0AFF", text);

    // TIME and intervals stay with the engine.
    const SQL_TIME_STRUCT time = {1, 2, 3};
    // A TIME literal is written for a time column, as the case table shows, but a TIME parameter
    // is refused.
    EXPECT_EQ("-", FormatParameter(SQL_TYPE_TIME, false, time, CASS_VALUE_TYPE_TIME));
    const SQL_INTERVAL_STRUCT interval = {};
    EXPECT_EQ("-", FormatParameter(SQL_INTERVAL_DAY, false, interval, CASS_VALUE_TYPE_CUSTOM));
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
