/*
 * Checks two sources that store the bookmarks of a child: one replays them in the child's order,
 * the other yields them in ascending order. The cached source walks its child while it opens; a
 * later Reset asks the child whether it changed, replays the stored bookmarks if not, and reads
 * the child again if so. Move counters on the list or the fake index show whether the child was
 * walked, and oracle queries supply the expected rows of the indexed case.
 */
#include "SQLEngine/Executor/ETCachedBookmarkSource.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETSortedBookmarkSource.h"
#include "tests/SQLEngine/Executor/ListBookmarkSource.h"

namespace Orvel {
namespace SQLEngine {
namespace IndexTest {

namespace {

using Support::AutoPtr;
using Support::SharedPtr;

typedef IndexFixture ETCachedBookmarkSourceTest;

// The row numbers (d - 1) of the rows the query selects, ascending.
std::vector<uint32_t> RowNumbers(Test::SqliteOracle& oracle, const std::string& where)
{
    std::vector<uint32_t> rows;
    for (const std::vector<std::string>& row :
         oracle.Query("SELECT d - 1 FROM t WHERE " + where + " ORDER BY d"))
    {
        rows.push_back(static_cast<uint32_t>(std::stoul(row[0])));
    }
    return rows;
}

// Takes its argument by value, so the caller's vector keeps its order and can be used again.
std::vector<uint32_t> SortedCopy(std::vector<uint32_t> bookmarks)
{
    std::sort(bookmarks.begin(), bookmarks.end());
    return bookmarks;
}

} // namespace

TEST_F(ETCachedBookmarkSourceTest, AResetWithoutAChangeReplaysWithoutWalkingTheChild)
{
    ListBookmarkSource* child = new ListBookmarkSource({4, 2, 9});
    // The extra parentheses are needed: without them the line would declare a function named
    // cached with a parameter named child.
    ETCachedBookmarkSource cached((AutoPtr<ETBookmarkSource>(child)));
    EXPECT_EQ(ET_NT_CACHED_BOOKMARK_SOURCE, cached.GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETCachedBookmarkSource"), cached.GetLogString());
    EXPECT_EQ(child, cached.GetChild(0));
    EXPECT_THROW(cached.GetChild(1), SEInvalidArgumentException);
    EXPECT_FALSE(cached.IsSorted());
    cached.Open();
    EXPECT_EQ(1, child->m_opens);
    // Taken after Open and before the first Drain. The same count after two drains proves that
    // Open did all the walking and that both passes read the stored bookmarks.
    const int moves = child->m_moves;
    EXPECT_EQ((std::vector<uint32_t>{4, 2, 9}), ListBookmarkSource::Drain(cached));
    EXPECT_THROW(cached.GetBookmark(), SEInvalidOperationException);
    EXPECT_FALSE(cached.Reset());
    EXPECT_EQ((std::vector<uint32_t>{4, 2, 9}), ListBookmarkSource::Drain(cached));
    EXPECT_EQ(moves, child->m_moves);
    // The child is still reset once, since its answer decides whether the stored bookmarks hold.
    EXPECT_EQ(1, child->m_resets);

    child->m_isChanged = true;
    child->m_bookmarks = {7, 3};
    EXPECT_TRUE(cached.Reset());
    EXPECT_EQ((std::vector<uint32_t>{7, 3}), ListBookmarkSource::Drain(cached));
    cached.Close();
    EXPECT_EQ(1, child->m_closes);
    EXPECT_FALSE(cached.MoveToNextBookmark());
    EXPECT_THROW(ETCachedBookmarkSource(AutoPtr<ETBookmarkSource>()), SEInvalidArgumentException);
}

TEST_F(ETCachedBookmarkSourceTest, AfterAnOuterValueChangeTheCacheHoldsTheNewRows)
{
    // The operand shares ownership of the value; the raw pointer lets the test change its bytes in
    // place later.
    ETreeTest::TestValue* value = new ETreeTest::TestValue(ETreeTest::TestValue::BytesOf(int64_t(7)));
    SharedPtr<ETValueExpr> operand(value);
    ETSeekConditionDataSource* source = nullptr;
    AutoPtr<ETBookmarkSource> index = IndexSource(m_onA, [&](DSIExtIndex* opened) {
        ETSeekConditionDataSources sources;
        sources.push_back(Key(opened, 0, operand));
        // Fetched before the vector is moved into the generator, so that the test can invalidate
        // this condition after the index has been built.
        source = sources.back().get();
        return AutoPtr<ETSeekConditionGenerator>(
            new ETSeekConditionGenerator(opened, std::move(sources), AutoPtr<DSIExtColumnCondition>()));
    });
    ETCachedBookmarkSource cached(std::move(index));
    cached.Open();
    const std::vector<uint32_t> sevens = RowNumbers(m_oracle, "a = 7");
    // An empty result would let the comparisons below pass without showing anything.
    ASSERT_FALSE(sevens.empty());
    EXPECT_EQ(sevens, SortedCopy(ListBookmarkSource::Drain(cached)));
    // This counter belongs to the fake index, not to a list, so it shows whether the replay
    // touched the index itself.
    const int moves = FakeIndex::s_counters.m_moves;
    EXPECT_FALSE(cached.Reset());
    EXPECT_EQ(sevens, SortedCopy(ListBookmarkSource::Drain(cached)));
    EXPECT_EQ(moves, FakeIndex::s_counters.m_moves);

    value->m_bytes = ETreeTest::TestValue::BytesOf(int64_t(12));
    // Marks the seek condition as out of date after its value went from 7 to 12. Reset then
    // returns true and the cache is filled with the rows of the new key.
    source->SetInvalidated(true);
    EXPECT_TRUE(cached.Reset());
    EXPECT_EQ(RowNumbers(m_oracle, "a = 12"), SortedCopy(ListBookmarkSource::Drain(cached)));
}

TEST_F(ETCachedBookmarkSourceTest, TheSortedSourceOrdersManyBookmarksAcrossBlocks)
{
    // Enough bookmarks for several 64 KiB blocks, descending with repeats.
    std::vector<uint32_t> bookmarks;
    for (uint32_t i = 0; i < 30000; ++i)
    {
        // Integer division gives each value twice: i = 0 and 1 yield 100000, 2 and 3 yield 99997,
        // and the last pair yields 55003, so the subtraction never wraps below zero.
        bookmarks.push_back(100000 - (i / 2) * 3);
    }
    ListBookmarkSource* child = new ListBookmarkSource(bookmarks);
    ETSortedBookmarkSource sorted(AutoPtr<ETBookmarkSource>(child), &m_cancel);
    EXPECT_EQ(ET_NT_SORTED_BOOKMARK_SOURCE, sorted.GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETSortedBookmarkSource"), sorted.GetLogString());
    EXPECT_TRUE(sorted.IsSorted());
    EXPECT_FALSE(sorted.IsUnique());
    sorted.Open();
    EXPECT_EQ(SortedCopy(bookmarks), ListBookmarkSource::Drain(sorted));

    // A refill is sorted again.
    child->m_isChanged = true;
    // The repeated 3 must come out twice, as sorting does not remove duplicates.
    child->m_bookmarks = {5, 3, 4, 3};
    EXPECT_TRUE(sorted.Reset());
    EXPECT_EQ((std::vector<uint32_t>{3, 3, 4, 5}), ListBookmarkSource::Drain(sorted));

    // A cancel stops the sort of many bookmarks.
    child->m_bookmarks = bookmarks;
    // Set before Reset rather than during it, so the outcome does not depend on timing between
    // threads.
    m_cancel = true;
    EXPECT_THROW(sorted.Reset(), SESqlEngineException);
}

} // namespace IndexTest
} // namespace SQLEngine
} // namespace Orvel
