// Decimals longer than the driver's exact numbers hold, written through CQL,
// where a query keeps them in a temporary table only to carry them (a sort
// on other columns, a join, a derived table), where COUNT(DISTINCT) counts
// them, and inside a collection's text: each reads exactly as a plain read
// of the value does.

#include <functional>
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
    // of t's keys. Each test names its own pair: tests run at once.
    void FillTables(const std::string& name)
    {
        const std::string t = "longdec_" + name + "_t";
        const std::string u = "longdec_" + name + "_u";
        m_table = Table(t);
        m_other = Table(u);
        ASSERT_NO_FATAL_FAILURE(CreateTable(t, "(k int PRIMARY KEY, g int, d decimal)"));
        ASSERT_NO_FATAL_FAILURE(CreateTable(u, "(k int PRIMARY KEY, v int)"));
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

    // A query ("#" for t, "$" for u) and its rows, in order when sorted.
    struct RowsCase
    {
        const char* m_query;
        bool m_sorted;
        TextRows m_rows;
    };

    // Each case's rows in QueryMode 0 and 2; after each mode's cases, then
    // (may be null) runs on the connection.
    void ExpectRows(const std::vector<RowsCase>& cases, const std::function<void()>& then = nullptr)
    {
        for (int mode : {0, 2})
        {
            ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
            for (const RowsCase& c : cases)
            {
                const std::string query = Text(c.m_query);
                SCOPED_TRACE(query + " in QueryMode " + std::to_string(mode));
                const TextRows rows = Query(query);
                EXPECT_EQ(c.m_rows, c.m_sorted ? Sorted(rows) : rows);
            }
            if (then)
            {
                SCOPED_TRACE("QueryMode " + std::to_string(mode));
                then();
            }
        }
    }

    // A carried value is the number, not only its text.
    void ExpectCarriedDouble()
    {
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(Text("SELECT k, d FROM # WHERE k IN (1, 4) ORDER BY k DESC"))))
            << StatementDiagnostics();
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
        double value = 0;
        const CellRead read = GetCell(2, SQL_C_DOUBLE, &value, sizeof(value));
        EXPECT_EQ(SQL_SUCCESS, read.m_result) << StatementDiagnostics();
        EXPECT_EQ(std::stod(HUNDRED), value);
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    std::string m_table;
    std::string m_other;
};

// A sort on other columns, a join, a derived table and UNION ALL keep the
// value only to hand it on: it reads whole, as a plain read gives it.
TEST_F(LongDecimalTemporaryEndToEndTest, CarriedValuesReadExactly)
{
    ASSERT_NO_FATAL_FAILURE(FillTables("carried"));
    const TextRows all = {{"1", NEGATIVE}, {"2", "1.5"}, {"3", "NULL"}, {"4", HUNDRED}, {"5", TINY_TEXT}};
    const TextRows joined = {
        {"1", NEGATIVE, "10"}, {"2", "1.5", "20"}, {"4", HUNDRED, "40"}, {"5", TINY_TEXT, "50"}};
    ExpectRows(
        {
            {"SELECT k, d FROM # ORDER BY k", false, all},
            {"SELECT k, d FROM # ORDER BY k DESC", false, {all[4], all[3], all[2], all[1], all[0]}},
            {"SELECT g, d FROM # ORDER BY g, k",
             false,
             {{"1", "1.5"}, {"1", HUNDRED}, {"2", NEGATIVE}, {"2", "NULL"}, {"3", TINY_TEXT}}},
            {"SELECT a.k, a.d, b.v FROM # a JOIN $ b ON a.k = b.k", true, joined},
            {"SELECT a.k, a.d, b.v FROM # a JOIN $ b ON a.k = b.k ORDER BY b.v", false, joined},
            {"SELECT a.k, a.d, b.v FROM $ b LEFT JOIN # a ON a.k = b.k WHERE b.k <> 6", true, joined},
            {"SELECT s.k, s.d FROM (SELECT TOP 10 k, d FROM # ORDER BY k) s", true, all},
            {"SELECT k, d FROM # WHERE k < 3 UNION ALL SELECT k, d FROM # WHERE k > 3 ORDER BY 1",
             false,
             {all[0], all[1], all[3], all[4]}},
        },
        [this]() { ExpectCarriedDouble(); });
}

