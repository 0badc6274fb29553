#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSetSQPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/Executor/ETree/ETTreeWalker.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

const std::vector<std::vector<const char*>> s_uRows = {{"1", "one"}, {"3", "three"}, {nullptr, "nil"}, {"12", "x"}};

// Whether a node of the query's execution tree passes the test.
template <typename Test> bool HasNode(ETStatement& statement, Test test)
{
    for (ETTreeWalker walker(statement.GetAsQuery()->GetTop()); walker.HasMore();)
    {
        if (test(walker.GetNext()))
        {
            return true;
        }
    }
    return false;
}

} // namespace

class ETComparisonMaterializerTest : public MaterializerTestFixture
{
protected:
    struct SetCase
    {
        std::string condition;
        std::string sqliteCondition; // when SQLite's syntax differs
        bool usesSet;
    };

    // Each condition and its negation give SQLite's rows; whether the
    // condition looks its left value up in a set.
    void ExpectSetUse(const std::vector<SetCase>& cases)
    {
        for (const SetCase& entry : cases)
        {
            const std::string& condition = entry.condition;
            const std::string& other = entry.sqliteCondition.empty() ? condition : entry.sqliteCondition;
            ExpectSameRows("SELECT t.a FROM t WHERE " + condition, false, "SELECT t.a FROM t WHERE " + other);
            ExpectSameRows("SELECT t.a FROM t WHERE NOT (" + condition + ")", false,
                           "SELECT t.a FROM t WHERE NOT (" + other + ")");
            Support::AutoPtr<ETStatement> statement = MaterializeQuery("SELECT t.a FROM t WHERE " + condition);
            const bool usesSet = HasNode(*statement, [](ETNode* node) {
                const ETInListPredicate* list = dynamic_cast<ETInListPredicate*>(node);
                return (nullptr != dynamic_cast<ETInSetSQPredicate*>(node)) || ((nullptr != list) && list->UsesSet());
            });
            EXPECT_EQ(entry.usesSet, usesSet) << condition;
        }
    }

    // The join gives SQLite's rows through an indexed join.
    void ExpectIndexedJoinRows(const std::string& sql)
    {
        ExpectSameRows(sql, false, sql);
        Support::AutoPtr<ETStatement> statement = MaterializeQuery(sql);
        EXPECT_TRUE(HasNode(*statement, [](ETNode* node) {
            return (nullptr != dynamic_cast<ETIndexedInnerJoin*>(node)) ||
                   (nullptr != dynamic_cast<ETIndexedLeftOuterJoin*>(node));
        })) << sql;
    }

    void SetUp() override
    {
        MaterializerTestFixture::SetUp();
        m_engine->m_tables[1].m_rows = s_uRows;
        m_oracle.Execute("DELETE FROM u");
        for (const std::vector<const char*>& row : s_uRows)
        {
            m_oracle.Execute("INSERT INTO u VALUES (" + std::string((nullptr == row[0]) ? "NULL" : row[0]) + ", '" +
                             row[1] + "')");
        }
    }
};

// A sub-query that a data store took whole leaves its table in the
// predicate's place (as a store's projection passdown does): the predicate
// reads that table once per execution, not once per outer row.
TEST_F(ETComparisonMaterializerTest, PassedDownSubQueryTablesAreReadOnce)
{
    const std::pair<const char*, const char*> queries[] = {
        {"SELECT t.a FROM t WHERE t.a IN (SELECT a FROM u)", nullptr},
        {"SELECT t.a FROM t WHERE t.a NOT IN (SELECT a FROM u)", nullptr},
        {"SELECT t.a FROM t WHERE t.a > ANY (SELECT a FROM u)", "SELECT t.a FROM t WHERE t.a > (SELECT MIN(a) FROM u)"},
    };
    for (const auto& query : queries)
    {
        const char* sql = query.first;
        Prepare(sql);
        std::vector<AENode*> subQueries = FindNodes(m_statement, AE_NT_SUBQUERY);
        ASSERT_EQ(1u, subQueries.size()) << sql;
        AESubQuery* subQuery = subQueries[0]->GetAsRelationalExpr()->GetAsSubQuery();
        AERelationalExpr* project = subQuery->GetOperand();
        Support::AutoPtr<AERelationalExpr> table = project->GetAsProject()->TakeOperand();
        AETable* u = table->GetAsTable();
        Support::AutoPtr<AERelationalExpr> old = AETreeManipulator::ReplaceSubQueryNode(subQuery, std::move(table));
        m_context->SetCurrentStatement(nullptr);
        Support::AutoPtr<ETStatement> statement = m_materializer->MaterializeStatement(m_statement);
        Rows rows = ReadRows(statement.Get());
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(m_oracle.QuerySorted((nullptr == query.second) ? sql : query.second), rows) << sql;
        TestTable* source = dynamic_cast<TestTable*>(u->GetTable().Get());
        ASSERT_NE(nullptr, source) << sql;
        EXPECT_GE(1, source->m_resetCount) << sql;
    }
}

