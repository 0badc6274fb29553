/*
 * Checks that a sort refuses keys outside its operand's columns, that the select-list count
 * narrows the columns it shows, and that keys survive cloning and count in equality. The tests
 * build their sorts through one helper over a three-column operand, so valid key positions run
 * from 0 to 2. Column questions are answered from the operand, which is why a sort raises once its
 * operand has been taken.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

// A selectListColumns of 0 sets no limit: all three operand columns stay visible.
AutoPtr<AESort> Sort(std::vector<AESortSpec> sortKeys, uint16_t selectListColumns)
{
    return AutoPtr<AESort>(new AESort(AutoPtr<AERelationalExpr>(new TestTable({u"a", u"b", u"c"})),
                                      AutoPtr<std::vector<AESortSpec>>(new std::vector<AESortSpec>(sortKeys)),
                                      selectListColumns));
}

TEST(AESortTest, KeysAreCheckedAgainstTheOperandsColumns)
{
    EXPECT_NO_THROW(Sort({{0, true}, {2, false}}, 0));
    EXPECT_NO_THROW(Sort({}, 0));
    try
    {
        Sort({{3, true}}, 0);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"OrderByPositionNumberOutOfRange"), error.GetMessageKey());
    }
    // The select-list count hides columns, but keys may still name them.
    AutoPtr<AESort> sort = Sort({{2, true}}, 2);
    EXPECT_EQ(2, sort->GetColumnCount());
    // Positions 0 and 1 are visible, so 2 is out of range here although the sort key names it.
    EXPECT_THROW(sort->GetColumn(2), SEInvalidArgumentException);
    AutoPtr<AESort> all = Sort({}, 0);
    EXPECT_EQ(3, all->GetColumnCount());
    EXPECT_EQ(all->GetOperand()->GetColumn(1), all->GetColumn(1));
}

TEST(AESortTest, ClonesOwnTheirKeysAndKeysTakePartInEquality)
{
    AutoPtr<AESort> sort = Sort({{0, true}}, 0);
    AutoPtr<AENode> clone(sort->Clone());
    // Destroying the source first shows that the clone's keys do not live in it.
    sort.Reset();
    AESort* copy = clone->GetAsQueryOperation()->GetAsSort();
    ASSERT_EQ(1u, copy->GetSortSpecs().size());
    EXPECT_EQ(0, copy->GetSortSpecs()[0].m_column);
    EXPECT_FALSE(Sort({{0, true}}, 0)->IsEqual(Sort({{0, false}}, 0).Get()));
    EXPECT_TRUE(Sort({{0, true}}, 0)->IsEqual(Sort({{0, true}}, 0).Get()));
    // Without its operand the sort cannot answer.
    AutoPtr<AESort> bare = Sort({}, 0);
    AutoPtr<AERelationalExpr> operand = bare->TakeOperand();
    EXPECT_THROW(bare->GetColumnCount(), AEInvalidAetException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
