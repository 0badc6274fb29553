#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"
#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETPartitionedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/Materializer/ETJoinMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;

namespace {

// u (a INTEGER, d VARCHAR(10)) and w (x INTEGER, y INTEGER): duplicate,
// missing and NULL keys against t's a (1, -7, NULL, 12, 3).
const std::vector<std::vector<const char*>> s_uRows = {
    {"1", "one"}, {"1", "uno"}, {"3", "three"}, {nullptr, "nil"}, {"5", "five"}, {"12", ""},
};
const std::vector<std::vector<const char*>> s_wRows = {
    {"1", "10"}, {"3", nullptr}, {nullptr, "2"}, {"12", "12"}, {"5", "0"},
};

std::string Cell(const char* cell, bool isText)
{
    if (nullptr == cell)
    {
        return "NULL";
    }
    return isText ? "'" + std::string(cell) + "'" : std::string(cell);
}

// Records, per base table materialized, the conjuncts its container carried;
// optionally marks them decided, as an index seek would.
class RecordingMaterializer : public ETOrvelMaterializer
{
public:
    explicit RecordingMaterializer(DSIExtExecutorContext* context) : ETOrvelMaterializer(context) {}

    AutoPtr<ETRelationalExpr> MaterializeTable(AETable* node, IPushDownContainer* container) override
    {
        m_order.push_back(node);
        std::vector<AEBooleanExpr*>& seen = m_filters[node];
        if (nullptr != container)
        {
            for (IPushDownFilter* filter : container->GetFilters())
            {
                seen.push_back(filter->GetFilter());
                if (node == m_deciding)
                {
                    filter->SetPassedDown();
                }
            }
        }
        if ((node == m_correlated) && (nullptr != container))
        {
            // As a seek that reads another relation's row would.
            container->AddOuterReference(m_reference);
        }
        return ETOrvelMaterializer::MaterializeTable(node, container);
    }

    std::vector<AETable*> m_order;
    std::map<AETable*, std::vector<AEBooleanExpr*>> m_filters;
    AETable* m_deciding = nullptr;
    AETable* m_correlated = nullptr;
    AERelationalExpr* m_reference = nullptr;
};

} // namespace

class ETJoinMaterializerTest : public MaterializerTestFixture
{
protected:
    void SetUp() override
    {
        MaterializerTestFixture::SetUp();
        m_engine->m_tables[1].m_rows = s_uRows;
        m_engine->m_tables[2].m_rows = s_wRows;
        // Rows of this test's own in both engines.
        m_oracle.Execute("DELETE FROM u; DELETE FROM w");
        for (const std::vector<const char*>& row : s_uRows)
        {
            m_oracle.Execute("INSERT INTO u VALUES (" + Cell(row[0], false) + ", " + Cell(row[1], true) + ")");
        }
        for (const std::vector<const char*>& row : s_wRows)
        {
            m_oracle.Execute("INSERT INTO w VALUES (" + Cell(row[0], false) + ", " + Cell(row[1], false) + ")");
        }
    }

    // The outermost join of the prepared statement.
    AERelationalExpr* TopJoin()
    {
        AENode* project = FindNodes(m_statement, AE_NT_PROJECT).at(0);
        AENode* operand = project->GetChild(0);
        while (AE_NT_SELECT == operand->GetNodeType())
        {
            operand = operand->GetChild(0);
        }
        return operand->GetAsRelationalExpr();
    }

    // The rows of the join under the projection, its needed columns in
    // order, sorted; the join's node type through type.
    Rows JoinRows(const std::string& sql, ETNodeType& type)
    {
        Prepare(sql);
        m_statement->GetReferencedTables();
        if (m_markNullSupplying)
        {
            for (AENode* node : FindNodes(m_statement, AE_NT_JOIN))
            {
                const AEJoinType joinType = node->GetAsRelationalExpr()->GetAsJoin()->GetJoinType();
                if (AE_INNER_JOIN != joinType)
                {
                    node->GetChild(AE_RIGHT_OUTER_JOIN == joinType ? 0 : 1)
                        ->GetAsRelationalExpr()
                        ->SetOuterJoinNullable(true);
                }
                if (AE_FULL_OUTER_JOIN == joinType)
                {
                    node->GetChild(0)->GetAsRelationalExpr()->SetOuterJoinNullable(true);
                }
            }
        }
        AERelationalExpr* join = TopJoin();
        AutoPtr<ETRelationalExpr> node = m_materializer->MaterializeRelationalExpr(join, nullptr);
        type = node->GetNodeType();
        EXPECT_EQ(node.Get(), join->GetExecutionNode());
        m_cachedTables = 0;
        for (AENode* table : FindNodes(m_statement, AE_NT_TABLE))
        {
            ETRelationalExpr* executed = table->GetAsRelationalExpr()->GetExecutionNode();
            m_cachedTables += ((nullptr != executed) && (ET_NT_CACHED_TABLE == executed->GetNodeType())) ? 1 : 0;
        }
        return ReadRows(join, node.Get());
    }

    // Per comparison or arithmetic of the join's condition, in tree order,
    // "LR" with '1' for an operand held across rows (or, with isInPlace, one
    // read straight from the inner row).
    static std::string OperandMarks(ETRelationalExpr* join, bool isInPlace)
    {
        std::string marks;
        std::vector<ETNode*> pending{static_cast<ETJoin*>(join)->GetCondition()};
        while (!pending.empty())
        {
            ETNode* current = pending.back();
            pending.pop_back();
            const ETComparison* comparison =
                (ET_NT_COMPARISON == current->GetNodeType()) ? static_cast<ETComparison*>(current) : nullptr;
            const ETBinaryArithmeticExpr* arithmetic = dynamic_cast<ETBinaryArithmeticExpr*>(current);
            for (const bool isLeft : {true, false})
            {
                if ((nullptr == comparison) && (nullptr == arithmetic))
                {
                    break;
                }
                const bool isMarked =
                    (nullptr != comparison)
                        ? (isInPlace ? comparison->IsOperandReadInPlace(isLeft) : comparison->IsOperandHeld(isLeft))
                        : (isInPlace ? arithmetic->IsOperandReadInPlace(isLeft) : arithmetic->IsOperandHeld(isLeft));
                marks += std::string((isLeft && !marks.empty()) ? " " : "") + (isMarked ? "1" : "0");
            }
            for (uint64_t i = current->GetChildCount(); i > 0; --i)
            {
                pending.push_back(current->GetChild(i - 1));
            }
        }
        return marks;
    }