// IN over a sub-query that reads no outer row looks its values up in a set
// built once per execution; it answers as the row-by-row form does: TRUE,
// FALSE or UNKNOWN per row (NULL left value, NULL in the sub-query, empty
// sub-query), duplicates, values converted to the comparison type, text
// under the column's collation. A correlated sub-query keeps the row-by-row
// form.
TEST_F(ETComparisonMaterializerTest, InSubQueryAnswersAsSqlite)
{
    struct Case
    {
        const char* condition;
        const char* sqliteCondition; // when SQLite's syntax differs
        bool usesSet;
    };
    const Case cases[] = {
        {"t.a IN (SELECT a FROM u)", nullptr, true},
        {"t.a IN (SELECT a FROM u WHERE a IS NOT NULL)", nullptr, true},
        {"t.a IN (SELECT a FROM u WHERE a > 100)", nullptr, true},
        {"t.a IN (SELECT NULL FROM u)", nullptr, true},
        {"t.a IN (SELECT x FROM w)", nullptr, true},
        {"t.c IN (SELECT a FROM u)", nullptr, true},
        {"t.c IN (SELECT a * 2.5 FROM u)", nullptr, true},
        {"t.a IN (SELECT a * 1.0 FROM u)", nullptr, true},
        {"t.b IN (SELECT d FROM u)", nullptr, true},
        {"t.b IN (SELECT b FROM t WHERE b <> 'abc')", nullptr, true},
        {"t.a = ANY (SELECT a FROM u)", "t.a IN (SELECT a FROM u)", true},
        {"t.a <> ALL (SELECT a FROM u WHERE a IS NOT NULL)",
         "t.a NOT IN (SELECT a FROM u WHERE a IS NOT NULL)", true},
        {"t.a <> ALL (SELECT a FROM u WHERE a > 100)", "t.a NOT IN (SELECT a FROM u WHERE a > 100)", true},
        {"t.a IN (SELECT a FROM u WHERE u.a = t.a OR u.a IS NULL)", nullptr, false},
        {"t.a IN (SELECT x FROM w WHERE w.y > t.c)", nullptr, false},
    };
    for (const Case& entry : cases)
    {
        const std::string condition = entry.condition;
        const std::string other = (nullptr == entry.sqliteCondition) ? condition : entry.sqliteCondition;
        const auto verdict = [](const std::string& text) {
            return "CASE WHEN " + text + " THEN 'T' WHEN NOT (" + text + ") THEN 'F' ELSE 'U' END";
        };
        ExpectSameRows("SELECT t.a, t.b, " + verdict(condition) + " FROM t", false,
                       "SELECT t.a, t.b, " + verdict(other) + " FROM t");
        ExpectSameRows("SELECT t.a FROM t WHERE " + condition, false, "SELECT t.a FROM t WHERE " + other);
        ExpectSameRows("SELECT t.a FROM t WHERE NOT (" + condition + ")", false,
                       "SELECT t.a FROM t WHERE NOT (" + other + ")");

        Support::AutoPtr<ETStatement> statement = MaterializeQuery("SELECT t.a FROM t WHERE " + condition);
        const bool usesSet =
            HasNode(*statement, [](ETNode* node) { return nullptr != dynamic_cast<ETInSetSQPredicate*>(node); });
        EXPECT_EQ(entry.usesSet, usesSet) << condition;
    }
}