// Sorting, DISTINCT and grouping on the value itself still compute with it:
// out of range, naming it.
TEST_F(LongDecimalTemporaryEndToEndTest, SortingOnTheValueStaysOutOfRange)
{
    ASSERT_NO_FATAL_FAILURE(FillTables("sorting"));
    const std::string queries[] = {"SELECT k, d FROM # ORDER BY d", "SELECT DISTINCT g, d FROM #",
                                   "SELECT d, COUNT(*) FROM # GROUP BY d"};
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (const std::string& text : queries)
        {
            const std::string query = Text(text);
            SCOPED_TRACE(query + " in QueryMode " + std::to_string(mode));
            SQLRETURN result = ExecDirect(query);
            while (SQL_SUCCEEDED(result) && SQL_SUCCEEDED(result = SQLFetch(m_statement)))
            {
                char buffer[512];
                SQLLEN indicator = 0;
                result = SQLGetData(m_statement, 2, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
            }
            EXPECT_EQ(SQL_ERROR, result);
            const std::string diagnostics = StatementDiagnostics();
            EXPECT_NE(std::string::npos, diagnostics.find("22003")) << diagnostics;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// COUNT(DISTINCT) counts values: a long value is one apart from every other
// unless it is the same number (trailing zeros of a fraction or of the
// unscaled integer make no other value).
TEST_F(LongDecimalTemporaryEndToEndTest, CountDistinctCountsLongValues)
{
    m_table = Table("longdec_distinct");
    ASSERT_NO_FATAL_FAILURE(CreateTable("longdec_distinct", "(k int PRIMARY KEY, g int, d decimal)"));
    // 10^80 written as unscaled 10^80 is too long for the exact numbers, yet
    // it is the number 1E+80 is.
    const std::string power = "1" + std::string(80, '0');
    const std::string rows[] = {"1, 1, " + HUNDRED,
                                "2, 1, " + HUNDRED + ".000",
                                "3, 1, " + NEGATIVE,
                                "4, 1, " + NEGATIVE + "0",
                                "5, 2, " + HUNDRED,
                                "6, 2, 1.5",
                                "7, 2, 1.50",
                                "8, 2, NULL",
                                "9, 3, " + power,
                                "10, 3, 1E+80",
                                "11, 3, " + TINY_LITERAL,
                                "12, 3, " + TINY_LITERAL};
    for (const std::string& row : rows)
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, g, d) VALUES (" + row + ")"));
    }
    ExpectRows({
        {"SELECT COUNT(DISTINCT d) FROM #", false, {{"5"}}},
        {"SELECT g, COUNT(DISTINCT d) FROM # GROUP BY g", true, {{"1", "2"}, {"2", "2"}, {"3", "2"}}},
        {"SELECT COUNT(DISTINCT d), COUNT(d), COUNT(*) FROM # WHERE k < 5", false, {{"2", "4", "4"}}},
    });
}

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
    // In the SQL modes a tuple is text too, and a list a table of its own
    // whose elements read alone.
    ASSERT_NO_FATAL_FAILURE(ConnectMode(0));
    EXPECT_EQ(TextRows({{expected[0][3]}}), Query("SELECT t FROM " + m_table + " WHERE k = 1"));
    EXPECT_EQ(TextRows({{"3", "." + HUNDRED}, {"2", TINY_TEXT}, {"1", NEGATIVE}, {"0", "1.5"}}),
              Query("SELECT l_index, l_value FROM " + m_table + "_vt_l ORDER BY l_index DESC"));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
