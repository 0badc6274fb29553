/*
 * Exercises what a minimal data store table inherits: flags for needed columns, forward-only
 * movement with a row position, following a bookmark source, refusal of optional operations, and
 * reference counting. Two small doubles serve the bookmark test: a table that jumps to one-byte
 * bookmarks unless the row is marked deleted, and a source that steps through a fixed list. Once a
 * source is set, Move takes the next bookmark from it and tries to go there until a jump succeeds
 * or the list ends; CloseCursor lets go of the source.
 */
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "DSI/DSIException.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtBookmarkSource.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/DSIExt/IBookmarkComparator.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoVector;
using Support::orvel_wstring;

namespace {

// A table of five rows whose bookmark is the row number (one byte); rows in
// the deleted set no longer exist.
class BookmarkedTable : public TestTable
{
public:
    BookmarkedTable() : TestTable(TestTableDefinition{}) { m_rowCount = 5; }

    uint32_t GetBookmarkSize() override { return 1; }
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        // The bookmark byte is the row number itself. A deleted row answers false and leaves
        // m_current alone, so a skipped row cannot be mistaken for a visited one.
        if (0 != m_deleted.count(*bookmark))
        {
            return false;
        }
        m_current = *bookmark;
        return true;
    }

    std::set<unsigned char> m_deleted;
    // Last row reached through a bookmark, -1 before the first jump. A plain scan does not touch
    // it.
    int32_t m_current = -1;
};

// One-byte bookmarks in byte order.
class ByteBookmarkComparator : public IBookmarkComparator
{
public:
    int32_t Compare(const void* left, int32_t, const void* right, int32_t) override
    {
        // Both bytes are promoted to int before the subtraction, so the sign is right over the
        // whole range: 0 against 255 gives -255, with no wrap-around.
        return *static_cast<const unsigned char*>(left) - *static_cast<const unsigned char*>(right);
    }
    uint16_t GetBookmarkSize() override { return 1; }
    bool CanOrderBookmarks() override { return true; }
};

// Walks the bookmarks of a list.
class ListBookmarkSource : public DSIExtBookmarkSource
{
public:
    explicit ListBookmarkSource(std::vector<unsigned char> bookmarks)
        : DSIExtBookmarkSource(&s_comparator), m_bookmarks(std::move(bookmarks))
    {}

    bool IsSorted() override { return false; }
    // Steps first and tests afterwards: from -1 the first call lands on index 0, and an empty list
    // answers false at once.
    bool MoveToNextBookmark() override { return ++m_position < static_cast<int32_t>(m_bookmarks.size()); }
    bool IsUnique() override { return true; }
    bool Reset() override
    {
        m_position = -1;
        ++m_resetCount;
        return false;
    }

    int32_t m_resetCount = 0;

protected:
    const unsigned char* GetCurrentBookmark() override
    {
        // Null means there is no current bookmark, either before the first step or past the end.
        // Otherwise the pointer leads into m_bookmarks and is valid as long as the source is.
        return ((m_position < 0) || (m_position >= static_cast<int32_t>(m_bookmarks.size())))
                   ? nullptr
                   : &m_bookmarks[static_cast<size_t>(m_position)];
    }

private:
    // Static because its address goes to the base class constructor, which runs before any
    // ordinary member of this class is constructed. It holds no state, so all sources can share
    // it.
    static ByteBookmarkComparator s_comparator;
    std::vector<unsigned char> m_bookmarks;
    int32_t m_position = -1;
};

ByteBookmarkComparator ListBookmarkSource::s_comparator;

} // namespace

TEST(DSIExtSimpleResultSetTest, DataNeededFlagsGrowOnDemand)
{
    TestTable table(TestTableDefinition{});
    // Asking about a column that was never set is allowed and answers false.
    EXPECT_FALSE(table.IsDataNeeded(7));
    table.SetDataNeeded(3, true);
    for (uint16_t column : {0, 1, 2})
    {
        EXPECT_FALSE(table.IsDataNeeded(column)) << column;
    }
    EXPECT_TRUE(table.IsDataNeeded(3));
    EXPECT_FALSE(table.IsDataNeeded(4));
    // The largest uint16_t column number. Holding its flag takes 65536 entries, a count that no
    // longer fits the column's own type and would wrap to 0 if computed in it.
    table.SetDataNeeded(65535, true);
    EXPECT_TRUE(table.IsDataNeeded(65535));
    table.SetDataNeeded(3, false);
    EXPECT_FALSE(table.IsDataNeeded(3));
}

