/*
 * Checks how C type codes are classified and named, and how the shared utilities object is
 * replaced. One test walks a table of codes and compares the class predicates, the custom-type
 * hooks and the name with what the row says. The other swaps the process-wide instance and puts
 * the default back, so that tests running later in the same process see the default again.
 */
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace Support {
namespace {

// Expected answers for one code. A class letter missing from the row is as much an expectation as
// one present: the predicate must then return false.
struct CCodeRow
{
    int16_t m_code;
    const char* m_classes; // B character or binary, A approximate, E exact, I integer, D datetime,
                           // T time or timestamp, V interval, S special
    const char16_t* m_name;
};

// clang-format off
const CCodeRow C_CODE_ROWS[] = {
    { SQL_C_CHAR, "B", u"SQL_C_CHAR" },
    { SQL_C_WCHAR, "B", u"SQL_C_WCHAR" },
    { SQL_C_BINARY, "B", u"SQL_C_BINARY" },
    { SQL_C_BIT, "S", u"SQL_C_BIT" },
    { SQL_C_NUMERIC, "ES", u"SQL_C_NUMERIC" },
    { SQL_C_TINYINT, "I", u"SQL_C_TINYINT" },
    { SQL_C_STINYINT, "I", u"SQL_C_STINYINT" },
    { SQL_C_UTINYINT, "I", u"SQL_C_UTINYINT" },
    { SQL_C_SHORT, "I", u"SQL_C_SHORT" },
    { SQL_C_SSHORT, "I", u"SQL_C_SSHORT" },
    { SQL_C_USHORT, "I", u"SQL_C_USHORT" },
    { SQL_C_LONG, "I", u"SQL_C_LONG" },
    { SQL_C_SLONG, "I", u"SQL_C_SLONG" },
    { SQL_C_ULONG, "I", u"SQL_C_ULONG" },
    { SQL_C_SBIGINT, "I", u"SQL_C_SBIGINT" },
    { SQL_C_UBIGINT, "I", u"SQL_C_UBIGINT" },
    { SQL_C_FLOAT, "AS", u"SQL_C_FLOAT" },
    { SQL_C_DOUBLE, "AS", u"SQL_C_DOUBLE" },
    { SQL_C_DATE, "D", u"SQL_C_DATE" },
    { SQL_C_TYPE_DATE, "D", u"SQL_C_TYPE_DATE" },
    { SQL_C_TIME, "DTS", u"SQL_C_TIME" },
    { SQL_C_TYPE_TIME, "DTS", u"SQL_C_TYPE_TIME" },
    { SQL_C_TIMESTAMP, "DTS", u"SQL_C_TIMESTAMP" },
    { SQL_C_TYPE_TIMESTAMP, "DTS", u"SQL_C_TYPE_TIMESTAMP" },
    { SQL_C_INTERVAL_YEAR, "VS", u"SQL_C_INTERVAL_YEAR" },
    { SQL_C_INTERVAL_DAY_TO_SECOND, "VS", u"SQL_C_INTERVAL_DAY_TO_SECOND" },
    { SQL_C_INTERVAL_MINUTE_TO_SECOND, "VS", u"SQL_C_INTERVAL_MINUTE_TO_SECOND" },
    { SQL_C_GUID, "S", u"-11" },
    { SQL_C_DEFAULT, "", u"99" },
    { 0x4001, "S", u"16385" },
    { 0, "S", u"0" },
    { 100, "S", u"100" },
};
// clang-format on

bool Has(const char* classes, char c)
{
    // An empty class list, as for SQL_C_DEFAULT, gives false for all letters. strchr also finds
    // the terminating zero, so c must be a real letter.
    return nullptr != std::strchr(classes, c);
}

TEST(SqlCDataTypeUtilitiesTest, EveryCode)
{
    // A plain object of the base class, so the results do not depend on which instance is
    // installed.
    const SqlCDataTypeUtilities utilities;
    for (const CCodeRow& row : C_CODE_ROWS)
    {
        const int16_t c = row.m_code;
        SCOPED_TRACE(c);
        EXPECT_EQ(Has(row.m_classes, 'B'), utilities.IsCharacterOrBinary(c));
        EXPECT_EQ(Has(row.m_classes, 'A'), utilities.IsApproximateNumeric(c));
        EXPECT_EQ(Has(row.m_classes, 'E'), utilities.IsExactNumeric(c));
        EXPECT_EQ(Has(row.m_classes, 'I'), utilities.IsInteger(c));
        EXPECT_EQ(Has(row.m_classes, 'D'), utilities.IsDatetime(c));
        EXPECT_EQ(Has(row.m_classes, 'T'), utilities.IsTimeOrTimestamp(c));
        EXPECT_EQ(Has(row.m_classes, 'V'), utilities.IsInterval(c));
        // Special covers more than known types: the unassigned codes 0, 100 and 0x4001 count too,
        // while SQL_C_DEFAULT does not.
        EXPECT_EQ(Has(row.m_classes, 'S'), utilities.IsSpecialCType(c));
        // The base class claims no custom codes, not even 0x4001; a driver has to override these
        // hooks.
        EXPECT_FALSE(utilities.IsCustomCType(c));
        EXPECT_FALSE(utilities.IsCustomCTypeField(c, 1));
        EXPECT_EQ(AttributeData::TYPE_UINT32, utilities.GetCustomCTypeFieldKind(c, 1));
        // A code without a name of its own comes back as its decimal value, so 0x4001 gives
        // "16385" and SQL_C_GUID gives "-11".
        EXPECT_EQ(std::u16string(row.m_name), utilities.GetCTypeName(c).ToStdWString());
    }
}

TEST(SqlCDataTypeUtilitiesTest, InstanceHolder)
{
    SqlCDataTypeUtilities* defaultInstance = SqlCDataTypeUtilities::GetInstance();
    ASSERT_NE(nullptr, defaultInstance);
    // The raw pointer is kept to compare addresses; ownership passes to the holder through the
    // AutoPtr.
    SqlCDataTypeUtilities* installed = new SqlCDataTypeUtilities();
    SqlCDataTypeUtilities::SetInstance(AutoPtr<SqlCDataTypeUtilities>(installed));
    EXPECT_EQ(installed, SqlCDataTypeUtilities::GetInstance());
    // An empty pointer means "back to the default", and the default must be the same object as
    // before the swap.
    SqlCDataTypeUtilities::SetInstance(AutoPtr<SqlCDataTypeUtilities>());
    EXPECT_EQ(defaultInstance, SqlCDataTypeUtilities::GetInstance());
}

} // namespace
} // namespace Support
} // namespace Orvel
