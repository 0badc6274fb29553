// How a prepared query describes the nullability of its columns when outer
// joins may extend rows with NULLs.
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::orvel_wstring;

class AEColumnNullabilityTest : public AEBuilderTestFixture
{
protected:
    void SetUp() override
    {
        AEBuilderTestFixture::SetUp();
        // Key columns are NOT NULL in their tables; v may be NULL.
        m_engine->m_tables.push_back(
            TestTableDefinition{u"ks",
                                orvel_wstring(),
                                u"l",
                                {{u"k", SQL_INTEGER, 0, SQL_NO_NULLS}, {u"v", SQL_VARCHAR, 10, 1}}});
        m_engine->m_tables.push_back(TestTableDefinition{
            u"ks",
            orvel_wstring(),
            u"r",
            {{u"k", SQL_INTEGER, 0, SQL_NO_NULLS}, {u"w", SQL_INTEGER, 0, SQL_NO_NULLS}}});
        m_engine->m_tables.push_back(
            TestTableDefinition{u"ks", orvel_wstring(), u"s", {{u"k", SQL_INTEGER, 0, SQL_NO_NULLS}}});
    }

    // SQL_DESC_NULLABLE of every result column of the prepared query.
    std::vector<int32_t> DescribeNullability(const std::string& sql)
    {
        const std::u16string text(sql.begin(), sql.end());
        AENode* statement = PrepareStatement(text.c_str());
        Support::AutoPtr<DSI::DSIResultSetColumns> columns =
            statement->GetAsStatement()->GetAsQuery()->CreateColumns();
        std::vector<int32_t> nullable;
        for (uint16_t i = 0; i < columns->GetColumnCount(); ++i)
        {
            nullable.push_back(columns->GetColumn(i)->IsNullable());
        }
        return nullable;
    }
};

constexpr int32_t NO = SQL_NO_NULLS;
constexpr int32_t YES = SQL_NULLABLE;

// A column is nullable when an enclosing outer join may NULL-extend it; the
// preserved side keeps its own nullability.
TEST_F(AEColumnNullabilityTest, ColumnsThatMayFindNoRowAreNullable)
{
    struct Case
    {
        const char* m_sql;
        std::vector<int32_t> m_expected;
    };
    const Case cases[] = {
        {"SELECT l.k, r.k, l.v FROM l LEFT OUTER JOIN r ON l.k = r.k", {NO, YES, YES}},
        {"SELECT l.k, r.k FROM l RIGHT OUTER JOIN r ON l.k = r.k", {YES, NO}},
        {"SELECT l.k, r.k FROM l FULL OUTER JOIN r ON l.k = r.k", {YES, YES}},
        {"SELECT l.k, r.k FROM l INNER JOIN r ON l.k = r.k", {NO, NO}},
        // Joins over joins: the inner join's both sides supply NULLs to the
        // RIGHT join above it; s, preserved, keeps NOT NULL.
        {"SELECT l.k, r.k, s.k FROM l LEFT OUTER JOIN r ON l.k = r.k INNER JOIN s ON s.k = l.k",
         {NO, YES, NO}},
        {"SELECT l.k, r.k, s.k FROM l INNER JOIN r ON l.k = r.k RIGHT OUTER JOIN s ON s.k = l.k",
         {YES, YES, NO}},
        {"SELECT s.k, l.k, r.k FROM s, l LEFT OUTER JOIN r ON l.k = r.k", {NO, NO, YES}},
        // Derived tables: over a LEFT join, and on a LEFT join's NULL side.
        {"SELECT d.a, d.b FROM (SELECT l.k AS a, r.k AS b FROM l LEFT OUTER JOIN r ON l.k = r.k) d",
         {NO, YES}},
        {"SELECT l.k, d.x FROM l LEFT OUTER JOIN (SELECT k AS x FROM s) d ON l.k = d.x", {NO, YES}},
        // Expressions follow their operands.
        {"SELECT r.w + 1, l.k + l.k, COALESCE(r.k, 0), -r.k FROM l LEFT OUTER JOIN r ON l.k = r.k",
         {YES, NO, YES, YES}},
        {"SELECT r.k FROM l LEFT OUTER JOIN r ON l.k = r.k UNION SELECT k FROM s", {YES}},
        {"SELECT r.w FROM l LEFT OUTER JOIN r ON l.k = r.k ORDER BY r.w", {YES}},
        {"SELECT * FROM l LEFT OUTER JOIN r ON l.k = r.k", {NO, YES, YES, YES}},
        {"SELECT r.k, l.k, COUNT(*) FROM l LEFT OUTER JOIN r ON l.k = r.k GROUP BY r.k, l.k", {YES, NO, NO}},
        {"SELECT DISTINCT r.k FROM l LEFT OUTER JOIN r ON l.k = r.k", {YES}},
        // A scalar sub-query that finds no row gives NULL, whatever its column.
        {"SELECT l.k, (SELECT s.k FROM s WHERE s.k = l.k) FROM l", {NO, YES}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_sql);
        EXPECT_EQ(c.m_expected, DescribeNullability(c.m_sql));
    }
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