// A BIGINT against DOUBLE values compares exactly: where the values are the
// doubles, IN, NOT IN and their ANY and ALL forms look the integer up in a
// set of doubles, found only when a double holds it exactly (2^53 + 1 and
// 2^53 + 3 round to 2^53 and 2^53 + 4, yet equal neither); integers a
// sub-query gives go into the set only when a double holds them exactly,
// INTEGER values into a set of REAL values only when a float holds them.
TEST_F(ETComparisonMaterializerTest, BigintsAgainstDoublesUseSetsExactly)
{
    const std::string big = "CAST(t.a + 9007199254740992 AS BIGINT)";
    const std::string doubles = "(SELECT CAST(a + 9007199254740992 AS DOUBLE) FROM u";
    const std::vector<SetCase> cases = {
        {big + " IN " + doubles + ")", "", true},
        {big + " IN " + doubles + " WHERE a IS NOT NULL)", "", true},
        {big + " = ANY " + doubles + ")", big + " IN " + doubles + ")", true},
        {big + " <> ALL " + doubles + " WHERE a IS NOT NULL)", big + " NOT IN " + doubles + " WHERE a IS NOT NULL)",
         true},
        {big + " IN (CAST(9007199254740992 AS DOUBLE), CAST(9007199254740996 AS DOUBLE), CAST(9007199254741004 AS "
               "DOUBLE))",
         "", true},
        {big + " IN (CAST(9007199254740993 AS DOUBLE), CAST(9007199254740996 AS DOUBLE), NULL)", "", true},
        {"CAST(t.a + 9007199254740992 AS DOUBLE) IN (SELECT CAST(a + 9007199254740992 AS BIGINT) FROM u)", "",
         true},
        {"CAST(t.a + 9007199254740992 AS DOUBLE) <> ALL (SELECT CAST(a + 9007199254740992 AS BIGINT) FROM u "
         "WHERE a IS NOT NULL)",
         "CAST(t.a + 9007199254740992 AS DOUBLE) NOT IN (SELECT CAST(a + 9007199254740992 AS BIGINT) FROM u "
         "WHERE a IS NOT NULL)",
         true},
        {"CAST(t.c AS REAL) IN (SELECT a FROM u)", "", true},
        {"CAST(t.c AS REAL) NOT IN (SELECT a + 16777216 FROM u)", "", true},
        {"CAST(t.a * 2 + 16777218 AS REAL) IN (SELECT a * 2 + 16777217 FROM u)", "", true},
    };
    ExpectSetUse(cases);
}

// A join or correlated equality of a BIGINT with a DOUBLE seeks an index of
// doubles and keeps the rows whose values are equal exactly.
TEST_F(ETComparisonMaterializerTest, BigintsAgainstDoublesJoinExactly)
{
    const std::string big = "CAST(u.a + 9007199254740992 AS BIGINT)";
    const std::string dbl = "CAST(t.a + 9007199254740992 AS DOUBLE)";
    for (const std::string& sql :
         {"SELECT t.a, u.a FROM t JOIN u ON " + dbl + " = " + big,
          "SELECT t.a, u.a FROM t LEFT JOIN u ON " + big + " = " + dbl})
    {
        ExpectIndexedJoinRows(sql);
    }
    const std::string correlated =
        "SELECT t.a FROM t WHERE EXISTS (SELECT u.a FROM u WHERE " + big + " = " + dbl + ")";
    ExpectSameRows(correlated, false, correlated);
}

