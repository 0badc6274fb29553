/*
 * Checks a bookmark source that yields what its two operands have in common, using in-memory lists
 * in place of real indexes. The tests hand ownership of both operands to the intersection and then
 * drive it in the order Open, Drain, Reset, Drain, Close. Duplicates count: a bookmark comes out
 * as often as it occurs in the operand that has it fewer times. Reset rewinds the source and
 * returns whether an operand changed since the last pass.
 */
#include "SQLEngine/Executor/ETBookmarkSourceIntersection.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/ListBookmarkSource.h"

namespace Orvel {
namespace SQLEngine {
namespace IndexTest {

namespace {

using Support::AutoPtr;

// The sorted flag follows the data, so an unordered list leads the intersection to put a sorting
// source over that operand. The size is that of a bookmark, and both operands must agree on it.
AutoPtr<ETBookmarkSource> List(std::vector<uint32_t> bookmarks, uint16_t size = 4)
{
    // Computed in its own statement because the next one moves the vector away, and constructor
    // arguments have no guaranteed left-to-right evaluation.
    const bool isSorted = std::is_sorted(bookmarks.begin(), bookmarks.end());
    return AutoPtr<ETBookmarkSource>(new ListBookmarkSource(std::move(bookmarks), isSorted, size));
}

} // namespace

TEST(ETBookmarkSourceIntersectionTest, YieldsTheBookmarksOfBothInAscendingOrder)
{
    struct Case
    {
        std::vector<uint32_t> m_first;
        std::vector<uint32_t> m_second;
        std::vector<uint32_t> m_expected;
    };
    // In the first case 2 occurs three times and twice, which gives two; 5 occurs once and twice,
    // which gives one.
    const Case cases[] = {
        {{1, 2, 2, 2, 5}, {2, 2, 3, 5, 5}, {2, 2, 5}}, // min(m, n) of each
        {{}, {1, 2}, {}},
        {{1, 2}, {}, {}},
        {{1, 3, 5}, {2, 4, 6}, {}},
        {{9, 1, 5, 3}, {3, 5, 8, 9}, {3, 5, 9}}, // the unsorted one is sorted first
        {{7, 7, 1}, {8, 7, 1, 7}, {1, 7, 7}},
    };
    std::atomic<bool> cancel{false};
    for (const Case& c : cases)
    {
        ETBookmarkSourceIntersection intersection(List(c.m_first), List(c.m_second), &cancel);
        EXPECT_TRUE(intersection.IsSorted());
        EXPECT_FALSE(intersection.IsUnique());
        // An operand already in order remains the child itself; for one out of order the child is
        // the sorting source.
        EXPECT_EQ(std::is_sorted(c.m_first.begin(), c.m_first.end()) ? ET_NT_INDEX_BOOKMARK_SOURCE
                                                                     : ET_NT_SORTED_BOOKMARK_SOURCE,
                  intersection.GetChild(0)->GetNodeType());
        intersection.Open();
        EXPECT_EQ(c.m_expected, ListBookmarkSource::Drain(intersection));
        EXPECT_FALSE(intersection.MoveToNextBookmark());
        EXPECT_THROW(intersection.GetBookmark(), SEInvalidOperationException);
        EXPECT_FALSE(intersection.Reset());
        EXPECT_EQ(c.m_expected, ListBookmarkSource::Drain(intersection));
        intersection.Close();
    }
}

TEST(ETBookmarkSourceIntersectionTest, ResetReportsAChangeOfEitherOperand)
{
    // The intersection owns both lists; the raw pointers are kept to read their counters and are
    // valid only while it lives.
    ListBookmarkSource* first = new ListBookmarkSource({1, 2, 3}, true);
    ListBookmarkSource* second = new ListBookmarkSource({2, 3}, true);
    ETBookmarkSourceIntersection intersection((AutoPtr<ETBookmarkSource>(first)),
                                              AutoPtr<ETBookmarkSource>(second), nullptr);
    intersection.Open();
    EXPECT_EQ(1, first->m_opens);
    EXPECT_EQ((std::vector<uint32_t>{2, 3}), ListBookmarkSource::Drain(intersection));
    second->m_isChanged = true;
    // The first operand stays {1, 2, 3}, so the new common part is {1}. Reset must return true
    // although just one side changed.
    second->m_bookmarks = {1};
    EXPECT_TRUE(intersection.Reset());
    EXPECT_EQ(1, first->m_resets);
    EXPECT_EQ((std::vector<uint32_t>{1}), ListBookmarkSource::Drain(intersection));
    intersection.Close();
    EXPECT_EQ(1, second->m_closes);
}

TEST(ETBookmarkSourceIntersectionTest, RefusesMissingOperandsAndUnequalBookmarkSizes)
{
    EXPECT_THROW(ETBookmarkSourceIntersection(AutoPtr<ETBookmarkSource>(), List({1}), nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETBookmarkSourceIntersection(List({1}), AutoPtr<ETBookmarkSource>(), nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETBookmarkSourceIntersection(List({1}), List({1}, 8), nullptr), SEInvalidArgumentException);
    ETBookmarkSourceIntersection intersection(List({1}), List({1}), nullptr);
    EXPECT_EQ(ET_NT_BOOKMARK_SOURCE_INTERSECTION, intersection.GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETBookmarkSourceIntersection"), intersection.GetLogString());
    EXPECT_EQ(2u, intersection.GetChildCount());
    EXPECT_THROW(intersection.GetChild(2), SEInvalidArgumentException);
}

} // namespace IndexTest
} // namespace SQLEngine
} // namespace Orvel
