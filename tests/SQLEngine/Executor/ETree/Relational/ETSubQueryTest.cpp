/*
 * Exercises ETSubQuery in its roles: under EXISTS, as a derived table and as an outer join
 * operand, and next to it a scalar sub-query inside a projection. A correlated inner tree holds
 * column expressions that point straight at the outer relation, so it sees the outer row of the
 * moment and has to be read again when that row changes. The counters of TypedRows tell apart the
 * two ways of starting again, a plain Reset and a Close followed by a late Open. Results are
 * compared with the oracle's where a query exists for them.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/Executor/ETree/Relational/ETTop.h"
#include "SQLEngine/Executor/ETree/Value/ETValueSubQuery.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;

class ETSubQueryTest : public RelationalFixture
{};

TEST_F(ETSubQueryTest, CorrelatedExistsIsEvaluatedAgainForEachOuterRow)
{
    TypedRows* outer = NewMain();
    TypedRows* inner = NewMain();
    // The second comparison operand reads column d of the outer relation's current row; no
    // parameter is passed. The outer pointer must therefore stay valid as long as this condition
    // is evaluated, which holds because the selection below owns both.
    AutoPtr<ETBooleanExpr> match(new ETAnd(Compare(EQ, "BIGINT", Column(inner, 0), Column(outer, 3)),
                                           Compare(GT, "VARCHAR(20)", Column(inner, 2), Text("w15"))));
    // Going by their use in these tests, the three flags say in order: correlated, outer join
    // operand, derived table.
    AutoPtr<ETRelationalExpr> subQuery(new ETSubQuery(
        AutoPtr<ETRelationalExpr>(new ETSelect(AutoPtr<ETRelationalExpr>(inner), std::move(match))), true,
        false, false, inner->GetColumnCount()));
    EXPECT_TRUE(inner->IsRetainCachesMarked());
    EXPECT_EQ(u"ETSubQuery: correlated", subQuery->GetLogString().ToStdWString());
    ETSelect select(AutoPtr<ETRelationalExpr>(outer),
                    AutoPtr<ETBooleanExpr>(new ETExistsPredicate(std::move(subQuery))));
    const Rows expected = m_oracle.Query(
        "SELECT * FROM t WHERE EXISTS (SELECT * FROM t AS u WHERE u.a = t.d AND u.c > 'w15') ORDER BY rowid");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, OpenAndRead(select));
    // Closed and opened again at each outer row; never only reset. The last
    // reading stays open until the selection closes.
    EXPECT_EQ(300, inner->m_opens);
    // The first outer row finds nothing to close, and each of the other 299 closes the reading of
    // the row before it.
    EXPECT_EQ(299, inner->m_closes);
    EXPECT_EQ(0, inner->m_resets);
    select.Close();
    EXPECT_EQ(300, inner->m_closes);
}

TEST_F(ETSubQueryTest, CorrelatedScalarSubQueryIsSortedForEachOuterRow)
{
    // SELECT d, (the id of the row of the outer key with the greatest b).
    TypedRows* outer = NewMain();
    TypedRows* inner = NewMain();
    AutoPtr<ETRelationalExpr> select(new ETSelect(AutoPtr<ETRelationalExpr>(inner),
                                                  Compare(EQ, "BIGINT", Column(inner, 0), Column(outer, 0))));
    // Sorting by b descending and then by d makes the first row unambiguous even when b has ties,
    // so the limit of 1 picks the same row as the oracle's LIMIT 1.
    AutoPtr<ETRelationalExpr> first(
        new ETTop(Sort(std::move(select), {{1, false}, {3, true}}), BigInt(1), false));
    // Taken before the relation moves into the projection below, because the projection's value
    // has to read column 3 of this very node.
    ETRelationalExpr* top = first.Get();
    AutoPtr<ETRelationalExpr> idOnly;
    {
        AutoPtr<ETValueList> values(new ETValueList());
        values->AddElement(Column(top, 3));
        idOnly.Reset(new ETProject(std::move(first), std::move(values), AEList({"BIGINT"})));
    }
    AutoPtr<ETValueList> values(new ETValueList());
    values->AddElement(Column(outer, 3));
    values->AddElement(SharedPtr<ETValueExpr>(new ETValueSubQuery(std::move(idOnly), Type("BIGINT"), true)));
    ETProject project(AutoPtr<ETRelationalExpr>(outer), std::move(values), AEList({"BIGINT", "BIGINT"}));
    EXPECT_EQ(
        m_oracle.Query("SELECT d, (SELECT u.d FROM t AS u WHERE u.a = t.a ORDER BY u.b DESC, u.d LIMIT 1) "
                       "FROM t ORDER BY rowid"),
        OpenAndRead(project));
}

TEST_F(ETSubQueryTest, ADerivedTableIsOnlyResetWhenNotCorrelated)
{
    TypedRows* inner = NewMain();
    ETSubQuery derived(
        AutoPtr<ETRelationalExpr>(new ETSelect(AutoPtr<ETRelationalExpr>(inner),
                                               Compare(GT, "BIGINT", Column(inner, 0), BigInt(30)))),
        false, false, true, inner->GetColumnCount());
    EXPECT_FALSE(inner->IsRetainCachesMarked());
    const Rows expected = m_oracle.Query("SELECT * FROM (SELECT * FROM t WHERE a > 30) AS s");
    EXPECT_EQ(expected, OpenAndRead(derived));
    derived.Reset();
    EXPECT_EQ(expected, ReadAll(derived));
    // Two full readings with one opening: without correlation the rows cannot depend on an outer
    // row, so a Reset of the input is enough.
    EXPECT_EQ(1, inner->m_opens);
    EXPECT_EQ(1, inner->m_resets);
    EXPECT_FALSE(derived.IsBookmarkable());
    EXPECT_EQ(u"ETSubQuery", derived.GetLogString().ToStdWString());
    derived.Close();
    EXPECT_FALSE(derived.IsOpen());

    // A correlated derived table is opened at Open, then closed at each Reset
    // and opened again when read; it counts as open throughout.
    TypedRows* again = NewMain();
    ETSubQuery correlated(AutoPtr<ETRelationalExpr>(again), true, false, true, again->GetColumnCount());
    correlated.Open(0u);
    EXPECT_EQ(1, again->m_opens);
    correlated.Reset();
    EXPECT_EQ(1, again->m_closes);
    EXPECT_TRUE(correlated.Move(ETMoveRequest()));
    EXPECT_EQ(2, again->m_opens);
    correlated.Close();
    EXPECT_TRUE(correlated.IsOpen());
}

// A correlated sub-query reset (as a nested loop resets its inner side, its
// conditions included, while the outer side may stand on no row) reads its
// input only when it is read: resets in a row open it once.
TEST_F(ETSubQueryTest, ACorrelatedSubQueryIsOpenedWhenRead)
{
    TypedRows* inner = NewMain();
    ETSubQuery correlated(AutoPtr<ETRelationalExpr>(inner), true, false, false, inner->GetColumnCount());
    correlated.Open(0u);
    correlated.Reset();
    correlated.Reset();
    // Open and both Resets have been called, yet the input is untouched; the Move below is what
    // opens it.
    EXPECT_EQ(0, inner->m_opens);
    EXPECT_EQ(0, inner->m_moves);
    EXPECT_TRUE(correlated.Move(ETMoveRequest()));
    EXPECT_EQ(1, inner->m_opens);
    correlated.Reset();
    correlated.Reset();
    // The first Reset closes the reading that Move began, and the second finds nothing open.
    EXPECT_EQ(1, inner->m_closes);
    // Asking for the row count needs the input as well, so it opens it just as Move does.
    EXPECT_EQ(static_cast<int64_t>(m_rows.size()), correlated.GetRowCount());
    EXPECT_EQ(2, inner->m_opens);
}

TEST_F(ETSubQueryTest, AnOuterJoinOperandWithoutARowReadsNull)
{
    // A relation of one row gives all three positions in turn: before the row, on it and past it.
    TypedRows* inner = new TypedRows(MainColumns(), Rows(m_rows.begin(), m_rows.begin() + 1));
    ETSubQuery operand(AutoPtr<ETRelationalExpr>(inner), false, true, false, inner->GetColumnCount());
    operand.Open(0u);
    ETDataRequest request(Type("BIGINT"), false);
    // Clearing the flag first makes sure that the NULL seen afterwards was set by this call and
    // was not left in the request.
    request.GetData()->SetNull(false);
    EXPECT_FALSE(operand.RetrieveData(3, request));
    EXPECT_TRUE(request.GetData()->IsNull());
    // The column number is checked even while there is no row and the answer would otherwise be
    // NULL.
    EXPECT_THROW(operand.RetrieveData(4, request), SEInvalidArgumentException);
    ASSERT_TRUE(operand.Move(ETMoveRequest()));
    operand.RetrieveData(3, request);
    EXPECT_EQ("1", FormatValue(*request.GetData(), SQL_BIGINT));
    EXPECT_FALSE(operand.Move(ETMoveRequest()));
    operand.RetrieveData(3, request);
    EXPECT_TRUE(request.GetData()->IsNull());
    // Of the three requests for column 3, just the one made on the row reached the input; the
    // NULLs before and after it came from the operand.
    EXPECT_EQ(0, inner->m_retrievals - 1);
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
