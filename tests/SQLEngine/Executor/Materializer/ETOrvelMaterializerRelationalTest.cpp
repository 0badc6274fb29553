#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::ErrorException;

// Whole SELECT statements through the parser, the builder and the
// materializer, run over the in-memory tables and held against SQLite.
class ETOrvelMaterializerRelationalTest : public MaterializerTestFixture
{
protected:
    // The error a statement's materialization or run raised, or "".
    std::string ErrorOf(const std::string& sql)
    {
        try
        {
            RunQuery(sql);
        }
        catch (const ErrorException& error)
        {
            return ErrorText(error);
        }
        return "";
    }
};

TEST_F(ETOrvelMaterializerRelationalTest, QueriesMatchSqlite)
{
    struct Case
    {
        const char* m_sql;
        bool m_isOrdered;
        const char* m_sqliteSql;
    };
    const Case cases[] = {
        // Projections and filters.
        {"SELECT a, b, c FROM t", false, ""},
        {"SELECT a + 1, c * 2, b FROM t WHERE a > 0 AND c < 5", false, ""},
        {"SELECT b FROM t WHERE b LIKE 'ab%' OR a IS NULL", false, ""},
        {"SELECT a FROM t WHERE NOT (a BETWEEN 1 AND 3)", false, ""},
        {"SELECT * FROM w WHERE y IS NULL OR x = 2", false, ""},
        // DISTINCT, over one and several columns, NULLs included.
        {"SELECT DISTINCT x FROM w", false, ""},
        {"SELECT DISTINCT x, y FROM w", false, ""},
        {"SELECT DISTINCT a FROM u", false, ""},
        // Unions, with and without duplicates, across column types.
        {"SELECT x FROM w UNION SELECT a FROM u", false, ""},
        {"SELECT x FROM w UNION ALL SELECT a FROM u", false, ""},
        {"SELECT a FROM t UNION ALL SELECT c FROM t", false, ""},
        {"SELECT a, b FROM t UNION SELECT a, d FROM u UNION SELECT x, 'w' FROM w", false, ""},
        // ORDER BY, on selected and unselected columns, both directions.
        {"SELECT a, b FROM t WHERE a IS NOT NULL ORDER BY a DESC", true, ""},
        {"SELECT b FROM t WHERE a IS NOT NULL ORDER BY a", true, ""},
        {"SELECT x, y FROM w WHERE y IS NOT NULL ORDER BY y DESC, x", true, ""},
        {"SELECT DISTINCT x FROM w ORDER BY x DESC", true, ""},
        {"SELECT x FROM w UNION SELECT a FROM t WHERE a IS NOT NULL ORDER BY 1", true, ""},
        // TOP and LIMIT.
        {"SELECT TOP 2 a FROM t WHERE a IS NOT NULL ORDER BY a", true,
         "SELECT a FROM t WHERE a IS NOT NULL ORDER BY a LIMIT 2"},
        {"SELECT TOP 3 x FROM w ORDER BY x DESC", true, "SELECT x FROM w ORDER BY x DESC LIMIT 3"},
        {"SELECT x FROM w ORDER BY x LIMIT 4", true, ""},
        {"SELECT TOP 0 a FROM t", false, "SELECT a FROM t LIMIT 0"},
        {"SELECT TOP 10 a FROM t", false, "SELECT a FROM t"},
        // TOP over ORDER BY sorts every row of a derived table, whatever it
        // holds, before it takes the first ones.
        {"SELECT TOP 3 n.x FROM (SELECT x FROM w UNION ALL SELECT a FROM u) n ORDER BY n.x DESC", true,
         "SELECT n.x FROM (SELECT x FROM w UNION ALL SELECT a FROM u) n ORDER BY n.x DESC LIMIT 3"},
        {"SELECT TOP 2 n.x FROM (SELECT a AS x FROM u UNION SELECT x FROM w) n ORDER BY 1 DESC", true,
         "SELECT n.x FROM (SELECT a AS x FROM u UNION SELECT x FROM w) n ORDER BY 1 DESC LIMIT 2"},
        {"SELECT TOP 2 n.x FROM (SELECT DISTINCT x FROM w) n ORDER BY n.x DESC", true,
         "SELECT n.x FROM (SELECT DISTINCT x FROM w) n ORDER BY n.x DESC LIMIT 2"},
        {"SELECT TOP 2 n.x, n.c FROM (SELECT x, COUNT(*) AS c FROM w GROUP BY x) n ORDER BY n.c DESC, n.x", true,
         "SELECT n.x, n.c FROM (SELECT x, COUNT(*) AS c FROM w GROUP BY x) n ORDER BY n.c DESC, n.x LIMIT 2"},
        {"SELECT TOP 3 n.x, t.b FROM (SELECT x FROM w UNION ALL SELECT a FROM u) n JOIN t ON t.a = n.x "
         "ORDER BY n.x DESC, t.b",
         true,
         "SELECT n.x, t.b FROM (SELECT x FROM w UNION ALL SELECT a FROM u) n JOIN t ON t.a = n.x "
         "ORDER BY n.x DESC, t.b LIMIT 3"},
        {"SELECT TOP 2 a, b FROM t WHERE a IN (SELECT x FROM w UNION SELECT a FROM u) ORDER BY c DESC", true,
         "SELECT a, b FROM t WHERE a IN (SELECT x FROM w UNION SELECT a FROM u) ORDER BY c DESC LIMIT 2"},
        // Sub-queries: IN, EXISTS, scalar, derived tables, correlated or not.
        {"SELECT a FROM t WHERE a IN (SELECT a FROM u)", false, ""},
        {"SELECT a FROM t WHERE a NOT IN (SELECT x FROM w WHERE x IS NOT NULL)", false, ""},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a)", false, ""},
        {"SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM w WHERE w.x = t.a)", false, ""},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a > 4)", false, ""},
        {"SELECT a, (SELECT d FROM u WHERE u.a = 1) FROM t", false, ""},
        {"SELECT a, (SELECT d FROM u WHERE u.a = t.a AND u.d <> 'drei') FROM t", false, ""},
        {"SELECT s.a, s.b FROM (SELECT a, b FROM t WHERE a > 0) s WHERE s.a < 10", false, ""},
        {"SELECT * FROM (SELECT DISTINCT x FROM w) d WHERE d.x > 1", false, ""},
        {"SELECT * FROM (SELECT x FROM w UNION SELECT a FROM u) n WHERE n.x > 2", false, ""},
        {"SELECT x FROM w WHERE x IN (SELECT a FROM t WHERE a IN (SELECT a FROM u))", false, ""},
        // No table at all: one row.
        {"SELECT 1 + 2, 'x'", false, ""},
        {"SELECT 7 FROM t WHERE a = 1 UNION ALL SELECT 8", false, ""},
        // VALUES and CASE.
        {"SELECT * FROM t WHERE a IN (VALUES (1), (12))", false, "SELECT * FROM t WHERE a IN (1, 12)"},
        {"SELECT CASE WHEN a > 2 THEN 'big' WHEN a IS NULL THEN 'none' ELSE 'small' END FROM t", false, ""},
        {"SELECT CASE x WHEN 1 THEN 'one' WHEN 2 THEN 'two' END, y FROM w", false, ""},
        {"SELECT a FROM t WHERE CASE WHEN c > 1 THEN a ELSE 0 END > 2", false, ""},
    };
    for (const Case& item : cases)
    {
        ExpectSameRows(item.m_sql, item.m_isOrdered, item.m_sqliteSql);
    }
}

