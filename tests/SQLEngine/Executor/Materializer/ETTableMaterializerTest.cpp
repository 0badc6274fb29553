#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETSeekConditionGenerator.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "tests/SQLEngine/Executor/ETree/Relational/FakeIndexedTable.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

// What the access to a base table became, read off the statement's tree.
struct Shape
{
    int m_tables = 0;                 // plain scans
    int m_cachedTables = 0;           // scans read once and kept
    int m_indexedResults = 0;         // copies sought by key
    int m_indexes = 0;                // index nodes
    int m_indexedTables = 0;          // reads through bookmarks
    int m_intersections = 0;          // bookmark intersections
    int m_selections = 0;             // conditions left above the access
    int m_likes = 0;                  // LIKE predicates still evaluated
    int m_ranges = 0;                 // range seeks
    int m_ins = 0;                    // IN-list seeks
    int m_prefixSeeks = 0;            // seeks with a condition on the last key column other than range and IN
    int m_screenings = 0;             // bookmark sources that test a condition on the index row
    std::vector<size_t> m_keyLengths; // key-prefix length of each plain-condition seek
};

void Collect(ETNode* node, Shape& shape)
{
    switch (node->GetNodeType())
    {
    case ET_NT_TABLE:
        ++shape.m_tables;
        break;
    case ET_NT_CACHED_TABLE:
        ++shape.m_cachedTables;
        break;
    case ET_NT_INDEXED_RESULT:
        ++shape.m_indexedResults;
        break;
    case ET_NT_INDEX:
        ++shape.m_indexes;
        break;
    case ET_NT_INDEXED_TABLE:
        ++shape.m_indexedTables;
        break;
    case ET_NT_BOOKMARK_SOURCE_INTERSECTION:
        ++shape.m_intersections;
        break;
    case ET_NT_SELECT:
        ++shape.m_selections;
        break;
    case ET_NT_INDEX_BOOKMARK_SOURCE:
        shape.m_screenings += (2 == node->GetChildCount()) ? 1 : 0;
        break;
    case ET_NT_LIKE_PREDICATE:
        ++shape.m_likes;
        break;
    case ET_NT_SEEK_CONDITION_GENERATOR:
        if (nullptr != dynamic_cast<ETRangeSCG*>(node))
        {
            ++shape.m_ranges;
        }
        else if (nullptr != dynamic_cast<ETInSCG*>(node))
        {
            ++shape.m_ins;
        }
        else
        {
            ++shape.m_prefixSeeks;
            shape.m_keyLengths.push_back(node->GetChildCount());
        }
        break;
    default:
        break;
    }
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        if (nullptr != node->GetChild(i))
        {
            Collect(node->GetChild(i), shape);
        }
    }
}

} // namespace

// SQL over "ix" (a BIGINT, b DOUBLE, c VARCHAR(20), d BIGINT), a fake indexed
// table with indexes on a, on (a, c), on c and on d (read in row order), with
// the same rows in SQLite; engine property 9 turns index access on.
class ETTableMaterializerTest : public MaterializerTestFixture
{
protected:
    void SetUp() override
    {
        MaterializerTestFixture::SetUp();
        SetEngineText(9, u"Y");
        m_warningListener = &m_warnings;
        m_rows = RelationalTest::MainRows(80);
        m_engine->m_tables.push_back(TestTableDefinition{u"ks",
                                                         u"",
                                                         u"ix",
                                                         {{u"a", SQL_BIGINT, 0, 1},
                                                          {u"b", SQL_DOUBLE, 0, 1},
                                                          {u"c", SQL_VARCHAR, 20, 1},
                                                          {u"d", SQL_BIGINT, 0, 1}}});
        m_engine->m_tableMaker = [this](const TestTableDefinition& definition) {
            if (Support::orvel_wstring(u"ix") != definition.m_name)
            {
                return SharedPtr<DSIExtResultSet>();
            }
            SharedPtr<IndexTest::FakeIndexedTable> table(
                new IndexTest::FakeIndexedTable(RelationalTest::MainColumns(), m_rows));
            table->AddIndex("ia", {0});
            table->AddIndex("iac", {0, 2});
            table->AddIndex("ic", {2});
            table->AddIndex("id", {3}, true);
            if (m_hasCoveringIndex)
            {
                table->AddIndex("icover", {2, 0, 1, 3});
            }
            return SharedPtr<DSIExtResultSet>(table.Get());
        };
        RelationalTest::LoadIntoSqlite(m_oracle, "ix", RelationalTest::MainColumns(), m_rows);
    }

