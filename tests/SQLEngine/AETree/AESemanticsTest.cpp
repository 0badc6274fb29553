/*
 * Runs the static checks of AESemantics on small hand-built expressions and compares the message
 * key of each error raised. The fixture supplies two tables, and its Column helper ties a column
 * of either to a query scope. For aggregate placement the outcome depends on that scope, on the
 * scope passed in and on the clause each scope is currently building. The tests therefore change
 * the current clause between calls, and the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

// An aggregate function over one value.
class TestAggrFunction : public AEUnaryExprT<AEValueExpr, AEValueExpr, SharedPtr<AEValueExpr>>
{
public:
    explicit TestAggrFunction(SharedPtr<AEValueExpr> operand) : AEUnaryExprT(operand) {}
    void Accept(AENodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    AENode* Clone() const override { return new TestAggrFunction(*this); }
    // The class is local to this test, so the engine can recognise it as an aggregate only through
    // what it reports about itself, such as this node type.
    AENodeType GetNodeType() const override { return AE_NT_AGGR_FUNCTION; }
    orvel_wstring GetLogString() const override { return orvel_wstring(u"AEAggrFunction"); }

private:
    TestAggrFunction(const TestAggrFunction& other) = default;
};

class AESemanticsTest : public AEContextFixture
{
protected:
    // Column numbers in the tests count from 0: in m_table, 0 is the integer a and 1 the long
    // binary b. m_outerTable has the single integer x.
    void SetUp() override
    {
        AEContextFixture::SetUp();
        m_table = MakeTable({{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_LONGVARBINARY, 100, 1}});
        m_outerTable = MakeTable({{u"x", SQL_INTEGER, 0, 1}}, u"O");
    }

    // Undoes SetUp in reverse: the tables go before the base fixture takes down its own state.
    void TearDown() override
    {
        m_table.Reset();
        m_outerTable.Reset();
        AEContextFixture::TearDown();
    }

    // The fixture keeps ownership of the table, so a column built here must not be used after
    // TearDown. The scope set on the info records which query the column belongs to, and the
    // placement checks depend on it.
    SharedPtr<AEValueExpr> Column(AEQueryScope* scope, TestTable* table, uint16_t number)
    {
        AEColumnInfo info(table, number);
        info.m_queryScope = scope;
        return SharedPtr<AEValueExpr>(new AEColumn(info));
    }

    static SharedPtr<AEValueExpr> Aggregate(SharedPtr<AEValueExpr> operand)
    {
        return SharedPtr<AEValueExpr>(new TestAggrFunction(operand));
    }

    // Passes only if the check throws SESqlErrorException with exactly this key. If nothing is
    // thrown, the failure message is the key, which tells several calls in one test apart, and the
    // test goes on. An exception of another type is not caught here and fails the whole test.
    static void ExpectKey(const char16_t* key, const std::function<void()>& check)
    {
        try
        {
            check();
            ADD_FAILURE() << orvel_wstring(key).ToAnsiString();
        }
        catch (const SESqlErrorException& error)
        {
            EXPECT_EQ(orvel_wstring(key), error.GetMessageKey());
        }
    }

    AutoPtr<TestTable> m_table;
    AutoPtr<TestTable> m_outerTable;
};

TEST_F(AESemanticsTest, AggregatePlacement)
{
    AEQueryScope outer(ScopeEngine());
    // inner is nested in outer, so a column bound to outer is an outer reference when checked from
    // inner.
    AEQueryScope inner(&outer);
    SharedPtr<AEValueExpr> a = Column(&outer, m_table.Get(), 0);
    outer.SetCurrentClause(AE_CLAUSE_WHERE);
    ExpectKey(u"AggrFunctionInWhere", [&] { AESemantics::CheckAggrFunctionPlacement(a.Get(), &outer); });
    outer.SetCurrentClause(AE_CLAUSE_FROM);
    ExpectKey(u"AggrFunctionInOn", [&] { AESemantics::CheckAggrFunctionPlacement(a.Get(), &outer); });
    outer.SetCurrentClause(AE_CLAUSE_GROUP_BY);
    ExpectKey(u"AggrFnAndSubQueryInGroupBy",
              [&] { AESemantics::CheckAggrFunctionPlacement(a.Get(), &outer); });
    // TOP gets the general message, unlike WHERE, ON and GROUP BY above, which have keys of their
    // own.
    outer.SetCurrentClause(AE_CLAUSE_TOP);
    ExpectKey(u"AggrFunctionNotInSelListOrHaving",
              [&] { AESemantics::CheckAggrFunctionPlacement(a.Get(), &outer); });
    outer.SetCurrentClause(AE_CLAUSE_SELECT_LIST);
    EXPECT_EQ(&outer, AESemantics::CheckAggrFunctionPlacement(a.Get(), &outer));

    // An outer reference is allowed while the outer query builds its select
    // list, and refused while it builds its WHERE clause.
    inner.SetCurrentClause(AE_CLAUSE_SELECT_LIST);
    // The call passes inner but gets outer back, because the operand's column belongs to outer.
    // This works only because outer is still in its select list from the step above.
    EXPECT_EQ(&outer, AESemantics::CheckAggrFunctionPlacement(a.Get(), &inner));
    outer.SetCurrentClause(AE_CLAUSE_WHERE);
    // The clause is WHERE again, but seen from inner the key is the general one, not
    // AggrFunctionInWhere as in the first check.
    ExpectKey(u"AggrFunctionNotInSelListOrHaving",
              [&] { AESemantics::CheckAggrFunctionPlacement(a.Get(), &inner); });

    // Columns of two scopes in one aggregate.
    AutoPtr<AEValueList> mixed = List({a, Column(&inner, m_outerTable.Get(), 0)});
    ExpectKey(u"MultiColumnsInAggrFn", [&] { AESemantics::CheckAggrFunctionPlacement(mixed.Get(), &inner); });
    // For the same mixed list this query reports the lack of a single scope as null instead of
    // throwing.
    EXPECT_EQ(nullptr, AESemantics::GetSingleReferencedRelationalExpr(mixed.Get(), false));
}

TEST_F(AESemanticsTest, SelectListClassification)
{
    AEQueryScope scope(ScopeEngine());
    SharedPtr<AEValueExpr> a = Column(&scope, m_table.Get(), 0);
    // Column a stands both bare and inside an aggregate. The bare use is the error, as nothing
    // groups by it, and the message parameter names it.
    AutoPtr<AEValueList> mixed = List({a, Aggregate(Column(&scope, m_table.Get(), 0))});
    AEColumn* last = nullptr;
    try
    {
        AESemantics::ClassifyAggregateUse(mixed.Get(), &scope, &last);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"NonGroupingColInSelList"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"a"), error.GetMessageParameters()[0]);
    }
    // A constant beside an aggregate is no ungrouped column, so this list is accepted.
    AutoPtr<AEValueList> aggregates = List({Aggregate(Column(&scope, m_table.Get(), 0)), Number(u"1")});
    EXPECT_EQ(1, AESemantics::ClassifyAggregateUse(aggregates.Get(), &scope, &last));
    EXPECT_TRUE(AESemantics::ContainsAggregate(aggregates.Get()));
    EXPECT_FALSE(AESemantics::ContainsAggregate(a.Get()));
    // Null is valid input and counts as holding no aggregate.
    EXPECT_FALSE(AESemantics::ContainsAggregate(nullptr));
}

TEST_F(AESemanticsTest, OrderByKeys)
{
    AEQueryScope scope(ScopeEngine());
    AutoPtr<AEValueList> selectList = List({Column(&scope, m_table.Get(), 0)});
    // An integer literal is taken as a position in the select list, and positions start at 1.
    ExpectKey(u"OrderByPositionNumberOutOfRange",
              [&] { AESemantics::CheckOrderByExpression(selectList.Get(), Number(u"0")); });
    EXPECT_NO_THROW(AESemantics::CheckOrderByExpression(selectList.Get(), Number(u"1")));
    // The list has one entry, yet 5 raises no error: this check does not refuse a position past
    // the end.
    EXPECT_NO_THROW(AESemantics::CheckOrderByExpression(selectList.Get(), Number(u"5")));
    ExpectKey(u"ConstantOrderByExpression",
              [&] { AESemantics::CheckOrderByExpression(selectList.Get(), Text(u"'x'")); });
    SharedPtr<AEValueExpr> parameter(new AEParameter(1, false, nullptr));
    ExpectKey(u"InvalidOrderByExpression",
              [&] { AESemantics::CheckOrderByExpression(selectList.Get(), parameter); });
    // Changes the metadata of the fixture's own table, so each later use of column 0 in this test
    // sees it. The cast holds only while the table's columns are TestLiteral objects.
    static_cast<TestLiteral*>(m_table->m_columns[0].Get())->GetColumnMetadata()->m_reservedFlag = false;
    ExpectKey(u"InvalidOrderByColumn", [&] {
        AESemantics::CheckOrderByExpression(selectList.Get(), Column(&scope, m_table.Get(), 0));
    });
    ExpectKey(u"LOBInOrderByOrGroupBy",
              [&] { AESemantics::CheckLobSortKey(Column(&scope, m_table.Get(), 1).Get()); });
    EXPECT_NO_THROW(AESemantics::CheckLobSortKey(Text(u"'x'").Get()));
}

TEST_F(AESemanticsTest, OperandTypesAndSetOperations)
{
    ExpectKey(u"LikePredicateRequiresCharTypes",
              [] { AESemantics::CheckComparisonOperandTypes(SQL_INTEGER, SQL_VARCHAR, PS_NT_LIKE); });
    ExpectKey(u"CompareBinaryTypesNotSupported", [] {
        AESemantics::CheckComparisonOperandTypes(SQL_VARBINARY, SQL_CHAR, AESemantics::NO_PREDICATE_KIND);
    });
    // The same pair of types was refused for LIKE above, so the predicate kind decides here, not
    // the types alone.
    EXPECT_NO_THROW(
        AESemantics::CheckComparisonOperandTypes(SQL_INTEGER, SQL_VARCHAR, AESemantics::NO_PREDICATE_KIND));
    try
    {
        // Two columns against one: the counts differ. The operation name passed in comes back as
        // the first message parameter.
        AESemantics::CheckSetOperationColumns(m_table.Get(), m_outerTable.Get(), orvel_wstring(u"UNION"));
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidNumberColumnsSet"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"UNION"), error.GetMessageParameters()[0]);
    }
    // Two columns, like m_table, so the count check passes and the types are compared. The second
    // columns match; the first pair, INTEGER with DATE, causes the error.
    AutoPtr<TestTable> dates = MakeTable({{u"d", SQL_TYPE_DATE, 0, 1}, {u"b", SQL_LONGVARBINARY, 100, 1}});
    ExpectKey(u"IncompatibleSetColumnTypes", [&] {
        AESemantics::CheckSetOperationColumns(m_table.Get(), dates.Get(), orvel_wstring(u"EXCEPT"));
    });
    // Two columns where one is required, reported as an invalid argument and not as an SQL error.
    EXPECT_THROW(AESemantics::CheckSingleColumnSubQuery(m_table.Get()), SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
