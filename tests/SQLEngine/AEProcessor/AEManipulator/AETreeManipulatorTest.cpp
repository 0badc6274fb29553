#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "tests/SQLEngine/DSIExt/PassdownTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace PassdownTest {
namespace {

class AETreeManipulatorTest : public PassdownTestFixture
{};

TEST_F(AETreeManipulatorTest, ReplacesAValueWhereItStands)
{
    AutoPtr<AETable> table = MakeTable();
    SharedPtr<AEValueExpr> a = Col(table.Get(), 0);
    SharedPtr<AEValueExpr> one = Number(u"1");
    SharedPtr<AEValueExpr> sum(
        new AEAdd(m_context->GetCustomBehaviorProvider()->GetCoercionHandler(), a, one));
    SharedPtr<AEValueExpr> negated(new AENegate(sum));
    AutoPtr<AEValueList> list = List({negated, Col(table.Get(), 1)});

    // In a binary value: the side the old value is on.
    SharedPtr<AEValueExpr> b = Col(table.Get(), 1);
    EXPECT_EQ(one.Get(), AETreeManipulator::ReplaceValueExpr(one.Get(), b).Get());
    EXPECT_EQ(b.Get(), sum->GetChild(1));
    EXPECT_EQ(sum.Get(), b->GetParent());
    // In a unary value.
    SharedPtr<AEValueExpr> two = Number(u"2");
    EXPECT_EQ(sum.Get(), AETreeManipulator::ReplaceValueExpr(sum.Get(), two).Get());
    EXPECT_EQ(two.Get(), negated->GetChild(0));
    // In a list: the element that is the old value, not an equal one before it.
    SharedPtr<AEValueExpr> three = Number(u"3");
    EXPECT_EQ(negated.Get(), AETreeManipulator::ReplaceValueExpr(negated.Get(), three).Get());
    EXPECT_EQ(three.Get(), list->GetChild(0));
    EXPECT_EQ(list.Get(), three->GetParent());
    AutoPtr<AETable> other = MakeTable();
    SharedPtr<AEValueExpr> first = Col(other.Get(), 0);
    SharedPtr<AEValueExpr> second = Col(other.Get(), 0);
    AutoPtr<AEValueList> twins = List({first, second});
    SharedPtr<AEValueExpr> four = Number(u"4");
    EXPECT_EQ(second.Get(), AETreeManipulator::ReplaceValueExpr(second.Get(), four).Get());
    EXPECT_EQ(first.Get(), twins->GetChild(0));
    EXPECT_EQ(four.Get(), twins->GetChild(1));
    // A TOP's row count.
    SharedPtr<AEValueExpr> five = Number(u"5");
    AETop top(AutoPtr<AERelationalExpr>(table.Detach()), five, false);
    SharedPtr<AEValueExpr> six = Number(u"6");
    EXPECT_EQ(five.Get(), AETreeManipulator::ReplaceValueExpr(five.Get(), six).Get());
    EXPECT_EQ(six.Get(), top.GetRowLimit());
    // A value without parent has no place to take.
    SharedPtr<AEValueExpr> loose = Number(u"7");
    EXPECT_THROW(AETreeManipulator::ReplaceValueExpr(loose.Get(), Number(u"8")), SEInvalidOperationException);
}

} // namespace
} // namespace PassdownTest
} // namespace SQLEngine
} // namespace Orvel