    // The statement's access shape; its rows are checked against SQLite's
    // for the same text (the given one where the markers are bound).
    Shape Run(const std::string& sql, const std::vector<int32_t>& parameters = {},
              const std::string& sqliteSql = "")
    {
        Shape shape;
        Rows engine;
        try
        {
            AutoPtr<ETStatement> statement = MaterializeQuery(sql, parameters);
            Collect(statement->GetAsQuery()->GetTop(), shape);
            engine = ReadRows(statement.Get());
        }
        catch (const Support::ErrorException& error)
        {
            ADD_FAILURE() << sql << ": " << ErrorText(error);
            return shape;
        }
        Rows sqlite = m_oracle.Query(sqliteSql.empty() ? sql : sqliteSql);
        for (Rows* rows : {&engine, &sqlite})
        {
            for (std::vector<std::string>& row : *rows)
            {
                for (std::string& cell : row)
                {
                    cell = NormalizedCell(cell);
                }
            }
            std::sort(rows->begin(), rows->end());
        }
        EXPECT_FALSE(sqlite.empty()) << sql;
        EXPECT_EQ(sqlite, engine) << sql;
        return shape;
    }

    RelationalTest::Rows m_rows;
    bool m_hasCoveringIndex = false;
    ODBC::Test::RecordingWarningListener m_warnings;
};

TEST_F(ETTableMaterializerTest, WithoutEnginePropertyNineTheTableIsScanned)
{
    SetEngineText(9, u"N");
    const Shape shape = Run("SELECT a, c FROM ix WHERE a = 5");
    EXPECT_EQ(1, shape.m_tables);
    EXPECT_EQ(0, shape.m_indexes);
    EXPECT_EQ(1, shape.m_selections);
}

TEST_F(ETTableMaterializerTest, AnIndexHoldingEveryColumnIsReadWithoutSeekingWhenPropertyTenAllows)
{
    m_hasCoveringIndex = true;
    const char* sql = "SELECT a, b, c, d FROM ix WHERE b > 0";
    const Shape shape = Run(sql);
    EXPECT_EQ(1, shape.m_indexes);
    EXPECT_EQ(0, shape.m_indexedTables);
    EXPECT_EQ(0, shape.m_tables);
    EXPECT_EQ(0, shape.m_prefixSeeks + shape.m_ranges + shape.m_ins);
    EXPECT_EQ(1, shape.m_selections);

    SetEngineText(10, u"N");
    const Shape scan = Run(sql);
    EXPECT_EQ(0, scan.m_indexes);
    EXPECT_EQ(1, scan.m_tables);
}

TEST_F(ETTableMaterializerTest, EqualitySeeksAndLeavesNoCondition)
{
    for (const char* sql : {"SELECT a, b, c, d FROM ix WHERE a = 5", "SELECT d FROM ix WHERE 7 = a",
                            "SELECT d, c FROM ix WHERE c = 'w12'"})
    {
        SCOPED_TRACE(sql);
        const Shape shape = Run(sql);
        EXPECT_EQ(1, shape.m_indexedTables);
        EXPECT_EQ(1, shape.m_indexes);
        EXPECT_EQ(std::vector<size_t>{1}, shape.m_keyLengths);
        EXPECT_EQ(0, shape.m_selections);
    }
    // A marker's value is read when the seek runs.
    const Shape shape = Run("SELECT a, d FROM ix WHERE a = ?", {10}, "SELECT a, d FROM ix WHERE a = 10");
    EXPECT_EQ(1, shape.m_indexes);
    EXPECT_EQ(0, shape.m_selections);
}

