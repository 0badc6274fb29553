/*
 * Checks the relational operators that work on a single operand: projection, selection, distinct,
 * aggregation, sorted top and derived table. Each test builds operators directly over a fresh
 * three-column table and looks at column counts, child counts, the errors for bad positions or
 * missing parts, and what a clone keeps. Taking a part out of an operator leaves it incomplete,
 * and several checks cover how it behaves in that state.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEUnaryRelationalOperatorsTest : public AEContextFixture
{
protected:
    // Each operator takes ownership of its operand, so every call returns a new table.
    static AutoPtr<AERelationalExpr> Table()
    {
        return AutoPtr<AERelationalExpr>(new TestTable({u"a", u"b", u"c"}));
    }
};

TEST_F(AEUnaryRelationalOperatorsTest, ProjectionAndSelection)
{
    AEProject project(Table(), List({Number(u"1"), Number(u"2"), Number(u"3")}));
    EXPECT_EQ(3, project.GetColumnCount());
    EXPECT_THROW(project.GetColumn(3), SEInvalidArgumentException);
    // The children are the operand and the projection list, so the last valid child position is 1.
    EXPECT_EQ(2u, project.GetNumChildren());
    EXPECT_THROW(project.GetChild(2), SEInvalidArgumentException);
    EXPECT_THROW(AEProject(Table(), AutoPtr<AEValueList>()), SEInvalidArgumentException);

    AESelect select(Table(), AutoPtr<AEBooleanExpr>(new TestTrue()));
    EXPECT_EQ(3, select.GetColumnCount());
    AutoPtr<AEBooleanExpr> condition = select.TakeSelectCond();
    // The slot of a taken condition stays but reads as null. A condition can be taken only while
    // one is present and set only while none is.
    EXPECT_EQ(nullptr, select.GetChild(1));
    EXPECT_THROW(select.TakeSelectCond(), SEInvalidOperationException);
    select.SetSelectCond(std::move(condition));
    EXPECT_THROW(select.SetSelectCond(AutoPtr<AEBooleanExpr>(new TestTrue())), SEInvalidOperationException);
    // The slot is full at this point, yet a null condition gives the argument error: the argument
    // is judged before the state of the slot.
    EXPECT_THROW(select.SetSelectCond(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    AutoPtr<AENode> clone(select.Clone());
    EXPECT_NE(nullptr, clone->GetChild(1));

    AEDistinct distinct(Table());
    EXPECT_EQ(3, distinct.GetColumnCount());
    AutoPtr<AERelationalExpr> operand = distinct.TakeOperand();
    // Distinct gets its column count from the operand, so without one it cannot answer.
    EXPECT_THROW(distinct.GetColumnCount(), AEInvalidAetException);
}

TEST_F(AEUnaryRelationalOperatorsTest, AggregateChildrenAndParameters)
{
    AEAggregate countStar(Table(), AutoPtr<AEValueList>(), {}, List({Number(u"1")}), nullptr);
    EXPECT_EQ(2u, countStar.GetNumChildren());
    EXPECT_THROW(countStar.GetChild(2), SEInvalidArgumentException);
    // An empty grouping list counts like a missing one: two children remain, the operand and the
    // aggregation list. A non-empty list makes three.
    AEAggregate emptyGrouping(Table(), List({}), {}, List({Number(u"1")}), nullptr);
    EXPECT_EQ(2u, emptyGrouping.GetNumChildren());
    AEAggregate grouped(Table(), List({Number(u"1")}), {{0, 1}}, List({Number(u"1"), Number(u"2")}), nullptr);
    EXPECT_EQ(3u, grouped.GetNumChildren());
    EXPECT_EQ(2, grouped.GetColumnCount());
    try
    {
        // The parameter sits in the aggregation list and there is no grouping list at all, yet the
        // message still names GROUP BY.
        AEAggregate(Table(), AutoPtr<AEValueList>(), {},
                    List({SharedPtr<AEValueExpr>(new AEParameter(1, false, nullptr))}), nullptr);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"DynParamNotAllowed"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"GROUP BY"), error.GetMessageParameters()[0]);
    }
    AutoPtr<AENode> clone(grouped.Clone());
    EXPECT_EQ(1u, clone->GetAsRelationalExpr()->GetAsAggregate()->GetGroupingPositions().count(0));
}

TEST_F(AEUnaryRelationalOperatorsTest, TopNSortAndSubQuery)
{
    AETopNSort top(Table(), Number(u"5"), true,
                   AutoPtr<std::vector<AESortSpec>>(new std::vector<AESortSpec>{{0, true}}), 0);
    AutoPtr<AENode> clone(top.Clone());
    AETopNSort* copy = clone->GetAsQueryOperation()->GetAsTopNSort();
    EXPECT_TRUE(copy->IsPercent());
    // This node reports two children, where a plain AETop over one operand reports one.
    EXPECT_EQ(2u, copy->GetNumChildren());
    EXPECT_TRUE(copy->IsEqual(&top));
    AETopNSort other(Table(), Number(u"6"), true,
                     AutoPtr<std::vector<AESortSpec>>(new std::vector<AESortSpec>{{0, true}}), 0);
    // Only the limit differs, 6 against 5, and that is enough to make the nodes unequal.
    EXPECT_FALSE(other.IsEqual(&top));

    AESubQuery derived(Table(), orvel_wstring(u"d"), false, true);
    orvel_wstring name;
    derived.GetCatalogName(name);
    EXPECT_EQ(orvel_wstring(u""), name);
    derived.GetTableName(name);
    EXPECT_EQ(orvel_wstring(u"d"), name);
    EXPECT_EQ(3, derived.GetColumnCount());
    derived.SetDerivedColumnList({orvel_wstring(u"x"), orvel_wstring(u"y"), orvel_wstring(u"z")}, false);
    AutoPtr<AENode> subClone(derived.Clone());
    AESubQuery* subCopy = subClone->GetAsRelationalExpr()->GetAsSubQuery();
    // The clone drops the derived column names but keeps the correlation name d, so code that
    // needs those names must set them again.
    EXPECT_FALSE(subCopy->HasDerivedColumns());
    EXPECT_EQ(orvel_wstring(u"AESubQuery: d"), subCopy->GetLogString());
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
