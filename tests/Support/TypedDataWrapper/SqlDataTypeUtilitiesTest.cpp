/*
 * Checks the lookups that map a SQL type code to its classes, default column size, name and
 * related codes. One table states the expected answers for a code, and a single loop puts each row
 * through the predicates and lookups. Further tests cover the names of the internal type ids, the
 * map from names back to codes, and overridden predicates. The last one replaces the shared
 * instance, which is state of the whole process, and has to put the default back before it ends.
 */
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

namespace Orvel {
namespace Support {
namespace {

// One row per SQL type code: its classes, default sizes, names and codes.
struct SqlCodeRow
{
    int16_t m_code;
    const char* m_classes; // letters: C character, W wide, B binary, A approximate, E exact, I integer,
                           // D datetime, T time or timestamp, V interval, L long
    int32_t m_signedSize;
    // Differs from the signed size for SQL_BIGINT alone: the largest signed value has 19 digits
    // and the largest unsigned one 20.
    int32_t m_unsignedSize;
    // Codes that the utilities do not know are expected to give UNKNOWN, not an error.
    const char16_t* m_name;
    // The datetime codes, old and new, share 9 and the intervals share 10. The remaining rows,
    // unknown codes included, give back their own code.
    int16_t m_verbose;
    // Tells apart the members of the two groups that share a verbose type: 1 to 3 for datetimes, 1
    // to 13 for intervals, 0 elsewhere. The unknown codes 100 and 114 sit just outside the
    // interval range 101 to 113 and must give 0.
    int16_t m_intervalCode;
    int16_t m_oleDbSigned;
    // Differs from the signed code for the four integer types, such as 3 against 19 for
    // SQL_INTEGER.
    int16_t m_oleDbUnsigned;
};

// clang-format off
const SqlCodeRow SQL_CODE_ROWS[] = {
    { SQL_CHAR, "C", 0, 0, u"SQL_CHAR", 1, 0, 129, 129 },
    { SQL_VARCHAR, "C", 0, 0, u"SQL_VARCHAR", 12, 0, 129, 129 },
    { SQL_LONGVARCHAR, "CL", 0, 0, u"SQL_LONGVARCHAR", -1, 0, 129, 129 },
    { SQL_WCHAR, "W", 0, 0, u"SQL_WCHAR", -8, 0, 130, 130 },
    { SQL_WVARCHAR, "W", 0, 0, u"SQL_WVARCHAR", -9, 0, 130, 130 },
    { SQL_WLONGVARCHAR, "WL", 0, 0, u"SQL_WLONGVARCHAR", -10, 0, 130, 130 },
    { SQL_BIT, "", 1, 1, u"SQL_BIT", -7, 0, 11, 11 },
    { SQL_BINARY, "B", 0, 0, u"SQL_BINARY", -2, 0, 128, 128 },
    { SQL_VARBINARY, "B", 0, 0, u"SQL_VARBINARY", -3, 0, 128, 128 },
    { SQL_LONGVARBINARY, "BL", 0, 0, u"SQL_LONGVARBINARY", -4, 0, 128, 128 },
    { SQL_NUMERIC, "E", 0, 0, u"SQL_NUMERIC", 2, 0, 131, 131 },
    { SQL_DECIMAL, "E", 0, 0, u"SQL_DECIMAL", 3, 0, 14, 14 },
    { SQL_TINYINT, "I", 3, 3, u"SQL_TINYINT", -6, 0, 16, 17 },
    { SQL_SMALLINT, "I", 5, 5, u"SQL_SMALLINT", 5, 0, 2, 18 },
    { SQL_INTEGER, "I", 10, 10, u"SQL_INTEGER", 4, 0, 3, 19 },
    { SQL_BIGINT, "I", 19, 20, u"SQL_BIGINT", -5, 0, 20, 21 },
    { SQL_REAL, "A", 7, 7, u"SQL_REAL", 7, 0, 4, 4 },
    { SQL_FLOAT, "A", 0, 0, u"SQL_FLOAT", 6, 0, 4, 4 },
    { SQL_DOUBLE, "A", 15, 15, u"SQL_DOUBLE", 8, 0, 5, 5 },
    { SQL_DATE, "D", 10, 10, u"SQL_DATE", 9, 1, 133, 133 },
    { SQL_TIME, "DT", 0, 0, u"SQL_TIME", 9, 2, 134, 134 },
    { SQL_TIMESTAMP, "DT", 0, 0, u"SQL_TIMESTAMP", 9, 3, 135, 135 },
    { SQL_TYPE_DATE, "D", 10, 10, u"SQL_TYPE_DATE", 9, 1, 133, 133 },
    { SQL_TYPE_TIME, "DT", 0, 0, u"SQL_TYPE_TIME", 9, 2, 134, 134 },
    { SQL_TYPE_TIMESTAMP, "DT", 0, 0, u"SQL_TYPE_TIMESTAMP", 9, 3, 135, 135 },
    { SQL_INTERVAL_YEAR, "V", 2, 2, u"SQL_INTERVAL_YEAR", 10, 1, 3, 3 },
    { SQL_INTERVAL_MONTH, "V", 2, 2, u"SQL_INTERVAL_MONTH", 10, 2, 3, 3 },
    { SQL_INTERVAL_DAY, "V", 2, 2, u"SQL_INTERVAL_DAY", 10, 3, 3, 3 },
    { SQL_INTERVAL_HOUR, "V", 2, 2, u"SQL_INTERVAL_HOUR", 10, 4, 3, 3 },
    { SQL_INTERVAL_MINUTE, "V", 2, 2, u"SQL_INTERVAL_MINUTE", 10, 5, 3, 3 },
    { SQL_INTERVAL_SECOND, "V", 9, 9, u"SQL_INTERVAL_SECOND", 10, 6, 129, 129 },
    { SQL_INTERVAL_YEAR_TO_MONTH, "V", 5, 5, u"SQL_INTERVAL_YEAR_TO_MONTH", 10, 7, 129, 129 },
    { SQL_INTERVAL_DAY_TO_HOUR, "V", 5, 5, u"SQL_INTERVAL_DAY_TO_HOUR", 10, 8, 129, 129 },
    { SQL_INTERVAL_DAY_TO_MINUTE, "V", 8, 8, u"SQL_INTERVAL_DAY_TO_MINUTE", 10, 9, 129, 129 },
    { SQL_INTERVAL_DAY_TO_SECOND, "V", 18, 18, u"SQL_INTERVAL_DAY_TO_SECOND", 10, 10, 129, 129 },
    { SQL_INTERVAL_HOUR_TO_MINUTE, "V", 5, 5, u"SQL_INTERVAL_HOUR_TO_MINUTE", 10, 11, 129, 129 },
    { SQL_INTERVAL_HOUR_TO_SECOND, "V", 15, 15, u"SQL_INTERVAL_HOUR_TO_SECOND", 10, 12, 129, 129 },
    { SQL_INTERVAL_MINUTE_TO_SECOND, "V", 12, 12, u"SQL_INTERVAL_MINUTE_TO_SECOND", 10, 13, 129, 129 },
    { SQL_GUID, "", 36, 36, u"SQL_GUID", -11, 0, 72, 72 },
    { 0, "", 0, 0, u"UNKNOWN", 0, 0, 0, 0 },
    { 14, "", 0, 0, u"UNKNOWN", 14, 0, 0, 0 },
    { 100, "", 0, 0, u"UNKNOWN", 100, 0, 0, 0 },
    { 114, "", 0, 0, u"UNKNOWN", 114, 0, 0, 0 },
    { -12, "", 0, 0, u"UNKNOWN", -12, 0, 0, 0 },
};
// clang-format on

bool Has(const char* classes, char c)
{
    // An empty class string matches no letter. The letter must not be a null character, since
    // strchr would then find the terminator and report a match.
    return nullptr != std::strchr(classes, c);
}

TEST(SqlDataTypeUtilitiesTest, EveryCode)
{
    const SqlDataTypeUtilities utilities;
    for (const SqlCodeRow& row : SQL_CODE_ROWS)
    {
        const int16_t t = row.m_code;
        SCOPED_TRACE(t);
        EXPECT_EQ(Has(row.m_classes, 'C'), utilities.IsCharacter(t));
        EXPECT_EQ(Has(row.m_classes, 'W'), utilities.IsWideCharacter(t));
        EXPECT_EQ(Has(row.m_classes, 'B'), utilities.IsBinary(t));
        EXPECT_EQ(Has(row.m_classes, 'A'), utilities.IsApproximateNumeric(t));
        EXPECT_EQ(Has(row.m_classes, 'E'), utilities.IsExactNumeric(t));
        EXPECT_EQ(Has(row.m_classes, 'I'), utilities.IsInteger(t));
        EXPECT_EQ(Has(row.m_classes, 'D'), utilities.IsDatetime(t));
        EXPECT_EQ(Has(row.m_classes, 'T'), utilities.IsTimeOrTimestamp(t));
        EXPECT_EQ(Has(row.m_classes, 'V'), utilities.IsInterval(t));
        EXPECT_EQ(Has(row.m_classes, 'L'), utilities.IsLong(t));
        // The composite predicates have no letter of their own; their expected answer is combined
        // from the letters of the simple ones.
        EXPECT_EQ(Has(row.m_classes, 'C') || Has(row.m_classes, 'W'), utilities.IsCharacterOrWide(t));
        EXPECT_EQ(Has(row.m_classes, 'C') || Has(row.m_classes, 'W') || Has(row.m_classes, 'B'),
                  utilities.IsCharacterOrBinary(t));
        EXPECT_EQ(Has(row.m_classes, 'A') || Has(row.m_classes, 'E') || Has(row.m_classes, 'I'),
                  utilities.IsNumeric(t));
        EXPECT_FALSE(utilities.IsCustomSqlType(t));
        EXPECT_EQ(row.m_signedSize, utilities.GetDefaultColumnSize(t, false));
        // The flag here means unsigned, so true selects the unsigned size. GetOleDbType below
        // takes the opposite flag, where true means signed.
        EXPECT_EQ(row.m_unsignedSize, utilities.GetDefaultColumnSize(t, true));
        EXPECT_EQ(std::u16string(row.m_name), utilities.GetSqlTypeName(t).ToStdWString());
        EXPECT_EQ(row.m_verbose, SqlDataTypeUtilities::GetVerboseType(t));
        EXPECT_EQ(row.m_intervalCode, SqlDataTypeUtilities::GetIntervalCode(t));
        EXPECT_EQ(row.m_oleDbSigned, SqlDataTypeUtilities::GetOleDbType(t, true));
        EXPECT_EQ(row.m_oleDbUnsigned, SqlDataTypeUtilities::GetOleDbType(t, false));
    }
}

TEST(SqlDataTypeUtilitiesTest, TdwSqlTypeNames)
{
    const SqlDataTypeUtilities utilities;
    EXPECT_EQ(u"TDW_SQL_CHAR", utilities.GetTdwSqlTypeName(TDW_SQL_CHAR).ToStdWString());
    EXPECT_EQ(u"TDW_SQL_INTERVAL_MINUTE",
              utilities.GetTdwSqlTypeName(TDW_SQL_INTERVAL_MINUTE).ToStdWString());
    EXPECT_EQ(u"TDW_SQL_UBIGINT", utilities.GetTdwSqlTypeName(TDW_SQL_UBIGINT).ToStdWString());
    EXPECT_EQ(u"TDW_SQL_GUID", utilities.GetTdwSqlTypeName(TDW_SQL_GUID).ToStdWString());
    // Ids with no SQL type behind them, including ones that are negative, fall back to the NOTYPE
    // name instead of raising.
    for (const int32_t id : {38, 79, 0, -1, 80})
    {
        EXPECT_EQ(u"TDW_SQL_NOTYPE", utilities.GetTdwSqlTypeName(static_cast<TDWType>(id)).ToStdWString())
            << id;
    }
}

TEST(SqlDataTypeUtilitiesTest, NameMapHoldsTheKnownNamesButGuid)
{
    const SqlDataTypeUtilities utilities;
    const std::map<orvel_wstring, int16_t>& names = utilities.GetSqlTypeNameMap();
    // The table above has 39 rows with a known name. SQL_GUID is the one left out of the map,
    // which gives 38. A new type code changes this number unless it is left out too.
    EXPECT_EQ(38u, names.size());
    for (const auto& entry : names)
    {
        // Closes the circle: the code stored under a name must lead back to that same name.
        EXPECT_EQ(entry.first, utilities.GetSqlTypeName(entry.second));
    }
    EXPECT_EQ(names.end(), names.find(orvel_wstring(u"SQL_GUID")));
}

// A derived class that widens a simple predicate widens the composites too.
TEST(SqlDataTypeUtilitiesTest, CompositesUseOverriddenPredicates)
{
    class CustomUtilities : public SqlDataTypeUtilities
    {
    public:
        bool IsCharacter(int16_t sqlType) const override
        {
            // Adds one code and leaves the rest to the base class, so the standard character types
            // keep their answer.
            return (-150 == sqlType) || SqlDataTypeUtilities::IsCharacter(sqlType);
        }
    };
    const CustomUtilities utilities;
    // The composites come from the base class. They can accept -150 only by calling the virtual
    // IsCharacter, not by testing the code themselves.
    EXPECT_TRUE(utilities.IsCharacterOrWide(-150));
    EXPECT_TRUE(utilities.IsCharacterOrBinary(-150));
}

TEST(SqlDataTypeUtilitiesTest, InstanceHolder)
{
    // Kept so that the end of the test can show that the very same default object comes back.
    SqlDataTypeUtilities* defaultInstance = SqlDataTypeUtilities::GetInstance();
    ASSERT_NE(nullptr, defaultInstance);

    // The raw pointer is kept for comparing addresses. Ownership goes into the AutoPtr on the next
    // line.
    SqlDataTypeUtilities* installed = new SqlDataTypeUtilities();
    SqlDataTypeUtilities::SetInstance(AutoPtr<SqlDataTypeUtilities>(installed));
    EXPECT_EQ(installed, SqlDataTypeUtilities::GetInstance());
    orvel_wstring name;
    // A static helper that writes into its output argument, called here while the replacement is
    // installed.
    SqlDataTypeUtilities::AssignSqlTypeName(SQL_WVARCHAR, name);
    EXPECT_EQ(u"SQL_WVARCHAR", name.ToStdWString());

    // An empty pointer brings back the default instance. Without this step, later tests in the
    // same process would run against the replacement.
    SqlDataTypeUtilities::SetInstance(AutoPtr<SqlDataTypeUtilities>());
    EXPECT_EQ(defaultInstance, SqlDataTypeUtilities::GetInstance());
}

} // namespace
} // namespace Support
} // namespace Orvel