TEST_F(ETTableMaterializerTest, EqualitiesOnTwoKeyColumnsSeekBoth)
{
    const Shape shape = Run("SELECT a, c, d FROM ix WHERE c = 'w5' AND a = 10");
    EXPECT_EQ(1, shape.m_indexes);
    EXPECT_EQ(std::vector<size_t>{2}, shape.m_keyLengths);
    EXPECT_EQ(0, shape.m_intersections);
    EXPECT_EQ(0, shape.m_selections);
}

TEST_F(ETTableMaterializerTest, ConditionsOnIndexedColumnsScreenTheIndexRows)
{
    // (a, c) is sought on a and screens c <> 'w5' before any row is fetched.
    const Shape shape = Run("SELECT a, b, c, d FROM ix WHERE a = 10 AND c <> 'w5'");
    EXPECT_EQ(1, shape.m_indexes);
    EXPECT_EQ(1, shape.m_screenings);
    EXPECT_EQ(0, shape.m_selections);
}

TEST_F(ETTableMaterializerTest, SeekValuesFromOuterRowsAreReadForEachRow)
{
    for (const char* sql :
         {"SELECT u.d, x.d FROM u JOIN ix x ON x.a = u.a", "SELECT u.d, x.d FROM u, ix x WHERE x.a = u.a + 2",
          "SELECT u.d, x.d FROM u LEFT JOIN ix x ON x.a = u.a",
          "SELECT u.d, x.d FROM ix x RIGHT JOIN u ON x.a = u.a"})
    {
        SCOPED_TRACE(sql);
        const Shape shape = Run(sql);
        EXPECT_EQ(1, shape.m_indexes);
        EXPECT_EQ(1, shape.m_tables);
    }
    // Values of sub-queries, correlated or not; a LIKE stays in the
    // sub-query's selection.
    for (const char* sql :
         {"SELECT d FROM ix WHERE a = (SELECT MAX(a) FROM u)",
          "SELECT d FROM ix WHERE a > (SELECT MIN(a) FROM u) AND a < 8",
          "SELECT a FROM t WHERE EXISTS (SELECT * FROM ix x WHERE x.a = "
          "(SELECT MAX(u.a) FROM u WHERE u.a < t.a))",
          "SELECT a FROM t WHERE EXISTS (SELECT * FROM ix x WHERE x.a = t.a)",
          "SELECT a FROM t WHERE 1 < (SELECT COUNT(*) FROM ix x WHERE x.a > t.a AND x.c LIKE 'w1%')"})
    {
        SCOPED_TRACE(sql);
        const Shape shape = Run(sql);
        EXPECT_EQ(1, shape.m_indexes);
    }
}

TEST_F(ETTableMaterializerTest, TablesScannedByACorrelatedSubQueryAreCached)
{
    // (statement, cached tables, plain scans): only a table inside a
    // correlated sub-query is cached, an uncorrelated one nested in it too; a
    // table sought by the outer row's value keeps its index.
    const struct
    {
        const char* m_sql;
        int m_cached;
        int m_plain;
    } cases[] = {
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a)", 1, 1},
        {"SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE u.a = t.a AND u.d IN (SELECT d FROM u))", 2,
         1},
        {"SELECT a, (SELECT MAX(w.y) FROM w WHERE w.x < t.a) FROM t", 1, 1},
        {"SELECT a FROM t WHERE a IN (SELECT u.a FROM u WHERE u.d > t.b)", 1, 1},
        {"SELECT a FROM t WHERE a > (SELECT MIN(a) FROM u)", 0, 2},
        {"SELECT a FROM t WHERE a IN (SELECT a FROM u)", 0, 2},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM ix x WHERE x.a = t.a)", 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_sql);
        const Shape shape = Run(c.m_sql);
        EXPECT_EQ(c.m_cached, shape.m_cachedTables);
        EXPECT_EQ(c.m_plain, shape.m_tables);
    }
}

