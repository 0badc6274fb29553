/*
 * Checks a source that walks an index and yields the bookmarks of the entries that pass an
 * optional screening condition. SequenceCondition scripts the outcomes, so the expected rows
 * follow from an entry's position alone; the range test takes its expected rows from the oracle
 * instead. Bookmarks come in index order, which is ascending by bookmark for the index on d but
 * not for the one on a. An index that lacks bookmarks or a comparator is refused at construction,
 * before anything is opened.
 */
#include "SQLEngine/Executor/ETIndexBookmarkSource.h"

#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/ListBookmarkSource.h"

namespace Orvel {
namespace SQLEngine {
namespace IndexTest {

namespace {

using Support::AutoPtr;

typedef IndexFixture ETIndexBookmarkSourceTest;

// A condition whose outcomes repeat the given sequence.
class SequenceCondition : public ETreeTest::TestLeaf<ETBooleanExpr>
{
public:
    explicit SequenceCondition(std::vector<ETBoolean> outcomes) : m_outcomes(std::move(outcomes)) {}

    // Presents itself as a comparison, an ordinary kind of condition, to the code that inspects
    // node types.
    ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"Sequence"); }
    void Reset() override { ++m_resets; }
    // The modulo wraps around: with three outcomes, evaluation 3 uses index 0 again. The list must
    // not be empty, or this divides by zero.
    ETBoolean Evaluate() override { return m_outcomes[m_evaluations++ % m_outcomes.size()]; }

    std::vector<ETBoolean> m_outcomes;
    // Reset leaves this alone, so a test that wants the sequence to start over must set it to zero
    // itself.
    size_t m_evaluations = 0;
    int m_resets = 0;
};

} // namespace

TEST_F(ETIndexBookmarkSourceTest, YieldsTheBookmarksOfEntriesThatPassTheScreening)
{
    // The index on d yields every row in row order; UNKNOWN rejects as FALSE does.
    SequenceCondition* condition = new SequenceCondition({ET_TRUE, ET_UNKNOWN, ET_FALSE});
    // The source takes ownership of the condition; the raw pointer stays usable for its counters
    // as long as the source lives.
    AutoPtr<ETBookmarkSource> source = IndexSource(m_onD, GeneratorMaker(), condition);
    EXPECT_EQ(ET_NT_INDEX_BOOKMARK_SOURCE, source->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETIndexBookmarkSource"), source->GetLogString());
    EXPECT_EQ(2u, source->GetChildCount());
    EXPECT_EQ(ET_NT_INDEX, source->GetChild(0)->GetNodeType());
    // The child is the condition itself, not the screening predicate built around it.
    EXPECT_EQ(condition, source->GetChild(1));
    EXPECT_THROW(source->GetChild(2), SEInvalidArgumentException);
    EXPECT_TRUE(source->IsSorted());
    EXPECT_FALSE(source->IsUnique());
    // Before Open and a first move there is no current bookmark to return.
    EXPECT_THROW(source->GetBookmark(), SEInvalidOperationException);

    source->Open();
    EXPECT_TRUE(condition->IsOpen());
    std::vector<uint32_t> expected;
    // TRUE comes first in each group of three outcomes, so rows 0, 3, 6 and so on pass, given one
    // evaluation per entry.
    for (uint32_t row = 0; row < m_rows.size(); row += 3)
    {
        expected.push_back(row);
    }
    EXPECT_EQ(expected, ListBookmarkSource::Drain(*source));

    // The first reset sees the predicate's initial invalidation, the next one
    // nothing new: the whole index is only rewound.
    condition->m_evaluations = 0;
    // The evaluation counter was zeroed first because the row count need not be a multiple of
    // three; otherwise the second pass could begin in the middle of the sequence.
    EXPECT_TRUE(source->Reset());
    EXPECT_EQ(1, condition->m_resets);
    EXPECT_FALSE(source->Reset());
    EXPECT_EQ(expected, ListBookmarkSource::Drain(*source));
    source->Close();
    EXPECT_FALSE(condition->IsOpen());
}

TEST_F(ETIndexBookmarkSourceTest, AnIndexInKeyOrderIsNotSortedByBookmark)
{
    // The range has an inclusive lower bound of 10 and no upper bound, matching a >= 10 in the
    // query below.
    AutoPtr<ETBookmarkSource> source = IndexSource(m_onA, Range({}, INCLUSIVE, "10", NONE, ""));
    EXPECT_EQ(1u, source->GetChildCount());
    EXPECT_FALSE(source->IsSorted());
    source->Open();
    std::vector<uint32_t> bookmarks = ListBookmarkSource::Drain(*source);
    std::vector<uint32_t> expected;
    // Sorting by d after a fixes the order among equal keys: such entries are expected in row
    // order.
    for (const std::vector<std::string>& row :
         m_oracle.Query("SELECT d - 1 FROM t WHERE a >= 10 ORDER BY a, d"))
    {
        expected.push_back(static_cast<uint32_t>(std::stoul(row[0])));
    }
    EXPECT_EQ(expected, bookmarks);
}

TEST_F(ETIndexBookmarkSourceTest, RefusesIndexesWithoutBookmarks)
{
    AutoPtr<ETIndex> noBookmarks = Index(m_onA, GeneratorMaker());
    // The flag is changed before the index is handed over, because the constructor is what checks
    // it.
    static_cast<FakeIndex*>(noBookmarks->GetIndex())->m_providesBookmarks = false;
    EXPECT_THROW(ETIndexBookmarkSource(std::move(noBookmarks), AutoPtr<ETScreeningPredicate>()),
                 SEInvalidArgumentException);
    AutoPtr<ETIndex> noComparator = Index(m_onA, GeneratorMaker());
    static_cast<FakeIndex*>(noComparator->GetIndex())->m_hasComparator = false;
    EXPECT_THROW(ETIndexBookmarkSource(std::move(noComparator), AutoPtr<ETScreeningPredicate>()),
                 SEInvalidOperationException);
    EXPECT_THROW(ETIndexBookmarkSource(AutoPtr<ETIndex>(), AutoPtr<ETScreeningPredicate>()),
                 SEInvalidArgumentException);
    // The predicate has a rule of its own: it cannot be built without a condition.
    EXPECT_THROW(ETScreeningPredicate(AutoPtr<ETBooleanExpr>()), SEInvalidArgumentException);
}

} // namespace IndexTest
} // namespace SQLEngine
} // namespace Orvel