    static Rows ReadRows(AERelationalExpr* join, ETRelationalExpr* node)
    {
        std::vector<uint16_t> columns;
        std::vector<std::unique_ptr<ETDataRequest>> requests;
        for (uint16_t i = 0; i < join->GetColumnCount(); ++i)
        {
            if (node->IsDataNeeded(i))
            {
                columns.push_back(i);
                requests.emplace_back(new ETDataRequest(join->GetColumn(i)->GetMetadata(), false));
                requests.back()->SetMaxSize(-1);
            }
        }
        Rows rows;
        node->Open(0);
        while (node->Move(ETMoveRequest()))
        {
            std::vector<std::string> row;
            for (size_t j = 0; j < columns.size(); ++j)
            {
                requests[j]->GetData()->SetNull(false);
                node->RetrieveData(columns[j], *requests[j]);
                row.push_back(ETreeTest::ValueText(*requests[j]->GetData()));
            }
            rows.push_back(row);
        }
        node->Close();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void SetIndexedJoins(bool allowed) { SetEngineText(1, allowed ? u"Y" : u"N"); }

    // JoinRows marks the NULL-supplying operands of outer joins, as the
    // optimizer does, so that engine property 2 caches their tables.
    bool m_markNullSupplying = false;
    // The tables the last JoinRows read through a cache.
    int m_cachedTables = 0;
};

// Each join against SQLite, with indexed joins allowed and refused: the node
// built, and the joined rows.
TEST_F(ETJoinMaterializerTest, JoinedRowsMatchSqlite)
{
    struct Case
    {
        const char* m_from;
        ETNodeType m_indexed;
        ETNodeType m_plain;
    };
    const Case cases[] = {
        {"t INNER JOIN u ON t.a = u.a", ET_NT_INDEXED_INNER_JOIN, ET_NT_INNER_JOIN},
        {"t LEFT OUTER JOIN u ON t.a = u.a", ET_NT_INDEXED_LEFT_OUTER_JOIN, ET_NT_LEFT_OUTER_JOIN},
        {"t RIGHT OUTER JOIN u ON t.a = u.a", ET_NT_INDEXED_RIGHT_OUTER_JOIN, ET_NT_RIGHT_OUTER_JOIN},
        {"t FULL OUTER JOIN u ON t.a = u.a", ET_NT_FULL_OUTER_JOIN, ET_NT_FULL_OUTER_JOIN},
        {"t CROSS JOIN u", ET_NT_CROSS_JOIN, ET_NT_CROSS_JOIN},
        // Keys from both sides' expressions, mirrored operands, text keys.
        {"t JOIN u ON u.a + 1 = t.a + 1", ET_NT_INDEXED_INNER_JOIN, ET_NT_INNER_JOIN},
        {"t LEFT JOIN u ON t.b = u.d", ET_NT_INDEXED_LEFT_OUTER_JOIN, ET_NT_LEFT_OUTER_JOIN},
        // Keys of a type both sides convert to.
        {"t JOIN u ON t.c = u.a", ET_NT_INDEXED_INNER_JOIN, ET_NT_INNER_JOIN},
        {"t LEFT JOIN u ON CAST(t.a AS BIGINT) = u.a", ET_NT_INDEXED_LEFT_OUTER_JOIN, ET_NT_LEFT_OUTER_JOIN},
        // An inequality seeks a range.
        {"t JOIN u ON t.a < u.a", ET_NT_INDEXED_INNER_JOIN, ET_NT_INNER_JOIN},
        {"t RIGHT JOIN u ON t.a >= u.a", ET_NT_INDEXED_RIGHT_OUTER_JOIN, ET_NT_RIGHT_OUTER_JOIN},
        // Conjuncts no key answers, tested on the rows the key finds (one
        // of the preserved side's in an outer join too).
        {"t JOIN u ON t.a = u.a AND u.d <> 'uno'", ET_NT_INDEXED_INNER_JOIN, ET_NT_INNER_JOIN},
        {"t LEFT JOIN u ON t.a = u.a AND t.b IS NOT NULL", ET_NT_INDEXED_LEFT_OUTER_JOIN, ET_NT_LEFT_OUTER_JOIN},
        {"t RIGHT JOIN u ON t.a = u.a AND u.d = 'one'", ET_NT_INDEXED_RIGHT_OUTER_JOIN, ET_NT_RIGHT_OUTER_JOIN},
        {"t FULL JOIN u ON t.a = u.a AND t.a > 1", ET_NT_FULL_OUTER_JOIN, ET_NT_FULL_OUTER_JOIN},
        {"t JOIN u ON t.a <> u.a OR u.a IS NULL", ET_NT_INNER_JOIN, ET_NT_INNER_JOIN},
        {"t LEFT JOIN u ON u.a = 1", ET_NT_LEFT_OUTER_JOIN, ET_NT_LEFT_OUTER_JOIN},
    };
    for (const Case& c : cases)
    {
        const std::string sql = std::string("SELECT t.a, t.b, u.a, u.d FROM ") + c.m_from;
        const Rows expected = m_oracle.QuerySorted(sql);
        for (bool allowed : {true, false})
        {
            SetIndexedJoins(allowed);
            ETNodeType type = ET_NT_CROSS_JOIN;
            const Rows rows = JoinRows(sql, type);
            EXPECT_EQ(allowed ? c.m_indexed : c.m_plain, type) << sql << " indexed " << allowed;
            EXPECT_EQ(expected, rows) << sql << " indexed " << allowed;
        }
    }
}

// Joins of joins: an indexed inner operand that is itself a join reads its
// columns at their places among the operand's columns.
TEST_F(ETJoinMaterializerTest, NestedJoinsMatchSqlite)
{
    const char* froms[] = {
        "t JOIN u ON t.a = u.a JOIN w ON w.x = u.a",
        "t LEFT JOIN u ON t.a = u.a LEFT JOIN w ON w.y = t.a",
        "t LEFT JOIN (u JOIN w ON u.a = w.x) ON t.a = w.y",
        "t JOIN (u JOIN w ON u.a = w.x) ON t.a = w.x AND t.a < w.y",
        "t RIGHT JOIN (u LEFT JOIN w ON u.a = w.x) ON w.y = t.a",
        "t JOIN (u LEFT JOIN w ON u.a = w.x) ON t.a = u.a",
        "(t RIGHT JOIN u ON t.a = u.a) FULL JOIN w ON u.a = w.x",
        // Sought operands that are joins, with conditions beside the key.
        "t LEFT JOIN (u JOIN w ON u.a = w.x) ON t.a = w.x AND w.y <> t.a",
        "(t JOIN u ON t.a = u.a) RIGHT JOIN w ON w.x = u.a AND w.y <> t.a",
        "(t LEFT JOIN u ON t.a = u.a AND t.b <> u.d) RIGHT JOIN w ON w.x = t.a AND w.y > t.a",
    };
    for (const char* from : froms)
    {
        const std::string sql = std::string("SELECT t.a, t.b, u.a, u.d, w.x, w.y FROM ") + from;
        const Rows expected = m_oracle.QuerySorted(sql);
        for (int mode = 0; mode < 4; ++mode)
        {
            // Indexed joins allowed or not; NULL-supplying tables cached
            // (engine property 2) or not.
            SetIndexedJoins(0 != (mode & 1));
            SetEngineText(2, (0 != (mode & 2)) ? u"Y" : u"N");
            m_markNullSupplying = (0 != (mode & 2));
            ETNodeType type = ET_NT_CROSS_JOIN;
            EXPECT_EQ(expected, JoinRows(sql, type)) << sql << " mode " << mode;
            const bool isOuter = std::string::npos != sql.find("OUTER") || std::string::npos != sql.find("LEFT") ||
                                 std::string::npos != sql.find("RIGHT") || std::string::npos != sql.find("FULL");
            if ((2 == mode) && isOuter)
            {
                // The NULL-supplying tables are read through caches (an
                // indexed result would take their place as execution node).
                EXPECT_LT(0, m_cachedTables) << sql;
            }
        }
    }
}

// Which conjuncts reach which operand, and in which order the operands are
// built.
TEST_F(ETJoinMaterializerTest, ConjunctsTravelByJoinType)
{
    SetIndexedJoins(false);
    struct Case
    {
        const char* m_join;
        // Conjunct numbers (ON conjuncts 0, 1, then the WHERE conjunct 2)
        // that t's and u's containers receive.
        std::vector<int> m_toT;
        std::vector<int> m_toU;
        bool m_uFirst;
    };
    const Case cases[] = {
        {"t JOIN u ON t.a = u.a AND t.c = 5", {2, 1}, {0}, false},
        {"t LEFT JOIN u ON t.a = u.a AND t.c = 5", {2}, {0}, false},
        {"t RIGHT JOIN u ON t.a = u.a AND u.d = 'x'", {0}, {}, true},
        {"t FULL JOIN u ON t.a = u.a AND t.c = 5", {}, {}, false},
    };
    for (const Case& c : cases)
    {
        // The WHERE conjunct reads t for the first three, so that it may
        // reach t only where t is not NULL-supplying.
        Prepare(std::string("SELECT * FROM ") + c.m_join + " WHERE t.b = 'abc'");
        AEJoin* join = FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetAsJoin();
        AEAnd* on = join->GetJoinCond()->GetAsAnd();
        AEBooleanExpr* where =
            FindNodes(m_statement, AE_NT_SELECT).at(0)->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond();
        std::vector<AEBooleanExpr*> conjuncts = {on->GetLeftOperand(), on->GetRightOperand(), where};
        AETable* t = join->GetChild(0)->GetAsRelationalExpr()->GetAsTable();
        AETable* u = join->GetChild(1)->GetAsRelationalExpr()->GetAsTable();

        RecordingMaterializer recorder(m_context);
        ETPushDownFilter whereFilter(where);
        ETPushDownContainer caller;
        caller.AddFilter(&whereFilter);
        ETJoinMaterializer(&recorder).MaterializeJoin(join, &caller);

        std::vector<AEBooleanExpr*> toT;
        std::vector<AEBooleanExpr*> toU;
        for (int n : c.m_toT)
        {
            toT.push_back(conjuncts[n]);
        }
        for (int n : c.m_toU)
        {
            toU.push_back(conjuncts[n]);
        }
        EXPECT_EQ(toT, recorder.m_filters[t]) << c.m_join;
        EXPECT_EQ(toU, recorder.m_filters[u]) << c.m_join;
        ASSERT_EQ(2u, recorder.m_order.size());
        EXPECT_EQ(c.m_uFirst ? u : t, recorder.m_order[0]) << c.m_join;
        // Nothing was decided below, so the WHERE conjunct stays the
        // selection's.
        EXPECT_FALSE(whereFilter.IsPassedDown());
    }
}

// A condition the inner operand decides entirely: an inner join becomes a
// cross join, an outer join keeps a condition that is always true; a
// partly decided condition keeps the rest.
TEST_F(ETJoinMaterializerTest, DecidedConjunctsLeaveTheResidual)
{
    SetIndexedJoins(true);
    struct Case
    {
        const char* m_sql;
        ETNodeType m_type;
    };
    const Case cases[] = {
        {"SELECT * FROM t JOIN u ON u.a = 1", ET_NT_CROSS_JOIN},
        {"SELECT * FROM t LEFT JOIN u ON u.a = 1", ET_NT_LEFT_OUTER_JOIN},
        {"SELECT * FROM t JOIN u ON u.a = 1 AND u.d = 'x'", ET_NT_CROSS_JOIN},
        // t.c = 5 went to t, which decided nothing: it stays.
        {"SELECT * FROM t JOIN u ON t.c = 5 AND t.a = u.a", ET_NT_INNER_JOIN},
    };
    for (const Case& c : cases)
    {
        Prepare(c.m_sql);
        m_statement->GetReferencedTables();
        AEJoin* join = FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetAsJoin();
        RecordingMaterializer recorder(m_context);
        recorder.m_deciding = join->GetChild(1)->GetAsRelationalExpr()->GetAsTable();
        AutoPtr<ETRelationalExpr> node = ETJoinMaterializer(&recorder).MaterializeJoin(join, nullptr);
        EXPECT_EQ(c.m_type, node->GetNodeType()) << c.m_sql;
        if (ET_NT_LEFT_OUTER_JOIN == c.m_type)
        {
            // The always-true condition: every row of t meets every row of u.
            EXPECT_EQ(5u * s_uRows.size(), ReadRows(join, node.Get()).size());
        }
    }
}

// An inner operand that reads the outer row is read again for each outer
// row (never cached); a relation of the join itself is no outer reference
// beyond the join, one outside it is.
TEST_F(ETJoinMaterializerTest, CorrelatedInnerOperandIsNotCached)
{
    SetIndexedJoins(true);
    Prepare("SELECT * FROM t JOIN u ON t.a = u.a");
    m_statement->GetReferencedTables();
    AEJoin* join = FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetAsJoin();
    AETable* t = join->GetChild(0)->GetAsRelationalExpr()->GetAsTable();
    AETable* u = join->GetChild(1)->GetAsRelationalExpr()->GetAsTable();
    AERelationalExpr* project = FindNodes(m_statement, AE_NT_PROJECT).at(0)->GetAsRelationalExpr();
    for (AERelationalExpr* reference : {static_cast<AERelationalExpr*>(t), project})
    {
        RecordingMaterializer recorder(m_context);
        recorder.m_correlated = u;
        recorder.m_reference = reference;
        ETPushDownContainer caller;
        AutoPtr<ETRelationalExpr> node = ETJoinMaterializer(&recorder).MaterializeJoin(join, &caller);
        EXPECT_EQ(ET_NT_INNER_JOIN, node->GetNodeType());
        EXPECT_EQ(reference == project, 1u == caller.GetOuterReferences().count(project));
        EXPECT_EQ(0u, caller.GetOuterReferences().count(t));
    }
}

// A column of a table inside an indexed operand points at the indexed result
// only for the run that built it.
TEST_F(ETJoinMaterializerTest, ResetForgetsTheIndexedResult)
{
    SetIndexedJoins(true);
    const std::string sql = "SELECT t.a, t.b, u.a, u.d FROM t JOIN u ON t.a = u.a";
    ETNodeType type = ET_NT_CROSS_JOIN;
    const Rows first = JoinRows(sql, type);
    ASSERT_EQ(ET_NT_INDEXED_INNER_JOIN, type);
    AERelationalExpr* join = TopJoin();
    AERelationalExpr* u = join->GetChild(1)->GetAsRelationalExpr();
    ASSERT_FALSE(u->GetColumnReferences().empty());
    m_statement->ResetExecutionState();
    for (AEColumn* column : u->GetColumnReferences())
    {
        EXPECT_EQ(nullptr, column->GetResolutionContext());
    }
    AutoPtr<ETRelationalExpr> again = m_materializer->MaterializeRelationalExpr(join, nullptr);
    EXPECT_EQ(first, ReadRows(join, again.Get()));
    EXPECT_EQ(m_oracle.QuerySorted(sql), first);
}

// Whole queries over joins: selections above and inside, expressions over
// both sides (NULL-extended ones too), derived tables, aggregation and
// correlation.
TEST_F(ETJoinMaterializerTest, WholeQueriesMatchSqlite)
{
    const char* queries[] = {
        "SELECT t.a, u.d FROM t JOIN u ON t.a = u.a WHERE t.c > 0",
        "SELECT t.a, t.b FROM t LEFT JOIN u ON t.a = u.a WHERE u.d IS NULL",
        "SELECT u.d, t.b FROM t RIGHT JOIN u ON t.a = u.a AND t.c < 5 WHERE u.a > 0",
        "SELECT t.a + u.a, w.y FROM t JOIN u ON t.a = u.a LEFT JOIN w ON w.x = u.a",
        "SELECT t.a, x.d FROM t JOIN (SELECT a, d FROM u WHERE a > 1) x ON t.a = x.a",
        "SELECT t.a, u.d FROM t, u WHERE t.a = u.a",
        "SELECT DISTINCT t.b FROM t JOIN u ON t.a = u.a",
        "SELECT COUNT(*), COUNT(t.a), COUNT(u.a) FROM t FULL JOIN u ON t.a = u.a",
        "SELECT u.a, COUNT(w.y) FROM u LEFT JOIN w ON u.a = w.x GROUP BY u.a",
        "SELECT t.a FROM t WHERE EXISTS (SELECT * FROM u JOIN w ON u.a = w.x WHERE u.a = t.a)",
        "SELECT t.a, u.d, w.y FROM t JOIN (u LEFT JOIN w ON u.a = w.x) ON t.a = u.a WHERE w.y IS NULL",
        // A row that an outer join NULL-extends reads NULL in every
        // expression and condition over the NULL-supplying side, whatever
        // row that side was last sought on: a range probe that is NULL, a
        // range whose rows fail the rest of the condition, two columns.
        "SELECT t.a, u.a, COALESCE(u.a, -1), u.a + 0 FROM t LEFT OUTER JOIN u ON u.a > t.a",
        "SELECT t.a, COALESCE(u.d, 'none'), CASE WHEN u.a IS NULL THEN 'no' ELSE u.d END "
        "FROM t LEFT JOIN u ON u.a <= t.a",
        "SELECT t.a, u.d FROM t LEFT JOIN u ON u.a > t.a AND u.d <> 'drei' WHERE u.d IS NULL",
        "SELECT t.a, w.x FROM t LEFT JOIN w ON t.a = w.x AND w.y > t.c WHERE w.y IS NULL",
        "SELECT t.a, w.x, w.y * 2 FROM t LEFT JOIN w ON w.x < t.a AND w.y > t.c",
        "SELECT u.a, t.a, COALESCE(t.b, 'none'), t.c + 1 FROM t RIGHT OUTER JOIN u ON t.a > u.a",
        "SELECT u.a, t.b FROM t RIGHT JOIN u ON t.a >= u.a WHERE t.b IS NULL",
        "SELECT t.a, COUNT(u.a), MAX(u.d), SUM(u.a + 1) FROM t LEFT JOIN u ON u.a > t.a GROUP BY t.a",
        "SELECT t.a, d.one, d.a FROM t LEFT JOIN (SELECT 1 AS one, a + 1 AS a FROM u) d ON d.a > t.a",
        "SELECT t.a, d.n FROM t LEFT JOIN (SELECT a, COUNT(*) AS n FROM u GROUP BY a) d ON d.a < t.a",
    };
    for (bool allowed : {true, false})
    {
        SetIndexedJoins(allowed);
        for (const char* sql : queries)
        {
            SCOPED_TRACE(allowed ? "indexed joins" : "plain joins");
            ExpectSameRows(sql, false);
        }
    }
}

// An outer join whose NULL-supplying side is itself a join (or a derived
// table over one, or a deeper tree): in a NULL-extended row every column of
// every table on that side reads NULL, through the join's columns,
// expressions, conditions above and aggregates, whatever rows those tables
// were last on.
TEST_F(ETJoinMaterializerTest, OuterJoinsOverJoinsReadNullOnTheWholeNullSide)
{
    const std::string tu = "t JOIN u ON t.a = u.a";
    const std::string full = "SELECT t.a, u.a, w.x FROM " + tu + " FULL OUTER JOIN w ON u.a = w.y";
    const std::string right = "SELECT t.a, u.d, w.x, w.y FROM " + tu + " RIGHT OUTER JOIN w ON ";
    const std::string queries[] = {
        full,
        full + " WHERE w.x > 0",
        full + " WHERE u.a IS NULL",
        full + " WHERE t.a IS NOT NULL OR w.x = 5",
        "SELECT COUNT(u.a), SUM(u.a), COUNT(t.a), MAX(u.d), COUNT(*) FROM " + tu + " FULL JOIN w ON u.a = w.y",
        "SELECT w.x, t.a + 0, u.a + 0, COALESCE(u.d, 'none') FROM " + tu + " FULL JOIN w ON u.a = w.y",
        right + "(u.a = w.y OR t.a = w.x)",
        right + "u.a > w.y",
        right + "u.a = w.x AND t.a < w.y",
        right + "u.a = w.y WHERE t.a IS NULL",
        "SELECT w.x, COUNT(u.a), SUM(t.a + 1) FROM " + tu + " RIGHT JOIN w ON u.a <= w.x GROUP BY w.x",
        // The NULL side on the right of the written join, a derived table
        // over a join, a join of an outer join.
        "SELECT w.x, t.a, u.d, u.a + 1 FROM w LEFT JOIN (" + tu + ") ON u.a = w.y",
        "SELECT w.x, t.a, u.d FROM w LEFT JOIN (" + tu + ") ON u.a > w.y WHERE t.a IS NULL",
        "SELECT w.x, t.a, u.a FROM w FULL JOIN (" + tu + ") ON u.a = w.y WHERE w.x IS NULL OR t.a IS NULL",
        "SELECT w.x, j.ta, j.d FROM w LEFT JOIN (SELECT t.a AS ta, u.d AS d FROM " + tu +
            ") j ON j.ta = w.x AND j.ta > 1",
        "SELECT t.a, u.a, w.x FROM t LEFT JOIN u ON t.a = u.a RIGHT JOIN w ON u.a = w.y WHERE t.a + 0 > 0 "
        "OR w.x > 0",
        // Deeper: the NULL side holds a join of a join; an outer join over
        // that.
        "SELECT t.a, u.a, w.x, v.a FROM t JOIN u ON t.a = u.a JOIN w ON w.x = u.a RIGHT JOIN u v ON v.a = w.y",
        "SELECT t.a, u.a, w.x, v.a, v.d FROM " + tu + " FULL JOIN w ON u.a = w.y FULL JOIN u v ON v.a = t.a",
        "SELECT v.a, t.a, u.d FROM u v LEFT JOIN (t JOIN u ON t.a = u.a LEFT JOIN w ON w.x = t.a) "
        "ON u.a = v.a + 2",
    };
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        for (bool allowed : {true, false})
        {
            SetIndexedJoins(allowed);
            SCOPED_TRACE(std::string(allowed ? "indexed joins" : "plain joins") + (optimized ? ", optimized" : ""));
            for (const std::string& sql : queries)
            {
                ExpectSameRows(sql, false);
            }
        }
    }
}