// A decimal against DOUBLE values compares as SQLite holds a NUMERIC value:
// a whole number exactly (2^53 + 1 equals no double), one with a fraction
// as the nearest double (1.1 equals 1 + 0.1 as doubles). IN lists and
// sub-queries keep their sets, joins and correlated equalities an index.
TEST_F(ETComparisonMaterializerTest, DecimalsAgainstDoublesUseSetsAsSqlite)
{
    const std::string big = "CAST(t.a + 9007199254740992 AS DECIMAL(20,0))";
    const std::string doubles = "(SELECT CAST(a + 9007199254740992 AS DOUBLE) FROM u";
    const std::string tenths = "CAST(t.a AS DECIMAL(10,1)) + 0.1";
    const std::vector<SetCase> cases = {
        {big + " IN " + doubles + ")", "", true},
        {big + " <> ALL " + doubles + " WHERE a IS NOT NULL)", big + " NOT IN " + doubles + " WHERE a IS NOT NULL)",
         true},
        {big + " IN (CAST(9007199254740992 AS DOUBLE), CAST(9007199254740993 AS DOUBLE), CAST(9007199254741004 AS "
               "DOUBLE))",
         "", true},
        {"CAST(t.a + 9007199254740992 AS DOUBLE) IN (SELECT CAST(a + 9007199254740992 AS DECIMAL(20,0)) FROM u)",
         "", true},
        {tenths + " IN (SELECT CAST(a AS DOUBLE) + 0.1 FROM u)", "", true},
        {"CAST(t.a AS DOUBLE) + 0.1 IN (SELECT CAST(a AS DECIMAL(10,1)) + 0.1 FROM u)", "", true},
        {"t.c IN (2.5, 0.1, 10, 9007199254740993)", "", true},
        {big + " < ALL " + doubles + " WHERE a > 1)",
         big + " < (SELECT MIN(CAST(a + 9007199254740992 AS DOUBLE)) FROM u WHERE a > 1)", false},
        {big + " BETWEEN CAST(9007199254740992 AS DOUBLE) AND CAST(9007199254740993 AS DOUBLE)", "", false},
        {"CASE " + big + " WHEN CAST(9007199254740992 AS DOUBLE) THEN 1 ELSE 0 END = 1", "", false},
    };
    ExpectSetUse(cases);
    const std::string decimal = "CAST(u.a + 9007199254740992 AS DECIMAL(20,0))";
    const std::string dbl = "CAST(t.a + 9007199254740992 AS DOUBLE)";
    for (const std::string& sql :
         {"SELECT t.a, u.a FROM t JOIN u ON " + dbl + " = " + decimal,
          "SELECT t.a, u.a FROM t LEFT JOIN u ON " + decimal + " = " + dbl,
          std::string("SELECT t.a, u.a FROM t JOIN u ON CAST(u.a AS DECIMAL(10,1)) + 0.1 = CAST(t.a AS DOUBLE) + 0.1")})
    {
        ExpectIndexedJoinRows(sql);
    }
    const std::string correlated =
        "SELECT t.a FROM t WHERE EXISTS (SELECT u.a FROM u WHERE " + decimal + " = " + dbl + ")";
    ExpectSameRows(correlated, false, correlated);
}

// A range join or correlated range of a BIGINT or DECIMAL against a DOUBLE
// key seeks the index of doubles exactly: the number is read as the double
// where the keys that satisfy the range start or end (2^53 + 1 < key starts
// at 2^53 + 2, 2^53 + 1 > key ends at 2^53), and the bound is inclusive.
TEST_F(ETComparisonMaterializerTest, RangesAgainstDoublesSeekIndexesExactly)
{
    const std::string dbl = "CAST(t.a + 9007199254740992 AS DOUBLE)";
    for (const std::string& number :
         {std::string("CAST(u.a + 9007199254740992 AS BIGINT)"), std::string("CAST(u.a + 9007199254740992 AS DECIMAL(20,0))")})
    {
        for (const char* op : {" < ", " <= ", " > ", " >= "})
        {
            for (const std::string& condition : {number + op + dbl, dbl + op + number})
            {
                const std::string sql = "SELECT t.a, u.a FROM u JOIN t ON " + condition;
                ExpectIndexedJoinRows(sql);
                const std::string correlated =
                    "SELECT u.a FROM u WHERE EXISTS (SELECT t.a FROM t WHERE " + condition + ")";
                ExpectSameRows(correlated, false, correlated);
            }
        }
    }
}

// The set is built again at each execution: a parameter of the sub-query
// bound anew gives the new rows.
TEST_F(ETComparisonMaterializerTest, InSubQuerySetFollowsParameters)
{
    const std::string sql = "SELECT t.a FROM t WHERE t.a NOT IN (SELECT a FROM u WHERE a > ?)";
    Support::AutoPtr<ETStatement> statement = MaterializeQuery(sql, {0});
    std::vector<AENode*> markers = FindNodes(m_statement, AE_NT_PARAMETER);
    ASSERT_EQ(1u, markers.size());
    ETParameter* parameter = dynamic_cast<ETParameter*>(markers[0]->GetAsValueExpr()->GetExecutionNode());
    ASSERT_NE(nullptr, parameter);
    for (const int32_t bound : {0, 2, 100})
    {
        parameter->GetParameterData()->SetInputData(&bound, sizeof(int32_t));
        Rows rows = ReadRows(statement.Get());
        std::sort(rows.begin(), rows.end());
        const std::string sqlite =
            "SELECT t.a FROM t WHERE t.a NOT IN (SELECT a FROM u WHERE a > " + std::to_string(bound) + ")";
        EXPECT_EQ(m_oracle.QuerySorted(sqlite), rows) << bound;
    }
}

