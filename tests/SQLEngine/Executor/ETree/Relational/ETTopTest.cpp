/*
 * Runs the TOP operator over typed in-memory rows and compares what it returns with SQLite's LIMIT
 * over the same data. The operator reads its count when it is opened, so a bad count shows up as
 * an error from Open, and the limit then governs the moves that follow. The tests go from plain
 * counts and percentages through invalid counts to positioned moves. Raw table pointers are kept
 * beside the owning AutoPtr so that a test can inspect the input while the operator is alive.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Relational/ETTop.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;

// A count whose reading fails.
class FailingValue : public ETreeTest::TestLeaf<ETValueExpr>
{
public:
    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"FailingValue"); }
    bool RetrieveData(ETDataRequest&) override
    {
        // The key raised here must not reach the caller: InvalidCounts expects the key for TOP n
        // or TOP percent in its place.
        throw SESqlErrorException(SEUtils::MakeErrorInfo(DivisionByZero), {});
    }
};

class ETTopTest : public RelationalFixture
{
protected:
    // The key of the error opening TOP over the first rows of the main table
    // raises, or "" when it opens.
    std::string OpenError(SharedPtr<ETValueExpr> count, bool isPercent, size_t rows = 10,
                          bool countKnown = true)
    {
        // Copies the leading rows, so rows must not exceed the size of m_rows.
        TypedRows* table = new TypedRows(MainColumns(), Rows(m_rows.begin(), m_rows.begin() + rows));
        table->m_isCountKnown = countKnown;
        // Constructed outside the try block, so an exception from the constructor escapes this
        // helper instead of being turned into a key.
        ETTop top(AutoPtr<ETRelationalExpr>(table), count, isPercent);
        try
        {
            top.Open(0u);
        }
        catch (const Support::ErrorException& error)
        {
            return error.GetMessageKey().ToUtf8String();
        }
        return "";
    }
};

TEST_F(ETTopTest, FirstRowsOfASortAsSqliteLimits)
{
    // The main table has 300 rows, so the counts cover none, some, one short of the end, the exact
    // size and more than there is.
    for (int64_t n : {0, 1, 17, 299, 300, 1000})
    {
        TypedRows* table = NewMain();
        // The sort keys are column index and ascending flag: b descending, then d. The row id in d
        // breaks ties in b, which makes the order total and lets whole rows be compared.
        ETTop top(Sort(AutoPtr<ETRelationalExpr>(table), {{1, false}, {3, true}}), BigInt(n), false);
        EXPECT_EQ(m_oracle.Query("SELECT * FROM t ORDER BY b DESC, d LIMIT " + std::to_string(n)),
                  OpenAndRead(top))
            << n;
        // The reported count is the smaller of limit and input size: 17 gives 17, 1000 gives 300.
        EXPECT_EQ(std::min<int64_t>(n, 300), top.GetRowCount());
        // Reset replays the same rows without reading the count again.
        top.Reset();
        EXPECT_EQ(static_cast<size_t>(std::min<int64_t>(n, 300)), ReadAll(top).size());
    }
}

TEST_F(ETTopTest, TiesAtTheLimitGiveSqlitesKeys)
{
    // Which of the rows tied on the last key come is open; the keys are not.
    TypedRows* table = NewMain();
    // Sorting on a alone leaves the order of equal keys undecided, hence the comparison below is
    // cut down to column 0.
    ETTop top(Sort(AutoPtr<ETRelationalExpr>(table), {{0, true}}), BigInt(25), false);
    EXPECT_EQ(m_oracle.Query("SELECT a FROM t ORDER BY a LIMIT 25"), Columns(OpenAndRead(top), {0}));
}

TEST_F(ETTopTest, StopsReadingItsInputAtTheLimit)
{
    TypedRows* table = NewMain();
    ETTop top(AutoPtr<ETRelationalExpr>(table), BigInt(5), false);
    EXPECT_EQ(m_oracle.Query("SELECT * FROM t ORDER BY rowid LIMIT 5"), OpenAndRead(top));
    // One input move for each returned row: the move that finds the limit used up is answered
    // without asking the input for a sixth row.
    EXPECT_EQ(5, table->m_moves);
    EXPECT_EQ(u"ETTop", top.GetLogString().ToStdWString());
    // The children are the input relation and, at index 1, the count expression.
    EXPECT_EQ(2u, top.GetChildCount());
    EXPECT_EQ(top.GetCount(), top.GetChild(1));
}

TEST_F(ETTopTest, PercentOfTheRowCount)
{
    struct Case
    {
        double m_percent;
        size_t m_rows;
    };
    // 10 rows: 15 percent give 1.5 rows, cut to 1; 5 percent none.
    const Case cases[] = {{15, 1}, {5, 0}, {0, 0}, {50, 5}, {99.9, 9}, {100, 10}};
    for (const Case& test : cases)
    {
        TypedRows* table = new TypedRows(MainColumns(), Rows(m_rows.begin(), m_rows.begin() + 10));
        ETTop top(AutoPtr<ETRelationalExpr>(table), Double(test.m_percent), true);
        const Rows rows = OpenAndRead(top);
        EXPECT_EQ(test.m_rows, rows.size()) << test.m_percent;
        // The limit is worked out from the percentage during Open, so it is checked after the
        // read.
        EXPECT_EQ(static_cast<int64_t>(test.m_rows), top.GetLimit());
        EXPECT_EQ(Rows(m_rows.begin(), m_rows.begin() + rows.size()), rows);
    }
}

TEST_F(ETTopTest, InvalidCounts)
{
    // A percentage has to lie between 0 and 100; both ends themselves are accepted in
    // PercentOfTheRowCount.
    EXPECT_EQ("InvalidValueForTopPercent", OpenError(Double(101), true));
    EXPECT_EQ("InvalidValueForTopPercent", OpenError(Double(-1), true));
    // NaN is neither below 0 nor above 100, so two plain range comparisons would not catch it.
    EXPECT_EQ("InvalidValueForTopPercent", OpenError(Double(std::numeric_limits<double>::quiet_NaN()), true));
    EXPECT_EQ("InvalidValueForTopPercent", OpenError(Null(), true));
    EXPECT_EQ("InvalidValueForTopN", OpenError(Null(), false));
    EXPECT_EQ("InvalidValueForTopN", OpenError(SharedPtr<ETValueExpr>(new FailingValue()), false));
    EXPECT_EQ("InvalidValueForTopPercent", OpenError(SharedPtr<ETValueExpr>(new FailingValue()), true));
    // A percentage can't be turned into a number of rows when the input doesn't know its size.
    EXPECT_EQ("TopPercentCantComputeRowCount", OpenError(Double(50), true, 10, false));
    // TOP n of an unknown count needs no row count.
    EXPECT_EQ("", OpenError(BigInt(3), false, 10, false));
    // A missing count expression is refused by the constructor already, unlike a count that
    // evaluates to NULL, which fails in Open.
    EXPECT_THROW(ETTop(AutoPtr<ETRelationalExpr>(NewMain()), SharedPtr<ETValueExpr>(), false),
                 SEInvalidArgumentException);
}

// Walks a limit of 3 in various directions. A refused move leaves the position where it was, and
// the later expectations depend on that.
TEST_F(ETTopTest, DirectionsStayWithinTheLimit)
{
    TypedRows* table = NewMain();
    ETTop top(AutoPtr<ETRelationalExpr>(table), BigInt(3), false);
    top.Open(0u);
    auto move = [&top](int32_t direction, int64_t offset) {
        ETMoveRequest request;
        request.m_direction = direction;
        request.m_offset = offset;
        return top.Move(request);
    };
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_FIRST, 0));
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_NEXT, 0));
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_NEXT, 0));
    // Refused at row 3, which stays current: PRIOR then goes to row 2 and NEXT back to row 3.
    EXPECT_FALSE(move(TemporaryTable::DIRECTION_NEXT, 0));
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_PRIOR, 0));
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_NEXT, 0));
    // Row 4 would be past the limit, so row 3 stays current; -2 then reaches row 1 and +2 row 3
    // again.
    EXPECT_FALSE(move(TemporaryTable::DIRECTION_RELATIVE, 1));
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_RELATIVE, -2));
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_RELATIVE, 2));
    EXPECT_FALSE(move(TemporaryTable::DIRECTION_ABSOLUTE, 4));
    // Absolute offsets count from 1: offset 2 is the second row, so one NEXT still succeeds and
    // the one after it fails.
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_ABSOLUTE, 2));
    EXPECT_TRUE(move(TemporaryTable::DIRECTION_NEXT, 0));
    EXPECT_FALSE(move(TemporaryTable::DIRECTION_NEXT, 0));
    // Moving to the last row is rejected with an exception, not answered with false.
    EXPECT_THROW(move(TemporaryTable::DIRECTION_LAST, 0), SEInvalidArgumentException);

    // With a limit of 0 even the move to the first row finds nothing, although the input has rows.
    ETTop none(AutoPtr<ETRelationalExpr>(NewMain()), BigInt(0), false);
    none.Open(0u);
    EXPECT_FALSE(none.Move(ETMoveRequest{TemporaryTable::DIRECTION_FIRST, 0}));
    none.Close();
    EXPECT_FALSE(none.IsOpen());
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