// The same over a join of 20,000 rows, in memory and past it (the joins'
// indexes spill), with 500 rows of u on the preserved side: NULL-extended
// rows read NULL through conditions, expressions and aggregates.
TEST_F(ETJoinMaterializerTest, OuterJoinsOverLargeJoinsReadNullInMemoryAndPastIt)
{
    const int rowCount = 20000;
    const int preservedCount = 500;
    std::vector<std::string> cells;
    cells.reserve(rowCount + preservedCount);
    std::vector<std::vector<const char*>>& rows = m_engine->m_tables[0].m_rows;
    std::vector<std::vector<const char*>>& preserved = m_engine->m_tables[1].m_rows;
    rows.clear();
    preserved.clear();
    m_oracle.Execute("DELETE FROM t; DELETE FROM u");
    std::string insert;
    for (int i = 0; i < rowCount; ++i)
    {
        cells.push_back(std::to_string(i));
        rows.push_back({cells.back().c_str(), (0 == i % 3) ? nullptr : "row", "0.5"});
        insert += std::string(insert.empty() ? "INSERT INTO t VALUES " : ", ") + "(" + cells.back() + ", " +
                  ((0 == i % 3) ? "NULL" : "'row'") + ", 0.5)";
    }
    m_oracle.Execute(insert);
    insert.clear();
    for (int i = 0; i < preservedCount; ++i)
    {
        cells.push_back(std::to_string(i * 40 + i % 7));
        preserved.push_back({cells.back().c_str(), "p"});
        insert += std::string(insert.empty() ? "INSERT INTO u VALUES " : ", ") + "(" + cells.back() + ", 'p')";
    }
    m_oracle.Execute(insert);
    const std::string xy = "t x JOIN t y ON x.a = y.a AND y.b IS NOT NULL";
    const char* const tails[] = {
        "SELECT COUNT(x.a), SUM(y.a), COUNT(w.x), COUNT(*) FROM %s FULL JOIN w ON y.a = w.y",
        "SELECT w.x, x.a, y.a + 0 FROM %s FULL JOIN w ON y.a = w.y WHERE w.x > 0",
        "SELECT COUNT(*) FROM %s FULL JOIN w ON y.a = w.y WHERE y.a IS NULL",
        "SELECT COUNT(x.a), SUM(y.a + 0), MIN(u.a), COUNT(*) FROM %s RIGHT JOIN u ON y.a = u.a + 5",
        "SELECT COUNT(*), SUM(u.a) FROM %s RIGHT JOIN u ON y.a = u.a + 5 WHERE x.a IS NULL",
        "SELECT COUNT(*), SUM(u.a), SUM(x.a) FROM %s RIGHT JOIN u ON (y.a = u.a + 5 OR x.a = u.a - 3)",
        "SELECT COUNT(*), SUM(u.a) FROM u LEFT JOIN (%s) ON y.a > u.a + 19990 WHERE y.b IS NULL",
    };
    SetIndexedJoins(true);
    m_isOptimized = true;
    for (const char* tail : tails)
    {
        std::string sql(tail);
        sql.replace(sql.find("%s"), 2, xy);
        for (uint64_t room : {uint64_t(0), uint64_t(64) << 10})
        {
            SCOPED_TRACE(sql + " room " + std::to_string(room));
            std::unique_ptr<HeldByOthers> others((0 != room) ? new HeldByOthers(room) : nullptr);
            ExpectSameRows(sql, false);
        }
    }
}

