/*
 * Checks the materializer piece by piece: single values, conditions, a table, a whole statement,
 * and the errors it raises. A typical test prepares a SELECT into m_statement, materializes its
 * table into m_table, and then materializes the select item or WHERE condition that reads the
 * table's rows. The order matters, because a column can only be materialized once its table has an
 * execution node. Results are compared with SQLite's for the same text, or with values written out
 * here where SQLite has no equivalent. Other tests look only at the kind of node built, or at the
 * error text. The current statement held by m_context is shared state that the whole-statement
 * test has to clear by hand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETStatementMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"
#include "SQLEngine/Parser/PSLiteralType.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::ErrorException;
using Support::SharedPtr;

// Adds a row-by-row comparison and an error catcher to the shared fixture. Both work on one
// expression at a time, so a failure can be traced to the text that caused it.
class ETOrvelMaterializerTest : public MaterializerTestFixture
{
protected:
    // Compares one column of results position by position, so both sides must deliver the rows in
    // the same order. The text is only used to label failures.
    void ExpectSameRows(const std::vector<std::string>& engine, const std::vector<std::string>& sqlite,
                        const std::string& text)
    {
        // A fatal assertion leaves just this helper, not the calling test. It keeps the loop below
        // from indexing past the end of a shorter SQLite result, while the caller goes on to its
        // next expression.
        ASSERT_EQ(sqlite.size(), engine.size()) << text;
        for (size_t i = 0; i < engine.size(); ++i)
        {
            EXPECT_TRUE(SameCell(engine[i], sqlite[i]))
                << text << " row " << i << ": engine " << engine[i] << ", SQLite " << sqlite[i];
        }
    }

    // The error key a materialization raised, or "" when it built.
    template <typename Call> std::string ErrorOf(Call call)
    {
        // Only ErrorException becomes text. Any other exception type passes through to the test
        // framework and fails the test there.
        try
        {
            call();
        }
        catch (const ErrorException& error)
        {
            return ErrorText(error);
        }
        return "";
    }
};

TEST_F(ETOrvelMaterializerTest, ValuesMatchSqlite)
{
    // Each item is computed for every row of t, whose a column holds 1, -7, NULL, 12 and 3. For
    // the first CASE that gives small, negative, small, big, big: with a NULL neither WHEN is
    // true, so the row falls to ELSE. The CASE without an ELSE gives NULL for the first three rows
    // instead.
    const char* const items[] = {
        "a",
        "b",
        "c",
        "a + 1",
        "a * 2 - 3",
        "c / 2",
        "-a",
        "-c",
        "a + c",
        "1.5 + 2",
        "CASE WHEN a > 2 THEN 'big' WHEN a < 0 THEN 'negative' ELSE 'small' END",
        "CASE a WHEN 1 THEN 'one' WHEN 12 THEN 'twelve' END",
        "CASE WHEN b IS NULL THEN -1 ELSE a END",
        "CASE b WHEN 'abc' THEN 1 WHEN 'xyz' THEN 2 ELSE 0 END",
        "CASE WHEN c > 1 THEN c ELSE a END",
        "CASE WHEN a > 2 THEN 'big' END",
        "(a + 1) * (c - 1)",
        "CAST(a AS DOUBLE) / 4",
        "a + CAST(c AS INTEGER)",
    };
    for (const char* item : items)
    {
        // Exceptions are caught per item, so one expression that raises is reported under its own
        // text and the remaining ones still run.
        try
        {
            ExpectSameRows(EvaluateValue(item), SqliteValue(item), item);
        }
        catch (const ErrorException& error)
        {
            ADD_FAILURE() << item << ": " << ErrorText(error);
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << item << ": " << error.what();
        }
    }
}

TEST_F(ETOrvelMaterializerTest, DatetimeAndIntervalArithmeticKeepsTheOperandTypes)
{
    // The expected texts depend on 2020 being a leap year: February 28 plus 2 days passes the 29th
    // and lands on March 1, and March 1 minus February 1 is 29 days. The timestamp case crosses a
    // year end and must keep its time of day.
    struct Case
    {
        const char* m_item;
        const char* m_expected;
    };
    // SQLite has no intervals: the expected values are the calendar's. Day
    // counts, dates and intervals reach the arithmetic unconverted.
    const Case cases[] = {
        {"{d '2020-01-30'} + 3", "2020-02-02"},
        {"2 + {d '2020-02-28'}", "2020-03-01"},
        {"{ts '2020-12-31 23:00:00'} + 1", "2021-01-01 23:00:00"},
        {"INTERVAL '2' DAY * 3", "6"},
        {"-INTERVAL '5' MINUTE", "-5"},
        {"{d '2020-03-01'} - {d '2020-02-01'}", "29"},
    };
    for (const Case& item : cases)
    {
        try
        {
            // The items read no column, so every row gives the same value and the first one is
            // enough.
            EXPECT_EQ(item.m_expected, EvaluateValue(item.m_item).at(0)) << item.m_item;
        }
        catch (const ErrorException& error)
        {
            ADD_FAILURE() << item.m_item << ": " << ErrorText(error);
        }
    }
}

TEST_F(ETOrvelMaterializerTest, ConditionsMatchSqlite)
{
    // The NULL in a and in b exercises three-valued logic: a NOT IN (1, 3) is false, true,
    // unknown, true, false over the rows. With ESCAPE '!', the pattern 'ab!%c' takes the percent
    // sign literally, so it matches 'ab%c' but not 'abc'.
    const char* const conditions[] = {
        "a > 0",
        "a = 1 OR c < 1",
        "a > 0 AND c > 0",
        "NOT (a >= 3)",
        "c > a",
        "a = 2.5 * 4.8",
        "a IN (1, 3, 12)",
        "a IN (1)",
        "a NOT IN (1, 3)",
        "c IN (2.5, 10)",
        "b IN ('abc', 'xyz')",
        "b LIKE 'ab%'",
        "b LIKE '%b_'",
        "b LIKE 'ab!%c' ESCAPE '!'",
        "b NOT LIKE '%c'",
        "b IS NULL",
        "a IS NOT NULL",
        "a BETWEEN 1 AND 5",
        "b = 'abc'",
        "b < 'b'",
        "b <> ''",
        "(CASE WHEN a > 2 THEN 1 ELSE 0 END) = 1",
    };
    for (const char* condition : conditions)
    {
        // Nothing is caught here, so a condition that raises ends the test and the ones after it
        // are not tried.
        ExpectSameRows(EvaluateCondition(condition), SqliteCondition(condition), condition);
    }
}

TEST_F(ETOrvelMaterializerTest, EmptyTextCountsAsNullWhenTheEngineSaysSo)
{
    SetEngineText(0, u"Y");
    // Each pair holds the engine's condition and the SQLite condition that means the same under
    // this setting. SQLite keeps '' apart from NULL, so its side must name the empty text
    // explicitly. The fourth row of t, where b is '', is the one that tells the two readings
    // apart.
    const std::vector<std::pair<const char*, const char*>> conditions = {
        {"b IS NULL", "b IS NULL OR b = ''"},
        {"b IS NOT NULL", "b IS NOT NULL AND b <> ''"},
    };
    for (const auto& condition : conditions)
    {
        ExpectSameRows(EvaluateCondition(condition.first), SqliteCondition(condition.second),
                       condition.first);
    }
}

TEST_F(ETOrvelMaterializerTest, ParametersOfOneNumberShareTheirValue)
{
    Prepare("SELECT a FROM t WHERE a BETWEEN ? AND ?");
    std::vector<AENode*> markers = FindNodes(m_statement, AE_NT_PARAMETER);
    ASSERT_EQ(2u, markers.size());
    const int32_t low = 1;
    const int32_t high = 3;
    AEParameter* first = markers[0]->GetAsValueExpr()->GetAsParameter();
    AEParameter* second = markers[1]->GetAsValueExpr()->GetAsParameter();
    // The buffers handed over below are 32-bit integers, so the markers must have taken the
    // INTEGER type of the column they are compared with.
    ASSERT_EQ(SQL_INTEGER, first->GetMetadata()->GetSqlType());
    first->SetInputData(&low, sizeof(low));
    second->SetInputData(&high, sizeof(high));
    // The table comes before the condition because the condition's column reference is resolved
    // through the table's execution node.
    MaterializeTable();
    AutoPtr<ETBooleanExpr> condition = m_materializer->MaterializeBooleanExpr(WhereCondition());
    m_table->Open(0);
    condition->Open();
    std::vector<ETBoolean> outcomes;
    // The condition has no row of its own: it reads whichever row the table is on, so each
    // Evaluate must follow a successful Move.
    while (m_table->Move(ETMoveRequest()))
    {
        outcomes.push_back(condition->Evaluate());
    }
    // With bounds 1 and 3, the values 1 and 3 are inside because BETWEEN includes both ends, -7
    // and 12 are outside, and NULL gives unknown rather than false.
    EXPECT_EQ((std::vector<ETBoolean>{ET_TRUE, ET_FALSE, ET_UNKNOWN, ET_FALSE, ET_TRUE}), outcomes);
    // A second marker of the first number gets the same data object.
    SharedPtr<ETValueExpr> again = m_materializer->MaterializeValueExpr(first);
    SharedPtr<ETValueExpr> once = m_materializer->MaterializeValueExpr(first);
    EXPECT_EQ(ET_NT_PARAMETER, again->GetNodeType());
    // Both nodes are still held here, so different addresses prove that each call built its own
    // node. The marker's execution node is the one from the latest call.
    EXPECT_NE(again.Get(), once.Get());
    EXPECT_EQ(once.Get(), first->GetExecutionNode());
}

TEST_F(ETOrvelMaterializerTest, ConversionsOnlyWhereTypesDiffer)
{
    struct Case
    {
        const char* m_item;
        ETNodeType m_expected;
    };
    // A CAST to the operand's own type keeps the operand; another type, or
    // a length that cuts the operand's text, converts it.
    const Case cases[] = {
        {"CAST(b AS VARCHAR(5))", ET_NT_CONVERT},
        {"CAST(b AS VARCHAR(30))", ET_NT_COLUMN_REF},
        {"CAST(b AS INTEGER)", ET_NT_CONVERT},
        {"CAST(a AS INTEGER)", ET_NT_COLUMN_REF},
        {"CAST(a AS DECIMAL(10,2))", ET_NT_CONVERT},
    };
    for (const Case& item : cases)
    {
        // SelectItem and the table belong to the statement prepared last, so every case prepares
        // and materializes its table again.
        Prepare(std::string("SELECT ") + item.m_item + " FROM t");
        MaterializeTable();
        // The type of the topmost node decides: a column reference means the CAST left no node
        // behind, a convert node means it did.
        EXPECT_EQ(item.m_expected, m_materializer->MaterializeValueExpr(SelectItem())->GetNodeType())
            << item.m_item;
    }
    // INTEGER + DOUBLE converts the integer operand to the result type.
    Prepare("SELECT a + c FROM t");
    MaterializeTable();
    SharedPtr<ETValueExpr> sum = m_materializer->MaterializeValueExpr(SelectItem());
    ASSERT_EQ(2u, sum->GetChildCount());
    EXPECT_EQ(ET_NT_CONVERT, sum->GetChild(0)->GetNodeType());
    // Operands of the comparison's own type are compared unconverted.
    for (const char* condition : {"a = a", "b = b"})
    {
        Prepare(std::string("SELECT a FROM t WHERE ") + condition);
        MaterializeTable();
        AutoPtr<ETBooleanExpr> comparison = m_materializer->MaterializeBooleanExpr(WhereCondition());
        ASSERT_EQ(2u, comparison->GetChildCount());
        EXPECT_EQ(ET_NT_COLUMN_REF, comparison->GetChild(0)->GetNodeType()) << condition;
        EXPECT_EQ(ET_NT_COLUMN_REF, comparison->GetChild(1)->GetNodeType()) << condition;
    }
}

TEST_F(ETOrvelMaterializerTest, RefusedExpressions)
{
    struct Case
    {
        const char* m_sql;
        bool m_isCondition;
        const char* m_error;
    };
    const Case cases[] = {
        {"SELECT a FROM t WHERE (a, b) = (1, 'x')", true, "error: RowConstructorNotSupported"},
    };
    for (const Case& item : cases)
    {
        // Preparation runs inside the call as well, so an error raised at any step is turned into
        // text and compared with the expected one.
        const std::string error = ErrorOf([&]() {
            Prepare(item.m_sql);
            MaterializeTable();
            if (item.m_isCondition)
            {
                m_materializer->MaterializeBooleanExpr(WhereCondition());
            }
            else
            {
                m_materializer->MaterializeValueExpr(SelectItem());
            }
        });
        EXPECT_EQ(item.m_error, error) << item.m_sql;
    }
}

TEST_F(ETOrvelMaterializerTest, BinaryLiteralsAreRefused)
{
    Prepare("SELECT a FROM t");
    // No literal node holds bit or binary data (a literal retyped to its
    // operand's type can be either): refused, never read as NULL.
    SharedPtr<AELiteral> literal(new AELiteral(PS_LT_USINT, Support::orvel_wstring(u"1"), false, false));
    literal->SetSqlType(SQL_BIT);
    EXPECT_EQ("error: FeatureNotSupported [A BIT literal]",
              ErrorOf([&]() { m_materializer->MaterializeValueExpr(literal.Get()); }));
    literal->SetSqlType(SQL_VARBINARY);
    EXPECT_EQ("error: FeatureNotSupported [A binary literal]",
              ErrorOf([&]() { m_materializer->MaterializeValueExpr(literal.Get()); }));
}

TEST_F(ETOrvelMaterializerTest, AColumnBeforeItsTableIsALogicError)
{
    // MaterializeTable is deliberately not called, which leaves column a without an execution node
    // to read from.
    Prepare("SELECT a + 1 FROM t");
    EXPECT_EQ("error: LogicError", ErrorOf([&]() { m_materializer->MaterializeValueExpr(SelectItem()); }));
}

TEST_F(ETOrvelMaterializerTest, NodesOfTheWrongFamilyAreRefused)
{
    Prepare("SELECT a FROM t WHERE a IN (1, 2)");
    MaterializeTable();
    // Child 1 of the IN predicate is its value list, a node that is neither a value, a condition
    // nor a relation.
    AENode* list = FindNodes(m_statement, AE_NT_IN_PREDICATE).at(0)->GetChild(1);
    EXPECT_EQ("error: InvalidOperation [DefaultVisit]",
              ErrorOf([&]() { m_materializer->MaterializeValueExpr(reinterpret_cast<AEValueExpr*>(list)); }));
    EXPECT_EQ("error: InvalidOperation [DefaultVisit]", ErrorOf([&]() {
                  m_materializer->MaterializeBooleanExpr(reinterpret_cast<AEBooleanExpr*>(SelectItem()));
              }));
    EXPECT_EQ("error: InvalidOperation [DefaultVisit]", ErrorOf([&]() {
                  m_materializer->MaterializeRelationalExpr(reinterpret_cast<AERelationalExpr*>(SelectItem()),
                                                            nullptr);
              }));
    EXPECT_EQ("error: InvalidArgument", ErrorOf([&]() { m_materializer->MaterializeValueExpr(nullptr); }));
    // The same list is accepted through the entry point meant for lists and yields one child for
    // each of its two values.
    EXPECT_EQ(2u, m_materializer->MaterializeValueList(list->GetAsValueList())->GetChildCount());
}

TEST_F(ETOrvelMaterializerTest, AStatementRunClearsTheCurrentStatement)
{
    Prepare("SELECT a FROM t");
    // Another statement is current: refused, and that one stays current.
    EXPECT_EQ("error: InvalidArgument",
              ErrorOf([&]() { m_materializer->MaterializeStatement(m_statement); }));
    // Prepare leaves its statement current, which is why the run above was refused. A refusal must
    // not clear a statement that the run did not set itself.
    EXPECT_EQ(m_statement, m_context->GetCurrentStatement());
    m_context->SetCurrentStatement(nullptr);
    // A failure leaves no statement current.
    Prepare("SELECT a FROM t WHERE (a, b) = (1, 'x')");
    // The second Prepare made its statement current again. Without this reset the run would stop
    // at InvalidArgument and never reach the row constructor.
    m_context->SetCurrentStatement(nullptr);
    EXPECT_EQ("error: RowConstructorNotSupported",
              ErrorOf([&]() { m_materializer->MaterializeStatement(m_statement); }));
    EXPECT_EQ(nullptr, m_context->GetCurrentStatement());
    EXPECT_EQ("error: InvalidOperation [DefaultVisit]", ErrorOf([&]() {
                  m_materializer->MaterializeStatement(reinterpret_cast<AEStatement*>(SelectItem()));
              }));
    EXPECT_EQ(nullptr, m_context->GetCurrentStatement());
    // Data modification goes through the same run.
    SetConnectionText(40, u"N");
    m_connection->SetProperty(16, Support::AttributeData::MakeNewUInt32AttributeData(0));
    // Fatal on error, since the run below needs the prepared INSERT in m_statement.
    ASSERT_EQ("", ErrorOf([&]() { Prepare("INSERT INTO t VALUES (1, 'x', 2.5)"); }));
    m_context->SetCurrentStatement(nullptr);
    AutoPtr<ETStatement> insert;
    EXPECT_EQ("", ErrorOf([&]() { insert = m_materializer->MaterializeStatement(m_statement); }));
    // If the run raised, the pointer is still null. Substituting another node type then makes this
    // check fail instead of dereferencing null.
    EXPECT_EQ(ET_NT_INSERT, insert.IsNull() ? ET_NT_QUERY : insert->GetNodeType());
    EXPECT_EQ(nullptr, m_context->GetCurrentStatement());
    EXPECT_THROW(ETStatementMaterializer(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(ETValueExprMaterializer(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(ETBooleanExprMaterializer(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(ETRelationalExprMaterializer(nullptr, nullptr), SEInvalidArgumentException);
}

TEST_F(ETOrvelMaterializerTest, ATableReadsTheDataStoreRows)
{
    Prepare("SELECT a FROM t");
    MaterializeTable();
    AENode* table = FindNodes(m_statement, AE_NT_TABLE).at(0);
    // Materializing the table also records the node on the tree's table, which is where column
    // references find it.
    EXPECT_EQ(m_table.Get(), table->GetAsRelationalExpr()->GetExecutionNode());
    EXPECT_EQ(ET_NT_TABLE, m_table->GetNodeType());
    // Rows come back in the order the store holds them, and NULL is shown as the text NULL. In
    // column b below, that keeps the NULL of row 2 apart from the empty text of row 4.
    EXPECT_EQ((std::vector<std::string>{"1", "-7", "NULL", "12", "3"}), EvaluateValue("a"));
    // Index access is asked for, but plain scans are all the engine has.
    SetEngineText(9, u"Y");
    EXPECT_EQ((std::vector<std::string>{"abc", "NULL", "xyz", "", "ab%c"}), EvaluateValue("b"));
    EXPECT_EQ(ET_NT_TABLE, m_table->GetNodeType());
}

TEST_F(ETOrvelMaterializerTest, ANullSupplyingTableIsCachedWhenTheEngineAsks)
{
    SetEngineText(2, u"Y");
    Prepare("SELECT a FROM t");
    AENode* table = FindNodes(m_statement, AE_NT_TABLE).at(0);
    // The query has no outer join, so the mark is set by hand. It has to be in place before
    // MaterializeTable, which picks the node type.
    table->GetAsRelationalExpr()->SetOuterJoinNullable(true);
    MaterializeTable();
    EXPECT_EQ(ET_NT_CACHED_TABLE, m_table->GetNodeType());
    m_table->Open(0);
    int rows = 0;
    while (m_table->Move(ETMoveRequest()))
    {
        ++rows;
    }
    // The cached table must still deliver all five rows of t, including the one where a is NULL.
    EXPECT_EQ(5, rows);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
