/*
 * Drives an ETIndex over a fake indexed table and checks its rows against what SQLite returns for
 * the same data and condition. A test builds the index from a generator maker, opens it, reads it
 * directly or through a left outer join, and then uses the counters in FakeIndex::s_counters to
 * tell a real seek from a rewind. Those counters are static, so a count is a running total and not
 * the cost of the last step. Where a seek value can change, the test keeps a raw pointer to its
 * data source and announces the change through it.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Executor/ETree/Relational/ETLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "tests/SQLEngine/Executor/ETree/Relational/FakeIndexedTable.h"

namespace Orvel {
namespace SQLEngine {
namespace IndexTest {

namespace {

using Support::AutoPtr;
using Support::SharedPtr;

typedef IndexFixture ETIndexTest;

} // namespace

// Pairs a WHERE clause with a hand-built generator that should mean the same. SQLite runs the
// clause and the index runs the generator, so a wrong bound or a lost row shows up as a difference
// between the two results.
TEST_F(ETIndexTest, SeeksReturnTheRowsSqliteReturnsForTheSameCondition)
{
    // An empty pointer stands for IS NULL in a key and matches the NULL rows. Null() is an
    // expression whose value is NULL, as in "a = NULL", and matches nothing. Mixing the two up
    // would turn one condition into the other.
    const SharedPtr<ETValueExpr> isNull;
    struct Case
    {
        const char* m_where;
        FakeIndexMetadata* m_index;
        GeneratorMaker m_generator;
    };
    // A range has equal leading columns, then a lower and an upper bound with their kinds. So "a =
    // 7 AND c > 'w20'" is the prefix {7} with an exclusive lower bound on c and NONE above. The IN
    // list holds 4 twice and a NULL: SQLite returns a matching row once, so the generator must not
    // repeat the rows of 4 or trip over the NULL.
    const Case cases[] = {
        {"a = 7", m_onAC, Equal({BigInt(7)})},
        {"a = 29 AND c = 'w5'", m_onAC, Equal({BigInt(29), Text("w5")})},
        {"a IS NULL", m_onAC, Equal({isNull})},
        {"a IS NULL AND c = 'w21'", m_onAC, Equal({isNull, Text("w21")})},
        {"a = NULL", m_onAC, Equal({Null()})},
        {"a BETWEEN 3 AND 6", m_onAC, Range({}, INCLUSIVE, "3", INCLUSIVE, "6")},
        {"a > 2.5 AND a < 6", m_onAC, Range({}, EXCLUSIVE, "d:2.5", EXCLUSIVE, "6")},
        {"a >= 2.5 AND a <= 5.5", m_onAC, Range({}, INCLUSIVE, "d:2.5", INCLUSIVE, "d:5.5")},
        {"a >= 30", m_onAC, Range({}, INCLUSIVE, "30", NONE, "")},
        {"a < -1e30", m_onAC, Range({}, NONE, "", EXCLUSIVE, "d:-1e30")},
        {"a > -1e30", m_onAC, Range({}, EXCLUSIVE, "d:-1e30", NONE, "")},
        {"a = 7 AND c > 'w20'", m_onAC, Range({BigInt(7)}, EXCLUSIVE, "t:w20", NONE, "")},
        {"a = 9 AND c <= 'w2'", m_onAC, Range({BigInt(9)}, NONE, "", INCLUSIVE, "t:w2")},
        {"a IN (4, 1, NULL, 4)", m_onAC, In({}, {BigInt(4), BigInt(1), Null(), BigInt(4)})},
        {"a IN (NULL)", m_onAC, In({}, {Null()})},
        {"a = 5 AND c IN ('w12', 'w9', 'w5', 'zz')", m_onAC,
         In({BigInt(5)}, {Text("w12"), Text("w9"), Text("w5"), Text("zz")})},
        {"a IS NOT NULL", m_onAC, Fixed({}, NotNull)},
        {"a = 3 AND c IS NOT NULL", m_onAC, Fixed({BigInt(3)}, NotNull)},
        {"c LIKE 'w1%'", m_onC,
         Fixed({},
               [] {
                   return AutoPtr<DSIExtColumnCondition>(
                       new DSIExtColumnPrefixCondition(Support::orvel_wstring(u"w1")));
               })},
        {"1 = 1", m_onAC, GeneratorMaker()},
    };
    size_t withRows = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_where);
        AutoPtr<ETIndex> index = Index(c.m_index, c.m_generator);
        index->Open(0u);
        // The index on c does not hold column a, so for it only column 2 is read and selected.
        // Asking it for column 0 would test a refusal instead of the seek.
        const bool hasA = (c.m_index != m_onC);
        const Rows rows = ReadColumns(*index, hasA ? std::vector<uint16_t>{0, 2} : std::vector<uint16_t>{2});
        // Both sides are sorted because the SQL has no ORDER BY. This test checks which rows come
        // and how often, not their order.
        EXPECT_EQ(m_oracle.QuerySorted(std::string("SELECT ") + (hasA ? "a, c" : "c") + " FROM t WHERE " +
                                       c.m_where),
                  RelationalTest::Sorted(rows));
        // Two empty results would compare equal, so a generator that finds nothing could pass
        // unnoticed. Counting the cases with rows rules that out: 20 cases less the 3 that cannot
        // match must leave 17.
        withRows += rows.empty() ? 0 : 1;
        index->Close();
    }
    // Only the cases that cannot match (a = NULL, IN (NULL), a < -1e30) are empty.
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]) - 3, withRows);
}

// An empty GeneratorMaker leaves the index without seek conditions and without a child. The scan
// is still started by one seek, and Reset goes back with a rewind, so the seek count stays at 1
// after the second read.
TEST_F(ETIndexTest, WithoutAGeneratorTheWholeIndexComesInIndexOrderAndResetRewinds)
{
    AutoPtr<ETIndex> index = Index(m_onAC, GeneratorMaker());
    EXPECT_EQ(0u, index->GetChildCount());
    index->Open(0u);
    const Rows rows = ReadColumns(*index, {0, 2});
    EXPECT_EQ(m_oracle.Query("SELECT a, c FROM t ORDER BY a, c, d"), rows);
    index->Reset();
    EXPECT_EQ(1, FakeIndex::s_counters.m_rewinds);
    EXPECT_EQ(rows, ReadColumns(*index, {0, 2}));
    EXPECT_EQ(1, FakeIndex::s_counters.m_seeks);
}

// ResetSeek returns true when the seek values changed and false when the old position can be read
// again. The steps below depend on each other: they walk one index through the values 7, 9, NULL
// and 9, and the expected counts add up along the way.
TEST_F(ETIndexTest, UnchangedValuesRewindChangedValuesSeekAndReopeningSeeksAgain)
{
    // Set inside the maker, which hands the source over to the generator. The raw pointer lets the
    // test invalidate the source later, and it can be used only after the maker has run and while
    // the index lives.
    ETSeekConditionDataSource* source = nullptr;
    ETreeTest::TestValue* value = new ETreeTest::TestValue(ETreeTest::TestValue::BytesOf(int64_t(7)));
    SharedPtr<ETValueExpr> operand(value);
    AutoPtr<ETIndex> index = Index(m_onA, [&](DSIExtIndex* opened) {
        ETSeekConditionDataSources sources;
        sources.push_back(Key(opened, 0, operand));
        source = sources.back().get();
        return AutoPtr<ETSeekConditionGenerator>(
            new ETSeekConditionGenerator(opened, std::move(sources), AutoPtr<DSIExtColumnCondition>()));
    });
    EXPECT_EQ(1u, index->GetChildCount());
    index->Open(0u);
    EXPECT_TRUE(value->IsOpen());
    const Rows sevens = ReadColumns(*index, {0});
    ASSERT_EQ(m_oracle.Query("SELECT a FROM t WHERE a = 7"), sevens);
    EXPECT_EQ(1, FakeIndex::s_counters.m_seeks);

    // Same outer value: the index is rewound, not sought.
    EXPECT_FALSE(index->ResetSeek());
    EXPECT_EQ(sevens, ReadColumns(*index, {0}));
    EXPECT_EQ(1, FakeIndex::s_counters.m_seeks);
    EXPECT_EQ(1, FakeIndex::s_counters.m_rewinds);

    // A new value, as a moved outer row would announce it.
    value->m_bytes = ETreeTest::TestValue::BytesOf(int64_t(9));
    source->SetInvalidated(true);
    EXPECT_TRUE(index->ResetSeek());
    // The count is already 2 before any row is read, so ResetSeek does the seek itself and does
    // not leave it to the next Move.
    EXPECT_EQ(2, FakeIndex::s_counters.m_seeks);
    EXPECT_EQ(m_oracle.Query("SELECT a FROM t WHERE a = 9"), ReadColumns(*index, {0}));

    // A NULL value: no rows, and a second NULL is no change.
    value->m_isNull = true;
    source->SetInvalidated(true);
    // Going from 9 to NULL is a change, hence true, yet the index is not touched: an equality with
    // NULL has no rows, and the count stays at 2.
    EXPECT_TRUE(index->ResetSeek());
    EXPECT_TRUE(ReadColumns(*index, {0}).empty());
    source->SetInvalidated(true);
    // The source was invalidated again, but the value read is NULL as before. The result therefore
    // follows the value and not the invalidation mark.
    EXPECT_FALSE(index->ResetSeek());
    EXPECT_EQ(2, FakeIndex::s_counters.m_seeks);

    // Back to a value after the NULL: a real seek.
    value->m_isNull = false;
    source->SetInvalidated(true);
    // The bytes still hold 9, the value of the last real seek. Comparing with that seek alone
    // would wrongly give a rewind; the NULL in between must count as a change.
    EXPECT_TRUE(index->ResetSeek());
    EXPECT_EQ(3, FakeIndex::s_counters.m_seeks);
    EXPECT_EQ(m_oracle.Query("SELECT a FROM t WHERE a = 9"), ReadColumns(*index, {0}));

    // Closing also closes the operand and ends the use of the old position. The next Open seeks
    // again though the value is still 9, which takes the count from 3 to 4.
    index->Close();
    EXPECT_FALSE(value->IsOpen());
    index->Open(0u);
    EXPECT_EQ(m_oracle.Query("SELECT a FROM t WHERE a = 9"), ReadColumns(*index, {0}));
    EXPECT_EQ(4, FakeIndex::s_counters.m_seeks);
}

// The last argument of Index marks the inner side of an outer join. With a NULL key there is no
// row and no seek, and reading a column must then give NULL so that the join can fill in its
// unmatched outer row.
TEST_F(ETIndexTest, ANoMatchInnerSideOfAnOuterJoinReadsNull)
{
    AutoPtr<ETIndex> index = Index(m_onAC, Equal({Null()}), true);
    index->Open(0u);
    EXPECT_FALSE(index->Move(ETMoveRequest()));
    EXPECT_EQ(0, FakeIndex::s_counters.m_seeks);
    for (uint16_t column : {0, 2})
    {
        ETDataRequest request(index->GetColumn(column)->GetMetadata(), true);
        // The request starts as not NULL, so a NULL seen afterwards must have been set by
        // RetrieveData.
        request.GetData()->SetNull(false);
        EXPECT_FALSE(index->RetrieveData(column, request));
        EXPECT_TRUE(request.GetData()->IsNull());
    }
}

TEST_F(ETIndexTest, TheInnerSideOfALeftOuterJoinSeeksForEachOuterValue)
{
    // Outer rows with equal values of a next to each other.
    Rows outerRows = m_rows;
    // The cells are texts and so sort as texts, not as numbers. That is enough here, since only
    // the grouping of equal values matters; a seek saved for a repeated neighbour would then show
    // in the count at the end.
    std::stable_sort(
        outerRows.begin(), outerRows.end(),
        [](const std::vector<std::string>& l, const std::vector<std::string>& r) { return l[0] < r[0]; });
    RelationalTest::TypedRows* outer =
        new RelationalTest::TypedRows(RelationalTest::MainColumns(), outerRows);
    ETSeekConditionDataSource* source = nullptr;
    AutoPtr<ETIndex> inner = Index(
        m_onAC,
        [&](DSIExtIndex* opened) {
            ETSeekConditionDataSources sources;
            sources.push_back(Key(opened, 0, Column(outer, 0)));
            source = sources.back().get();
            return AutoPtr<ETSeekConditionGenerator>(
                new ETSeekConditionGenerator(opened, std::move(sources), AutoPtr<DSIExtColumnCondition>()));
        },
        true);
    // A move of the outer relation has to reach the source, or the inner side would go on with the
    // previous row's value. It is registered after Index, because source is set by the maker, and
    // before the join takes both sides.
    outer->AddCacheInvalidationListener(source);
    ETLeftOuterJoin join(AutoPtr<ETRelationalExpr>(outer), AutoPtr<ETRelationalExpr>(inner.Detach()),
                         AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    join.Open(0u);
    // The outer side has four columns, so the join's column 3 is o.d, and 4 and 6 are columns 0
    // and 2 of the inner side.
    EXPECT_EQ(m_oracle.QuerySorted("SELECT o.d, i.a, i.c FROM t o LEFT JOIN t i ON i.a = o.a"),
              RelationalTest::Sorted(ReadColumns(join, {3, 4, 6})));
    // Every outer row with a value moved the outer relation: its value is
    // read again and sought; NULL values seek nothing.
    const Rows withValue = m_oracle.Query("SELECT COUNT(*) FROM t WHERE a IS NOT NULL");
    EXPECT_EQ(std::stoi(withValue[0][0]), FakeIndex::s_counters.m_seeks);
}

// The key is the constant 7, so no outer row can change it. The first outer row causes the one
// seek and the remaining m_rows.size() - 1 rows cause a rewind.
TEST_F(ETIndexTest, AnUncorrelatedInnerSideIsSoughtOnceAndRewoundForEveryOtherOuterRow)
{
    RelationalTest::TypedRows* outer = new RelationalTest::TypedRows(RelationalTest::MainColumns(), m_rows);
    AutoPtr<ETIndex> inner = Index(m_onAC, Equal({BigInt(7)}), true);
    ETLeftOuterJoin join(AutoPtr<ETRelationalExpr>(outer), AutoPtr<ETRelationalExpr>(inner.Detach()),
                         AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
    join.Open(0u);
    EXPECT_EQ(m_oracle.QuerySorted("SELECT o.d, i.a, i.c FROM t o LEFT JOIN t i ON i.a = 7"),
              RelationalTest::Sorted(ReadColumns(join, {3, 4, 6})));
    EXPECT_EQ(1, FakeIndex::s_counters.m_seeks);
    EXPECT_EQ(static_cast<int>(m_rows.size()) - 1, FakeIndex::s_counters.m_rewinds);
}

// Before its first seek of each opening, the index is told the outer rows
// ahead: all of a relation holding them, at most as many through a selection.
TEST_F(ETIndexTest, TheFirstSeekOfEachOpeningIsToldTheOuterRowsAhead)
{
    const uint64_t rows = m_rows.size();
    for (const bool isSelected : {false, true})
    {
        SCOPED_TRACE(isSelected ? "selected" : "plain");
        // The counters are static and would carry over from the plain round into the selected one,
        // where the numbers told are compared again from the first opening.
        FakeIndex::s_counters = IndexCounters();
        RelationalTest::TypedRows* table = new RelationalTest::TypedRows(RelationalTest::MainColumns(), m_rows);
        AutoPtr<ETRelationalExpr> outer(table);
        if (isSelected)
        {
            outer = AutoPtr<ETRelationalExpr>(
                new ETSelect(std::move(outer), AutoPtr<ETBooleanExpr>(new ETBooleanTrue())));
        }
        // Taken before the join takes over the outer side. It points to the selection when there
        // is one, and otherwise to the table itself, while the seek value is read from the table
        // in both rounds.
        ETRelationalExpr* lookAhead = outer.Get();
        ETSeekConditionDataSource* source = nullptr;
        AutoPtr<ETIndex> inner = Index(
            m_onAC,
            [&](DSIExtIndex* opened) {
                ETSeekConditionDataSources sources;
                sources.push_back(Key(opened, 0, Column(table, 0)));
                source = sources.back().get();
                return AutoPtr<ETSeekConditionGenerator>(
                    new ETSeekConditionGenerator(opened, std::move(sources), AutoPtr<DSIExtColumnCondition>()));
            },
            true);
        table->AddCacheInvalidationListener(source);
        inner->SetLookAhead(lookAhead);
        ETLeftOuterJoin join(std::move(outer), AutoPtr<ETRelationalExpr>(inner.Detach()),
                             AutoPtr<ETBooleanExpr>(new ETBooleanTrue()));
        // The second opening shows that the counts are told once per opening, not once per index
        // or per seek. The plain table gives rows as both least and most; the selection may drop
        // rows, so its least is 0 and its most is still rows.
        for (int opening = 1; opening <= 2; ++opening)
        {
            join.Open(0u);
            EXPECT_EQ(m_oracle.QuerySorted("SELECT o.d, i.a, i.c FROM t o LEFT JOIN t i ON i.a = o.a"),
                      RelationalTest::Sorted(ReadColumns(join, {3, 4, 6})));
            join.Close();
            EXPECT_EQ(opening, FakeIndex::s_counters.m_countsTold);
            EXPECT_EQ(isSelected ? 0u : rows, FakeIndex::s_counters.m_leastSeeks);
            EXPECT_EQ(rows, FakeIndex::s_counters.m_mostSeeks);
        }
    }
}

TEST_F(ETIndexTest, DescribesItselfAndRefusesWhatAnIndexCannotDo)
{
    AutoPtr<ETIndex> index = Index(m_onAC, Equal({BigInt(7)}));
    EXPECT_EQ(ET_NT_INDEX, index->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETIndex"), index->GetLogString());
    EXPECT_EQ(ET_NT_SEEK_CONDITION_GENERATOR, index->GetChild(0)->GetNodeType());
    EXPECT_EQ(4u, index->GetColumnCount());
    EXPECT_EQ(-1, index->GetRowCount());
    EXPECT_FALSE(index->IsBookmarkable());
    EXPECT_EQ(0u, index->GetBookmarkSize());
    EXPECT_TRUE(index->IsUpdatable());
    unsigned char bookmark[8] = {};
    ETMoveRequest previous;
    previous.m_direction = 1;
    ETDataRequest request(index->GetColumn(1)->GetMetadata(), true);
    EXPECT_THROW(index->Open(1u), SEInvalidArgumentException);
    index->Open(0u);
    EXPECT_THROW(index->GetChild(1), SEInvalidArgumentException);
    EXPECT_THROW(index->GetColumn(4), SEInvalidArgumentException);
    EXPECT_THROW(index->Move(previous), SEInvalidArgumentException);
    EXPECT_THROW(index->AppendRow(), SEInvalidOperationException);
    EXPECT_THROW(index->GetBookmark(bookmark), SEInvalidOperationException);
    EXPECT_THROW(index->GotoBookmark(bookmark), SEInvalidOperationException);
    EXPECT_THROW(index->DeleteRow(), SEInvalidOperationException);
    // The index must stand on a row first, so that the refusal below comes from the column and not
    // from a missing row.
    ASSERT_TRUE(index->Move(ETMoveRequest()));
    // Column b is not in the index: reading it would give another column's value.
    EXPECT_THROW(index->RetrieveData(1, request), SEInvalidArgumentException);
    EXPECT_THROW(ETIndex(SharedPtr<DSIExtResultSet>(m_table.Get()), AutoPtr<DSIExtIndex>(),
                         AutoPtr<ETSeekConditionGenerator>(), false),
                 SEInvalidArgumentException);
}

} // namespace IndexTest
} // namespace SQLEngine
} // namespace Orvel