TEST_F(ETOrvelMaterializerRelationalTest, ParametersReachEveryOperator)
{
    ExpectSameRows("SELECT a, b FROM t WHERE a > ? AND a < ?", false,
                   "SELECT a, b FROM t WHERE a > 0 AND a < 12", {0, 12});
    ExpectSameRows("SELECT x FROM w WHERE x IN (SELECT a FROM u WHERE a <> ?)", false,
                   "SELECT x FROM w WHERE x IN (SELECT a FROM u WHERE a <> 3)", {3});
    ExpectSameRows("SELECT x + ? FROM w UNION SELECT a FROM t WHERE a IS NOT NULL", false,
                   "SELECT x + 100 FROM w UNION SELECT a FROM t WHERE a IS NOT NULL", {100});
}

TEST_F(ETOrvelMaterializerRelationalTest, OperatorsAndTheirLinks)
{
    // DISTINCT: the duplicates of a sort on every column removed.
    AutoPtr<ETStatement> statement = MaterializeQuery("SELECT DISTINCT x, y FROM w");
    AENode* distinct = FindNodes(m_statement, AE_NT_DISTINCT).at(0);
    ETRelationalExpr* top = statement->GetAsQuery()->GetTop();
    EXPECT_EQ(top, distinct->GetAsRelationalExpr()->GetExecutionNode());
    ASSERT_EQ(ET_NT_DISTINCT_MOVE, top->GetNodeType());
    EXPECT_EQ(ET_NT_SORT, top->GetChild(0)->GetNodeType());

    // UNION ALL of an INTEGER and a DOUBLE column converts the integer side;
    // UNION adds the sort and the duplicate removal.
    statement = MaterializeQuery("SELECT a FROM t UNION ALL SELECT c FROM t");
    top = statement->GetAsQuery()->GetTop();
    ASSERT_EQ(ET_NT_UNION_ALL, top->GetNodeType());
    EXPECT_EQ(ET_NT_RELATIONAL_CONVERT, top->GetChild(0)->GetNodeType());
    statement = MaterializeQuery("SELECT a FROM t UNION SELECT c FROM t");
    top = statement->GetAsQuery()->GetTop();
    ASSERT_EQ(ET_NT_DISTINCT_MOVE, top->GetNodeType());
    ASSERT_EQ(ET_NT_SORT, top->GetChild(0)->GetNodeType());
    EXPECT_EQ(ET_NT_UNION_ALL, top->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ(top, FindNodes(m_statement, AE_NT_UNION).at(0)->GetAsRelationalExpr()->GetExecutionNode());

    // A selection over a table: nothing is decided by the scan, so the
    // select evaluates the whole condition.
    statement = MaterializeQuery("SELECT a FROM t WHERE a > 1 AND c < 5");
    AENode* select = FindNodes(m_statement, AE_NT_SELECT).at(0);
    ETNode* selectNode = select->GetAsRelationalExpr()->GetExecutionNode();
    ASSERT_NE(nullptr, selectNode);
    EXPECT_EQ(ET_NT_SELECT, selectNode->GetNodeType());

    // An uncorrelated sub-query of a predicate is read once and cached; a
    // correlated one is evaluated again for each outer row.
    statement = MaterializeQuery("SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a > 4)");
    AENode* subQuery = FindNodes(m_statement, AE_NT_SUBQUERY).at(0);
    EXPECT_EQ(ET_NT_RELATIONAL_CACHE, subQuery->GetAsRelationalExpr()->GetExecutionNode()->GetNodeType());
    statement = MaterializeQuery("SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a)");
    subQuery = FindNodes(m_statement, AE_NT_SUBQUERY).at(0);
    EXPECT_EQ(ET_NT_SUB_QUERY, subQuery->GetAsRelationalExpr()->GetExecutionNode()->GetNodeType());

    // TOP: the count converted to a row count.
    statement = MaterializeQuery("SELECT TOP 2 a FROM t ORDER BY a");
    top = statement->GetAsQuery()->GetTop();
    EXPECT_EQ(top, FindNodes(m_statement, AE_NT_TOP_N_SORT).at(0)->GetAsRelationalExpr()->GetExecutionNode());
    ASSERT_EQ(ET_NT_TOP, top->GetNodeType());
    EXPECT_EQ(ET_NT_SORT, top->GetChild(0)->GetNodeType());
}

TEST_F(ETOrvelMaterializerRelationalTest, InsertedRowsAreChainedConstructors)
{
    SetConnectionText(40, u"N");
    m_connection->SetProperty(16, Support::AttributeData::MakeNewUInt32AttributeData(0));
    AENode* rows = nullptr;
    AutoPtr<ETRelationalExpr> node;
    try
    {
        Prepare("INSERT INTO t VALUES (1, 'x', 1 + 1), (2, NULL, 0.5), (3, 'zz', NULL)");
        rows = FindNodes(m_statement, AE_NT_INSERTION_TABLE).at(0);
        node = m_materializer->MaterializeRelationalExpr(rows->GetAsRelationalExpr(), nullptr);
    }
    catch (const ErrorException& error)
    {
        FAIL() << ErrorText(error);
    }
    ASSERT_EQ(ET_NT_UNION_ALL, node->GetNodeType());
    ASSERT_EQ(ET_NT_UNION_ALL, node->GetChild(0)->GetNodeType());
    EXPECT_EQ(ET_NT_TABLE_CONSTRUCTOR, node->GetChild(1)->GetNodeType());
    // The INTEGER sum of the DOUBLE column is converted, NULL is not.
    ETNode* third = node->GetChild(1)->GetChild(0);
    EXPECT_EQ(ET_NT_NULL, third->GetChild(2)->GetNodeType());
    ETNode* first = node->GetChild(0)->GetChild(0)->GetChild(0);
    EXPECT_EQ(ET_NT_CONVERT, first->GetChild(2)->GetNodeType());
    EXPECT_EQ(nullptr, rows->GetAsRelationalExpr()->GetExecutionNode());

    AERelationalExpr* target = rows->GetAsRelationalExpr();
    node->Open(0);
    Rows read;
    while (node->Move(ETMoveRequest()))
    {
        std::vector<std::string> row;
        for (uint16_t i = 0; i < 3; ++i)
        {
            ETDataRequest request(target->GetColumn(i)->GetMetadata(), false);
            request.SetMaxSize(-1);
            request.GetData()->SetNull(false);
            node->RetrieveData(i, request);
            row.push_back(NormalizedCell(ETreeTest::ValueText(*request.GetData())));
        }
        read.push_back(row);
    }
    node->Close();
    EXPECT_EQ((Rows{{"1", "x", "2"}, {"2", "NULL", "0.5"}, {"3", "zz", "NULL"}}), read);
}

TEST_F(ETOrvelMaterializerRelationalTest, ProcedureArgumentsTakeTheirParameterTypes)
{
    // q (a INTEGER, b VARCHAR), both inputs, with one result set.
    TestProcedureEntry entry;
    entry.m_catalog = Support::orvel_wstring(u"ks");
    entry.m_name = Support::orvel_wstring(u"q");
    entry.m_procedure = Support::SharedPtr<DSIExtProcedure>(new TestProcedure(
        {DSIExtProcedureParameter(1, 0, SQL_INTEGER), DSIExtProcedureParameter(1, 1, SQL_VARCHAR)},
        {{{Support::orvel_wstring(u"r"), SQL_INTEGER, 0, 1}}}, false));
    m_engine->m_procedures.push_back(entry);
    AutoPtr<ETStatement> statement;
    try
    {
        statement = MaterializeQuery("{call q(1, 2)}");
    }
    catch (const ErrorException& error)
    {
        FAIL() << ErrorText(error);
    }
    ASSERT_EQ(ET_NT_PROCEDURE_CALL, statement->GetNodeType());
    ETNode* procedure = statement->GetChild(0);
    ASSERT_EQ(ET_NT_PROCEDURE, procedure->GetNodeType());
    ASSERT_EQ(2u, procedure->GetChildCount());
    // The INTEGER given for the VARCHAR parameter is converted.
    EXPECT_EQ(ET_NT_CONVERT, procedure->GetChild(1)->GetNodeType());
    EXPECT_EQ(nullptr,
              FindNodes(m_statement, AE_NT_PROCEDURE).at(0)->GetAsRelationalExpr()->GetExecutionNode());
}

// EXCEPT never reaches the materializer: the builder refuses it by name.
TEST_F(ETOrvelMaterializerRelationalTest, RefusedOperators)
{
    EXPECT_EQ("error: FeatureNotSupported [EXCEPT]", ErrorOf("SELECT x FROM w EXCEPT SELECT a FROM u"));
}

// A condition that can fail (a division, a conversion) is evaluated after the
// other conjuncts of its conjunction, in written order otherwise: a guard
// written before or after it keeps it from rows it would fail on, however
// many conjuncts there are and wherever they are evaluated. SQLite answers
// NULL where the engine raises: a row a guard drops must not raise.
TEST_F(ETOrvelMaterializerRelationalTest, ConditionsThatCanFailComeAfterTheirGuards)
{
    // y is 0 in every row of w.
    m_engine->m_tables[2].m_rows = {{"1", "0"}, {"2", "0"}, {"5", "0"}, {nullptr, "0"}};
    m_oracle.Execute("DELETE FROM w; INSERT INTO w VALUES (1, 0), (2, 0), (5, 0), (NULL, 0)");
    const char* queries[] = {
        "SELECT x FROM w WHERE y <> 0 AND x / y > 1",
        "SELECT x FROM w WHERE y <> 0 AND x > 0 AND x / y > 1",
        "SELECT x FROM w WHERE x / y > 1 AND x > 0 AND y <> 0",
        "SELECT x FROM w WHERE x > 0 AND x / y > 1 AND x < 10 AND y > 0",
        "SELECT x FROM w WHERE x > 0 AND (y <> 0 AND x / y > 1) AND x IS NOT NULL",
        "SELECT x FROM w WHERE y = 1 AND x > 0 AND MOD(x, y) = 0",
        "SELECT a FROM t WHERE a > 100 AND b LIKE 'a%' AND CAST(b AS INTEGER) = 1",
        "SELECT t.a, w.x FROM t JOIN w ON t.a = w.x WHERE w.y <> 0 AND t.a > 0 AND t.a / w.y > 1",
        "SELECT t.a, w.x FROM t, w WHERE t.a / w.y > 1 AND w.y <> 0 AND t.a > 0",
        // A guard over both tables keeps a conjunct of one table above the
        // join.
        "SELECT t.a, w.x FROM t, w WHERE t.a > w.x + 100 AND 10 / w.y > 0",
        "SELECT t.a, w.x FROM t JOIN w ON t.a > w.x + 100 AND 10 / w.y > 0",
        "SELECT t.a, w.x FROM t LEFT JOIN w ON t.a > w.x + 100 AND 10 / w.y > 0",
        "SELECT t.a FROM t WHERE EXISTS (SELECT * FROM w WHERE w.y <> 0 AND w.x > 0 AND t.a / w.y > 1)",
        // A guard that may fail itself still comes before those written
        // after it, however many conjuncts there are.
        "SELECT x FROM w WHERE ABS(y) > 0 AND x > 0 AND x / y > 1",
        "SELECT x FROM w WHERE ABS(y) > 0 AND x / y > 1 AND x IS NOT NULL",
        "SELECT x FROM w WHERE x > 0 AND ABS(y) > 0 AND x IS NOT NULL AND MOD(x, y) = 0",
        // A conjunct that settles the row guards those written before it
        // too, whether it may fail itself or not; a disjunct that settles
        // it guards the others.
        "SELECT x FROM w WHERE x / y > 1 AND ABS(y) > 0",
        "SELECT x FROM w WHERE x / y > 1 AND x > 0 AND CAST(y AS BIGINT) <> 0",
        "SELECT x FROM w WHERE MOD(x, y) = 0 AND 10 / y > 0 AND FLOOR(y) = 1",
        "SELECT x FROM w WHERE x / y > 1 OR y = 0",
        "SELECT x FROM w WHERE NOT (x / y > 1 AND ABS(y) > 0)",
        "SELECT y, COUNT(*) FROM w GROUP BY y HAVING SUM(x) / y > 1 AND ABS(y) > 0",
        // A sum, difference or product of integers that cannot leave its
        // type cannot fail: it guards from wherever it is written.
        "SELECT x FROM w WHERE x / (y * 2) >= 0.5 AND y * 2 <> 0",
        "SELECT x FROM w WHERE x / (y + 0) >= 0.5 AND y + 0 <> 0",
        "SELECT x FROM w WHERE x / (y - 0) >= 0.5 AND 0 - y <> 0",
        "SELECT x FROM w WHERE MOD(x, y * 3) = 1 AND x > 0 AND y * 3 + x * 2 <> x * 2",
        // A product that overflows may fail as a division does.
        "SELECT x FROM w WHERE x < 2 AND x > 0 AND x * 9223372036854775807 > 1",
        "SELECT x FROM w WHERE x * 9223372036854775807 > 1 AND x IS NOT NULL AND x < 2",
        // An inner join's ON guards a conjunct of WHERE reading one side.
        "SELECT t.a, u.d FROM t JOIN u ON u.a = t.a WHERE CAST(u.d AS INTEGER) > 5",
        "SELECT t.a, u.d FROM u JOIN t ON u.a = t.a WHERE t.a > 0 AND 100 / CAST(u.d AS INTEGER) > 5",
        "SELECT t.a, u.d FROM t JOIN u ON u.a = t.a JOIN w ON w.x = t.a WHERE CAST(u.d AS INTEGER) > 5",
        "SELECT t.a, u.d FROM t JOIN u ON u.a = t.a WHERE t.c > 0 AND CAST(u.d AS INTEGER) > 5",
        "SELECT t.a, u.d FROM t, u WHERE u.a = t.a AND 100 / CAST(u.d AS INTEGER) < 50",
        "SELECT t.a, u.d, w.y FROM t JOIN u ON u.a = t.a JOIN w ON w.x = u.a WHERE CAST(u.d AS INTEGER) + w.y > 5",
    };
    // u's rows without a partner in t are no numbers.
    m_engine->m_tables[1].m_rows = {{"1", "10"}, {"4", "x"}, {"3", "7"}, {nullptr, "y"}};
    m_oracle.Execute("DELETE FROM u; INSERT INTO u VALUES (1, '10'), (4, 'x'), (3, '7'), (NULL, 'y')");
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        for (const char* sql : queries)
        {
            SCOPED_TRACE(std::string(sql) + (optimized ? " optimized" : ""));
            ExpectSameRows(sql, false);
        }
    }
}

// A condition that raises on a row the join keeps still raises, wherever a
// copy of it filters that row's table first.
TEST_F(ETOrvelMaterializerRelationalTest, GuardedConditionsRaiseOnTheRowsTheJoinKeeps)
{
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        EXPECT_EQ("error: DivisionByZero",
                  ErrorOf("SELECT t.a, w.x FROM t JOIN w ON t.a = w.x WHERE 10 / (w.x - 1) > 0"));
        EXPECT_EQ("error: DivisionByZero",
                  ErrorOf("SELECT t.a, w.x FROM t JOIN w ON t.a = w.x WHERE t.c > 0 AND 10 / (w.x - 1) > 0"));
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