TEST(DSIExtSimpleResultSetTest, MovesForwardOnlyAndCountsRows)
{
    TestTable table(TestTableDefinition{});
    table.m_rowCount = 1;
    EXPECT_EQ(-1, table.GetRowPosition());
    for (int32_t direction : {0, 1, 3, 4, -2})
    {
        // A hand-written try block in place of EXPECT_THROW, because the message key and the
        // component are checked too. The failure line is reached only if Move returns without
        // throwing.
        try
        {
            table.Move(direction, 0);
            ADD_FAILURE() << direction;
        }
        catch (const DSI::DSIException& error)
        {
            EXPECT_EQ(orvel_wstring(u"ResultSetTraverseDirNotSupported"), error.GetMessageKey());
            EXPECT_EQ(Support::COMPONENT_ID_DSI, error.GetComponentId());
        }
    }
    EXPECT_EQ(-1, table.GetRowPosition());
    EXPECT_TRUE(table.Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_EQ(0, table.GetRowPosition());
    // The failed step past the single row still advances the position, from 0 on the row to 1
    // behind it.
    EXPECT_FALSE(table.Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_EQ(1, table.GetRowPosition());
    table.CloseCursor();
    EXPECT_EQ(-1, table.GetRowPosition());
    EXPECT_EQ(1, table.m_closeCount);
    // Leaves the start again first, so that the -1 seen after Reset is the work of Reset and not a
    // leftover of CloseCursor.
    table.Move(DSI::DIRECTION_NEXT, 0);
    table.Reset();
    EXPECT_EQ(-1, table.GetRowPosition());
    EXPECT_EQ(1, table.m_resetCount);
}

TEST(DSIExtSimpleResultSetTest, FollowsABookmarkSourcePastRowsThatAreGone)
{
    BookmarkedTable table;
    table.m_deleted = {1, 3};
    // Rows 1 and 3 are gone, so the first Move passes over both and stops at 2, the second stops
    // at 4, and the third tries 3 again, finds it gone and runs out of bookmarks.
    ListBookmarkSource source({1, 3, 2, 4, 3});
    table.SetBookmarkSource(&source);
    EXPECT_TRUE(table.Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_EQ(2, table.m_current);
    EXPECT_TRUE(table.Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_EQ(4, table.m_current);
    EXPECT_FALSE(table.Move(DSI::DIRECTION_NEXT, 0));
    // Reset rewinds the source, not the table.
    table.Reset();
    EXPECT_EQ(1, source.m_resetCount);
    EXPECT_EQ(0, table.m_resetCount);
    EXPECT_EQ(-1, table.GetRowPosition());
    // Closing forgets the source: the table scans again.
    table.CloseCursor();
    EXPECT_TRUE(table.Move(DSI::DIRECTION_NEXT, 0));
    // Still 4 from the earlier jump. Had the rewound source been followed once more, the Move
    // would have ended on row 2.
    EXPECT_EQ(4, table.m_current);
}

TEST(DSIExtSimpleResultSetTest, ASimpleStoreRefusesWhatItCannotDo)
{
    TestTable table(TestTableDefinition{});
    ListBookmarkSource source({});
    // A table that is not bookmarkable refuses a real source but accepts null, which the next call
    // passes.
    EXPECT_THROW(table.SetBookmarkSource(&source), SEInvalidOperationException);
    table.SetBookmarkSource(nullptr);
    // The source has not been moved yet, so its current bookmark is null and reading it is an
    // error.
    EXPECT_THROW(source.GetBookmark(), SEInvalidOperationException);

    std::vector<DSI::IBlockColumnConverter*> converters;
    AutoVector<DSIExtIndexColumn> columns;
    uint16_t columnNumber = 0;
    unsigned char bookmark = 0;
    // m_operation does double duty: it labels a failure in the output and is also the text
    // expected as the first parameter of the exception's message.
    const struct
    {
        const char* m_operation;
        std::function<void()> m_call;
    } refusals[] = {
        {"BulkFetch", [&] { table.BulkFetch(1, converters); }},
        {"AppendRow", [&] { table.AppendRow(); }},
        {"CreateIndex", [&] { table.CreateIndex(orvel_wstring(u"i"), columns, orvel_wstring(), false); }},
        {"DeleteRow", [&] { table.DeleteRow(); }},
        {"DropIndex", [&] { table.DropIndex(nullptr); }},
        {"OpenIndex", [&] { table.OpenIndex(nullptr); }},
        {"ResolveColumn", [&] { table.ResolveColumn(orvel_wstring(u"c"), columnNumber); }},
        {"WriteData", [&] { table.WriteData(0, nullptr, 0, false); }},
        {"GetBookmark", [&] { table.GetBookmark(&bookmark); }},
        {"GotoBookmark", [&] { table.GotoBookmark(&bookmark); }},
    };
    for (const auto& refusal : refusals)
    {
        try
        {
            refusal.m_call();
            ADD_FAILURE() << refusal.m_operation;
        }
        catch (const SEInvalidOperationException& error)
        {
            EXPECT_EQ(orvel_wstring::FromAscii(refusal.m_operation), error.GetMessageParameters().at(0));
        }
    }
    EXPECT_THROW(table.SetCursorType(1), DSI::DSIException);
    table.SetCursorType(DSI::CURSOR_TYPE_FORWARD_ONLY);
    // A table without indexes still returns a list object, with a count of 0, so it can be used
    // without a null check.
    EXPECT_EQ(0u, table.GetIndexMetadataList()->GetIndexCount());
    EXPECT_FALSE(table.IsBookmarkable());
    EXPECT_EQ(DSI::RESULT_TYPE_RESULT_SET, table.GetResultType());
}

TEST(DSIExtSimpleResultSetTest, TablesLiveAsLongAsTheirLastReference)
{
    Support::SharedPtr<DSIExtResultSet> first(new TestTable(TestTableDefinition{}));
    Support::SharedPtr<DSIExtResultSet> second = first;
    // The count belongs to the table and not to the pointers: 2 after the copy, back to 1 once the
    // first pointer lets go.
    EXPECT_EQ(2, first->GetRefCount());
    first = nullptr;
    EXPECT_EQ(1, second->GetRefCount());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