// A seek whose key decides an equality exactly leaves only the other
// conjuncts to test on the rows it finds (NULL keys, which the index finds
// equal, still join nothing); an equality the index may round (an integer
// against a floating value) or compare apart keeps the whole condition.
TEST_F(ETJoinMaterializerTest, SeeksTestOnlyTheResidual)
{
    struct Case
    {
        const char* m_sql;
        // -1: the whole condition is tested.
        int m_residualSize;
    };
    const Case cases[] = {
        {"SELECT t.a, t.b, u.a, u.d FROM t JOIN u ON t.a = u.a", 0},
        {"SELECT t.a, t.b, u.a, u.d FROM t LEFT JOIN u ON t.a = u.a", 0},
        {"SELECT t.a, t.b, u.a, u.d FROM t JOIN u ON u.d = t.b", 0},
        {"SELECT t.a, t.b, u.a, u.d FROM t JOIN u ON t.a = u.a AND CAST(u.a AS BIGINT) = CAST(t.a AS DOUBLE)", 1},
        {"SELECT t.a, t.b, u.a, u.d FROM t LEFT JOIN u ON CAST(u.a AS BIGINT) = CAST(t.a AS DOUBLE)", -1},
        {"SELECT t.a, t.b, u.a, u.d FROM t LEFT JOIN u ON u.a = t.a AND CAST(u.a AS BIGINT) = CAST(t.a AS DOUBLE)", 1},
        {"SELECT t.a, t.b, u.a, u.d FROM t LEFT JOIN u ON u.a = CAST(t.a AS DOUBLE)", -1},
        {"SELECT t.a, t.b, u.a, u.d FROM t LEFT JOIN u ON t.a = u.a AND u.a > t.a - 1", 0},
        // A seek for greater keys decides an integer inequality after the
        // equalities; a downward one, a text or a floating one is tested.
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND t.a < w.y", 0},
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON w.x = t.a AND w.y >= t.a", 0},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND t.a <= w.y", 0},
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON t.a < w.y", 0},
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND t.a > w.y", 1},
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND CAST(t.a AS DOUBLE) - 2.5 < w.y", 1},
        {"SELECT x.a, x.d, y.a, y.d FROM u x JOIN u y ON x.a = y.a AND x.d < y.d", 1},
        // Conjuncts no key answers stay, the equality sought goes; an
        // equality of one side alone is no key and stays.
        {"SELECT t.a, t.b, u.a, u.d FROM t JOIN u ON t.a = u.a AND t.b <> u.d", 1},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND w.y <= t.a", 1},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND NOT (w.y = t.a) AND t.a = 12", 2},
        {"SELECT t.a, t.b, u.a, u.d FROM t RIGHT JOIN u ON t.a = u.a AND u.d = 'one'", 1},
    };
    SetIndexedJoins(true);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_sql);
        Prepare(test.m_sql);
        m_statement->GetReferencedTables();
        AERelationalExpr* join = TopJoin();
        AutoPtr<ETRelationalExpr> node = m_materializer->MaterializeRelationalExpr(join, nullptr);
        ETIndexedJoinProbe* probe = nullptr;
        if (ET_NT_INDEXED_INNER_JOIN == node->GetNodeType())
        {
            probe = &static_cast<ETIndexedInnerJoin*>(node.Get())->GetProbe();
        }
        else if ((ET_NT_INDEXED_LEFT_OUTER_JOIN == node->GetNodeType()) ||
                 (ET_NT_INDEXED_RIGHT_OUTER_JOIN == node->GetNodeType()))
        {
            probe = &static_cast<ETIndexedLeftOuterJoin*>(node.Get())->GetProbe();
        }
        ASSERT_NE(nullptr, probe);
        const std::vector<ETBooleanExpr*>* residual = probe->GetResidual();
        EXPECT_EQ(test.m_residualSize, (nullptr == residual) ? -1 : static_cast<int>(residual->size()));
        EXPECT_EQ(m_oracle.QuerySorted(test.m_sql), ReadRows(join, node.Get()));
    }
}

