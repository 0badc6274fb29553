/*
 * Tests how DSIExtInputParameterValue picks its stored type from the SQL type of an argument, and
 * how copies treat the value holder. Both tests take metadata from SqlTypeMetadataFactory and hand
 * the value a plain pointer to it; the AutoPtr in the test stays the owner and is declared first,
 * so that it outlives the value.
 */
#include "SQLEngine/DSIExt/DSIExtInputParameterValue.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <vector>

#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using namespace Orvel::Support;

TEST(DSIExtInputParameterValueTest, ArgumentsAreTypedByTheRepresentativeOfTheirFamily)
{
    // Several SQL types share one stored type: CHAR, VARCHAR and LONGVARCHAR all come out as
    // TDW_SQL_CHAR, and FLOAT as TDW_SQL_DOUBLE.
    const struct
    {
        int16_t m_sqlType;
        TDWType m_stored;
    } rows[] = {
        {SQL_CHAR, TDW_SQL_CHAR},
        {SQL_VARCHAR, TDW_SQL_CHAR},
        {SQL_LONGVARCHAR, TDW_SQL_CHAR},
        {SQL_WVARCHAR, TDW_SQL_WCHAR},
        {SQL_WLONGVARCHAR, TDW_SQL_WCHAR},
        {SQL_VARBINARY, TDW_SQL_BINARY},
        {SQL_LONGVARBINARY, TDW_SQL_BINARY},
        {SQL_DECIMAL, TDW_SQL_NUMERIC},
        {SQL_FLOAT, TDW_SQL_DOUBLE},
        {SQL_INTEGER, TDW_SQL_SINTEGER},
        {SQL_TYPE_DATE, TDW_SQL_TYPE_DATE},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.m_sqlType);
        AutoPtr<SqlTypeMetadata> type =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(row.m_sqlType, false, false);
        DSIExtInputParameterValue value(type.Get(), nullptr, true);
        EXPECT_EQ(row.m_stored, value.GetSqlType());
        EXPECT_TRUE(value.GetFlag());
        EXPECT_FALSE(value.GetStateFlag());
        EXPECT_EQ(type.Get(), value.GetDataRequest().GetMetadata());
        // The holder exists as soon as the value is built, before any data is put in.
        EXPECT_NE(nullptr, value.GetDataRequest().GetData());
        EXPECT_EQ(-1, value.GetDataRequest().GetMaxSize());
    }
}

TEST(DSIExtInputParameterValueTest, CopiesHaveTheirOwnValueHolders)
{
    AutoPtr<SqlTypeMetadata> type =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, false);
    std::vector<DSIExtInputParameterValue> values;
    values.emplace_back(type.Get(), nullptr, false);
    // Builds one value from another; the assignment two lines below covers the other way of
    // copying.
    values.push_back(values.front());
    values.back().SetStateFlag(true);
    values.front() = values.back();
    // Flag and metadata pointer now match, but each element must keep its own holder: with a
    // shared one, writing one argument would change the other.
    EXPECT_NE(values[0].GetDataRequest().GetData(), values[1].GetDataRequest().GetData());
    EXPECT_EQ(type.Get(), values[0].GetDataRequest().GetMetadata());
    EXPECT_TRUE(values[0].GetStateFlag());
    EXPECT_EQ(TDW_SQL_CHAR, values[0].GetSqlType());
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
