/*
 * Lets a table without bookmarks of its own be read repeatedly by putting a private copy between
 * the caller and the source. DoMove tries the copy first and turns to ReadSource, which appends
 * the next source row, when the copy has no further row; m_isSourceExhausted then marks the copy
 * complete. RetrieveData and the bookmark methods work on the copy's row numbered m_currentRow.
 * With m_isCaching false these methods pass to ETTable. The copy is set up in the constructor or
 * by Open with a cursor type, and the needed columns are settled at that moment.
 */
#include "SQLEngine/Executor/ETree/Relational/ETCachedTable.h"

#include <cstring>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETCachedTable.cpp";
constexpr uint64_t BLOCK_SIZE = 2097152;
// Read again from its start for each outer row: resident while the memory
// manager allows (no limit by block count), swapped out beyond.
constexpr uint32_t SWAP_PARAMETER = 0;

} // namespace

// The base method is called by its qualified name because this class's own GetBookmarkSize reports
// 8 while caching, which would hide whether the table itself has bookmarks.
ETCachedTable::ETCachedTable(Support::SharedPtr<DSIExtResultSet> table, bool isOuterJoinOperand)
    : ETTable(std::move(table), isOuterJoinOperand), m_isCaching(0 == ETTable::GetBookmarkSize())
{
    if (m_isCaching)
    {
        SetUpCache();
    }
}

ETCachedTable::~ETCachedTable() {}

void ETCachedTable::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitCachedTable(this);
}

Support::orvel_wstring ETCachedTable::GetLogString() const
{
    return m_isCaching ? Support::orvel_wstring(u"Cached ") + ETTable::GetLogString()
                       : ETTable::GetLogString();
}

void ETCachedTable::SetUpCache()
{
    DSI::IColumns* columns = GetColumns();
    std::vector<uint16_t> cached;
    const uint16_t count = columns->GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        if (IsDataNeeded(i))
        {
            // Cache columns are numbered densely in table order: if only table columns 1 and 4 are
            // needed, the map holds 1 to 0 and 4 to 1.
            m_columnMap[i] = static_cast<uint16_t>(cached.size());
            cached.push_back(i);
        }
    }
    m_cachedColumns.reset(new ColumnSubsetView(cached, columns));
    if (cached.empty())
    {
        // Nothing is stored in this mode and m_cacheTable stays null, so moves and bookmarks must
        // test m_isCountOnly before they touch it.
        m_isCountOnly = true;
        return;
    }
    // Long values are read through a second node over the same table while
    // the row being copied is current. It is no outer-join operand: it must
    // read the row's values, never the NULL-extended side.
    m_longDataSource.reset(new ETTable(GetSharedTable(), false));
    m_cacheTable =
        MakeTemporaryTable(m_cachedColumns.get(), m_longDataSource.get(), BLOCK_SIZE, SWAP_PARAMETER, false);
    m_columnRequests = std::vector<ETDataRequest>(cached.size());
    InitializeDataRequests(m_cachedColumns.get(), m_columnRequests, m_cacheTable.Get());
    for (const auto& mapped : m_columnMap)
    {
        // The long-value source knows table columns, not cache columns, so each long column needs
        // the way back: cache column 1 to table column 4 in the case above.
        if (columns->GetColumn(mapped.first)->GetMetadata()->m_isLong)
        {
            m_cacheTable->SetColumnMapping(mapped.second, mapped.first);
        }
    }
}

void ETCachedTable::DiscardCache()
{
    // The temporary table was built on raw pointers to the long-value source and the column view,
    // so it goes before them.
    m_cacheTable.Reset();
    m_longDataSource.reset();
    m_cachedColumns.reset();
    m_columnRequests.clear();
    m_columnMap.clear();
    m_cachedRowCount = 0;
    m_isSourceExhausted = false;
    m_isCountOnly = false;
}

// This overload opens no cursor; it is the notice that the rows are read once, which makes a copy
// wasted work unless the caches are retained.
void ETCachedTable::Open()
{
    if (m_isCaching && !IsRetainCachesMarked())
    {
        m_isCaching = false;
        DiscardCache();
    }
}

void ETCachedTable::Open(uint32_t cursorType)
{
    const bool wasOpen = IsOpen();
    SetOpen(true);
    // Caching can be on without a copy, after a Close that discarded it or after RetainCaches.
    // m_cachedColumns shows this reliably, being set in count-only mode too.
    if (m_isCaching && !m_cachedColumns)
    {
        SetUpCache();
    }
    // A complete copy no longer needs the source, and a node that was already open keeps the
    // cursor it has.
    if (!m_isSourceExhausted && !wasOpen)
    {
        GetTable()->SetCursorType(static_cast<int32_t>(cursorType));
    }
}

void ETCachedTable::StartReading()
{
    if (!m_isSourceExhausted)
    {
        ETTable::StartReading();
    }
}

void ETCachedTable::Close()
{
    m_currentRow = -1;
    SetOpen(false);
    // A retained copy that is still partial skips this: the cursor stays open at its place, so
    // that later moves can fetch the rows not copied yet.
    if (!m_isCaching || m_isSourceExhausted)
    {
        GetTable()->CloseCursor();
    }
    if (m_isCaching && !IsRetainCachesMarked())
    {
        // The first reading is forgotten: the next Open reads the source
        // from its start.
        DiscardCache();
        GetTable()->CloseCursor();
    }
}