// A comparison of the join condition keeps an operand that reads nothing but
// the outer row's columns (converted or not) for the run of inner rows, as it
// keeps literals; once the first candidate was read, an operand that is a
// column of the inner rows (as it is, through a conversion that passes it
// unchanged, or a smaller integer widened to BIGINT) is read straight from
// the row's cell. "LR" by comparison or arithmetic in tree order, '1' for a
// kept operand, then for one read in place. An equality seek decides its
// comparison, whose operands are then never read; a range seek tests the
// whole condition. NULL cells, NULL-extended rows, text, and the types the
// read leaves to the nodes (a cast, a widening to DOUBLE) give SQLite's rows.
TEST_F(ETJoinMaterializerTest, ConditionsKeepOuterRowOperandsAndReadInnerRowsInPlace)
{
    struct Case
    {
        const char* m_sql;
        bool m_isIndexed;
        const char* m_held;
        const char* m_inPlace;
    };
    const Case cases[] = {
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND w.y <> t.a", true, "10 01", "00 10"},
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND w.y <> t.a", true, "10 01", "00 10"},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND (t.a = 1 OR w.y = 12)", true, "10 11 01",
         "00 00 10"},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND NOT (CAST(t.a AS DOUBLE) = w.y)", true,
         "10 10", "00 00"},
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND NOT (t.a = w.y)", true, "10 10", "00 01"},
        // Arithmetic keeps its own operands so; arithmetic over the outer row
        // and a literal is read anew as a whole.
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND t.a + w.y > 11", true, "10 01 10", "00 00 01"},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND w.y * t.a <= 12", true, "10 01 01", "00 00 10"},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND t.a - 1 < w.y", true, "10 00 10", "01 01 00"},
        {"SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND w.y * w.x <= 12 - t.a", true, "10 00 00 01",
         "00 00 11 00"},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND CAST(w.y AS BIGINT) >= t.a", true, "10 01",
         "01 00"},
        {"SELECT t.a, t.c, w.x, w.y FROM t JOIN w ON t.a = w.x AND t.c < w.y", true, "10 10", "01 00"},
        {"SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a < w.y AND w.x <> t.a", false, "10 01", "00 00"},
        {"SELECT t.a, t.b, u.a, u.d FROM t LEFT JOIN u ON t.a = u.a AND t.b <> u.d", true, "10 10", "00 01"},
        {"SELECT t.a, t.b, u.a, u.d FROM t JOIN u ON t.a = u.a AND t.b <> u.d", true, "10 10", "00 01"},
        {"SELECT t.a, t.b, u.a, u.d FROM t LEFT JOIN u ON t.a = u.a AND u.d > t.b", true, "10 01", "01 10"},
        {"SELECT t.a, u.a, u.d FROM t LEFT JOIN u ON t.a = u.a AND u.d <> 'uno'", true, "10 01", "00 10"},
    };
    // SQLite writes a whole double with its ".0".
    auto normalized = [](Rows rows) {
        for (std::vector<std::string>& row : rows)
        {
            std::transform(row.begin(), row.end(), row.begin(), NormalizedCell);
        }
        return rows;
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_sql);
        SetIndexedJoins(test.m_isIndexed);
        Prepare(test.m_sql);
        m_statement->GetReferencedTables();
        AERelationalExpr* join = TopJoin();
        AutoPtr<ETRelationalExpr> node = m_materializer->MaterializeRelationalExpr(join, nullptr);
        EXPECT_EQ(test.m_held, OperandMarks(node.Get(), false));
        EXPECT_EQ(normalized(m_oracle.QuerySorted(test.m_sql)), normalized(ReadRows(join, node.Get())));
        EXPECT_EQ(test.m_inPlace, OperandMarks(node.Get(), true));
    }
}

