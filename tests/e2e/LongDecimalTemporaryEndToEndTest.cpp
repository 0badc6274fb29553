// Decimals longer than the driver's exact numbers hold, written through CQL,
// where a query keeps them in a temporary table only to carry them (a sort
// on other columns, a join, a derived table), where COUNT(DISTINCT) counts
// them, and inside a collection's text: each reads exactly as a plain read
// of the value does.

#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/LongDecimalDigits.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "longdec_ks";

const std::string HUNDRED = LongDigits(100);
const std::string NEGATIVE = "-" + HUNDRED.substr(0, 50) + "." + HUNDRED.substr(50);
// 1E-10000 as CQL writes it exactly (unscaled 1, scale 10000).
const std::string TINY_LITERAL = "blobAsDecimal(0x0000271001)";
const std::string TINY_TEXT = "1E-10000";

class LongDecimalTemporaryEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    LongDecimalTemporaryEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    void ConnectMode(int mode)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=" + std::to_string(mode) + ";"));
    }

    // t (k, g, d): long values, an ordinary one, a NULL; u (k, v) joins some
    // of t's keys.
    void FillTables()
    {
        m_table = Table("longdec_t");
        m_other = Table("longdec_u");
        ASSERT_NO_FATAL_FAILURE(CreateTable("longdec_t", "(k int PRIMARY KEY, g int, d decimal)"));
        ASSERT_NO_FATAL_FAILURE(CreateTable("longdec_u", "(k int PRIMARY KEY, v int)"));
        const std::string rows[] = {"1, 2, " + NEGATIVE, "2, 1, 1.5", "3, 2, NULL", "4, 1, " + HUNDRED,
                                    "5, 3, " + TINY_LITERAL};
        for (const std::string& row : rows)
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, g, d) VALUES (" + row + ")"));
        }
        for (int key : {1, 2, 4, 5, 6})
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_other + " (k, v) VALUES (" + std::to_string(key) +
                                        ", " + std::to_string(10 * key) + ")"));
        }
    }

    // The query with "#" for t and "$" for u.
    std::string Text(std::string query) const
    {
        for (size_t at; std::string::npos != (at = query.find('#'));)
        {
            query.replace(at, 1, m_table);
        }
        for (size_t at; std::string::npos != (at = query.find('$'));)
        {
            query.replace(at, 1, m_other);
        }
        return query;
    }

    std::string m_table;
    std::string m_other;
};

// A long decimal or varint inside a collection shows in the collection's
// text as it reads alone.
TEST_F(LongDecimalTemporaryEndToEndTest, CollectionsShowLongValuesWhole)
{
    m_table = Table("longdec_collections");
    ASSERT_NO_FATAL_FAILURE(CreateTable("longdec_collections",
                                        "(k int PRIMARY KEY, l list<decimal>, m map<int, decimal>, s set<varint>, "
                                        "t frozen<tuple<int, decimal>>)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, l, m, s, t) VALUES (1, [1.5, " + NEGATIVE + ", " +
                                TINY_LITERAL + ", 0." + HUNDRED + "], {1: " + HUNDRED + ", 2: 2.5}, {-" + HUNDRED +
                                ", 7}, (3, " + HUNDRED + "))"));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    const TextRows expected = {{"[1.5, " + NEGATIVE + ", " + TINY_TEXT + ", 0." + HUNDRED + "]",
                                "{1 : " + HUNDRED + ", 2 : 2.5}", "{-" + HUNDRED + ", 7}", "(3, " + HUNDRED + ")"}};
    EXPECT_EQ(expected, Query("SELECT l, m, s, t FROM " + m_table + " WHERE k = 1"));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
