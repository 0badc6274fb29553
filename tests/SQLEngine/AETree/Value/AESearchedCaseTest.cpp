/*
 * Checks the CASE form whose branches carry conditions, and value subqueries. The CASE tests build
 * WHEN lists whose conditions are TRUE, so the results depend only on the branch values: their
 * united type, their nullability and the handling of ELSE. The last test follows the repeated-scan
 * mark that a value subquery sets on the relational nodes below it.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AESearchedCaseTest : public AEContextFixture
{
protected:
    // The handler decides the common type of the branches; each CASE in these tests receives it at
    // construction.
    ICoercionHandler* Handler() { return MakeContext()->GetCustomBehaviorProvider()->GetCoercionHandler(); }

    // WHEN TRUE THEN each value.
    static AutoPtr<AEValueList> Whens(std::vector<SharedPtr<AEValueExpr>> thens)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (const SharedPtr<AEValueExpr>& then : thens)
        {
            list->AddNode(SharedPtr<AEValueExpr>(
                new AESearchedWhenClause(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()), then)));
        }
        return list;
    }
    static SharedPtr<AEValueExpr> Null() { return SharedPtr<AEValueExpr>(new AENull()); }
    static SharedPtr<AEValueExpr> Decimal(const char16_t* text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_DECIMAL, orvel_wstring(text), false, false));
    }
};

TEST_F(AESearchedCaseTest, TypeUnitesTheNonNullBranches)
{
    ICoercionHandler* handler = Handler();
    SharedPtr<AEValueExpr> five = Number(u"5");
    // The NULL branch adds nothing to the type, which stays that of 5, but it does make the result
    // nullable.
    AESearchedCase nullThenFive(Whens({Null()}), five, handler);
    EXPECT_EQ(five->GetMetadata()->GetSqlType(), nullThenFive.GetMetadata()->GetSqlType());
    EXPECT_EQ(1, nullThenFive.IsNullable());

    // With no typed branch left, the result falls back to one wide character.
    AESearchedCase onlyNull(Whens({Null()}), SharedPtr<AEValueExpr>(), handler);
    EXPECT_EQ(SQL_WCHAR, onlyNull.GetMetadata()->GetSqlType());
    EXPECT_EQ(1, onlyNull.GetMetadata()->m_lengthOrIntervalPrecision);

    // An integer 1 and a decimal 2.5 unite without leaving the exact numeric types.
    AESearchedCase mixed(Whens({Number(u"1")}), Decimal(u"2.5"), handler);
    EXPECT_TRUE(Support::SqlDataTypeUtilities::GetInstance()->IsExactNumeric(mixed.GetMetadata()->GetSqlType()));

    AESearchedCase text(Whens({Text(u"'ab'")}), SharedPtr<AEValueExpr>(), handler);
    // The quotes of 'ab' do not count, which leaves a length of 2.
    EXPECT_EQ(2u, text.GetColumnMetadata()->m_columnLength);
    EXPECT_TRUE(text.IsUnnamed());

    try
    {
        AESearchedCase bad(Whens({Number(u"1")}), Text(u"'x'"), handler);
        // Reached only if construction succeeds; an exception of another type passes the handler
        // below and fails the test as well.
        FAIL() << "branches without a common type were accepted";
    }
    catch (const SESqlErrorException& e)
    {
        EXPECT_EQ(orvel_wstring(u"IncompatibleCaseResultTypes"), e.GetMessageKey());
    }
}

TEST_F(AESearchedCaseTest, NullabilityOfTheBranches)
{
    ICoercionHandler* handler = Handler();
    // The last value of each column is its nullability in ODBC terms: 0 for no NULLs, 1 for
    // nullable, 2 for unknown.
    AutoPtr<TestTable> table =
        MakeTable({{u"n", SQL_INTEGER, 0, 0}, {u"y", SQL_INTEGER, 0, 1}, {u"u", SQL_INTEGER, 0, 2}});
    SharedPtr<AEValueExpr> n(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> y(new AEColumn(table.Get(), 1));
    SharedPtr<AEValueExpr> u(new AEColumn(table.Get(), 2));
    struct Case
    {
        std::vector<SharedPtr<AEValueExpr>> thens;
        SharedPtr<AEValueExpr> elseValue;
        int32_t nullable;
    };
    // One nullable branch is enough for 1. An unknown branch beside one without NULLs gives 2, so
    // doubt is passed on rather than dropped.
    const Case cases[] = {
        {{n}, n, 0},
        {{n}, y, 1},
        {{u}, n, 2},
        // NULL branches and a missing ELSE make the CASE nullable.
        {{Null()}, n, 1},
        {{n}, SharedPtr<AEValueExpr>(), 1},
    };
    for (const Case& c : cases)
    {
        AESearchedCase node(Whens(c.thens), c.elseValue, handler);
        EXPECT_EQ(c.nullable, node.IsNullable());
    }
}

TEST_F(AESearchedCaseTest, ElseClauseAndClones)
{
    ICoercionHandler* handler = Handler();
    AESearchedCase node(Whens({Number(u"1")}), SharedPtr<AEValueExpr>(), handler);
    EXPECT_EQ(1u, node.GetNumChildren());
    // A missing ELSE is reported by an exception, not by a null pointer, so callers check the
    // number of children first.
    EXPECT_THROW(node.GetElseClause(), SEInvalidOperationException);
    EXPECT_THROW(node.TakeElseClause(), SEInvalidOperationException);
    EXPECT_THROW(node.GetChild(1), SEInvalidArgumentException);
    EXPECT_THROW(node.SetElseClause(SharedPtr<AEValueExpr>()), SEInvalidArgumentException);

    node.SetElseClause(Decimal(u"2.5"));
    EXPECT_EQ(2u, node.GetNumChildren());
    // Setting the clause also links it back to the CASE as its parent.
    EXPECT_EQ(&node, node.GetElseClause()->GetParent());
    // Kept to compare with the type after cloning and after the ELSE is taken away.
    const int16_t united = node.GetMetadata()->GetSqlType();
    // An ELSE in place is not overwritten; it has to be taken out first.
    EXPECT_THROW(node.SetElseClause(Number(u"3")), SEInvalidOperationException);

    AutoPtr<AENode> copy(node.Clone());
    EXPECT_TRUE(copy->IsEqual(&node));
    EXPECT_NE(node.GetMetadata(), copy->GetAsValueExpr()->GetMetadata());
    EXPECT_EQ(united, copy->GetAsValueExpr()->GetMetadata()->GetSqlType());
    // The copied children must name the clone as parent, not the node they were copied from.
    EXPECT_EQ(copy.Get(), copy->GetChild(0)->GetParent());

    SharedPtr<AEValueExpr> taken = node.TakeElseClause();
    EXPECT_EQ(1u, node.GetNumChildren());
    // Taking the ELSE does not recompute the type: it stays the one united from 1 and 2.5,
    // although only 1 remains.
    EXPECT_EQ(united, node.GetMetadata()->GetSqlType());
}

TEST_F(AESearchedCaseTest, ValueSubQueriesMarkTheirScans)
{
    // Both passes build the same tree, a projection over a subquery over a table; only the
    // correlated flag changes.
    for (bool correlated : {false, true})
    {
        SCOPED_TRACE(correlated);
        AutoPtr<TestTable> table = MakeTable({{u"c", SQL_VARCHAR, 7, 0}});
        // Ownership moves up the tree with each step, so plain pointers are kept to inspect the
        // nodes afterwards. They stay valid as long as value lives.
        TestTable* scanned = table.Get();
        AutoPtr<AERelationalExpr> inner(new AESubQuery(AutoPtr<AERelationalExpr>(table.Detach()), u"S", false, false));
        AERelationalExpr* nested = inner.Get();
        AutoPtr<AERelationalExpr> project(new TestProject(std::move(inner)));
        AERelationalExpr* top = project.Get();
        AEValueSubQuery value(std::move(project), correlated);
        // The table is marked in both cases. The projection and the subquery above it are marked
        // only when the query is not correlated.
        EXPECT_TRUE(scanned->IsRepeatedlyScanned());
        EXPECT_EQ(!correlated, top->IsRepeatedlyScanned());
        EXPECT_EQ(!correlated, nested->IsRepeatedlyScanned());
        EXPECT_EQ(SQL_VARCHAR, value.GetMetadata()->GetSqlType());
        EXPECT_EQ(7u, value.GetColumnMetadata()->m_columnLength);
        // Its column holds no NULL, but finding no row gives one.
        EXPECT_EQ(SQL_NULLABLE, value.IsNullable());
        EXPECT_EQ(correlated, value.IsCorrelated());
        EXPECT_EQ(orvel_wstring(u"AEValueSubQuery"), value.GetLogString());

        AutoPtr<AENode> copy(value.Clone());
        AEValueSubQuery* clone = static_cast<AEValueSubQuery*>(copy->GetAsValueExpr());
        EXPECT_EQ(correlated, clone->IsCorrelated());
        EXPECT_EQ(SQL_VARCHAR, clone->GetMetadata()->GetSqlType());
    }
    EXPECT_THROW(AEValueSubQuery(AutoPtr<AERelationalExpr>(), false), SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
