/*
 * Adapts a data-store result set to the executor's relation interface. The node itself keeps only
 * whether it is open, whether it stands on a row, and how many rows ahead reads look. Moves set
 * the row state, and RetrieveData follows it: NULL for an outer-join operand without a row, then a
 * peeked row, then the current one.
 */
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"

#include "DSI/IBookmarkable.h"
#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETTable.cpp";

// Null when the result set does not implement IBookmarkable; each caller handles that case itself.
DSI::IBookmarkable* BookmarksOf(DSIExtResultSet* table)
{
    return dynamic_cast<DSI::IBookmarkable*>(table);
}

} // namespace

ETTable::ETTable(Support::SharedPtr<DSIExtResultSet> table, bool isOuterJoinOperand)
    : m_table(std::move(table)), m_isOuterJoinOperand(isOuterJoinOperand)
{
    if (m_table.IsNull())
    {
        RaiseInvalidArgument("ETTable", SOURCE_UNIT, __LINE__);
    }
}

void ETTable::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitTable(this);
}

ETNode* ETTable::GetChild(uint64_t /*index*/)
{
    RaiseInvalidOperation("GetChild", SOURCE_UNIT, __LINE__);
}

Support::orvel_wstring ETTable::GetLogString() const
{
    Support::orvel_wstring catalog, schema, table;
    m_table->GetCatalogName(catalog);
    m_table->GetSchemaName(schema);
    m_table->GetTableName(table);
    return Support::orvel_wstring(u"ETTable: ") + catalog + Support::orvel_wstring(u".") + schema +
           Support::orvel_wstring(u".") + table;
}

void ETTable::Open(uint32_t cursorType)
{
    m_table->SetCursorType(static_cast<int32_t>(cursorType));
    m_isOpen = true;
}

void ETTable::StartReading()
{
    // Before Open the cursor type has not been passed on, so the call is ignored.
    if (m_isOpen)
    {
        m_table->StartReading();
    }
}

void ETTable::Close()
{
    m_table->CloseCursor();
    m_isOpen = false;
}

void ETTable::Reset()
{
    m_table->Reset();
    // Until the next move, an outer-join operand reads NULL and SetPeek refuses any distance but
    // 0.
    m_hasRow = false;
    m_peekAhead = 0;
}

DSI::IColumn* ETTable::GetColumn(uint16_t column)
{
    return m_table->GetSelectColumns()->GetColumn(column);
}

uint16_t ETTable::GetColumnCount()
{
    return m_table->GetSelectColumns()->GetColumnCount();
}

bool ETTable::DoMove(const ETMoveRequest& request)
{
    // The distance counts from the current row: a peek of 2 set on row 10 means row 12, but would
    // mean row 13 after a step to row 11.
    m_peekAhead = 0;
    m_hasRow = m_table->Move(request.m_direction, request.m_offset);
    return m_hasRow;
}

bool ETTable::ReadsNullExtended(uint16_t column, ETDataRequest& request)
{
    if (!m_isOuterJoinOperand || m_hasRow)
    {
        return false;
    }
    // The table is not asked on this path, so a bad column number has to be caught here.
    if (column >= GetColumnCount())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    request.GetData()->SetNull(true);
    return true;
}

bool ETTable::RetrieveData(uint16_t column, ETDataRequest& request)
{
    // The NULL rule comes first, because without a current row there is nothing to read or to peek
    // from.
    if (ReadsNullExtended(column, request))
    {
        return false;
    }
    if (0 != m_peekAhead)
    {
        return m_table->PeekData(m_peekAhead, column, request.GetData(), request.GetOffset(), request.GetMaxSize());
    }
    return m_table->RetrieveData(column, request.GetData(), request.GetOffset(), request.GetMaxSize());
}

bool ETTable::SetPeek(uint64_t ahead)
{
    // A distance of 0 is accepted even without a row and returns reads to the current one. A
    // refused distance leaves the earlier one in force.
    if ((0 != ahead) && (!m_hasRow || !m_table->CanPeek(ahead)))
    {
        return false;
    }
    m_peekAhead = ahead;
    return true;
}

void ETTable::CountRowsAhead(uint64_t& least, uint64_t& most)
{
    bool isAll = false;
    // With 40 rows at hand, least is 40, and most is 40 if they are all that remain, else
    // UINT64_MAX. Without a current row the table is not asked, isAll stays false, and the bounds
    // are 0 and UINT64_MAX.
    least = m_hasRow ? m_table->CountRowsAtHand(isAll) : 0;
    most = isAll ? least : UINT64_MAX;
}

uint32_t ETTable::GetBookmarkSize()
{
    DSI::IBookmarkable* bookmarks = BookmarksOf(m_table.Get());
    return (nullptr == bookmarks) ? 0 : bookmarks->GetBookmarkSize();
}

void ETTable::GetBookmark(unsigned char* bookmark)
{
    DSI::IBookmarkable* bookmarks = BookmarksOf(m_table.Get());
    // Raises here, whereas GetBookmarkSize answers 0 for the same table.
    if (nullptr == bookmarks)
    {
        RaiseInvalidOperation("GetBookmark", SOURCE_UNIT, __LINE__);
    }
    bookmarks->GetBookmark(bookmark);
}

bool ETTable::GotoBookmark(const unsigned char* bookmark)
{
    DSI::IBookmarkable* bookmarks = BookmarksOf(m_table.Get());
    if (nullptr == bookmarks)
    {
        RaiseInvalidOperation("GotoBookmark", SOURCE_UNIT, __LINE__);
    }
    return bookmarks->GotoBookmark(bookmark);
}

} // namespace SQLEngine
} // namespace Orvel
