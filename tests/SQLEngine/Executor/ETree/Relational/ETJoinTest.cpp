/*
 * Checks the join nodes by running each kind over small integer tables and comparing the rows with
 * SQLite's answer to the same join, or with rows written out by hand. A ConditionCase holds one
 * join condition both as SQL text for the oracle and as a predicate for the node, and JoinTree
 * builds the operands, the condition and the join and opens it. ReadAll then drains the join;
 * results are sorted first where the order is not under test. The later tests cover row order,
 * Reset and Close, errors, the notice to start reading, and bookmarks.
 */
#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Relational/ETCrossJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETFullOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/Executor/ETree/Relational/JoinTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace JoinTest {

namespace {

typedef Test::SqliteOracle::Rows Rows;

// The indexed kinds give the same rows as their plain counterparts but seek one operand by key
// instead of scanning it. Tests print the number of the kind in their traces.
enum class Kind
{
    Inner,
    Left,
    Right,
    Full,
    Cross,
    IndexedInner,
    IndexedLeft,
    IndexedRight
};

// An indexed kind maps to the same SQL as the plain one, because an index may change how rows are
// found but not which rows come out. The blanks at both ends let the text be put straight between
// table names.
const char* SqlJoin(Kind kind)
{
    switch (kind)
    {
    case Kind::Inner:
    case Kind::IndexedInner:
        return " INNER JOIN ";
    case Kind::Left:
    case Kind::IndexedLeft:
        return " LEFT OUTER JOIN ";
    case Kind::Right:
    case Kind::IndexedRight:
        return " RIGHT OUTER JOIN ";
    case Kind::Full:
        return " FULL OUTER JOIN ";
    case Kind::Cross:
        return " CROSS JOIN ";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

// A join condition of the tests over written rows l (a, b) and r (c, d),
// with the seek kinds an indexed join uses for it: with the written right
// side indexed, and with the written left side indexed (right outer).
struct ConditionCase
{
    // Has to express the same condition as m_predicate, NULL handling included, or the oracle and
    // the join would answer different questions.
    const char* m_sql;
    JoinCondition::Predicate m_predicate;
    // Used when r is indexed and l.a is the probe.
    uint32_t m_seekKind;
    // Used when l is indexed and r.c is the probe, so a comparison is seen from its other side.
    uint32_t m_reversedSeekKind;
};

// The order matters to callers: several tests take element 0 as plain equality, and the look-ahead
// test takes the first two as the conditions that seek an equal key.
std::vector<ConditionCase> Conditions()
{
    auto eq = [](int64_t x, int64_t y) { return x == y; };
    auto less = [](int64_t x, int64_t y) { return x < y; };
    auto greaterEqual = [](int64_t x, int64_t y) { return x >= y; };
    auto greater = [](int64_t x, int64_t y) { return x > y; };
    // For l.a < r.c and a probe of l.a = 2, the seek in r starts at the first c above 2. Reversed,
    // with a probe of r.c = 4, the matches are the values of a below 4, so the seek starts at the
    // first key that is not NULL.
    return {
        {"l.a = r.c", [=](const std::vector<int64_t>& l, const std::vector<int64_t>& r) { return Compare(l[0], r[0], eq); },
         ITemporaryIndex::SEEK_EQUAL, ITemporaryIndex::SEEK_EQUAL},
        // The condition goes beyond the key: rows of the sought key that do
        // not pass it must not end the matches.
        {"l.a = r.c AND r.d > l.b * 10",
         [=](const std::vector<int64_t>& l, const std::vector<int64_t>& r) {
             // NUL is an ordinary integer marking NULL, so it must be passed on as it is;
             // multiplied by 10 it would become a number and take part in the comparison.
             return And(Compare(l[0], r[0], eq), Compare(r[1], (NUL == l[1]) ? NUL : l[1] * 10, greater));
         },
         ITemporaryIndex::SEEK_EQUAL, ITemporaryIndex::SEEK_EQUAL},
        {"l.a < r.c", [=](const std::vector<int64_t>& l, const std::vector<int64_t>& r) { return Compare(l[0], r[0], less); },
         ITemporaryIndex::SEEK_GREATER, ITemporaryIndex::SEEK_FIRST_NOT_NULL},
        {"l.a >= r.c",
         [=](const std::vector<int64_t>& l, const std::vector<int64_t>& r) { return Compare(l[0], r[0], greaterEqual); },
         ITemporaryIndex::SEEK_FIRST_NOT_NULL, ITemporaryIndex::SEEK_GREATER_OR_EQUAL},
    };
}

// A join of two IntRows (a, b) and (c, d) built by hand as the materializer
// would: the indexed kinds put an indexed result keyed on the first column
// over the sought side and probe with the other side's first column.
struct JoinTree
{
    // convertProbe: the probe reads its column through a conversion that
    // converts (integer to integer).
    JoinTree(Kind kind, const IntTable& leftRows, const IntTable& rightRows, const ConditionCase* condition,
             bool convertProbe = false)
        : m_left(new IntRows(leftRows, 2)), m_right(new IntRows(rightRows, 2)), m_intType(IntegerType())
    {
        // These own the operands until they are moved into the join. m_left and m_right remain
        // plain pointers to the same rows, for tests to inspect, and are valid only while m_join
        // lives.
        Support::AutoPtr<ETRelationalExpr> left(m_left);
        Support::AutoPtr<ETRelationalExpr> right(m_right);
        // The condition must read the nodes that the join moves. For an indexed kind the view of
        // the sought side is therefore switched below from the raw rows to the indexed result over
        // them.
        ETRelationalExpr* leftView = m_left;
        ETRelationalExpr* rightView = m_right;
        // A right outer join keeps every row of the right operand, so the right side drives the
        // probes and the left side is the one to index.
        const bool isReversed = (Kind::IndexedRight == kind);
        const bool isIndexed = (Kind::IndexedInner == kind) || (Kind::IndexedLeft == kind) || isReversed;
        std::vector<ETValueExpr*> probes;
        std::vector<Support::SqlTypeMetadata*> probeTypes;
        if (isIndexed)
        {
            IntRows* sought = isReversed ? m_left : m_right;
            IntRows* probe = isReversed ? m_right : m_left;
            // A reference to the operand's own slot, so that the indexed result can be put back
            // where the join will take it from.
            Support::AutoPtr<ETRelationalExpr>& soughtOperand = isReversed ? left : right;
            // The key is read from the raw rows that fill the index, not from the indexed result.
            m_key = Support::SharedPtr<ETColumnRef>(new ETColumnRef(sought, 0));
            m_probe = Support::SharedPtr<ETColumnRef>(new ETColumnRef(probe, 0));
            // The last argument is true for the two outer kinds, in which the sought side has to
            // read as NULL for an outer row without a match.
            m_indexed = new ETIndexedResult(std::move(soughtOperand), IntColumns(2), nullptr, Kind::IndexedInner != kind);
            m_indexed->SetKeyInfo({m_key.Get()}, {m_intType.Get()}, {nullptr});
            // The slot was emptied by the move above and now receives the indexed result, which
            // owns the raw rows.
            soughtOperand = Support::AutoPtr<ETRelationalExpr>(m_indexed);
            (isReversed ? leftView : rightView) = m_indexed;
            if (convertProbe)
            {
                // Integer to integer leaves the value as it was, so the expected rows stay the
                // same with or without the conversion.
                m_convert = Support::SharedPtr<ETValueExpr>(
                    new ETConvert(m_intType.Get(), Support::SharedPtr<ETValueExpr>(m_probe.Get()), nullptr));
            }
            // The join gets plain pointers; the members m_probe, m_convert and m_intType keep what
            // they point to alive.
            probes.push_back(convertProbe ? m_convert.Get() : m_probe.Get());
            probeTypes.push_back(m_intType.Get());
        }
        Support::AutoPtr<ETBooleanExpr> on;
        // Stays empty for a cross join, which takes no condition.
        if (nullptr != condition)
        {
            m_condition = new JoinCondition(leftView, rightView, condition->m_predicate);
            on = Support::AutoPtr<ETBooleanExpr>(m_condition);
        }
        // Only the indexed kinds use this. The 0 merely fills the variable when there is no
        // condition to take a seek kind from.
        const int32_t seekKind = (nullptr == condition) ? 0
                                 : static_cast<int32_t>(isReversed ? condition->m_reversedSeekKind
                                                                   : condition->m_seekKind);
        // Operands are passed in their written order for right joins too, which is why the left
        // columns come first in the output of each kind.
        switch (kind)
        {
        case Kind::Inner:
            m_join.Reset(new ETInnerJoin(std::move(left), std::move(right), std::move(on)));
            break;
        case Kind::Left:
            m_join.Reset(new ETLeftOuterJoin(std::move(left), std::move(right), std::move(on)));
            break;
        case Kind::Right:
            m_join.Reset(new ETRightOuterJoin(std::move(left), std::move(right), std::move(on)));
            break;
        case Kind::Full:
            m_join.Reset(new ETFullOuterJoin(std::move(left), std::move(right), std::move(on)));
            break;
        case Kind::Cross:
            m_join.Reset(new ETCrossJoin(std::move(left), std::move(right)));
            break;
        case Kind::IndexedInner:
            m_join.Reset(new ETIndexedInnerJoin(std::move(left), std::move(right), std::move(on), probes,
                                                probeTypes, seekKind));
            break;
        case Kind::IndexedLeft:
            m_join.Reset(new ETIndexedLeftOuterJoin(std::move(left), std::move(right), std::move(on), probes,
                                                    probeTypes, seekKind));
            break;
        case Kind::IndexedRight:
            m_join.Reset(new ETIndexedRightOuterJoin(std::move(left), std::move(right), std::move(on), probes,
                                                     probeTypes, seekKind));
            break;
        }
        // Opening belongs to construction, so a test finds the join open but not yet moved, and
        // counters in the operands already include what Open did.
        m_join->Open(0u);
    }

    IntRows* m_left;
    IntRows* m_right;
    // Null unless the kind is indexed.
    ETIndexedResult* m_indexed = nullptr;
    // Owned by the join and null for a cross join; kept so that tests can look at its state.
    JoinCondition* m_condition = nullptr;
    Support::AutoPtr<Support::SqlTypeMetadata> m_intType;
    Support::SharedPtr<ETColumnRef> m_key;
    Support::SharedPtr<ETColumnRef> m_probe;
    Support::SharedPtr<ETValueExpr> m_convert;
    // Declared last so that it is destroyed first, before the type and the expressions it was
    // given as plain pointers.
    Support::AutoPtr<ETRelationalExpr> m_join;
};

// Unsorted keys, duplicates on both sides, NULL keys on both sides, keys
// found on one side only; a long run of one key on the right.
const IntTable LEFT_ROWS = {{1, 10}, {2, 20}, {2, 21}, {NUL, 30}, {4, 40}, {5, 50}, {3, NUL}};
// Key 2 occurs four times, with d of 199, 200, 201 and 215. For the left row (2, 20) the condition
// r.d > l.b * 10 asks for more than 200, so the first two rows of the key fail and the next two
// pass; a join that stopped at the first failure would lose them.
const IntTable RIGHT_ROWS = {{2, 199}, {6, 600}, {2, 200}, {3, 300}, {NUL, 400}, {4, 400},
                             {2, 201}, {3, 29},  {2, 215}, {0, 5}};

struct DataSet
{
    const char* m_name;
    IntTable m_left;
    IntTable m_right;
};

class ETJoinOracleTest : public ::testing::Test
{
protected:
    // Starts from a new oracle each time, so a test can load several data sets in turn without
    // tables left from the one before.
    void Load(const DataSet& data)
    {
        m_oracle.reset(new SQLEngine::Test::SqliteOracle());
        LoadTable(*m_oracle, "l", {"a", "b"}, data.m_left);
        LoadTable(*m_oracle, "r", {"c", "d"}, data.m_right);
    }

    std::unique_ptr<SQLEngine::Test::SqliteOracle> m_oracle;
};

} // namespace

TEST_F(ETJoinOracleTest, EveryJoinKindMatchesSqlite)
{
    // The empty tables show what each outer kind does when one side has nothing to match: the
    // other side's rows still come out, padded with NULL, if the kind preserves them.
    const std::vector<DataSet> dataSets = {{"both", LEFT_ROWS, RIGHT_ROWS},
                                           {"empty left", {}, RIGHT_ROWS},
                                           {"empty right", LEFT_ROWS, {}},
                                           {"both empty", {}, {}}};
    const std::vector<ConditionCase> conditions = Conditions();
    // Cross is left out because it takes no condition; it runs once per data set after the
    // conditions.
    const std::vector<Kind> kinds = {Kind::Inner, Kind::Left, Kind::Right, Kind::Full,
                                     Kind::IndexedInner, Kind::IndexedLeft, Kind::IndexedRight};
    for (const DataSet& data : dataSets)
    {
        Load(data);
        for (const ConditionCase& condition : conditions)
        {
            for (Kind kind : kinds)
            {
                const std::string sql =
                    std::string("SELECT l.a, l.b, r.c, r.d FROM l") + SqlJoin(kind) + "r ON " + condition.m_sql;
                SCOPED_TRACE(std::string(data.m_name) + ": " + sql + " kind " +
                             std::to_string(static_cast<int>(kind)));
                JoinTree tree(kind, data.m_left, data.m_right, &condition);
                // The query sets no order, and an index seek for a range returns matches by key
                // rather than in table order, so both sides are sorted.
                EXPECT_EQ(m_oracle->QuerySorted(sql), Sorted(ReadAll(tree.m_join.Get())));
            }
        }
        SCOPED_TRACE(std::string(data.m_name) + ": cross");
        JoinTree cross(Kind::Cross, data.m_left, data.m_right, nullptr);
        // Compared without sorting: SQLite keeps the written order of a CROSS JOIN, with l as the
        // outer loop and r as the inner, and the node must do likewise.
        EXPECT_EQ(m_oracle->Query("SELECT l.a, l.b, r.c, r.d FROM l CROSS JOIN r"), ReadAll(cross.m_join.Get()));
    }
}

TEST_F(ETJoinOracleTest, LookingAheadOverOuterRowsKeepsTheRows)
{
    // Keys repeat and are NULL every seventh row; outer rows are peeked
    // within pages (0: the relation cannot peek), the look-ahead crossing
    // page ends or not. A probe through a conversion that converts is never
    // read ahead (its warnings would be posted twice).
    IntTable left;
    IntTable right;
    for (int64_t i = 0; i < 90; ++i)
    {
        // Keys run from 0 to 12 on the left and from 0 to 16 on the right, so some right keys have
        // no partner. The left row (1, 1) meets d = 3 first, which fails r.d > l.b * 10, and then
        // d = 54, which passes.
        left.push_back({(0 == i % 7) ? NUL : i % 13, i});
        right.push_back({(0 == i % 5) ? NUL : i % 17, 3 * i});
    }
    Load({"look-ahead", left, right});
    const std::vector<ConditionCase> conditions = Conditions();
    // Only the two conditions that seek an equal key are run here.
    for (size_t c = 0; c < 2; ++c)
    {
        const std::string sql = std::string("SELECT l.a, l.b, r.c, r.d FROM l INNER JOIN r ON ") + conditions[c].m_sql;
        const Rows expected = m_oracle->QuerySorted(sql);
        for (uint64_t pageRows : {0, 7, 17, 32, 1000})
        {
            for (bool convertProbe : {false, true})
            {
                SCOPED_TRACE(sql + " pages of " + std::to_string(pageRows) + (convertProbe ? ", converted" : ""));
                JoinTree tree(Kind::IndexedInner, left, right, &conditions[c], convertProbe);
                // Set after the join has been opened but before its first move, so it applies to
                // the whole read.
                tree.m_left->m_pageRows = pageRows;
                EXPECT_EQ(expected, Sorted(ReadAll(tree.m_join.Get())));
                // Pages of 17, 32 and 1000 rows must lead to peeking, while 0 and 7 must not, and
                // neither does a converted probe. Without this check the test would pass even if
                // the look-ahead were not used.
                EXPECT_EQ(!convertProbe && (pageRows > 16), tree.m_left->m_peeks > 0);
            }
        }
    }
}

TEST_F(ETJoinOracleTest, NestedLoopOrderIsOuterMajorInInnerOrder)
{
    Load({"both", LEFT_ROWS, RIGHT_ROWS});
    // Copied, because the vector it comes from is gone at the end of the statement.
    const ConditionCase equal = Conditions()[0];
    // SQLite's order of a nested loop over l then r without an index.
    const std::string on = "r ON l.a = r.c ORDER BY l.rowid, r.rowid";
    JoinTree inner(Kind::Inner, LEFT_ROWS, RIGHT_ROWS, &equal);
    // Left unsorted on purpose. The left row (2, 20) must give d of 199, 200, 201 and 215, in the
    // order of the right table, before (2, 21) gives its own matches.
    EXPECT_EQ(m_oracle->Query("SELECT l.a, l.b, r.c, r.d FROM l INNER JOIN " + on), ReadAll(inner.m_join.Get()));
    JoinTree left(Kind::Left, LEFT_ROWS, RIGHT_ROWS, &equal);
    EXPECT_EQ(m_oracle->Query("SELECT l.a, l.b, r.c, r.d FROM l LEFT JOIN " + on), ReadAll(left.m_join.Get()));
    // Equal keys keep the inner order in the index too.
    JoinTree indexed(Kind::IndexedLeft, LEFT_ROWS, RIGHT_ROWS, &equal);
    EXPECT_EQ(m_oracle->Query("SELECT l.a, l.b, r.c, r.d FROM l LEFT JOIN " + on), ReadAll(indexed.m_join.Get()));
}

TEST(ETJoinTest, RightJoinFollowsTheRightOperandWithLeftColumnsFirst)
{
    const ConditionCase equal = Conditions()[0];
    JoinTree tree(Kind::Right, {{2, 20}, {3, 30}}, {{3, 300}, {9, 900}, {2, 200}}, &equal);
    EXPECT_EQ(4, tree.m_join->GetColumnCount());
    // The rows follow the right operand, with keys 3, 9 and 2. Key 9 has no partner on the left,
    // so its left columns are NULL.
    const Rows expected = {{"3", "30", "3", "300"}, {"NULL", "NULL", "9", "900"}, {"2", "20", "2", "200"}};
    EXPECT_EQ(expected, ReadAll(tree.m_join.Get()));
    JoinTree indexed(Kind::IndexedRight, {{2, 20}, {3, 30}}, {{3, 300}, {9, 900}, {2, 200}}, &equal);
    EXPECT_EQ(expected, ReadAll(indexed.m_join.Get()));
}

TEST(ETJoinTest, FullJoinReturnsUnmatchedInnerRowsLastInInnerOrder)
{
    const ConditionCase equal = Conditions()[0];
    JoinTree tree(Kind::Full, {{1, 10}, {2, 20}, {NUL, 30}}, {{5, 500}, {2, 200}, {NUL, 600}, {4, 400}}, &equal);
    // The left rows come first, matched or padded. Then the right rows without a match follow in
    // their own order: 5, NULL and 4, but not 2, which was marked as matched. The two NULL keys do
    // not equal each other, so each gets a row of its own.
    const Rows expected = {{"1", "10", "NULL", "NULL"},   {"2", "20", "2", "200"},
                           {"NULL", "30", "NULL", "NULL"}, {"NULL", "NULL", "5", "500"},
                           {"NULL", "NULL", "NULL", "600"}, {"NULL", "NULL", "4", "400"}};
    EXPECT_EQ(expected, ReadAll(tree.m_join.Get()));
    // Reset starts the whole join again, the matched marks included.
    tree.m_join->Reset();
    EXPECT_EQ(expected, ReadAll(tree.m_join.Get()));
}

TEST_F(ETJoinOracleTest, FullJoinOverAnInnerSideOfUnknownSizeGrowsItsMarks)
{
    // More inner rows than the marks made for an unknown count.
    IntTable left;
    IntTable right;
    for (int64_t i = 0; i < 1500; ++i)
    {
        // Keys 0 to 199 occur twice, the second time from row 1300 on, so one left key can set a
        // mark near the start and another far behind it: key 185 matches rows 185 and 1485.
        right.push_back({i % 1300, i});
    }
    for (int64_t i = 0; i < 40; ++i)
    {
        // Keys step by 37 up to 1443. The last four lie above 1299, the highest right key, and so
        // stay unmatched.
        left.push_back({i * 37, i});
    }
    Load({"large", left, right});
    const ConditionCase equal = Conditions()[0];
    // An inner side that hides its row count.
    Support::AutoPtr<ETRelationalExpr> outer(new IntRows(left, 2));
    // Built by hand because JoinTree makes only operands that know their row count; the false here
    // hides it.
    IntRows* inner = new IntRows(right, 2, false);
    // Taken before outer is moved into the join, since the condition needs a pointer to the rows.
    ETRelationalExpr* outerView = outer.Get();
    Support::AutoPtr<ETBooleanExpr> on(new JoinCondition(outerView, inner, equal.m_predicate));
    ETFullOuterJoin join(std::move(outer), Support::AutoPtr<ETRelationalExpr>(inner), std::move(on));
    join.Open(0u);
    EXPECT_EQ(m_oracle->QuerySorted("SELECT l.a, l.b, r.c, r.d FROM l FULL JOIN r ON l.a = r.c"),
              Sorted(ReadAll(&join)));
}

TEST(ETJoinTest, CrossJoinCountsAndConstructionErrors)
{
    JoinTree cross(Kind::Cross, {{1, 1}, {2, 2}, {3, 3}}, {{1, 1}, {2, 2}}, nullptr);
    // Three rows times two. A cross join can tell its size without reading anything, provided both
    // operands know theirs.
    EXPECT_EQ(6, cross.m_join->GetRowCount());
    EXPECT_EQ(2u, cross.m_join->GetChildCount());
    ETCrossJoin unknown(Support::AutoPtr<ETRelationalExpr>(new IntRows({{1, 1}}, 2)),
                        Support::AutoPtr<ETRelationalExpr>(new IntRows({{1, 1}}, 2, false)));
    // One operand of unknown size makes the product unknown, which is reported as -1.
    EXPECT_EQ(-1, unknown.GetRowCount());

    const ConditionCase equal = Conditions()[0];
    JoinTree inner(Kind::Inner, {{1, 1}}, {{1, 1}}, &equal);
    // Unknown although both operands know their size, because the condition decides how many pairs
    // remain.
    EXPECT_EQ(-1, inner.m_join->GetRowCount());
    EXPECT_EQ(2u, inner.m_join->GetChildCount());
    EXPECT_EQ(inner.m_condition, static_cast<ETJoin*>(inner.m_join.Get())->GetCondition());
    EXPECT_TRUE(inner.m_join->IsJoin());
    EXPECT_EQ(inner.m_join.Get(), inner.m_join->GetAsJoin());
    // The four columns are numbered 0 to 3, so 4 is the first number past the end.
    EXPECT_THROW(inner.m_join->IsDataNeeded(4), SEInvalidArgumentException);
    // Only the two operands count as children; the condition is reached through GetCondition.
    EXPECT_THROW(inner.m_join->GetChild(2), SEInvalidArgumentException);

    // Inner and full joins refuse to be built without a condition, unlike a cross join.
    EXPECT_THROW(ETInnerJoin(Support::AutoPtr<ETRelationalExpr>(new IntRows({}, 1)),
                             Support::AutoPtr<ETRelationalExpr>(new IntRows({}, 1)), Support::AutoPtr<ETBooleanExpr>()),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETFullOuterJoin(Support::AutoPtr<ETRelationalExpr>(new IntRows({}, 1)),
                                 Support::AutoPtr<ETRelationalExpr>(new IntRows({}, 1)),
                                 Support::AutoPtr<ETBooleanExpr>()),
                 SEInvalidArgumentException);
    // An indexed join needs an indexed result as the sought side.
    Support::AutoPtr<Support::SqlTypeMetadata> type = IntegerType();
    IntRows* outer = new IntRows({}, 1);
    ETColumnRef probe(outer, 0);
    // A condition, a probe and its type are all supplied, so the plain rows on the sought side are
    // what the constructor has to refuse.
    EXPECT_THROW(ETIndexedInnerJoin(Support::AutoPtr<ETRelationalExpr>(outer),
                                    Support::AutoPtr<ETRelationalExpr>(new IntRows({}, 1)),
                                    Support::AutoPtr<ETBooleanExpr>(new ETreeTest::TestCondition(ET_TRUE)),
                                    {&probe}, {type.Get()}, 3),
                 SEInvalidArgumentException);
}

TEST(ETJoinTest, LifecycleReachesOperandsAndCondition)
{
    const ConditionCase equal = Conditions()[0];
    JoinTree tree(Kind::Left, {{1, 1}, {2, 2}}, {{2, 20}, {1, 10}}, &equal);
    EXPECT_TRUE(tree.m_join->IsOpen());
    EXPECT_TRUE(tree.m_condition->m_isOpen);
    ETMoveRequest next;
    // One row is read first, so that the Reset below happens in the middle of a result.
    ASSERT_TRUE(tree.m_join->Move(next));
    // The test compares with the count so far, since opening and moving the join may already have
    // reset the operand.
    const int resets = tree.m_left->m_resets;
    tree.m_join->Reset();
    EXPECT_EQ(resets + 1, tree.m_left->m_resets);
    // Both rows come again, including the one read before the Reset, and in left order although
    // the right table lists the keys the other way round.
    EXPECT_EQ((Rows{{"1", "1", "1", "10"}, {"2", "2", "2", "20"}}), ReadAll(tree.m_join.Get()));
    tree.m_join->Close();
    EXPECT_FALSE(tree.m_join->IsOpen());
    EXPECT_FALSE(tree.m_left->IsOpen());
    EXPECT_FALSE(tree.m_right->IsOpen());
    EXPECT_FALSE(tree.m_condition->m_isOpen);
}

TEST(ETJoinTest, OpeningAJoinAsksBothSidesForTheirRowsBeforeReadingEither)
{
    // Tables over a server's rows send their scans then, so that the two
    // waits overlap; an indexed side passes the notice to the rows it fills
    // from until it starts filling.
    const ConditionCase equal = Conditions()[0];
    for (Kind kind : {Kind::Inner, Kind::Left, Kind::Right, Kind::Full, Kind::Cross, Kind::IndexedInner,
                      Kind::IndexedLeft, Kind::IndexedRight})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        JoinTree tree(kind, {{1, 1}, {2, 2}}, {{2, 20}, {1, 10}}, (Kind::Cross == kind) ? nullptr : &equal);
        for (IntRows* side : {tree.m_left, tree.m_right})
        {
            // Exactly one notice has reached each side, and no row had been read from it by then.
            // For an indexed side it got there through the indexed result.
            EXPECT_EQ(1, side->m_startReads);
            EXPECT_EQ(0, side->m_movesAtStartReading);
        }
        // A side being read, or read, is not asked again.
        ETMoveRequest next;
        ASSERT_TRUE(tree.m_join->Move(next));
        if (nullptr != tree.m_indexed)
        {
            // A second notice sent straight to the indexed result, once rows have been read, must
            // not be passed on to the rows below it.
            tree.m_indexed->StartReading();
        }
        ReadAll(tree.m_join.Get());
        EXPECT_EQ(1, tree.m_left->m_startReads);
        EXPECT_EQ(1, tree.m_right->m_startReads);
    }
}

TEST(ETJoinTest, BookmarksJoinTheOperandsBookmarks)
{
    JoinTree cross(Kind::Cross, {{1, 1}, {2, 2}}, {{7, 7}, {8, 8}}, nullptr);
    ETRelationalExpr* join = cross.m_join.Get();
    EXPECT_TRUE(join->IsBookmarkable());
    // Must hold before the bookmark is written, because the buffer below has exactly 16 bytes.
    ASSERT_EQ(16u, join->GetBookmarkSize());
    ETMoveRequest next;
    // Two moves lead to the pair (1, 8), where the bookmark is taken. The third leads to (2, 7),
    // which changes both operands, so going back has to reposition both to read 1 and 8 again.
    ASSERT_TRUE(join->Move(next));
    ASSERT_TRUE(join->Move(next));
    unsigned char bookmark[16];
    join->GetBookmark(bookmark);
    ASSERT_TRUE(join->Move(next));
    ASSERT_TRUE(join->GotoBookmark(bookmark));
    CellReader reader;
    EXPECT_EQ(1, reader.Read(join, 0));
    EXPECT_EQ(8, reader.Read(join, 2));

    ETCrossJoin unbookmarked(Support::AutoPtr<ETRelationalExpr>(new IntRows({{1, 1}}, 2)),
                             Support::AutoPtr<ETRelationalExpr>(new ETreeTest::TestRows(1)));
    // One operand without bookmarks is enough to leave the join without them, shown by a size of
    // zero.
    EXPECT_EQ(0u, unbookmarked.GetBookmarkSize());
}

} // namespace JoinTest
} // namespace SQLEngine
} // namespace Orvel
