/*
 * Serves a fixed list of 32-bit row numbers as bookmarks and counts the calls made on it, so that
 * a test can check how a reader drives its source. The position starts before the first entry;
 * opening, closing and resetting put it back there, and a move must come before a bookmark is
 * read.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/ETBookmarkSource.h"
#include "tests/SQLEngine/Executor/ETree/Relational/FakeIndexedTable.h"

namespace Orvel {
namespace SQLEngine {
namespace IndexTest {

// The row-number bookmarks of a list, in list order. Reset reports
// m_isChanged; moves, resets and opens are counted.
class ListBookmarkSource : public ETBookmarkSource
{
public:
    // The base is constructed before m_ownComparator, so the pointer it receives may be stored but
    // not used yet. isSorted is only reported: the list is neither sorted nor checked.
    explicit ListBookmarkSource(std::vector<uint32_t> bookmarks, bool isSorted = false, uint16_t size = 4)
        : ETBookmarkSource(&m_ownComparator), m_ownComparator(size), m_bookmarks(std::move(bookmarks)),
          m_isSorted(isSorted)
    {}

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_INDEX_BOOKMARK_SOURCE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override
    {
        RaiseInvalidArgument("GetChild", "ListBookmarkSource.h", __LINE__);
    }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"List"); }

    void Open() override
    {
        ++m_opens;
        m_position = -1;
    }
    void Close() override
    {
        ++m_closes;
        m_position = -1;
    }
    bool IsSorted() override { return m_isSorted; }
    bool IsUnique() override { return false; }
    bool MoveToNextBookmark() override
    {
        ++m_moves;
        // Stops one past the last entry, so further moves keep returning false.
        if (m_position < static_cast<int64_t>(m_bookmarks.size()))
        {
            ++m_position;
        }
        return m_position < static_cast<int64_t>(m_bookmarks.size());
    }
    bool Reset() override
    {
        ++m_resets;
        m_position = -1;
        return m_isChanged;
    }

    // Every bookmark a source yields from its current place.
    static std::vector<uint32_t> Drain(DSIExtBookmarkSource& source)
    {
        std::vector<uint32_t> bookmarks;
        while (source.MoveToNextBookmark())
        {
            uint32_t bookmark = 0;
            // Copied because the bytes need not be aligned; the source's bookmarks must have at
            // least four bytes.
            std::memcpy(&bookmark, source.GetBookmark(), sizeof(bookmark));
            bookmarks.push_back(bookmark);
        }
        return bookmarks;
    }

    RowNumberComparator m_ownComparator;
    std::vector<uint32_t> m_bookmarks;
    bool m_isSorted;
    bool m_isChanged = false;
    int m_opens = 0;
    int m_closes = 0;
    int m_moves = 0;
    int m_resets = 0;

protected:
    const unsigned char* GetCurrentBookmark() override
    {
        // Null before the first move and past the end; otherwise it points into m_bookmarks and
        // holds until that vector changes.
        return ((m_position < 0) || (m_position >= static_cast<int64_t>(m_bookmarks.size())))
                   ? nullptr
                   : reinterpret_cast<const unsigned char*>(&m_bookmarks[static_cast<size_t>(m_position)]);
    }

private:
    int64_t m_position = -1;
};

} // namespace IndexTest
} // namespace SQLEngine
} // namespace Orvel