TEST_F(ETTableMaterializerTest, CorrelatedEqualitiesSeekAnIndexedCopyOfTheCachedTable)
{
    // (statement, indexed copies): an equality between a column of the
    // cached table and outer references is sought in an index of the copy,
    // whatever else the condition says and wherever the sub-query stands;
    // comparisons that are not such an equality, and conversions that could
    // fail, keep the scan. t.a has a NULL, u.a and w.x repeat values; the
    // rows are SQLite's.
    const struct
    {
        const char* m_sql;
        int m_indexed;
        const char* m_sqliteSql;
    } cases[] = {
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a)", 1, nullptr},
        {"SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE u.d <> 'one' AND t.a = u.a)", 1, nullptr},
        {"SELECT a, (SELECT COUNT(*) FROM w WHERE w.x = t.a + 1) FROM t", 1, nullptr},
        {"SELECT a, (SELECT MAX(w.y) FROM w WHERE w.x = -t.a * 2 AND w.y > 5) FROM t", 1, nullptr},
        {"SELECT a FROM t WHERE a IN (SELECT w.y - 9 FROM w WHERE w.x = t.c - 1.5)", 1, nullptr},
        {"SELECT a FROM t WHERE a = ANY (SELECT w.x FROM w WHERE w.y = t.a * 10)", 1,
         "SELECT a FROM t WHERE a IN (SELECT w.x FROM w WHERE w.y = t.a * 10)"},
        {"SELECT b FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE u.d = t.b)", 1, nullptr},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM w WHERE w.x = t.a AND w.y = t.a * 10)", 1, nullptr},
        {"SELECT a FROM t WHERE 10 <> ALL (SELECT w.y FROM w WHERE w.x = t.a)", 1,
         "SELECT a FROM t WHERE 10 NOT IN (SELECT w.y FROM w WHERE w.x = t.a AND w.y IS NOT NULL) AND NOT "
         "EXISTS (SELECT * FROM w WHERE w.x = t.a AND w.y IS NULL)"},
        {"SELECT a FROM t WHERE a = 12 OR EXISTS (SELECT * FROM u WHERE u.a = t.a AND u.d LIKE 'th%')", 1,
         nullptr},
        // ix is read again through its bookmarks rather than copied.
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM ix x WHERE x.b = t.a)", 0, nullptr},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a OR u.d = 'none')", 0, nullptr},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM w WHERE w.x + 0 = t.a)", 0, nullptr},
        {"SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM w WHERE w.x = t.c / 5)", 0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_sql);
        const Shape shape = Run(c.m_sql, {}, (nullptr == c.m_sqliteSql) ? "" : c.m_sqliteSql);
        EXPECT_EQ(c.m_indexed, shape.m_indexedResults);
    }
    // A parameter in the probe.
    EXPECT_EQ(1, Run("SELECT a FROM t WHERE EXISTS (SELECT * FROM w WHERE w.x = t.a + ?)", {1},
                     "SELECT a FROM t WHERE EXISTS (SELECT * FROM w WHERE w.x = t.a + 1)")
                     .m_indexedResults);
}

