#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETHashGroups.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/Materializer/ETAggregateMaterializer.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;

class ETAggregateMaterializerTest : public MaterializerTestFixture
{
protected:
    // The aggregation of the query just materialized.
    ETRelationalExpr* Aggregation(AEAggregate** node = nullptr)
    {
        AENode* aggregate = FindNodes(m_statement, AE_NT_AGGREGATE).at(0);
        if (nullptr != node)
        {
            *node = aggregate->GetAsRelationalExpr()->GetAsAggregate();
        }
        return aggregate->GetAsRelationalExpr()->GetExecutionNode();
    }

    // Replaces the rows of w in both engines: x runs through the groups, or
    // takes them at random (every 97th row NULL), y varies (every 13th row
    // NULL).
    // The order in which the groups' rows arrive.
    enum class Arrival
    {
        STRIDED,   // each next row a group far from the last
        RANDOM,    // groups drawn at random
        CLUSTERED, // each group's rows one after another
        PAIRED,    // groups drawn at random, each for two rows in a row (a
                   // join's two matches of an outer row)
        JOINED,    // each group for two outer rows in random order, each of
                   // them for two rows in a row (a self-join's matches of
                   // pairs)
    };

    void FillW(int rowCount, int groupCount, Arrival arrival = Arrival::STRIDED)
    {
        std::mt19937 generator(20261214);
        m_cells.clear();
        m_cells.reserve(2 * rowCount);
        std::vector<std::vector<const char*>>& rows = m_engine->m_tables[2].m_rows;
        rows.clear();
        m_oracle.Execute("DELETE FROM w");
        std::string insert;
        int drawn = 0;
        // The outer rows of JOINED: each group twice, shuffled.
        std::vector<int> outer;
        for (int i = 0; (Arrival::JOINED == arrival) && (i < rowCount / 2); ++i)
        {
            outer.push_back(i * groupCount / (rowCount / 2));
        }
        std::shuffle(outer.begin(), outer.end(), generator);
        for (int i = 0; i < rowCount; ++i)
        {
            const bool isNullX = (0 == i % 97);
            const bool isNullY = (0 == i % 13);
            if (Arrival::JOINED == arrival)
            {
                drawn = outer[i / 2];
            }
            else if ((Arrival::PAIRED != arrival) || (0 == i % 2))
            {
                drawn = static_cast<int>(generator() % groupCount);
            }
            const int group = ((Arrival::RANDOM == arrival) || (Arrival::PAIRED == arrival) ||
                               (Arrival::JOINED == arrival))
                                  ? drawn
                              : (Arrival::CLUSTERED == arrival) ? static_cast<int>(int64_t(i) * groupCount / rowCount)
                                                                : (i * 7919) % groupCount;
            m_cells.push_back(std::to_string(group));
            m_cells.push_back(std::to_string((i * 31) % 1000 - 400));
            const char* x = isNullX ? nullptr : m_cells[m_cells.size() - 2].c_str();
            const char* y = isNullY ? nullptr : m_cells.back().c_str();
            rows.push_back({x, y});
            insert += std::string(insert.empty() ? "INSERT INTO w VALUES " : ", ") + "(" +
                      (isNullX ? "NULL" : x) + ", " + (isNullY ? "NULL" : y) + ")";
            if ((499 == i % 500) || (rowCount == i + 1))
            {
                m_oracle.Execute(insert);
                insert.clear();
            }
        }
    }

