/*
 * Checks how the base projection handler offers a select list to a data store and what it does
 * with the answer. A recording handler notes each call in order, then builds a result table with
 * one column per item it took. When the whole list is taken, Passdown returns a new table to stand
 * in for the projection. Otherwise it returns null, and the projection stays, with its columns
 * pointed at the new table if one was made. The tests therefore compare three things: the order of
 * calls, the returned node and the projection afterwards.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/DSIExt/DSIExtAbstractProjectionHandler.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "tests/SQLEngine/DSIExt/PassdownTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace PassdownTest {
namespace {

// A null alias means the value has no AS name and adds nothing, while x gives " as x", so the
// expected call strings show whether an alias was passed.
std::string AliasText(const orvel_wstring* alias)
{
    return (nullptr == alias) ? "" : " as " + alias->ToString(Support::ENC_UTF8);
}

// Records what it is told and asked; takes additions, literals and
// parameters as m_takeValues says. Its result has one column per value or
// column taken.
class RecordingProjectionHandler : public DSIExtAbstractProjectionHandler
{
public:
    // Runs after the offers, when m_taken is final. With nothing taken it returns a null pointer,
    // and the base then leaves the projection's operand as it was.
    SharedPtr<DSIExtResultSet> CreateResult() override
    {
        m_calls.push_back("result");
        if (0 == m_taken)
        {
            return SharedPtr<DSIExtResultSet>();
        }
        SQLEngine::Test::TestTableDefinition definition;
        definition.m_name = u"pushed";
        // Names the columns o0, o1 and so on, unlike the names in the source table, so a name seen
        // later on a new column must have come from the old table.
        for (int32_t i = 0; i < m_taken; ++i)
        {
            definition.m_columns.push_back(
                {orvel_wstring(u"o") + orvel_wstring(std::to_string(i).c_str()), SQL_INTEGER, 0, 1});
        }
        // Kept as well as returned, so that tests can check by address that the new table node
        // wraps this very object.
        m_result = SharedPtr<DSIExtResultSet>(new SQLEngine::Test::TestTable(definition));
        return m_result;
    }
    // Returns nothing, so a column cannot be refused, and m_taken grows even when m_takeValues is
    // false. The recorded text is table and zero-based column, such as "t.1" for b.
    void PassdownColumn(AEColumn* column, const orvel_wstring* alias) override
    {
        DSIExtColumnReference reference;
        GetColumnReference(column, reference);
        m_calls.push_back("column " + Describe(reference) + AliasText(alias));
        ++m_taken;
    }
    bool PassdownAdd(AEAdd*, const orvel_wstring* alias) override { return Offer("add" + AliasText(alias)); }
    bool PassdownLiteral(AELiteral*, const orvel_wstring* alias) override
    {
        return Offer("literal" + AliasText(alias));
    }
    bool PassdownParameter(AEParameter*, const orvel_wstring* alias) override
    {
        return Offer("parameter" + AliasText(alias));
    }

    // Holds the calls in the order they came, with "result" added by CreateResult.
    std::vector<std::string> m_calls;
    bool m_takeValues = false;
    // Number of output columns so far. An item taken while this is 2 becomes column 2 of the
    // result.
    int32_t m_taken = 0;
    SharedPtr<DSIExtResultSet> m_result;

private:
    // Logs the outcome with the call and counts a column only for a taken value: "add as y"
    // becomes "add as y refused" and leaves m_taken alone.
    bool Offer(const std::string& call)
    {
        m_calls.push_back(call + (m_takeValues ? " taken" : " refused"));
        m_taken += m_takeValues ? 1 : 0;
        return m_takeValues;
    }
};

class DSIExtAbstractProjectionHandlerTest : public PassdownTestFixture
{
protected:
    void SetUp() override
    {
        PassdownTestFixture::SetUp();
        m_other = MakeTable(u"u");
    }
    void TearDown() override
    {
        // The projection goes first because its columns may point into m_other, and both go before
        // the base fixture drops what they were built with.
        m_projection.Reset();
        m_other.Reset();
        PassdownTestFixture::TearDown();
    }

    // SELECT values FROM t; the maker gets the table t.
    AEProject* Project(const std::function<std::vector<SharedPtr<AEValueExpr>>(AETable*)>& values)
    {
        AutoPtr<AETable> table = MakeTable(u"t");
        // Saved before Detach() empties the AutoPtr. The constructor's arguments are evaluated in
        // no fixed order, so calling values(table.Get()) there could pass null. The pointer stays
        // usable because the projection now owns the table.
        AETable* t = table.Get();
        // Replaces the projection of an earlier call, so pointers into that one must not be used
        // after a second Project().
        m_projection.Reset(new AEProject(AutoPtr<AERelationalExpr>(table.Detach()), List(values(t))));
        return m_projection.Get();
    }

    SharedPtr<AEValueExpr> Add(SharedPtr<AEValueExpr> left, SharedPtr<AEValueExpr> right)
    {
        return SharedPtr<AEValueExpr>(
            new AEAdd(m_context->GetCustomBehaviorProvider()->GetCoercionHandler(), left, right));
    }

    static SharedPtr<AEValueExpr> As(SharedPtr<AEValueExpr> value, const char16_t* name)
    {
        return SharedPtr<AEValueExpr>(new AERename(value, orvel_wstring(name)));
    }

    // The select-list value at the position as a column of the new table.
    static void ExpectNewColumn(AENode* value, AETable* newTable, uint16_t column)
    {
        // A failed ASSERT leaves only this helper, which keeps the down-cast below from running on
        // another kind of node; the calling test goes on.
        ASSERT_EQ(AE_NT_COLUMN, value->GetNodeType());
        AEColumn* node = value->GetAsValueExpr()->GetAsColumn();
        EXPECT_EQ(static_cast<AENamedRelationalExpr*>(newTable), node->GetNamedRelationalExpr());
        EXPECT_EQ(column, node->GetColumnNum());
    }

    AutoPtr<AEProject> m_projection;
    AutoPtr<AETable> m_other;
};

TEST_F(DSIExtAbstractProjectionHandlerTest, ColumnsTakenWholeReplaceTheProjection)
{
    struct Case
    {
        const char* m_query;
        std::function<std::vector<SharedPtr<AEValueExpr>>(AETable*)> m_values;
        std::vector<std::string> m_calls;
        uint16_t m_columns;
    };
    // The calls come in select-list order with the result last. In SELECT a, a the column is told
    // twice and gets two output columns, because each position of a fully taken list needs its
    // own.
    const std::vector<Case> cases = {
        {"SELECT a, b",
         [](AETable* t) {
             return std::vector<SharedPtr<AEValueExpr>>{Col(t, 0), Col(t, 1)};
         },
         {"column t.0", "column t.1", "result"},
         2},
        {"SELECT a, a",
         [](AETable* t) {
             return std::vector<SharedPtr<AEValueExpr>>{Col(t, 0), Col(t, 0)};
         },
         {"column t.0", "column t.0", "result"},
         2},
        {"SELECT a AS x",
         [](AETable* t) { return std::vector<SharedPtr<AEValueExpr>>{As(Col(t, 0), u"x")}; },
         {"column t.0 as x", "result"},
         1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_query);
        RecordingProjectionHandler handler;
        AEProject* projection = Project(test.m_values);
        // Remembered before the call to show afterwards that Passdown did not swap the operand
        // when it returned a replacement.
        AETable* oldTable = projection->GetOperand()->GetAsTable();
        AutoPtr<AERelationalExpr> replacement = handler.Passdown(projection);
        EXPECT_EQ(test.m_calls, handler.m_calls);
        ASSERT_FALSE(replacement.IsNull());
        ASSERT_EQ(AE_NT_TABLE, replacement->GetNodeType());
        EXPECT_EQ(handler.m_result.Get(), replacement->GetAsTable()->GetTable().Get());
        EXPECT_EQ(test.m_columns, replacement->GetColumnCount());
        // The projection itself is left for the caller to replace.
        EXPECT_EQ(static_cast<AERelationalExpr*>(oldTable), projection->GetOperand());
    }
}

TEST_F(DSIExtAbstractProjectionHandlerTest, TheNewTableKeepsTheOldTablesNames)
{
    // SELECT b, a FROM t AS x (p, q, r): the new columns are b and a.
    RecordingProjectionHandler handler;
    AEProject* projection = Project([](AETable* t) {
        return std::vector<SharedPtr<AEValueExpr>>{Col(t, 1), Col(t, 0)};
    });
    AETable* oldTable = projection->GetOperand()->GetAsTable();
    oldTable->SetCorrelationName(orvel_wstring(u"x"));
    // The list names columns by position: a is p, b is q and the third is r. After SELECT b, a new
    // column 0 is old column 1 and must be called q, new column 1 is old column 0 and must be
    // called p, and r disappears.
    oldTable->SetDerivedColumnList({orvel_wstring(u"p"), orvel_wstring(u"q"), orvel_wstring(u"r")}, false);
    AutoPtr<AERelationalExpr> replacement = handler.Passdown(projection);
    ASSERT_FALSE(replacement.IsNull());
    AETable* newTable = replacement->GetAsTable();
    EXPECT_EQ(orvel_wstring(u"x"), newTable->GetCorrelationName());
    orvel_wstring name;
    newTable->GetColumn(0)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"q"), name);
    newTable->GetColumn(1)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"p"), name);

    // A value taken whole leaves the columns unnamed by the old table.
    RecordingProjectionHandler taking;
    taking.m_takeValues = true;
    AEProject* mixed = Project([](AETable* t) {
        return std::vector<SharedPtr<AEValueExpr>>{Col(t, 0), Number(u"1")};
    });
    mixed->GetOperand()->GetAsTable()->SetCorrelationName(orvel_wstring(u"y"));
    mixed->GetOperand()->GetAsTable()->SetDerivedColumnList(
        {orvel_wstring(u"p"), orvel_wstring(u"q"), orvel_wstring(u"r")}, false);
    AutoPtr<AERelationalExpr> whole = taking.Passdown(mixed);
    ASSERT_FALSE(whole.IsNull());
    EXPECT_EQ(orvel_wstring(u"y"), whole->GetAsTable()->GetCorrelationName());
    // Only the column list is dropped; the correlation name y was still carried over. The output
    // column of the literal 1 has no old column whose name it could take.
    EXPECT_FALSE(whole->GetAsTable()->HasDerivedColumns());
}

TEST_F(DSIExtAbstractProjectionHandlerTest, ARefusedValueIsRewrittenOverTheColumnsTheStoreDelivers)
{
    RecordingProjectionHandler handler;
    // SELECT a, a + 1 AS y, b + a FROM t
    AEProject* projection = Project([&](AETable* t) {
        return std::vector<SharedPtr<AEValueExpr>>{Col(t, 0), As(Add(Col(t, 0), Number(u"1")), u"y"),
                                                   Add(Col(t, 1), Col(t, 0))};
    });
    // Null tells the caller to keep the projection, which has been changed in place. The refused a
    // + 1 and b + a are offered whole first, then searched for columns still to be delivered: a
    // already has output 0, so only b is added, as output 1. The literal 1 inside the refused sum
    // is not offered by itself.
    EXPECT_TRUE(handler.Passdown(projection).IsNull());
    // a keeps its output column: the walks offer only b, once, without alias.
    EXPECT_EQ(
        std::vector<std::string>({"column t.0", "add as y refused", "add refused", "column t.1", "result"}),
        handler.m_calls);
    ASSERT_EQ(AE_NT_TABLE, projection->GetOperand()->GetNodeType());
    AETable* newTable = projection->GetOperand()->GetAsTable();
    EXPECT_EQ(handler.m_result.Get(), newTable->GetTable().Get());
    AEValueList* values = projection->GetProjectionList();
    ExpectNewColumn(values->GetChild(0), newTable, 0);
    // Child 1 of the list is the rename to y, which stays in place, and its own child is the sum.
    AENode* sum = values->GetChild(1)->GetChild(0);
    ASSERT_EQ(AE_NT_ADD, sum->GetNodeType());
    ExpectNewColumn(sum->GetChild(0), newTable, 0);
    EXPECT_EQ(AE_NT_LITERAL, sum->GetChild(1)->GetNodeType());
    // b + a now reads new column 1 plus new column 0, following the order of delivery and not the
    // old numbering.
    ExpectNewColumn(values->GetChild(2)->GetChild(0), newTable, 1);
    ExpectNewColumn(values->GetChild(2)->GetChild(1), newTable, 0);
}

TEST_F(DSIExtAbstractProjectionHandlerTest, AValueTakenWholeGetsItsOwnOutputColumn)
{
    RecordingProjectionHandler handler;
    handler.m_takeValues = true;
    // SELECT b + 1, 5 AS five, a FROM t: every value taken.
    AEProject* projection = Project([&](AETable* t) {
        return std::vector<SharedPtr<AEValueExpr>>{Add(Col(t, 1), Number(u"1")), As(Number(u"5"), u"five"),
                                                   Col(t, 0)};
    });
    AutoPtr<AERelationalExpr> replacement = handler.Passdown(projection);
    // Since b + 1 was taken whole, its column b is not told separately, and column t.0 is the a at
    // the end. The rename around 5 is passed as an alias. Three items taken make three output
    // columns.
    EXPECT_EQ(std::vector<std::string>({"add taken", "literal as five taken", "column t.0", "result"}),
              handler.m_calls);
    ASSERT_FALSE(replacement.IsNull());
    EXPECT_EQ(3, replacement->GetColumnCount());
}

TEST_F(DSIExtAbstractProjectionHandlerTest, ValuesTheStoreCannotSeeStayWithTheEngine)
{
    {
        SCOPED_TRACE("SELECT u.a FROM t: a column of another table is not told");
        RecordingProjectionHandler handler;
        AEProject* projection =
            Project([&](AETable*) { return std::vector<SharedPtr<AEValueExpr>>{Col(m_other.Get(), 0)}; });
        AERelationalExpr* operand = projection->GetOperand();
        EXPECT_TRUE(handler.Passdown(projection).IsNull());
        // CreateResult is still asked, but with nothing taken it answers null, so the operand must
        // be the same node as before.
        EXPECT_EQ(std::vector<std::string>({"result"}), handler.m_calls);
        EXPECT_EQ(operand, projection->GetOperand());
    }
    {
        SCOPED_TRACE("SELECT ? while parameters cannot be read");
        RecordingProjectionHandler handler;
        handler.m_takeValues = true;
        SharedPtr<AEValueExpr> parameter = Param(1);
        // With this flag set the parameter is not even offered: the handler would take it, yet no
        // parameter call is recorded.
        parameter->GetAsParameter()->SetPassdownInProgress(true);
        AEProject* projection =
            Project([&](AETable*) { return std::vector<SharedPtr<AEValueExpr>>{parameter}; });
        EXPECT_TRUE(handler.Passdown(projection).IsNull());
        EXPECT_EQ(std::vector<std::string>({"result"}), handler.m_calls);
        parameter->GetAsParameter()->SetPassdownInProgress(false);
    }
    {
        SCOPED_TRACE("SELECT ? AS p with a readable parameter");
        RecordingProjectionHandler handler;
        handler.m_takeValues = true;
        AEProject* projection =
            Project([&](AETable*) { return std::vector<SharedPtr<AEValueExpr>>{As(Param(1), u"p")}; });
        // Without the flag the same kind of parameter is offered, under the name of its rename,
        // and as the only item it makes the whole projection replaceable.
        EXPECT_FALSE(handler.Passdown(projection).IsNull());
        EXPECT_EQ(std::vector<std::string>({"parameter as p taken", "result"}), handler.m_calls);
    }
}

} // namespace
} // namespace PassdownTest
} // namespace SQLEngine
} // namespace Orvel