TEST_F(ETTableMaterializerTest, CorrelatedRangesSeekAnOrderedCopyOfTheCachedTable)
{
    // A comparison between a column of the cached table and outer references
    // seeks its range (after equal columns, if any) in the copy;
    // the whole condition tests each row found. t.a and t.c have a NULL;
    // w.x repeats values; the rows are SQLite's.
    for (const char* sql : {
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x < t.a) FROM t",
             "SELECT a FROM t WHERE EXISTS (SELECT * FROM w WHERE w.x <= t.a - 1)",
             "SELECT a, (SELECT SUM(w.y) FROM w WHERE w.x > t.a) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x >= t.a AND w.y > 6) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x < t.a AND w.y > 6) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x BETWEEN t.a - 1 AND t.a + 1) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE t.a > w.x) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE t.a <= w.x AND 2 + t.a >= w.x) FROM t",
             "SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM w WHERE w.x > t.a)",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x < t.c) FROM t",
             "SELECT a, (SELECT MAX(w.y) FROM w WHERE w.x > t.c - 1 AND w.x <= t.a) FROM t",
             "SELECT a, c, (SELECT COUNT(*) FROM t s WHERE s.c >= t.a AND s.c < t.c) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.y = w.x * 10 AND w.x < t.a) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x = t.a - 1 AND w.y >= t.a * 5) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x = 2 + 0 * t.a AND w.y < t.a + 15) FROM t",
             "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x = 2 + 0 * t.a AND w.y > t.a) FROM t",
             "SELECT b, (SELECT COUNT(*) FROM u WHERE u.d < t.b) FROM t",
             "SELECT b, (SELECT COUNT(*) FROM u WHERE u.d >= t.b AND u.a > 1) FROM t",
         })
    {
        SCOPED_TRACE(sql);
        EXPECT_EQ(1, Run(sql).m_indexedResults);
    }
    EXPECT_EQ(1, Run("SELECT a, (SELECT COUNT(*) FROM w WHERE w.x < t.a + ?) FROM t", {1},
                     "SELECT a, (SELECT COUNT(*) FROM w WHERE w.x < t.a + 1) FROM t")
                     .m_indexedResults);
    // Where NULL text is the empty value, it orders before every other text
    // rather than apart: text ranges keep the scan.
    SetEngineText(0, u"Y");
    EXPECT_EQ(0, Run("SELECT b, (SELECT COUNT(*) FROM u WHERE u.d < t.b) FROM t WHERE t.b > ''", {},
                     "SELECT b, (SELECT COUNT(*) FROM u WHERE COALESCE(u.d, '') < t.b) FROM t WHERE t.b > ''")
                     .m_indexedResults);
    EXPECT_EQ(1, Run("SELECT a, (SELECT COUNT(*) FROM w WHERE w.x < t.a) FROM t").m_indexedResults);
}

TEST_F(ETTableMaterializerTest, CorrelatedTextEqualitiesAnswerAsTheScanWhereNullTextIsEmpty)
{
    // t.b holds NULL and '', u.d NULL; each query's indexed form against the
    // same equality hidden in an OR, which the scan evaluates. Where NULL text
    // counts as empty (engine property 0), NULL and '' equal each other.
    const struct
    {
        const char* m_indexed;
        const char* m_scanned;
        const char* m_sqliteNullIsEmpty;
    } cases[] = {
        {"SELECT a, (SELECT COUNT(*) FROM t s WHERE s.b = t.b) FROM t",
         "SELECT a, (SELECT COUNT(*) FROM t s WHERE s.b = t.b OR 1 = 0) FROM t",
         "SELECT a, (SELECT COUNT(*) FROM t s WHERE COALESCE(s.b, '') = COALESCE(t.b, '')) FROM t"},
        {"SELECT a, b FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE u.d = t.b)",
         "SELECT a, b FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE u.d = t.b OR 1 = 0)",
         "SELECT a, b FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE COALESCE(u.d, '') = COALESCE(t.b, ''))"},
        {"SELECT a, (SELECT MAX(u.a) FROM u WHERE u.d = t.b) FROM t",
         "SELECT a, (SELECT MAX(u.a) FROM u WHERE u.d = t.b OR 1 = 0) FROM t",
         "SELECT a, (SELECT MAX(u.a) FROM u WHERE COALESCE(u.d, '') = COALESCE(t.b, '')) FROM t"},
    };
    for (const bool nullIsEmpty : {false, true})
    {
        SetEngineText(0, nullIsEmpty ? u"Y" : u"N");
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(nullIsEmpty ? "NULL is empty: " : "") + c.m_indexed);
            const std::string sqlite = nullIsEmpty ? c.m_sqliteNullIsEmpty : c.m_indexed;
            EXPECT_EQ(0, Run(c.m_scanned, {}, sqlite).m_indexedResults);
            const Shape indexed = Run(c.m_indexed, {}, sqlite);
            if (!nullIsEmpty)
            {
                EXPECT_EQ(1, indexed.m_indexedResults);
            }
        }
    }
}