namespace {

// The operands the comparisons of the tree hold across rows, the equalities
// of an IN list included.
int HeldOperands(ETNode* root)
{
    int held = 0;
    std::vector<ETNode*> pending = {root};
    while (!pending.empty())
    {
        ETNode* node = pending.back();
        pending.pop_back();
        for (uint64_t i = 0; i < node->GetChildCount(); ++i)
        {
            pending.push_back(node->GetChild(i));
        }
        if (ETComparison* comparison = dynamic_cast<ETComparison*>(node))
        {
            held += (comparison->IsOperandHeld(true) ? 1 : 0) + (comparison->IsOperandHeld(false) ? 1 : 0);
        }
        else if (ETComplexBooleanExpr* complex = dynamic_cast<ETComplexBooleanExpr*>(node))
        {
            held += complex->IsLeftHeld() ? 1 : 0;
        }
        else if (ETLikePredicate* like = dynamic_cast<ETLikePredicate*>(node))
        {
            held += like->IsPatternHeld() ? 1 : 0;
        }
        else if (ETInListPredicate* in = dynamic_cast<ETInListPredicate*>(node))
        {
            held += in->IsLeftHeld() ? 1 : 0;
            for (const Support::AutoPtr<ETBooleanExpr>& equality : in->GetEqualities())
            {
                pending.push_back(equality.Get());
            }
        }
    }
    return held;
}

} // namespace

// An operand that is the same for every row (a literal, a parameter, and a
// CAST, a CONVERT or a function without a clock or random numbers over them)
// is held by each comparison it feeds, whatever path the comparison takes:
// plain, an IN list as a set or as the equalities of a list that reads the
// row, a quantified comparison or IN over a sub-query, a LIKE pattern (the sub-queries' own
// conditions counted too); the answers are SQLite's.
TEST_F(ETComparisonMaterializerTest, RowIndependentOperandsAreHeldOnEveryPath)
{
    struct Case
    {
        const char* condition;
        const char* sqliteCondition;
        int held;
    };
    const Case cases[] = {
        {"a = CAST('12' AS INTEGER)", "a = 12", 1},
        {"b <> UPPER({fn CONVERT(12, SQL_VARCHAR)})", "b <> '12'", 1},
        {"b = {fn CONCAT('ab', 'c')}", "b = 'abc'", 1},
        {"b IN (LOWER('ABC'), {fn CONCAT(b, 'x')})", "b IN ('abc', b || 'x')", 1},
        {"LOWER('XYZ') IN (b, 'q')", "'xyz' IN (b, 'q')", 3},
        {"LOWER('ABC') IN ('abc', 'q')", "'abc' IN ('abc', 'q')", 1},
        {"LOWER('ABC') NOT IN ('abc', 'q', 'r', 's', 'v', 'w', 'x', 'y', 'z', 'n', 'm')",
         "'abc' NOT IN ('abc', 'q', 'r', 's', 'v', 'w', 'x', 'y', 'z', 'n', 'm')", 1},
        {"CAST('2' AS INTEGER) < ALL (SELECT a FROM u WHERE a > 2)", "2 < (SELECT MIN(a) FROM u WHERE a > 2)",
         2},
        {"CAST('2' AS INTEGER) >= ANY (SELECT a FROM u)", "2 >= (SELECT MIN(a) FROM u)", 1},
        {"UPPER('x') < ALL (SELECT d FROM u WHERE a = 1)", "'X' < 'one'", 2},
        {"CAST('3' AS INTEGER) IN (SELECT a FROM u)", "3 IN (SELECT a FROM u)", 1},
        {"CAST('1' AS INTEGER) NOT IN (SELECT a FROM u WHERE a > 1)",
         "1 NOT IN (SELECT a FROM u WHERE a > 1)", 2},
        {"b LIKE LOWER('AB%')", "b LIKE 'ab%'", 1},
        {"b NOT LIKE CAST('%c' AS VARCHAR(5))", "b NOT LIKE '%c'", 1},
        {"b LIKE {fn CONCAT(b, '%')}", "b LIKE b || '%'", 0},
        {"b = UPPER(b)", "b = UPPER(b)", 0},
        {"a > ALL (SELECT a FROM u WHERE a > 1)", "a > (SELECT MAX(a) FROM u WHERE a > 1)", 1},
    };
    for (const Case& entry : cases)
    {
        const std::string condition = entry.condition;
        ExpectSameRows("SELECT t.a FROM t WHERE " + condition, false,
                       std::string("SELECT t.a FROM t WHERE ") + entry.sqliteCondition);
        Support::AutoPtr<ETStatement> statement = MaterializeQuery("SELECT t.a FROM t WHERE " + condition);
        EXPECT_EQ(entry.held, HeldOperands(statement->GetAsQuery()->GetTop())) << condition;
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
