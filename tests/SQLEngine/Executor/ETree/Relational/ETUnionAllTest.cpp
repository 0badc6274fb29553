/*
 * Checks that a union of two relations returns the left rows and then the right rows, duplicates
 * included, with SQLite as the reference for the filtered cases. The helpers build each side as a
 * filter, and optionally a projection, over its own fresh main table, so the sides share no
 * cursor. Further tests cover row counts, removal of duplicates by a step stacked on top, and
 * bookmarks that record which side a row came from.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnionAll.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;

class ETUnionAllTest : public RelationalFixture
{
protected:
    // The main table's rows where column op value.
    AutoPtr<ETRelationalExpr> Where(int32_t op, const std::string& type, uint16_t column,
                                    Support::SharedPtr<ETValueExpr> value)
    {
        // The raw pointer stays usable after the AutoPtr takes the table over, and the column
        // expression must refer to the same table object that the select reads.
        TypedRows* table = NewMain();
        return AutoPtr<ETRelationalExpr>(
            new ETSelect(AutoPtr<ETRelationalExpr>(table), Compare(op, type, Column(table, column), value)));
    }

    // Columns a and c of the relation.
    AutoPtr<ETRelationalExpr> ProjectAC(AutoPtr<ETRelationalExpr> input)
    {
        // Taken before input is moved into the project node below; the column expressions need the
        // address of that relation.
        ETRelationalExpr* relation = input.Get();
        AutoPtr<ETValueList> values(new ETValueList());
        values->AddElement(Column(relation, 0));
        values->AddElement(Column(relation, 2));
        // The types listed here have to match columns a and c in the order in which the values
        // were added.
        return AutoPtr<ETRelationalExpr>(
            new ETProject(std::move(input), std::move(values), AEList({"BIGINT", "VARCHAR(20)"})));
    }
};

TEST_F(ETUnionAllTest, LeftRowsThenRightRowsAsSqliteGivesThem)
{
    // A row that meets both conditions appears twice, once from each side.
    ETUnionAll both(Where(LT, "BIGINT", 0, BigInt(10)), Where(EQ, "VARCHAR(20)", 2, Text("w1")));
    EXPECT_EQ(m_oracle.Query("SELECT * FROM t WHERE a < 10 UNION ALL SELECT * FROM t WHERE c = 'w1'"),
              OpenAndRead(both));
    EXPECT_EQ(u"ETUnionAll", both.GetLogString().ToStdWString());
    // -1 stands for an unknown count: the filtered sides can't say in advance how many rows pass.
    EXPECT_EQ(-1, both.GetRowCount());
    EXPECT_EQ(4, both.GetColumnCount());

    // Reset goes back to the left side.
    both.Reset();
    EXPECT_EQ(m_oracle.Query("SELECT * FROM t WHERE a < 10 UNION ALL SELECT * FROM t WHERE c = 'w1'"),
              ReadAll(both));
    both.Close();
    EXPECT_FALSE(both.IsOpen());
}

TEST_F(ETUnionAllTest, ATableWithItselfGivesEveryRowTwiceLeftCopyFirst)
{
    TypedRows* left = NewMain();
    TypedRows* right = NewMain();
    ETUnionAll both{AutoPtr<ETRelationalExpr>(left), AutoPtr<ETRelationalExpr>(right)};
    // With both counts known the union adds them, 300 + 300, and can do so before it is opened.
    EXPECT_EQ(600, both.GetRowCount());
    Rows twice = m_rows;
    twice.insert(twice.end(), m_rows.begin(), m_rows.end());
    EXPECT_EQ(twice, OpenAndRead(both));
    // Each side is opened once for the full read, not again when the union switches over.
    EXPECT_EQ(1, left->m_opens);
    EXPECT_EQ(1, right->m_opens);
    // One unknown side is enough to make the sum unknown.
    left->m_isCountKnown = false;
    EXPECT_EQ(-1, both.GetRowCount());
}

TEST_F(ETUnionAllTest, UnionIsDistinctOverUnionAll)
{
    // The definitions of a and c, the two columns left after the projection; the sort and the
    // distinct step have to describe the same row shape.
    const std::vector<ColumnDefinition> definitions = {MainColumns()[0], MainColumns()[2]};
    AutoPtr<ETRelationalExpr> both(new ETUnionAll(ProjectAC(Where(LT, "BIGINT", 0, BigInt(12))),
                                                  ProjectAC(Where(GT, "VARCHAR(20)", 2, Text("w20")))));
    // The expected rows are ordered by a and then c, so the sort and distinct steps together have
    // to deliver that order although the key list passed to Sort is empty.
    ETDistinctMove distinct(Sort(std::move(both), {}, definitions), MakeTypedColumns(definitions), {0, 1},
                            MakeContext());
    EXPECT_EQ(m_oracle.Query(
                  "SELECT a, c FROM t WHERE a < 12 UNION SELECT a, c FROM t WHERE c > 'w20' ORDER BY 1, 2"),
              OpenAndRead(distinct));
}

TEST_F(ETUnionAllTest, BookmarksNameTheSide)
{
    // Rows 1 and 2 go to the left side, rows 3 and 4 to the right, so the id alone tells which
    // side a row came from.
    TypedRows* left = new TypedRows(MainColumns(), Rows(m_rows.begin(), m_rows.begin() + 2));
    TypedRows* right = new TypedRows(MainColumns(), Rows(m_rows.begin() + 2, m_rows.begin() + 4));
    ETUnionAll both{AutoPtr<ETRelationalExpr>(left), AutoPtr<ETRelationalExpr>(right)};
    ASSERT_TRUE(both.IsBookmarkable());
    // Eight bytes for the side's own bookmark and one more, at index 8, for the side: 0 is left, 1
    // is right.
    ASSERT_EQ(9u, both.GetBookmarkSize());
    both.Open(0u);
    unsigned char leftMark[9];
    unsigned char rightMark[9];
    // A default request moves to the next row. Two moves reach row 2, the last on the left; the
    // third crosses over to row 3.
    ASSERT_TRUE(both.Move(ETMoveRequest()));
    ASSERT_TRUE(both.Move(ETMoveRequest()));
    both.GetBookmark(leftMark);
    ASSERT_TRUE(both.Move(ETMoveRequest()));
    both.GetBookmark(rightMark);
    EXPECT_EQ(0, leftMark[8]);
    EXPECT_EQ(1, rightMark[8]);

    // The row of the bookmark is current; the id column tells which.
    ETDataRequest request(Type("BIGINT"), false);
    auto id = [&both, &request]() {
        both.RetrieveData(3, request);
        return FormatValue(*request.GetData(), SQL_BIGINT);
    };
    // Moves on to row 4, so that each of the jumps below really changes the position, the first
    // one also the side.
    ASSERT_TRUE(both.Move(ETMoveRequest()));
    EXPECT_EQ("4", id());
    ASSERT_TRUE(both.GotoBookmark(leftMark));
    EXPECT_EQ("2", id());
    ASSERT_TRUE(both.GotoBookmark(rightMark));
    EXPECT_EQ("3", id());
    // 7 names neither side, so the bookmark is rejected with an exception instead of a false
    // result.
    rightMark[8] = 7;
    EXPECT_THROW(both.GotoBookmark(rightMark), SEInvalidArgumentException);

    // Without bookmarks on both sides the union has none.
    ETUnionAll plain{AutoPtr<ETRelationalExpr>(NewMain()),
                     AutoPtr<ETRelationalExpr>(new ETreeTest::TestRows(1))};
    EXPECT_EQ(0u, plain.GetBookmarkSize());
    EXPECT_FALSE(plain.IsBookmarkable());
    EXPECT_THROW(plain.GetBookmark(leftMark), SEInvalidOperationException);
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