// The optimizer keeps u's ON conjunct in a selection under the join, which an
// indexed join reads into an indexed result: a correlated sub-query above the
// join seeks and screens with u's values of each row of that result (t.a = 3
// meets u.a = 3 after u.a = 1).
TEST_F(ETTableMaterializerTest, ValuesOfAnIndexedJoinOperandAreReadForEachOfItsRows)
{
    m_isOptimized = true;
    SetEngineText(1, u"Y");
    const std::string join = " FROM t JOIN u ON t.a = u.a AND u.d IS NOT NULL";
    for (const std::string& sql :
         {"SELECT t.a, u.d, (SELECT COUNT(*) FROM ix x WHERE x.a = u.a)" + join,
          "SELECT t.a, u.d, (SELECT COUNT(*) FROM ix x WHERE x.a = 3 AND "
          "x.c > CASE WHEN u.a = 1 THEN 'w1' ELSE 'w5' END)" +
              join})
    {
        SCOPED_TRACE(sql);
        EXPECT_EQ(1, Run(sql).m_indexes);
    }
}

TEST_F(ETTableMaterializerTest, RangesSeekBetweenTheirBounds)
{
    for (const char* sql :
         {"SELECT a, d FROM ix WHERE a > 10 AND a <= 20", "SELECT a, d FROM ix WHERE a >= 30",
          "SELECT a, d FROM ix WHERE 4 > a", "SELECT c, d FROM ix WHERE c < 'w2'",
          "SELECT a, d FROM ix WHERE a > 10.5 AND a < 17.5",
          "SELECT a, d FROM ix WHERE a >= -99999999999999999999.5 AND a < 3"})
    {
        SCOPED_TRACE(sql);
        const Shape shape = Run(sql);
        EXPECT_EQ(1, shape.m_ranges);
        EXPECT_EQ(0, shape.m_selections);
    }
}

TEST_F(ETTableMaterializerTest, InListSeeksEachValue)
{
    // A long list of literals, held as texts, is sought value by value too.
    std::string longList = "SELECT a, d FROM ix WHERE a IN (NULL";
    for (int i = 0; i < 100; ++i)
    {
        longList += ", " + std::to_string(i * 7);
    }
    longList += ")";
    for (const std::string& sql : {std::string("SELECT a, b, d FROM ix WHERE a IN (3, 7, 11, 3, 999)"),
                                   std::string("SELECT a, d FROM ix WHERE a IN (NULL, 10, 2.0)"), longList})
    {
        SCOPED_TRACE(sql.substr(0, 50));
        const Shape shape = Run(sql);
        EXPECT_EQ(1, shape.m_ins);
        EXPECT_EQ(0, shape.m_selections);
    }
}

TEST_F(ETTableMaterializerTest, LikePrefixSeeksAndTheLikeStillFilters)
{
    // 'w1%' is decided by the prefix alone, 'w1%5' and 'w2_%' are not; every
    // LIKE stays.
    for (const char* sql :
         {"SELECT c, d FROM ix WHERE c LIKE 'w1%'", "SELECT c, d FROM ix WHERE c LIKE 'w1%5'",
          "SELECT c, d FROM ix WHERE c LIKE 'w2_%'"})
    {
        SCOPED_TRACE(sql);
        const Shape shape = Run(sql);
        EXPECT_EQ(1, shape.m_indexes);
        EXPECT_EQ(std::vector<size_t>{0}, shape.m_keyLengths);
        EXPECT_EQ(1, shape.m_selections);
        EXPECT_EQ(1, shape.m_likes);
    }
}

TEST_F(ETTableMaterializerTest, ConditionsOnTwoIndexesIntersectTheirBookmarks)
{
    const Shape shape = Run("SELECT a, b, c, d FROM ix WHERE a = 5 AND d > 20");
    EXPECT_EQ(1, shape.m_indexedTables);
    EXPECT_EQ(1, shape.m_intersections);
    EXPECT_EQ(2, shape.m_indexes);
    EXPECT_EQ(1, shape.m_ranges);
    EXPECT_EQ(0, shape.m_selections);

    // A conjunct no index decides stays above the access.
    const Shape residual = Run("SELECT a, b, d FROM ix WHERE d < 60 AND a IN (5, 6, 7) AND b > 0");
    EXPECT_EQ(1, residual.m_intersections);
    EXPECT_EQ(1, residual.m_selections);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
