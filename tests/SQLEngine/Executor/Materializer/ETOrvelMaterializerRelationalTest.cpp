#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::ErrorException;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// u (a INTEGER, d VARCHAR(10)) and w (x INTEGER, y INTEGER) in both engines.
const std::vector<std::vector<const char*>> s_uRows = {
    {"1", "one"}, {"3", "three"}, {"3", "drei"}, {"5", nullptr}, {nullptr, "none"},
};
const std::vector<std::vector<const char*>> s_wRows = {
    {"1", "10"}, {"2", "20"}, {"2", "20"}, {"3", nullptr}, {"12", "5"}, {"2", "7"},
};

std::string SqliteCell(const char* cell, bool isText)
{
    if (nullptr == cell)
    {
        return "NULL";
    }
    return isText ? "'" + std::string(cell) + "'" : std::string(cell);
}

// A number in one spelling for both engines ("2.50", "2.5E+0" and "2.5" are
// one value).
std::string Normalized(const std::string& cell)
{
    char* end = nullptr;
    const double number = std::strtod(cell.c_str(), &end);
    if (cell.empty() || ('\0' != *end))
    {
        return cell;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.12g", number);
    return text;
}

Rows Normalized(Rows rows, bool isOrdered)
{
    for (std::vector<std::string>& row : rows)
    {
        for (std::string& cell : row)
        {
            cell = Normalized(cell);
        }
    }
    if (!isOrdered)
    {
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

} // namespace

// Whole SELECT statements through the parser, the builder and the
// materializer, run over the in-memory tables and held against SQLite.
class ETOrvelMaterializerRelationalTest : public MaterializerTestFixture
{
protected:
    void SetUp() override
    {
        MaterializerTestFixture::SetUp();
        m_engine->m_tables[1].m_rows = s_uRows;
        m_engine->m_tables[2].m_rows = s_wRows;
        m_oracle.Execute("CREATE TABLE u (a INTEGER, d VARCHAR(10)); CREATE TABLE w (x INTEGER, y INTEGER)");
        for (const std::vector<const char*>& row : s_uRows)
        {
            m_oracle.Execute("INSERT INTO u VALUES (" + SqliteCell(row[0], false) + ", " +
                             SqliteCell(row[1], true) + ")");
        }
        for (const std::vector<const char*>& row : s_wRows)
        {
            m_oracle.Execute("INSERT INTO w VALUES (" + SqliteCell(row[0], false) + ", " +
                             SqliteCell(row[1], false) + ")");
        }
    }

    // The statement materialized whole; the integer parameters, in marker
    // order, are bound first.
    AutoPtr<ETStatement> Materialize(const std::string& sql, const std::vector<int32_t>& parameters = {})
    {
        Prepare(sql);
        std::vector<AENode*> markers = FindNodes(m_statement, AE_NT_PARAMETER);
        EXPECT_EQ(parameters.size(), markers.size()) << sql;
        for (size_t i = 0; (i < markers.size()) && (i < parameters.size()); ++i)
        {
            markers[i]->GetAsValueExpr()->GetAsParameter()->SetInputData(&parameters[i], sizeof(int32_t));
        }
        // The statement run sets the current statement itself.
        m_context->SetCurrentStatement(nullptr);
        return m_materializer->MaterializeStatement(m_statement);
    }

    // The rows of the statement, each cell as text ("NULL" for NULL).
    Rows Run(const std::string& sql, const std::vector<int32_t>& parameters = {})
    {
        AutoPtr<ETStatement> statement = Materialize(sql, parameters);
        AERelationalExpr* top = m_statement->GetAsQuery()->GetOperand()->GetAsRelationalExpr();
        ETRelationalExpr* rows = statement->GetAsQuery()->GetTop();
        rows->Open(0);
        Rows result;
        while (rows->Move(ETMoveRequest()))
        {
            std::vector<std::string> row;
            for (uint16_t i = 0; i < top->GetColumnCount(); ++i)
            {
                ETDataRequest request(top->GetColumn(i)->GetMetadata(), false);
                request.SetMaxSize(-1);
                request.GetData()->SetNull(false);
                rows->RetrieveData(i, request);
                row.push_back(ETreeTest::ValueText(*request.GetData()));
            }
            result.push_back(row);
        }
        rows->Close();
        return result;
    }

    // The rows of both engines for one statement; SQLite's text differs
    // where the syntax does (TOP, ODBC escapes).
    void ExpectSameRows(const std::string& sql, bool isOrdered, const std::string& sqliteSql = "",
                        const std::vector<int32_t>& parameters = {})
    {
        Rows engine;
        try
        {
            engine = Run(sql, parameters);
        }
        catch (const ErrorException& error)
        {
            ADD_FAILURE() << sql << ": " << ErrorText(error);
            return;
        }
        const Rows sqlite = m_oracle.Query(sqliteSql.empty() ? sql : sqliteSql);
        EXPECT_EQ(Normalized(sqlite, isOrdered), Normalized(engine, isOrdered)) << sql;
    }

    // The error a statement's materialization or run raised, or "".
    std::string ErrorOf(const std::string& sql)
    {
        try
        {
            Run(sql);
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
    AutoPtr<ETStatement> statement = Materialize("SELECT DISTINCT x, y FROM w");
    AENode* distinct = FindNodes(m_statement, AE_NT_DISTINCT).at(0);
    ETRelationalExpr* top = statement->GetAsQuery()->GetTop();
    EXPECT_EQ(top, distinct->GetAsRelationalExpr()->GetExecutionNode());
    ASSERT_EQ(ET_NT_DISTINCT_MOVE, top->GetNodeType());
    EXPECT_EQ(ET_NT_SORT, top->GetChild(0)->GetNodeType());

    // UNION ALL of an INTEGER and a DOUBLE column converts the integer side;
    // UNION adds the sort and the duplicate removal.
    statement = Materialize("SELECT a FROM t UNION ALL SELECT c FROM t");
    top = statement->GetAsQuery()->GetTop();
    ASSERT_EQ(ET_NT_UNION_ALL, top->GetNodeType());
    EXPECT_EQ(ET_NT_RELATIONAL_CONVERT, top->GetChild(0)->GetNodeType());
    statement = Materialize("SELECT a FROM t UNION SELECT c FROM t");
    top = statement->GetAsQuery()->GetTop();
    ASSERT_EQ(ET_NT_DISTINCT_MOVE, top->GetNodeType());
    ASSERT_EQ(ET_NT_SORT, top->GetChild(0)->GetNodeType());
    EXPECT_EQ(ET_NT_UNION_ALL, top->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ(top, FindNodes(m_statement, AE_NT_UNION).at(0)->GetAsRelationalExpr()->GetExecutionNode());

    // A selection over a table: nothing is decided by the scan, so the
    // select evaluates the whole condition.
    statement = Materialize("SELECT a FROM t WHERE a > 1 AND c < 5");
    AENode* select = FindNodes(m_statement, AE_NT_SELECT).at(0);
    ETNode* selectNode = select->GetAsRelationalExpr()->GetExecutionNode();
    ASSERT_NE(nullptr, selectNode);
    EXPECT_EQ(ET_NT_SELECT, selectNode->GetNodeType());

    // An uncorrelated sub-query of a predicate is read once and cached; a
    // correlated one is evaluated again for each outer row.
    statement = Materialize("SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a > 4)");
    AENode* subQuery = FindNodes(m_statement, AE_NT_SUBQUERY).at(0);
    EXPECT_EQ(ET_NT_RELATIONAL_CACHE, subQuery->GetAsRelationalExpr()->GetExecutionNode()->GetNodeType());
    statement = Materialize("SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a)");
    subQuery = FindNodes(m_statement, AE_NT_SUBQUERY).at(0);
    EXPECT_EQ(ET_NT_SUB_QUERY, subQuery->GetAsRelationalExpr()->GetExecutionNode()->GetNodeType());

    // TOP: the count converted to a row count.
    statement = Materialize("SELECT TOP 2 a FROM t ORDER BY a");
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
            row.push_back(Normalized(ETreeTest::ValueText(*request.GetData())));
        }
        read.push_back(row);
    }
    node->Close();
    EXPECT_EQ((Rows{{"1", "x", "2"}, {"2", "NULL", "0.5"}, {"3", "zz", "NULL"}}), read);
}

TEST_F(ETOrvelMaterializerRelationalTest, RefusedOperators)
{
    EXPECT_EQ("error: InvalidOperation [MaterializeExcept]",
              ErrorOf("SELECT x FROM w EXCEPT SELECT a FROM u"));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
