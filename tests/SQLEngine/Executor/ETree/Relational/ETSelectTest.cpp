/*
 * Filters the main relation through ETSelect and compares what passes with the oracle's answer to
 * the same WHERE clause. The other tests use counters on the input and on a scripted condition to
 * show how Open, Move, Reset and Close travel down. A selection holds no rows itself: it pulls
 * input rows until the condition is TRUE, so position and bookmarks belong to its input.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;

class ETSelectTest : public RelationalFixture
{};

TEST_F(ETSelectTest, FiltersAsSqliteDoes)
{
    // One condition written twice: m_where is the text for the oracle, and the other fields build
    // the same comparison as a tree. Change them together, or the two sides answer different
    // questions.
    struct Case
    {
        const char* m_where;
        int32_t m_op;
        const char* m_type;
        uint16_t m_column;
        Support::SharedPtr<ETValueExpr> m_value;
    };
    // Rows whose column is NULL are UNKNOWN and dropped.
    const Case cases[] = {
        {"a >= 20", GE, "BIGINT", 0, BigInt(20)},         {"a <> 7", NE, "BIGINT", 0, BigInt(7)},
        {"b < -12.5", LT, "DOUBLE", 1, Double(-12.5)},    {"c = 'w12'", EQ, "VARCHAR(20)", 2, Text("w12")},
        {"c > 'w25'", GT, "VARCHAR(20)", 2, Text("w25")}, {"a = NULL", EQ, "BIGINT", 0, Null()}};
    for (const Case& test : cases)
    {
        TypedRows* table = NewMain();
        AutoPtr<ETRelationalExpr> input(table);
        ETSelect select(std::move(input),
                        Compare(test.m_op, test.m_type, Column(table, test.m_column), test.m_value));
        EXPECT_EQ(m_oracle.Query(std::string("SELECT * FROM t WHERE ") + test.m_where + " ORDER BY rowid"),
                  OpenAndRead(select))
            << test.m_where;
        // Still -1 after every row was read: the selection does not turn the rows it let through
        // into a count.
        EXPECT_EQ(-1, select.GetRowCount());
    }
}

TEST_F(ETSelectTest, CombinedConditionsAndOperations)
{
    TypedRows* table = NewMain();
    AutoPtr<ETRelationalExpr> input(table);
    // A row whose a is NULL can still pass here, since UNKNOWN OR TRUE is TRUE when c is 'w1'.
    AutoPtr<ETBooleanExpr> condition(new ETOr(Compare(LT, "BIGINT", Column(table, 0), BigInt(3)),
                                              Compare(EQ, "VARCHAR(20)", Column(table, 2), Text("w1"))));
    ETSelect select(std::move(input), std::move(condition));
    EXPECT_EQ(u"ETSelect", select.GetLogString().ToStdWString());
    EXPECT_EQ(ET_NT_SELECT, select.GetNodeType());
    EXPECT_EQ(4, select.GetColumnCount());
    const Rows expected = m_oracle.Query("SELECT * FROM t WHERE a < 3 OR c = 'w1' ORDER BY rowid");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, OpenAndRead(select));
    EXPECT_TRUE(select.IsOpen());
    EXPECT_EQ(1, table->m_opens);

    // Reset reads the input again from its start; bookmarks are the input's.
    select.Reset();
    EXPECT_EQ(1, table->m_resets);
    ASSERT_TRUE(select.Move(ETMoveRequest()));
    unsigned char bookmark[8];
    ASSERT_EQ(8u, select.GetBookmarkSize());
    select.GetBookmark(bookmark);
    EXPECT_TRUE(select.GotoBookmark(bookmark));
    // Returning to the bookmark stands on the first matching row again, so the next Move gives the
    // second and one row fewer than expected is left.
    EXPECT_EQ(expected.size() - 1, ReadAll(select).size());

    select.Close();
    EXPECT_FALSE(select.IsOpen());
    EXPECT_EQ(1, table->m_closes);
}

TEST_F(ETSelectTest, ListenersOfTheInputAreToldOfEveryRowRead)
{
    TypedRows* table = NewMain();
    AutoPtr<ETRelationalExpr> input(table);
    ETCacheInvalidationListener listener;
    table->AddCacheInvalidationListener(&listener);
    // With FALSE for each row, a single Move has to run through the whole input. The raw pointer
    // stays usable while the selection owns the condition.
    ETreeTest::TestCondition* condition = new ETreeTest::TestCondition(ET_FALSE);
    ETSelect select(std::move(input), AutoPtr<ETBooleanExpr>(condition));
    select.Open(0u);
    // Cleared after Open, so that an invalidation seen below can come from the Move alone.
    listener.SetInvalidated(false);
    EXPECT_FALSE(select.Move(ETMoveRequest()));
    EXPECT_TRUE(listener.IsInvalidated());
    // One Move, 300 evaluations: the condition is asked once for each input row.
    EXPECT_EQ(300, condition->m_evaluations);
    EXPECT_TRUE(condition->m_isOpen);

    // UNKNOWN drops the row as FALSE does; errors of the condition pass.
    condition->m_outcome = ET_UNKNOWN;
    // The Move before ran past the last row, so without this Reset the condition would not be
    // evaluated again.
    select.Reset();
    EXPECT_FALSE(select.Move(ETMoveRequest()));
    condition->m_fails = true;
    select.Reset();
    EXPECT_THROW(select.Move(ETMoveRequest()), std::runtime_error);

    EXPECT_THROW(ETSelect(AutoPtr<ETRelationalExpr>(NewMain()), AutoPtr<ETBooleanExpr>()),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