void ETCachedTable::Reset()
{
    if (!m_isCaching)
    {
        ETTable::Reset();
        return;
    }
    // Only the position goes back; the copy and the source cursor stay as they are. Row -1 makes
    // the next DoMove start with the copy's first row.
    SetHasRow(false);
    m_currentRow = -1;
}

void ETCachedTable::RetainCaches()
{
    ETTable::RetainCaches();
    // Caching may begin only while the node is closed, since a copy started in mid-reading would
    // lack the rows already passed.
    if (!m_isCaching && !IsOpen() && (0 == ETTable::GetBookmarkSize()))
    {
        // Set up at the next Open.
        m_isCaching = true;
    }
}

bool ETCachedTable::IsBookmarkable()
{
    return m_isCaching || ETTable::IsBookmarkable();
}

bool ETCachedTable::DoMove(const ETMoveRequest& request)
{
    // Say three rows are copied and a Reset follows: moves to rows 0, 1 and 2 come from the copy,
    // the move to row 3 finds nothing there, and ReadSource appends it. The number is also the
    // bookmark, so it advances before any branch.
    ++m_currentRow;
    if (!m_isCaching)
    {
        return ETTable::DoMove(request);
    }
    if (m_isCountOnly)
    {
        if (m_currentRow < m_cachedRowCount)
        {
            return true;
        }
        return !m_isSourceExhausted && ReadSource(request);
    }
    const bool moved = (0 == m_currentRow) ? m_cacheTable->Move(TemporaryTable::DIRECTION_FIRST, 0)
                                           : m_cacheTable->Move(TemporaryTable::DIRECTION_NEXT, 0);
    if (moved)
    {
        SetHasRow(true);
        return true;
    }
    if (m_isSourceExhausted)
    {
        SetHasRow(false);
        return false;
    }
    return ReadSource(request);
}

bool ETCachedTable::ReadSource(const ETMoveRequest& request)
{
    if (!ETTable::DoMove(request))
    {
        // From here on no move reaches the source, so what served only the copying is let go.
        m_isSourceExhausted = true;
        m_longDataSource.reset();
        m_columnRequests.clear();
        if (!m_cacheTable.IsNull())
        {
            // Replays only read the copy: a block read back from swap is
            // dropped again, not written.
            m_cacheTable->GetStore().SetReadOnly(true);
        }
        return false;
    }
    ++m_cachedRowCount;
    if (m_isCountOnly)
    {
        return true;
    }
    // The row must exist before its cells are written below.
    m_cacheTable->AppendRow(true);
    for (const auto& mapped : m_columnMap)
    {
        ETDataRequest& columnRequest = m_columnRequests[mapped.second];
        // The request is reused for every row, so a NULL left by the row before is cleared first.
        columnRequest.GetData()->SetNull(false);
        // The base version reads the source; this class's own override would read the copy being
        // written.
        ETTable::RetrieveData(mapped.first, columnRequest);
        m_cacheTable->WriteData(mapped.second, columnRequest.GetData(), 0);
    }
    return true;
}

RowBlockStore* ETCachedTable::GetMemoryDonor()
{
    // Until the source is exhausted the store still takes new rows, and in count-only mode there
    // is none to offer.
    if (!m_isCaching || !m_isSourceExhausted || m_cacheTable.IsNull())
    {
        return nullptr;
    }
    return &m_cacheTable->GetStore();
}

bool ETCachedTable::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (ReadsNullExtended(column, request))
    {
        return false;
    }
    if (!m_isCaching)
    {
        return ETTable::RetrieveData(column, request);
    }
    const auto mapped = m_columnMap.find(column);
    // In count-only mode the map is empty, so asking for any column ends here.
    if (m_columnMap.end() == mapped)
    {
        // Only needed columns are copied.
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return m_cacheTable->RetrieveData(mapped->second, request.GetData(), request.GetOffset(),
                                      request.GetMaxSize());
}

uint32_t ETCachedTable::GetBookmarkSize()
{
    return m_isCaching ? sizeof(int64_t) : ETTable::GetBookmarkSize();
}

void ETCachedTable::GetBookmark(unsigned char* bookmark)
{
    if (!m_isCaching)
    {
        ETTable::GetBookmark(bookmark);
        return;
    }
    std::memcpy(bookmark, &m_currentRow, sizeof(m_currentRow));
}

bool ETCachedTable::GotoBookmark(const unsigned char* bookmark)
{
    if (!m_isCaching)
    {
        return ETTable::GotoBookmark(bookmark);
    }
    // Taking over the number makes later moves go on from the bookmarked row: after bookmark 5 the
    // next DoMove reaches row 6.
    std::memcpy(&m_currentRow, bookmark, sizeof(m_currentRow));
    if (m_isCountOnly)
    {
        return true;
    }
    return m_cacheTable->Move(TemporaryTable::DIRECTION_ABSOLUTE, m_currentRow);
}

} // namespace SQLEngine
} // namespace Orvel