// An equality finds the candidates whatever else the ON or the WHERE holds
// across the tables (a <>, arithmetic, OR, NOT, a range below the probe),
// inner and outer joins alike: the join seeks, and its rows are SQLite's
// (NULL keys and NULL-extended rows among them).
TEST_F(ETJoinMaterializerTest, EqualitiesSeekBesideOtherConditions)
{
    const char* queries[] = {
        "SELECT t.a, t.b, u.a, u.d FROM t JOIN u ON t.a = u.a AND t.b <> u.d",
        "SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND t.a + w.y > 11",
        "SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND (t.a = 1 OR w.y = 12)",
        "SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND NOT (t.a = w.y)",
        "SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x AND w.y >= t.a AND w.y <> t.a",
        "SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x WHERE t.a <> w.y",
        "SELECT t.a, w.x, w.y FROM t JOIN w ON t.a = w.x WHERE t.a <> w.y OR w.y IS NULL",
        "SELECT t.a, w.x, w.y FROM t, w WHERE w.x = t.a AND t.a <> w.y",
        "SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND w.y < t.a",
        "SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON t.a = w.x AND w.y <= t.a",
        "SELECT t.a, w.x, w.y FROM t LEFT JOIN w ON w.x = t.a AND w.y <> t.a",
        "SELECT t.a, u.a, u.d FROM t LEFT JOIN u ON t.a = u.a AND t.b <> u.d WHERE u.d IS NULL",
        "SELECT u.a, t.a, t.b FROM t RIGHT JOIN u ON t.a = u.a AND t.c < u.a",
        "SELECT t.a, COUNT(w.y), SUM(w.x) FROM t LEFT JOIN w ON t.a = w.x AND w.y <= t.a GROUP BY t.a",
    };
    SetIndexedJoins(true);
    m_isOptimized = true;
    for (const char* sql : queries)
    {
        SCOPED_TRACE(sql);
        AutoPtr<ETStatement> statement = MaterializeQuery(sql);
        const ETNodeType type =
            FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetExecutionNode()->GetNodeType();
        EXPECT_TRUE((ET_NT_INDEXED_INNER_JOIN == type) || (ET_NT_INDEXED_LEFT_OUTER_JOIN == type) ||
                    (ET_NT_INDEXED_RIGHT_OUTER_JOIN == type))
            << type;
        Rows rows = MaterializerTestFixture::ReadRows(statement.Get());
        Rows expected = m_oracle.QuerySorted(sql);
        for (Rows* each : {&rows, &expected})
        {
            for (std::vector<std::string>& row : *each)
            {
                for (std::string& cell : row)
                {
                    cell = NormalizedCell(cell);
                }
            }
            std::sort(each->begin(), each->end());
        }
        EXPECT_EQ(expected, rows);
    }
}