    // Each cell normalized, the rows sorted.
    static Rows Normalized(Rows rows)
    {
        for (std::vector<std::string>& row : rows)
        {
            for (std::string& cell : row)
            {
                cell = NormalizedCell(cell);
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The query's rows, normalized; the manager (null: the process's) grants
    // the hash groups' buffers. The held groups and the rows the sort took
    // are those after the last row.
    Rows ReadGroups(const std::string& sql, DSI::MemoryManager* manager, uint64_t& held, int64_t& sorted)
    {
        AutoPtr<ETStatement> statement = MaterializeQuery(sql);
        ETNode* sort = Aggregation()->GetChild(0)->GetChild(0);
        EXPECT_EQ(ET_NT_SORT, sort->GetNodeType()) << sql;
        // Keys the hash cannot hold (decimals) have none.
        ETHashGroups* hash = (ET_NT_HASH_GROUPS == sort->GetChild(0)->GetNodeType())
                                 ? static_cast<ETHashGroups*>(sort->GetChild(0))
                                 : nullptr;
        if (nullptr != hash)
        {
            hash->UseMemoryManager(manager);
        }
        return Normalized(ReadRows(statement.Get(), [&]() {
            held = (nullptr == hash) ? 0 : hash->GetGroupCount();
            sorted = static_cast<ETSort*>(sort)->GetRowCount();
        }));
    }

    // Peak memory of the hash groups holding every group of the query.
    uint64_t MemoryOfAllGroups(const std::string& sql)
    {
        uint64_t held = 0;
        int64_t sorted = 0;
        DSI::MemoryManager unlimited(uint64_t(1) << 40, 100);
        ReadGroups(sql, &unlimited, held, sorted);
        return unlimited.GetPeakUsed();
    }

    // Groups of fixed states, and of text extremes in the value store.
    static std::vector<std::string> HeldStateQueries()
    {
        return {"SELECT x, COUNT(*), SUM(y), AVG(y) FROM w GROUP BY x",
                "SELECT x, MIN(CAST(y AS VARCHAR(10))), COUNT(*) FROM w GROUP BY x"};
    }

    std::vector<std::string> m_cells;
};

TEST_F(ETAggregateMaterializerTest, AggregatesMatchSqlite)
{
    struct Case
    {
        const char* m_sql;
        bool m_isOrdered;
        const char* m_sqliteSql;
    };
    const Case cases[] = {
        // One group for the whole input, also an empty one.
        {"SELECT COUNT(*), SUM(a), AVG(c), MIN(b), MAX(b), MIN(c), MAX(a) FROM t", false, ""},
        {"SELECT COUNT(y), COUNT(DISTINCT y), SUM(DISTINCT y), AVG(DISTINCT y), MIN(y), MAX(x) FROM w", false,
         ""},
        {"SELECT COUNT(*), COUNT(a), SUM(a), MAX(b) FROM t WHERE a > 100", false, ""},
        {"SELECT SUM(x * y), MAX(x + 1), COUNT(DISTINCT x) FROM w", false, ""},
        // Groups, NULL groups among them, with HAVING.
        {"SELECT x, COUNT(*), SUM(y) FROM w GROUP BY x", false, ""},
        {"SELECT x, COUNT(y), COUNT(DISTINCT y), AVG(y) FROM w GROUP BY x HAVING COUNT(*) > 1", false, ""},
        {"SELECT a, COUNT(*), MAX(d), MIN(d) FROM u GROUP BY a", false, ""},
        {"SELECT d, COUNT(*) FROM u GROUP BY d", false, ""},
        {"SELECT x, COUNT(*), SUM(1) FROM w GROUP BY x", false, ""},
        {"SELECT x, y, COUNT(*) FROM w GROUP BY x, y", false, ""},
        {"SELECT y, x, COUNT(*) FROM w GROUP BY x, y", false, ""},
        {"SELECT SUM(y) FROM w GROUP BY x", false, ""},
        {"SELECT x, SUM(y) * 2, MAX(y) - MIN(y) FROM w GROUP BY x", false, ""},
        {"SELECT x FROM w GROUP BY x HAVING SUM(y) > 10", false, ""},
        {"SELECT b, SUM(a) FROM t WHERE a > -10 GROUP BY b HAVING MAX(c) < 5", false, ""},
        // Grouping under and over the other operators.
        {"SELECT x, SUM(y) FROM w GROUP BY x ORDER BY x DESC", true, ""},
        {"SELECT DISTINCT COUNT(*) FROM w GROUP BY x", false, ""},
        {"SELECT * FROM (SELECT x, COUNT(*) AS n FROM w GROUP BY x) g WHERE g.n > 1", false, ""},
        {"SELECT TOP 1 x, COUNT(*) FROM w GROUP BY x ORDER BY 2 DESC", true,
         "SELECT x, COUNT(*) FROM w GROUP BY x ORDER BY 2 DESC LIMIT 1"},
        {"SELECT COUNT(*) FROM t UNION ALL SELECT COUNT(*) FROM u", false, ""},
        {"SELECT x, COUNT(*) FROM w GROUP BY x UNION SELECT a, COUNT(*) FROM u GROUP BY a", false, ""},
        // Aggregates in sub-queries, correlated or not.
        {"SELECT (SELECT COUNT(*) FROM w), (SELECT MIN(d) FROM u)", false, ""},
        {"SELECT a FROM t WHERE a > (SELECT AVG(x) FROM w)", false, ""},
        {"SELECT a, (SELECT MAX(y) FROM w WHERE w.x = t.a) FROM t", false, ""},
        {"SELECT a FROM u WHERE a IN (SELECT x FROM w GROUP BY x HAVING COUNT(*) > 1)", false, ""},
        {"SELECT x, (SELECT COUNT(*) FROM u WHERE u.a = w.x) FROM w", false, ""},
    };
    for (const auto& item : cases)
    {
        ExpectSameRows(item.m_sql, item.m_isOrdered, item.m_sqliteSql);
    }
    ExpectSameRows("SELECT x, SUM(y) FROM w WHERE y <> ? GROUP BY x", false,
                   "SELECT x, SUM(y) FROM w WHERE y <> 7 GROUP BY x", {7});
}

TEST_F(ETAggregateMaterializerTest, WithoutGroupByTheInputIsOneGroup)
{
    AutoPtr<ETStatement> statement = MaterializeQuery("SELECT COUNT(*), SUM(x) FROM w");
    AEAggregate* node = nullptr;
    ETRelationalExpr* aggregation = Aggregation(&node);
    ASSERT_NE(nullptr, aggregation);
    EXPECT_EQ(ET_NT_AGGREGATION, aggregation->GetNodeType());
    EXPECT_FALSE(static_cast<ETAggregation*>(aggregation)->IsGrouped());
    EXPECT_EQ(AE_NT_TABLE, node->GetOperand()->GetNodeType());
    EXPECT_EQ(ET_NT_TABLE, aggregation->GetChild(0)->GetNodeType());
}

TEST_F(ETAggregateMaterializerTest, GroupsAreSortedProjectedRows)
{
    struct Case
    {
        const char* m_sql;
        std::vector<uint16_t> m_keys;
        uint64_t m_projected;
    };
    const Case cases[] = {
        {"SELECT x, SUM(y) FROM w GROUP BY x", {0}, 2},
        {"SELECT x, y, COUNT(*) FROM w GROUP BY x, y", {0, 1}, 2},
        // COUNT(*) and an aggregate of a constant read no column.
        {"SELECT x, COUNT(*), SUM(1) FROM w GROUP BY x", {0}, 1},
    };
    for (const Case& item : cases)
    {
        AutoPtr<ETStatement> statement = MaterializeQuery(item.m_sql);
        AEAggregate* node = nullptr;
        ETRelationalExpr* aggregation = Aggregation(&node);
        ASSERT_EQ(ET_NT_AGGREGATION, aggregation->GetNodeType()) << item.m_sql;
        EXPECT_TRUE(static_cast<ETAggregation*>(aggregation)->IsGrouped());
        ETNode* groups = aggregation->GetChild(0);
        ASSERT_EQ(ET_NT_DISTINCT_MOVE, groups->GetNodeType()) << item.m_sql;
        ETNode* sort = groups->GetChild(0);
        ASSERT_EQ(ET_NT_SORT, sort->GetNodeType());
        std::vector<uint16_t> keys;
        for (const ETSortColumn& key : static_cast<ETSort*>(sort)->GetKeys())
        {
            EXPECT_TRUE(key.m_isAscending);
            keys.push_back(key.m_column);
        }
        EXPECT_EQ(item.m_keys, keys) << item.m_sql;
        // Hash groups under the sort fold the rows of the groups they hold.
        ETNode* hash = sort->GetChild(0);
        ASSERT_EQ(ET_NT_HASH_GROUPS, hash->GetNodeType());
        EXPECT_EQ(ET_NT_PROJECT, hash->GetChild(0)->GetNodeType());
        ASSERT_EQ(AE_NT_PROJECT, node->GetOperand()->GetNodeType());
        EXPECT_EQ(item.m_projected, node->GetOperand()->GetAsProject()->GetProjectionList()->GetNumChildren())
            << item.m_sql;
        EXPECT_EQ(hash, node->GetOperand()->GetExecutionNode());
    }
}

// Text of one to three trailing blanks after x, by y; in SQLite, the first
// row's key of each group of keys equal without their trailing blanks.
#define WIDE_BLANKS "CASE WHEN MOD(y, 3) = 1 THEN ' ' WHEN MOD(y, 3) = 2 THEN '  ' ELSE '' END"
#define SQLITE_FIRST_OF_BLANKS                                                                                     \
    "SELECT k, n, m FROM (SELECT x || CASE WHEN y % 3 = 1 THEN ' ' WHEN y % 3 = 2 THEN '  ' ELSE '' END AS k, "   \
    "COUNT(*) AS n, MAX(y) AS m, MIN(rowid) FROM w GROUP BY RTRIM(k))"

// Groups that fit the memory are held one row each: the sort takes no row.
// Aggregates whose state is not kept apart (DISTINCT) leave every row to the
// sort.
TEST_F(ETAggregateMaterializerTest, HeldGroupsMatchSqlite)
{
    FillW(20000, 700);
    struct Case
    {
        const char* m_sql;
        bool m_isHeld;
        const char* m_sqliteSql; // null: the same
    };
    const Case cases[] = {
        {"SELECT x, COUNT(*), COUNT(y), SUM(y), AVG(y), MIN(y), MAX(y) FROM w GROUP BY x", true, nullptr},
        {"SELECT y, x, COUNT(*) FROM w GROUP BY x, y", true, nullptr},
        {"SELECT SUM(x), y FROM w GROUP BY y HAVING COUNT(*) > 20", true, nullptr},
        {"SELECT CAST(x AS VARCHAR(10)), MAX(y) FROM w GROUP BY CAST(x AS VARCHAR(10))", true, nullptr},
        {"SELECT CAST(y AS DOUBLE) / 4, COUNT(*), SUM(x * 2.0) FROM w GROUP BY CAST(y AS DOUBLE) / 4", true,
         nullptr},
        {"SELECT y * 0.5, COUNT(*), MAX(y * 0.25) FROM w GROUP BY y * 0.5", true, nullptr},
        // Dates and timestamps as keys.
        {"SELECT x, COUNT(*) FROM w GROUP BY x, TIMESTAMPADD(SQL_TSI_DAY, x, {ts '2020-01-01 00:00:00'})",
         true, "SELECT x, COUNT(*) FROM w GROUP BY x, date('2020-01-01', x || ' days')"},
        {"SELECT x, COUNT(*) FROM w GROUP BY x, CAST(TIMESTAMPADD(SQL_TSI_DAY, x, {d '2020-01-01'}) AS DATE)",
         true, "SELECT x, COUNT(*) FROM w GROUP BY x, date('2020-01-01', x || ' days')"},
        // Extremes of any length, NULL in the groups of NULL values only.
        {"SELECT y, MIN(CAST(x AS VARCHAR(10))), MAX(CAST(x * x AS VARCHAR(20))) FROM w GROUP BY y", true,
         nullptr},
        {"SELECT x, COUNT(DISTINCT y) FROM w GROUP BY x", false, nullptr},
        // Wide text, also long and differing by case; its extremes.
        {"SELECT CAST(x AS WVARCHAR(10)), COUNT(*), SUM(y) FROM w GROUP BY CAST(x AS WVARCHAR(10))", true,
         nullptr},
        {"SELECT MOD(y, 2), CAST(x AS WVARCHAR(10)), MIN(CAST(y AS WVARCHAR(10))), MAX(CAST(y AS WVARCHAR(10))) "
         "FROM w GROUP BY CAST(x AS WVARCHAR(10)), MOD(y, 2)",
         true, nullptr},
        {"SELECT CASE WHEN MOD(y, 3) = 0 THEN 'k' ELSE 'K' END || REPEAT(CAST(x AS WVARCHAR(10)), 200), COUNT(*) "
         "FROM w GROUP BY CASE WHEN MOD(y, 3) = 0 THEN 'k' ELSE 'K' END || REPEAT(CAST(x AS WVARCHAR(10)), 200)",
         true,
         "SELECT CASE WHEN y % 3 = 0 THEN 'k' ELSE 'K' END || REPLACE(HEX(ZEROBLOB(200)), '00', x), COUNT(*) "
         "FROM w GROUP BY 1"},
        // Keys equal but for trailing blanks are one group, shown as its
        // first row's (SQLite's bare column beside MIN(rowid)).
        {"SELECT CAST(x AS WVARCHAR(10)) || " WIDE_BLANKS ", COUNT(*), MAX(y) FROM w "
         "GROUP BY CAST(x AS WVARCHAR(10)) || " WIDE_BLANKS,
         true, SQLITE_FIRST_OF_BLANKS},
    };
    for (const Case& item : cases)
    {
        uint64_t held = 0;
        int64_t sorted = 0;
        const Rows rows = ReadGroups(item.m_sql, nullptr, held, sorted);
        EXPECT_EQ(Normalized(m_oracle.Query((nullptr == item.m_sqliteSql) ? item.m_sql : item.m_sqliteSql)),
                  rows)
            << item.m_sql;
        EXPECT_EQ(item.m_isHeld ? 0 : 20000, sorted) << item.m_sql;
        EXPECT_EQ(item.m_isHeld, 0 < held) << item.m_sql;
    }
    // A grouping sub-query correlated to the outer row groups again for
    // each of them.
    ExpectSameRows("SELECT a FROM t WHERE a IN (SELECT x FROM w WHERE w.y > t.a * 30 GROUP BY x "
                   "HAVING COUNT(*) > 25)",
                   false);
}

// Groups the memory manager has no room for go to the sort; the results are
// the same with none, some or all of the groups held.
TEST_F(ETAggregateMaterializerTest, GroupsWithoutRoomGoToTheSort)
{
    FillW(20000, 3000);
    struct Case
    {
        uint64_t m_limit;
        bool m_isAnyHeld;
        bool m_isAnySorted;
    };
    // Text extremes held in the store and kept by the sort alike; wide keys.
    for (const std::string sql :
         {"SELECT x, COUNT(*), SUM(y), MIN(y), AVG(y) FROM w GROUP BY x",
          "SELECT x, MAX(CAST(y AS VARCHAR(10))), MIN(CAST(y * y AS VARCHAR(20))), COUNT(*) "
          "FROM w GROUP BY x",
          "SELECT CAST(x AS WVARCHAR(10)), COUNT(*), MAX(y) FROM w GROUP BY CAST(x AS WVARCHAR(10))"})
    {
        const Rows expected = Normalized(m_oracle.Query(sql));
        for (const Case& item : {Case{1024, false, true}, Case{160 * 1024, true, true}, Case{0, true, false}})
        {
            std::unique_ptr<DSI::MemoryManager> manager(
                (0 == item.m_limit) ? nullptr : new DSI::MemoryManager(item.m_limit, 100));
            uint64_t held = 0;
            int64_t sorted = 0;
            EXPECT_EQ(expected, ReadGroups(sql, manager.get(), held, sorted)) << item.m_limit << sql;
            EXPECT_EQ(item.m_isAnyHeld, 0 < held) << item.m_limit << sql;
            EXPECT_EQ(item.m_isAnySorted, 0 < sorted) << item.m_limit << sql;
            EXPECT_LE(held, expected.size());
        }
    }
}

// Integer quotients (exact, each with its own scale) as keys: equal values
// from different rows meet whether the groups are held or sorted, and sorts
// and DISTINCT order and merge them by value, NULLs and both signs included.
TEST_F(ETAggregateMaterializerTest, QuotientKeysMatchSqlite)
{
    FillW(20000, 3000);
    const struct
    {
        const char* m_sql;
        const char* m_sqliteSql;
    } groupings[] = {
        {"SELECT y / 7, COUNT(*), SUM(x) FROM w GROUP BY y / 7",
         "SELECT y / 7.0, COUNT(*), SUM(x) FROM w GROUP BY y / 7.0"},
        {"SELECT (x - MOD(x, 3)) / 6, COUNT(*), MIN(y) FROM w GROUP BY (x - MOD(x, 3)) / 6",
         "SELECT (x - x % 3) / 6.0, COUNT(*), MIN(y) FROM w GROUP BY (x - x % 3) / 6.0"},
        {"SELECT y / 4, x / 3, COUNT(*) FROM w GROUP BY x / 3, y / 4",
         "SELECT y / 4.0, x / 3.0, COUNT(*) FROM w GROUP BY x / 3.0, y / 4.0"},
    };
    for (const auto& item : groupings)
    {
        const Rows expected = Normalized(m_oracle.Query(item.m_sqliteSql));
        for (uint64_t limit : {uint64_t(1024), uint64_t(0)})
        {
            std::unique_ptr<DSI::MemoryManager> manager((0 == limit) ? nullptr : new DSI::MemoryManager(limit, 100));
            uint64_t held = 0;
            int64_t sorted = 0;
            EXPECT_EQ(expected, ReadGroups(item.m_sql, manager.get(), held, sorted)) << limit << item.m_sql;
            EXPECT_EQ(0 != limit, 0 < sorted) << limit << item.m_sql;
        }
    }
    ExpectSameRows("SELECT DISTINCT (y - MOD(y, 3)) / 6 FROM w", false, "SELECT DISTINCT (y - y % 3) / 6.0 FROM w");
    ExpectSameRows("SELECT x, y / 7 FROM w ORDER BY y / 7 DESC, x", true,
                   "SELECT x, y / 7.0 FROM w ORDER BY y / 7.0 DESC, x");
    ExpectSameRows("SELECT TOP 300 (y - MOD(y, 3)) / 6, x FROM w ORDER BY 1, 2", true,
                   "SELECT (y - y % 3) / 6.0, x FROM w ORDER BY 1, 2 LIMIT 300");
}

// A manager whose other tables hold memory for a moment: it refuses one
// buffer request, then grants every later one.
class OnceRefusingManager : public DSI::MemoryManager
{
public:
    explicit OnceRefusingManager(uint64_t refused)
        : MemoryManager(uint64_t(1) << 40, 100), m_refused(refused)
    {}

    DSI::MemoryBuffer* AllocateBuffer(uint64_t size) override
    {
        return (++m_requests == m_refused) ? nullptr : MemoryManager::AllocateBuffer(size);
    }

private:
    uint64_t m_refused;
    uint64_t m_requests = 0;
};

// Memory that comes back while the rows are read adds no group that has
// already given a row to the sort: each group comes out once, whichever
// request was refused (a chunk of the groups or a larger slot table).
TEST_F(ETAggregateMaterializerTest, AGroupRefusedOnceStaysWithTheSortWhenMemoryComesBack)
{
    FillW(20000, 3000);
    for (const std::string sql : {"SELECT x, COUNT(*), SUM(y), MIN(y) FROM w GROUP BY x",
                                  "SELECT x, MAX(CAST(y AS VARCHAR(10))), COUNT(*) FROM w GROUP BY x"})
    {
        const Rows expected = Normalized(m_oracle.Query(sql));
        for (const uint64_t refused : {1, 2, 3, 5})
        {
            OnceRefusingManager manager(refused);
            uint64_t held = 0;
            int64_t sorted = 0;
            EXPECT_EQ(expected, ReadGroups(sql, &manager, held, sorted)) << refused << sql;
            EXPECT_LT(0, sorted) << refused << sql;
        }
    }
}

// Rows of groups drawn at random: groups that take two thirds of the limit
// are all held, the sort left the rest; groups that take three times the
// limit take about half of it, leaving the sort the other half for the rows
// of the rest.
TEST_F(ETAggregateMaterializerTest, GroupsTakeMoreThanHalfTheLimitOnlyWhereTheyAllFit)
{
    // Rows arriving group after group show few groups for the rows read, as
    // a few keys drawn at random would: the groups keep to half the limit.
    for (const Arrival arrival : {Arrival::RANDOM, Arrival::CLUSTERED})
    {
        FillW(80000, 40000, arrival);
        for (const std::string& sql : HeldStateQueries())
        {
            const Rows expected = Normalized(m_oracle.Query(sql));
            uint64_t held = 0;
            int64_t sorted = 0;
            const uint64_t needed = MemoryOfAllGroups(sql);

            if (Arrival::RANDOM == arrival)
            {
                DSI::MemoryManager roomy(needed * 3 / 2, 100);
                EXPECT_EQ(expected, ReadGroups(sql, &roomy, held, sorted)) << sql;
                EXPECT_EQ(expected.size(), held) << sql;
                EXPECT_EQ(0, sorted) << sql;
            }

            DSI::MemoryManager small(needed / 3, 100);
            EXPECT_EQ(expected, ReadGroups(sql, &small, held, sorted)) << sql;
            EXPECT_LT(held, expected.size() * 2 / 9) << sql;
            EXPECT_LE(small.GetPeakUsed(), needed / 3) << sql;
        }
    }
}

// Memory another table of the statement holds (a join's index, charged as
// held) is not the groups': they take their share of what it leaves free,
// so that the sort keeps the rest for its runs and its merge.
TEST_F(ETAggregateMaterializerTest, GroupsShareOnlyTheMemoryOtherTablesLeaveFree)
{
    FillW(80000, 40000, Arrival::RANDOM);
    for (const std::string& sql : HeldStateQueries())
    {
        const Rows expected = Normalized(m_oracle.Query(sql));
        uint64_t held = 0;
        int64_t sorted = 0;
        const uint64_t needed = MemoryOfAllGroups(sql);
        for (const uint64_t othersPercent : {0, 50})
        {
            DSI::MemoryManager shared(needed / 2, 100);
            const uint64_t others = shared.GetLimit() * othersPercent / 100;
            shared.ChargeHeld(others);
            shared.ResetPeakUsed();
            EXPECT_EQ(expected, ReadGroups(sql, &shared, held, sorted)) << othersPercent << sql;
            EXPECT_LT(0, sorted) << othersPercent << sql;
            EXPECT_LT(0u, held) << othersPercent << sql;
            // About half of what is free (a buffer more at most): never
            // most of it.
            EXPECT_LE(shared.GetPeakUsed() - others, (shared.GetLimit() - others) * 2 / 3)
                << othersPercent << sql;
            shared.ReleaseHeld(others);
        }
    }
}

// Rows that repeat the group of the row before them (a join's matches) show
// nothing of how many groups are to come: beside an index, the groups leave
// the sort half the limit, for its runs and their merge in one pass.
TEST_F(ETAggregateMaterializerTest, RepeatingRowsLeaveTheSortHalfTheLimit)
{
    FillW(80000, 40000, Arrival::PAIRED);
    for (const std::string& sql : HeldStateQueries())
    {
        const Rows expected = Normalized(m_oracle.Query(sql));
        DSI::MemoryManager shared(MemoryOfAllGroups(sql) / 2, 100);
        const uint64_t others = shared.GetLimit() / 4;
        shared.ChargeHeld(others);
        shared.ResetPeakUsed();
        uint64_t held = 0;
        int64_t sorted = 0;
        EXPECT_EQ(expected, ReadGroups(sql, &shared, held, sorted)) << sql;
        EXPECT_LT(0, sorted) << sql;
        EXPECT_LT(0u, held) << sql;
        EXPECT_LE(shared.GetPeakUsed(), shared.GetLimit() * 6 / 10) << sql;
        shared.ReleaseHeld(others);
    }
}

// Rows of one group in a row (a join's matches of one outer row) whose group
// has no room go to the sort as one row carrying their aggregates (states
// that combine): the sort takes at most a row per run.
TEST_F(ETAggregateMaterializerTest, RepeatingRowsWithoutRoomGoToTheSortAsOne)
{
    FillW(80000, 40000, Arrival::PAIRED);
    const std::string sql = HeldStateQueries()[0];
    const Rows expected = Normalized(m_oracle.Query(sql));
    DSI::MemoryManager small(MemoryOfAllGroups(sql) / 4, 100);
    uint64_t held = 0;
    int64_t sorted = 0;
    EXPECT_EQ(expected, ReadGroups(sql, &small, held, sorted));
    EXPECT_LT(0u, held);
    EXPECT_LT(0, sorted);
    EXPECT_LE(sorted, 40000);
}

// Beside an index, a self-join's matches of pairs (each group for two outer
// rows, each of those for two rows in a row) whose groups need more than the
// room the sort keeps from them, yet fit beside its share: the runs of rows
// of one group show it, and every group is held, none sorted.
TEST_F(ETAggregateMaterializerTest, RepeatingRowsOfGroupsThatAllFitAreAllHeld)
{
    FillW(80000, 20000, Arrival::JOINED);
    for (const std::string& sql : HeldStateQueries())
    {
        const Rows expected = Normalized(m_oracle.Query(sql));
        DSI::MemoryManager shared(MemoryOfAllGroups(sql) * 3, 100);
        const uint64_t others = shared.GetLimit() / 4;
        shared.ChargeHeld(others);
        uint64_t held = 0;
        int64_t sorted = 0;
        EXPECT_EQ(expected, ReadGroups(sql, &shared, held, sorted)) << sql;
        EXPECT_EQ(expected.size(), held) << sql;
        EXPECT_EQ(0, sorted) << sql;
        shared.ReleaseHeld(others);
    }
}

// Under a larger limit the sort's room beside repeating rows stops at 4 MiB:
// groups too many to fit take all but that of what the index leaves, not
// half of it, since each held group folds rows the sort would write.
TEST_F(ETAggregateMaterializerTest, RepeatingRowsLeaveTheSortAtMostFourMiB)
{
    FillW(80000, 40000, Arrival::PAIRED);
    const std::string sql = "SELECT REPEAT(CAST(x AS VARCHAR(10)), 120), COUNT(*) FROM w "
                            "GROUP BY REPEAT(CAST(x AS VARCHAR(10)), 120)";
    const Rows expected = Normalized(
        m_oracle.Query("SELECT REPLACE(HEX(ZEROBLOB(120)), '00', x), COUNT(*) FROM w GROUP BY 1"));
    const uint64_t sortRoom = uint64_t(4) << 20;
    DSI::MemoryManager shared(MemoryOfAllGroups(sql) * 2 / 3, 100);
    const uint64_t others = shared.GetLimit() / 4;
    ASSERT_LT(2 * sortRoom, shared.GetLimit() - others);
    shared.ChargeHeld(others);
    shared.ResetPeakUsed();
    uint64_t held = 0;
    int64_t sorted = 0;
    EXPECT_EQ(expected, ReadGroups(sql, &shared, held, sorted));
    EXPECT_LT(0, sorted);
    EXPECT_LE(shared.GetPeakUsed(), shared.GetLimit() - sortRoom + shared.GetBlockSizeCap());
    EXPECT_GE(shared.GetPeakUsed() - others, (shared.GetLimit() - others) * 2 / 3);
    shared.ReleaseHeld(others);
}

// A join below the groups fills its index of the inner side while its first
// rows are read, and holds what it takes: until a row goes to the sort (or
// the rows end) a quarter of the limit, at most 4 MiB, is kept from it for
// the sort, so that more memory never leaves the sort less. Without a join,
// or below a limit of 8 MiB, nothing is kept.
TEST_F(ETAggregateMaterializerTest, TheSortsRoomIsKeptFromAJoinBelow)
{
    FillW(2000, 1000, Arrival::PAIRED);
    struct Case
    {
        const char* m_sql;
        uint64_t m_limit;
        uint64_t m_room;
    };
    const char* const join = "SELECT a.x, COUNT(*) FROM w a JOIN w b ON a.x = b.x GROUP BY a.x";
    for (const Case& item : {Case{join, uint64_t(4) << 20, 0}, Case{join, uint64_t(8) << 20, uint64_t(2) << 20},
                             Case{join, uint64_t(64) << 20, uint64_t(4) << 20},
                             Case{"SELECT x, COUNT(*) FROM w GROUP BY x", uint64_t(4) << 20, 0}})
    {
        DSI::MemoryManager shared(item.m_limit, 80);
        AutoPtr<ETStatement> statement = MaterializeQuery(item.m_sql);
        ETNode* hash = Aggregation()->GetChild(0)->GetChild(0)->GetChild(0);
        ASSERT_EQ(ET_NT_HASH_GROUPS, hash->GetNodeType()) << item.m_sql;
        ETHashGroups* groups = static_cast<ETHashGroups*>(hash);
        groups->UseMemoryManager(&shared);
        groups->Open(0);
        EXPECT_EQ(item.m_room, shared.GetUsed()) << item.m_sql << item.m_limit;
        groups->Close();
        EXPECT_EQ(0u, shared.GetUsed()) << item.m_sql << item.m_limit;
        // Read whole, the rows match and the room is given back.
        uint64_t held = 0;
        int64_t sorted = 0;
        const Rows expected =
            Normalized(m_oracle.Query(item.m_sql));
        EXPECT_EQ(expected, ReadGroups(item.m_sql, &shared, held, sorted)) << item.m_sql << item.m_limit;
        EXPECT_EQ(0u, shared.GetUsed()) << item.m_sql << item.m_limit;
    }
}

// Past the limit the rows the groups have no room for reach the sort as
// partial aggregates: rows of one group that meet in a run are written as
// one. A self-join's matches of pairs (each group's rows two by two) then
// write about half their rows, with the results of every row; aggregates
// whose states do not combine (exact sums, text extremes) keep every row.
TEST_F(ETAggregateMaterializerTest, RowsOfAGroupThatMeetInARunAreWrittenOnce)
{
    const int rowCount = 80000;
    FillW(rowCount, 20000, Arrival::JOINED);
    struct Case
    {
        const char* m_sql;
        bool m_isCombined;
    };
    const Case cases[] = {
        {"SELECT x, COUNT(*), COUNT(y), SUM(y), AVG(y), MIN(y), MAX(y) FROM w GROUP BY x", true},
        {"SELECT x * 2, x, COUNT(*), MAX(y) FROM w GROUP BY x, x * 2", true},
        {"SELECT x, COUNT(*), SUM(y * 0.5) FROM w GROUP BY x", false},
        {"SELECT x, MIN(CAST(y AS VARCHAR(10))), COUNT(*) FROM w GROUP BY x", false},
    };
    for (const Case& item : cases)
    {
        const Rows expected = Normalized(m_oracle.Query(item.m_sql));
        HeldByOthers others(256 << 10);
        AutoPtr<ETStatement> statement = MaterializeQuery(item.m_sql);
        ETSort* sort = static_cast<ETSort*>(Aggregation()->GetChild(0)->GetChild(0));
        ASSERT_EQ(ET_NT_SORT, sort->GetNodeType()) << item.m_sql;
        int64_t sorted = 0;
        uint64_t written = 0;
        EXPECT_EQ(expected, Normalized(ReadRows(statement.Get(), [&]() {
                      sorted = sort->GetRowCount();
                      written = sort->GetSwapBytesWritten();
                  })))
            << item.m_sql;
        EXPECT_LT(0u, written) << item.m_sql;
        if (item.m_isCombined)
        {
            EXPECT_LE(sorted, rowCount * 6 / 10) << item.m_sql;
        }
        else
        {
            EXPECT_GE(sorted, rowCount * 9 / 10) << item.m_sql;
        }
    }
}

// A self-join past memory goes by partitions: its rows come partition by
// partition, and the groups of its key seen in the first partitions are a
// share of them alone, though the runs of rows of one group show each seen
// group again and again. Judged by those alone, the groups would take the
// sort's room up to the threshold, and the sort would merge its small runs
// in many passes: more memory would write more. The rows are SQLite's
// whatever the limit, more memory never writes more, and groups that all
// fit are all held.
TEST_F(ETAggregateMaterializerTest, GroupsOverJoinedPartitionsWriteNoMoreWithMoreMemory)
{
    SetEngineText(1, u"Y");
    const int pairCount = 60000;
    std::vector<std::string> cells;
    cells.reserve(4 * pairCount);
    std::vector<std::vector<const char*>>& rows = m_engine->m_tables[0].m_rows;
    rows.clear();
    m_oracle.Execute("DELETE FROM t");
    // Keys of 20 characters, each of two rows in random order.
    std::vector<int> pairs;
    for (int i = 0; i < 2 * pairCount; ++i)
    {
        pairs.push_back(i / 2);
    }
    std::shuffle(pairs.begin(), pairs.end(), std::mt19937(20261216));
    std::string insert;
    for (int i = 0; i < 2 * pairCount; ++i)
    {
        const std::string pair = std::to_string(pairs[i]);
        cells.push_back(std::to_string(i));
        cells.push_back("key-" + std::string(16 - pair.size(), 'x') + pair);
        const std::string& id = cells[cells.size() - 2];
        rows.push_back({id.c_str(), cells.back().c_str(), "0.5"});
        insert += std::string(insert.empty() ? "INSERT INTO t VALUES " : ", ");
        insert += "(" + id + ", '" + cells.back() + "', 0.5)";
        if (0 == (i + 1) % 1000)
        {
            m_oracle.Execute(insert);
            insert.clear();
        }
    }
    m_oracle.Execute("CREATE INDEX t_b ON t (b)");
    const std::string sql = "SELECT x.b, COUNT(*), MAX(y.a) FROM t x JOIN t y ON x.b = y.b GROUP BY x.b";
    const Rows expected = Normalized(m_oracle.Query(sql));
    // The join's index past the process's memory: it goes by partitions.
    HeldByOthers joinRoom(uint64_t(1) << 20);
    const uint64_t needed = MemoryOfAllGroups(sql);
    uint64_t leastWritten = 0;
    for (const uint64_t eighths : {2, 3, 4, 5, 6, 8})
    {
        // The groups and the sort share the limit, at the driver's default
        // threshold; a sixteenth of it stands for the join's index.
        DSI::MemoryManager shared(needed * eighths / 8, DSI::MemoryManager::DEFAULT_THRESHOLD_PERCENT);
        SCOPED_TRACE(std::to_string(shared.GetLimit()) + " bytes");
        const uint64_t others = shared.GetLimit() / 16;
        shared.ChargeHeld(others);
        AutoPtr<ETStatement> statement = MaterializeQuery(sql);
        ETSort* sort = static_cast<ETSort*>(Aggregation()->GetChild(0)->GetChild(0));
        ASSERT_EQ(ET_NT_SORT, sort->GetNodeType());
        ASSERT_EQ(ET_NT_HASH_GROUPS, sort->GetChild(0)->GetNodeType());
        ETHashGroups* hash = static_cast<ETHashGroups*>(sort->GetChild(0));
        hash->UseMemoryManager(&shared);
        sort->UseMemoryManager(&shared);
        ETNode* join = FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetExecutionNode();
        ASSERT_EQ(ET_NT_INDEXED_INNER_JOIN, join->GetNodeType());
        bool isPartitioned = false;
        uint64_t held = 0;
        uint64_t written = 0;
        EXPECT_EQ(expected, Normalized(ReadRows(statement.Get(), [&]() {
                      isPartitioned = static_cast<ETIndexedInnerJoin*>(join)->IsPartitioned();
                      held = hash->GetGroupCount();
                      written = sort->GetSwapBytesWritten();
                  })));
        EXPECT_TRUE(isPartitioned);
        if (0 == leastWritten)
        {
            EXPECT_LT(0u, written);
        }
        else
        {
            // The sort's last run stays in memory: a run's rows more or less.
            EXPECT_LE(written, leastWritten * 5 / 4);
        }
        leastWritten = (0 == leastWritten) ? written : std::min(leastWritten, written);
        if (8 == eighths)
        {
            EXPECT_EQ(expected.size(), held);
        }
        shared.ReleaseHeld(others);
    }
}

// Groups over a join past memory: each partition's index of the inner side
// spills to the swap file, its hashes sharing the partition's leading bits,
// and a probe reads its hash's range alone, once. The rows (NULL keys, which
// join nothing, and keys of four rows) are SQLite's.
TEST_F(ETAggregateMaterializerTest, GroupsOverAJoinWhoseIndexSpilledMatchSqlite)
{
    FillW(80000, 20000, Arrival::JOINED);
    const std::string sql = "SELECT a.x, COUNT(*), MAX(b.y), MIN(a.y) FROM w a JOIN w b ON a.x = b.x GROUP BY a.x";
    const Rows expected = Normalized(m_oracle.Query(sql));
    // Room below the threshold for partitions, and for the index below the limit.
    HeldByOthers joinRoom(uint64_t(1) << 20);
    DSI::MemoryManager& process = *DSI::MemoryManager::GetInstance();
    const uint64_t pastThreshold = process.GetLimit() - process.GetThreshold();
    process.ChargeHeld(pastThreshold);
    AutoPtr<ETStatement> statement = MaterializeQuery(sql);
    ETNode* join = FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetExecutionNode();
    ASSERT_EQ(ET_NT_INDEXED_INNER_JOIN, join->GetNodeType());
    ETIndexedInnerJoin* indexed = static_cast<ETIndexedInnerJoin*>(join);
    ASSERT_EQ(ET_NT_INDEXED_RESULT, indexed->GetChild(1)->GetNodeType());
    ETIndexedResult* inner = static_cast<ETIndexedResult*>(indexed->GetChild(1));
    bool isPartitioned = false;
    bool hasSpilled = false;
    uint64_t written = 0;
    uint64_t reads = 0;
    uint64_t probes = 0;
    EXPECT_EQ(expected, Normalized(ReadRows(statement.Get(), [&]() {
                  isPartitioned = indexed->IsPartitioned();
                  // The partition loaded last, and its rows, each sought once.
                  // Read while the index stands: the join frees it when it ends.
                  const ITemporaryIndex* index = inner->GetCompleteIndex();
                  const ETSpilledIndex* spilled =
                      (nullptr == index) ? nullptr : static_cast<const ETBPlusTreeIndex*>(index)->GetSpilledIndex();
                  hasSpilled = (nullptr != spilled);
                  written = hasSpilled ? spilled->GetSwapBytesWritten() : 0;
                  reads = hasSpilled ? spilled->GetFileReadCount() : 0;
                  probes = hasSpilled ? spilled->GetEntryCount() : 0;
              })));
    process.ReleaseHeld(pastThreshold);
    EXPECT_TRUE(isPartitioned);
    ASSERT_TRUE(hasSpilled);
    EXPECT_NE(0u, written);
    EXPECT_LT(probes / 2, reads);
    EXPECT_LE(reads, probes * 21 / 20);
}

// A join past memory under a grouping drains the rows it has read into
// partitions, and drops their index first: the partitions take the room the
// statement had, not what was left beside that index (with blocks of their
// own size), so that each partition's index is small. The rows are SQLite's.
TEST_F(ETAggregateMaterializerTest, AJoinPastMemoryCountsTheIndexItDrainsAsRoom)
{
    FillW(80000, 20000, Arrival::JOINED);
    const std::string sql = "SELECT a.x, COUNT(*), MAX(b.y) FROM w a JOIN w b ON a.x = b.x GROUP BY a.x";
    const Rows expected = Normalized(m_oracle.Query(sql));
    for (uint64_t room : {uint64_t(1) << 20, uint64_t(2) << 20, uint64_t(4) << 20})
    {
        SCOPED_TRACE("room " + std::to_string(room));
        HeldByOthers others(room);
        DSI::MemoryManager& process = *DSI::MemoryManager::GetInstance();
        const uint32_t count = ETHashPartitions::GetCountFor(process, ETHashPartitions::BLOCK_SIZE);
        AutoPtr<ETStatement> statement = MaterializeQuery(sql);
        ETNode* join = FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetExecutionNode();
        ASSERT_EQ(ET_NT_INDEXED_INNER_JOIN, join->GetNodeType());
        ETIndexedResult* inner = static_cast<ETIndexedResult*>(static_cast<ETIndexedInnerJoin*>(join)->GetChild(1));
        uint32_t partitions = 0;
        EXPECT_EQ(expected,
                  Normalized(ReadRows(statement.Get(), [&]() { partitions = inner->GetPartitionCount(); })));
        EXPECT_EQ(count, partitions);
    }
}

TEST_F(ETAggregateMaterializerTest, ASecondRunReusesTheGroupingProjection)
{
    const std::string sql = "SELECT x, COUNT(*), SUM(y) FROM w GROUP BY x HAVING MAX(y) > 5";
    const Rows first = RunQuery(sql);
    AEAggregate* node = nullptr;
    Aggregation(&node);
    AERelationalExpr* project = node->GetOperand();
    for (int run = 0; run < 2; ++run)
    {
        m_statement->ResetExecutionState();
        AutoPtr<ETStatement> statement = m_materializer->MaterializeStatement(m_statement);
        EXPECT_EQ(project, node->GetOperand());
        EXPECT_EQ(AE_NT_TABLE, project->GetAsProject()->GetOperand()->GetNodeType());
        ETRelationalExpr* rows = statement->GetAsQuery()->GetTop();
        rows->Open(0);
        size_t count = 0;
        while (rows->Move(ETMoveRequest()))
        {
            ++count;
        }
        rows->Close();
        EXPECT_EQ(first.size(), count);
    }
    EXPECT_EQ(2u, first.size());
}

// The aggregation polls the executor context's cancel flag, grouped or not.
TEST_F(ETAggregateMaterializerTest, ACancelStopsTheAggregation)
{
    for (const char* sql : {"SELECT SUM(x) FROM w", "SELECT x, COUNT(DISTINCT y) FROM w GROUP BY x"})
    {
        AutoPtr<ETStatement> statement = MaterializeQuery(sql);
        ETRelationalExpr* aggregation = Aggregation();
        aggregation->Open(0);
        m_context->SetCanceled(true);
        std::string error;
        try
        {
            aggregation->Move(ETMoveRequest());
        }
        catch (const Support::ErrorException& e)
        {
            error = e.GetMessageKey().ToUtf8String();
        }
        m_context->SetCanceled(false);
        aggregation->Close();
        EXPECT_EQ("OperationCanceled", error) << sql;
    }
}

TEST_F(ETAggregateMaterializerTest, RefusedAggregates)
{
    EXPECT_THROW(ETAggregateMaterializer(nullptr, nullptr), SEInvalidArgumentException);
    // An aggregate over columns of two query blocks is refused while the
    // tree is built.
    EXPECT_EQ("error: MultiColumnsInAggrFn",
              Build("SELECT a FROM t WHERE a > ALL (SELECT SUM(x + t.a) FROM w GROUP BY y)").substr(0, 27));
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