TEST_F(ETJoinMaterializerTest, RefusesMissingMaterializer)
{
    EXPECT_THROW(ETJoinMaterializer(nullptr), SEInvalidArgumentException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel

namespace Orvel {
namespace SQLEngine {
namespace Test {

// A plain inner table of a join that no index serves, and of a cross join,
// is read from its source once per execution and kept, rather than read
// again for every outer row.
TEST_F(ETJoinMaterializerTest, InnerTablesAreReadOnceAndKept)
{
    SetIndexedJoins(false);
    for (const char* sql : {"SELECT t.a, u.a, u.d FROM t JOIN u ON t.a < u.a",
                            "SELECT t.a, u.a FROM t LEFT OUTER JOIN u ON t.a < u.a",
                            "SELECT t.a, w.x FROM t CROSS JOIN w"})
    {
        ETNodeType type = ET_NT_CROSS_JOIN;
        const Rows rows = JoinRows(sql, type);
        EXPECT_EQ(m_oracle.QuerySorted(sql), rows) << sql;
        EXPECT_EQ(1, m_cachedTables) << sql;
        AERelationalExpr* inner = TopJoin()->GetChild(1)->GetAsRelationalExpr();
        TestTable* source = dynamic_cast<TestTable*>(inner->GetAsTable()->GetTable().Get());
        ASSERT_NE(nullptr, source) << sql;
        EXPECT_GE(1, source->m_resetCount) << sql;
    }
}

// Past the memory left, an indexed inner join over a plain outer table whose
// rows go straight to the result goes by partitions: both sides' rows by the
// hash of the key, each partition joined in memory. The rows SQLite joins
// (NULL keys, a hot key, a range after the key), a second reading from the
// partitions without reading the tables again; within memory the join reads
// rows as before. A self-join whose inner side copies every column the
// outer side reads, keyed by the same columns, writes its rows once: the
// outer side reads the inner side's partitions.
TEST_F(ETJoinMaterializerTest, JoinsPastMemoryGoByPartitions)
{
    SetIndexedJoins(true);
    // The WHERE conjunct joins the ON condition: a range after the key.
    m_isOptimized = true;
    const int rowCount = 20000;
    std::vector<std::string> cells;
    cells.reserve(2 * rowCount);
    std::vector<std::vector<const char*>>& rows = m_engine->m_tables[0].m_rows;
    rows.clear();
    m_oracle.Execute("DELETE FROM t");
    std::string insert;
    for (int i = 0; i < rowCount; ++i)
    {
        cells.push_back(std::to_string((i * 7919) % rowCount));
        // Keys of 20 characters shared by pairs far apart, one hot key,
        // NULLs.
        const std::string pair = std::to_string((i * 7919) % (rowCount / 2));
        cells.push_back((0 == i % 50) ? "hot" : "key-" + std::string(16 - pair.size(), 'x') + pair);
        const bool isNull = (0 == i % 97);
        rows.push_back({cells[cells.size() - 2].c_str(), isNull ? nullptr : cells.back().c_str(), "0.5"});
        insert += std::string(insert.empty() ? "INSERT INTO t VALUES " : ", ") + "(" + cells[cells.size() - 2] +
                  ", " + (isNull ? "NULL" : "'" + cells.back() + "'") + ", 0.5)";
    }
    m_oracle.Execute(insert);
    // Under a sort the join keeps its spilled index, whose rows lend the
    // sort their memory.
    struct Case
    {
        const char* m_sql;
        bool m_isPartitioned;
        bool m_isShared;
        // The join's own rows, where the result is not them.
        const char* m_joinSql;
    };
    const Case cases[] = {
        {"SELECT x.a, y.a, y.b FROM t x JOIN t y ON x.b = y.b WHERE x.a < y.a", true, true, nullptr},
        {"SELECT x.a, y.b FROM t x JOIN t y ON y.b = x.b", true, false, nullptr},
        {"SELECT x.a, y.b FROM t x JOIN t y ON y.b = x.b ORDER BY x.a, y.b", false, false, nullptr},
        // Each side's own filter: the outer side is no plain table.
        {"SELECT x.a, y.a FROM t x JOIN t y ON x.b = y.b WHERE x.a < 15000 AND y.a > 2000", false, false, nullptr},
        // Two hashed keys, each row matching itself.
        {"SELECT x.a, y.a, y.b FROM t x JOIN t y ON x.b = y.b AND x.a = y.a", true, true, nullptr},
        // A grouping asks for no order of the joined rows.
        {"SELECT x.b, COUNT(*), MAX(y.a) FROM t x JOIN t y ON x.b = y.b GROUP BY x.b", true, true,
         "SELECT x.b FROM t x JOIN t y ON x.b = y.b"},
        {"SELECT y.a, COUNT(*), MIN(x.b) FROM t x JOIN t y ON y.a = x.a GROUP BY y.a HAVING COUNT(*) > 0", true,
         false, "SELECT y.a FROM t x JOIN t y ON y.a = x.a"},
    };
    for (const Case& item : cases)
    {
        const char* sql = item.m_sql;
        const Rows expected = m_oracle.QuerySorted(sql);
        const size_t joinedCount =
            (nullptr == item.m_joinSql) ? expected.size() : m_oracle.QuerySorted(item.m_joinSql).size();
        // Partitions that fit in the memory left, and larger ones, whose
        // indexes spill.
        for (uint64_t room : {uint64_t(128) << 10, uint64_t(48) << 10, uint64_t(0)})
        {
            const bool isPastMemory = (0 != room);
            SCOPED_TRACE(std::string(sql) + " room " + std::to_string(room));
            std::unique_ptr<HeldByOthers> others(isPastMemory ? new HeldByOthers(room) : nullptr);
            AutoPtr<ETStatement> statement = MaterializeQuery(sql);
            ETIndexedInnerJoin* join = static_cast<ETIndexedInnerJoin*>(
                FindNodes(m_statement, AE_NT_JOIN).at(0)->GetAsRelationalExpr()->GetExecutionNode());
            ASSERT_EQ(ET_NT_INDEXED_INNER_JOIN, join->GetNodeType());
            bool isPartitioned = false;
            bool isShared = false;
            size_t replayed = 0;
            uint64_t innerWritten = 0;
            uint64_t outerWritten = 0;
            uint64_t outerRead = 0;
            Rows got = MaterializerTestFixture::ReadRows(statement.Get(), [&]() {
                isPartitioned = join->IsPartitioned();
                if (isPartitioned)
                {
                    innerWritten =
                        static_cast<ETIndexedResult*>(join->GetRightOperand())->GetPartitionBytesWritten();
                    const ETPartitionedTable* table = static_cast<ETPartitionedTable*>(join->GetLeftOperand());
                    isShared = table->IsSharingInnerPartitions();
                    const ETHashPartitions* outer = table->GetPartitions();
                    outerWritten = (nullptr == outer) ? 0 : outer->GetSwapBytesWritten();
                    outerRead = (nullptr == outer) ? 0 : outer->GetSwapBytesRead();
                }
                join->Reset();
                while (join->Move(ETMoveRequest()))
                {
                    ++replayed;
                }
            });
            std::sort(got.begin(), got.end());
            EXPECT_EQ(expected, got);
            EXPECT_EQ(isPastMemory && item.m_isPartitioned, isPartitioned);
            EXPECT_EQ(isPartitioned && item.m_isShared, isShared);
            // Each side's partitions written once (a self-join's once for
            // both), the outer ones read back once, in blocks.
            EXPECT_EQ(isPartitioned, 0 != innerWritten);
            EXPECT_EQ(isPartitioned && !isShared, 0 != outerWritten);
            EXPECT_LE(outerRead, outerWritten);
            EXPECT_EQ(joinedCount, replayed);
            for (AENode* table : FindNodes(m_statement, AE_NT_TABLE))
            {
                TestTable* source =
                    dynamic_cast<TestTable*>(table->GetAsRelationalExpr()->GetAsTable()->GetTable().Get());
                ASSERT_NE(nullptr, source);
                EXPECT_GE(1, source->m_resetCount);
            }
        }
    }
}

// The NULL-supplying or preserved side of an outer join that reads no outer
// row (a derived table over a join, a join, a grouping) is computed once per
// execution and replayed for every outer row, as an inner join's is: each
// table under it is read from its source at most twice (its first reading
// and the replays' opening), however many outer rows there are; the rows are
// SQLite's.
TEST_F(ETJoinMaterializerTest, OuterJoinSidesThatReadNoOuterRowAreComputedOnce)
{
    const char* queries[] = {
        "SELECT t.a, b.k, b.n, d.x, d.y FROM t LEFT JOIN (SELECT u.a AS k, w.x AS n FROM u FULL OUTER JOIN w "
        "ON u.a > w.x) b ON (t.a = b.k OR t.a = b.n) RIGHT JOIN w d ON (b.k = d.x OR b.n = d.y)",
        "SELECT t.a, u.a, w.x FROM t LEFT JOIN (u JOIN w ON u.a < w.x) ON t.a > u.a OR t.a = w.x",
        "SELECT t.a, u.a, w.x FROM t FULL JOIN (u LEFT JOIN w ON u.a < w.x) ON t.a > u.a OR t.a = w.x",
        "SELECT u.a, w.x, t.a FROM (u FULL JOIN w ON u.a > w.x) RIGHT JOIN t ON t.a <> u.a OR t.a = w.x",
        "SELECT t.a, g.a, g.n FROM t LEFT JOIN (SELECT a, COUNT(*) AS n FROM u GROUP BY a) g ON g.a < t.a "
        "OR g.n > t.a",
    };
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        for (bool allowed : {true, false})
        {
            SetIndexedJoins(allowed);
            for (const char* sql : queries)
            {
                SCOPED_TRACE(std::string(sql) + (optimized ? " optimized" : "") + (allowed ? " indexed" : ""));
                ExpectSameRows(sql, false);
                for (AENode* table : FindNodes(m_statement, AE_NT_TABLE))
                {
                    TestTable* source =
                        dynamic_cast<TestTable*>(table->GetAsRelationalExpr()->GetAsTable()->GetTable().Get());
                    ASSERT_NE(nullptr, source);
                    EXPECT_GE(2, source->m_resetCount);
                }
            }
        }
    }
}

// A correlated EXISTS whose sub-query groups, drops duplicates or takes its
// first rows, over the inner side of a nested-loop join: the rows are
// SQLite's.
TEST_F(ETJoinMaterializerTest, CorrelatedExistsOverTheInnerSideMatchesSqlite)
{
    struct Case
    {
        const char* m_sql;
        const char* m_sqliteSql;
    };
    const Case cases[] = {
        {"SELECT t.a, u.a FROM t, u WHERE EXISTS (SELECT w.x FROM w WHERE w.x = u.a GROUP BY w.x)", ""},
        {"SELECT t.a, u.a FROM t, u WHERE EXISTS (SELECT DISTINCT w.x FROM w WHERE w.x = u.a)", ""},
        {"SELECT t.a, u.a FROM t, u WHERE EXISTS (SELECT TOP 1 w.x FROM w WHERE w.x = u.a)",
         "SELECT t.a, u.a FROM t, u WHERE EXISTS (SELECT w.x FROM w WHERE w.x = u.a LIMIT 1)"},
        {"SELECT t.a, u.a FROM t, u WHERE NOT EXISTS (SELECT w.x FROM w WHERE w.x = u.a GROUP BY w.x)", ""},
        {"SELECT t.a, u.a FROM t JOIN u ON t.a < u.a WHERE EXISTS (SELECT w.x, COUNT(*) FROM w "
         "WHERE w.x = u.a AND w.y > t.a GROUP BY w.x)", ""},
        {"SELECT t.a, u.a FROM t LEFT JOIN u ON t.a < u.a WHERE EXISTS (SELECT DISTINCT w.x FROM w "
         "WHERE w.x = u.a)", ""},
    };
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        for (bool allowed : {true, false})
        {
            SetIndexedJoins(allowed);
            for (const Case& item : cases)
            {
                SCOPED_TRACE(std::string(item.m_sql) + (optimized ? " optimized" : "") + (allowed ? " indexed" : ""));
                ExpectSameRows(item.m_sql, false, item.m_sqliteSql);
            }
        }
    }
}

// A derived table that drops duplicates, unites rows or takes its first
// sorted rows, on the inner or outer side of each kind of join: the rows are
// SQLite's, through the join's columns, a count and a grouping above.
TEST_F(ETJoinMaterializerTest, DerivedTablesOnEitherSideOfEachJoinMatchSqlite)
{
    struct Case
    {
        const char* m_sql;
        const char* m_sqliteSql;
    };
    const std::vector<std::string> deriveds = {
        // Columns past the first of their table, as the derived table's
        // first column.
        "(SELECT DISTINCT y AS g FROM w)",
        "(SELECT y AS g FROM w UNION SELECT a AS g FROM u)",
        "(SELECT y AS g FROM w UNION ALL SELECT x AS g FROM w)",
        "(SELECT y AS g FROM w GROUP BY y)",
        "(SELECT DISTINCT w.y AS g FROM w JOIN u ON w.x = u.a)",
    };
    const std::vector<std::string> joins = {"JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN"};
    std::vector<std::pair<std::string, std::string>> queries;
    for (const std::string& derived : deriveds)
    {
        for (const std::string& join : joins)
        {
            queries.emplace_back("SELECT COUNT(*) FROM t " + join + " " + derived + " d ON t.a = d.g", "");
            queries.emplace_back("SELECT t.a, d.g FROM t " + join + " " + derived + " d ON t.a = d.g", "");
            queries.emplace_back("SELECT d.g, t.b FROM " + derived + " d " + join + " t ON d.g < t.a", "");
        }
        queries.emplace_back("SELECT t.a, d.g FROM t CROSS JOIN " + derived + " d", "");
        queries.emplace_back("SELECT d.g, g.a, g.n FROM " + derived +
                                 " d LEFT JOIN (SELECT a, COUNT(*) AS n FROM t GROUP BY a) g ON g.a < d.g",
                             "");
        queries.emplace_back("SELECT COUNT(*) FROM " + derived + " d CROSS JOIN t", "");
    }
    for (const std::string& join : joins)
    {
        // The sort key the derived table does not select stays out of the
        // join's columns: the other side's columns read their own.
        const std::string top = "(SELECT TOP 3 a AS g FROM u ORDER BY a DESC, d) d";
        const std::string limit = "(SELECT a AS g FROM u ORDER BY a DESC, d LIMIT 3) d";
        queries.emplace_back("SELECT d.g, t.a, t.b FROM " + top + " " + join + " t ON t.a <= d.g",
                             "SELECT d.g, t.a, t.b FROM " + limit + " " + join + " t ON t.a <= d.g");
        queries.emplace_back("SELECT t.a, d.g FROM t " + join + " " + top + " ON t.a = d.g",
                             "SELECT t.a, d.g FROM t " + join + " " + limit + " ON t.a = d.g");
    }
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        for (bool allowed : {true, false})
        {
            SetIndexedJoins(allowed);
            for (const auto& query : queries)
            {
                SCOPED_TRACE(query.first + (optimized ? " optimized" : "") + (allowed ? " indexed" : ""));
                ExpectSameRows(query.first, false, query.second);
            }
        }
    }
}

// RAND in a join condition beside columns of both sides is drawn for each
// joined pair: of 4 x 250 pairs that each pass with a chance of one half,
// every outer row keeps about half of its 250 (bounds 8 standard
// deviations wide), whichever side is outer and whether the join seeks.
TEST_F(ETJoinMaterializerTest, RandInTheConditionIsDrawnForEachPair)
{
    const std::vector<const char*> outer = {"p", "q", "r", "s"};
    std::vector<std::vector<const char*>>& tRows = m_engine->m_tables[0].m_rows;
    tRows.clear();
    for (const char* name : outer)
    {
        tRows.push_back({"0", name, "0"});
    }
    m_engine->m_tables[1].m_rows.assign(250, std::vector<const char*>{"0", "x"});
    const char* queries[] = {
        "SELECT t.b, COUNT(*) FROM t JOIN u ON u.a = t.a AND u.a < t.c + 0.5 - RAND() GROUP BY t.b",
        "SELECT t.b, COUNT(*) FROM u JOIN t ON u.a = t.a AND u.a < t.c + 0.5 - RAND() GROUP BY t.b",
        "SELECT t.b, COUNT(*) FROM t JOIN u ON u.a = t.a AND t.c + 0.5 - RAND() > u.a GROUP BY t.b",
        "SELECT t.b, COUNT(u.a) FROM t LEFT JOIN u ON u.a = t.a AND u.a < t.c + 0.5 - RAND() GROUP BY t.b",
        "SELECT t.b, COUNT(*) FROM u JOIN t ON u.a < t.c + 0.5 - RAND() GROUP BY t.b",
    };
    for (bool optimized : {false, true})
    {
        m_isOptimized = optimized;
        for (bool allowed : {true, false})
        {
            SetIndexedJoins(allowed);
            for (const char* sql : queries)
            {
                SCOPED_TRACE(std::string(sql) + (optimized ? " optimized" : "") +
                             (allowed ? " indexed" : ""));
                const Rows rows = RunQuery(sql);
                ASSERT_EQ(outer.size(), rows.size());
                for (const std::vector<std::string>& row : rows)
                {
                    const int kept = std::stoi(row.at(1));
                    EXPECT_LE(60, kept) << row.at(0);
                    EXPECT_GE(190, kept) << row.at(0);
                }
            }
        }
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
