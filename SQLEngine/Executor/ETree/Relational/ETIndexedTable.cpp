/*
 * Reads a table in the order given by a bookmark source instead of its own scan. The node owns the
 * source but only lends it to the shared table, so it withdraws it again on Close or destruction.
 * Opening touches the table's cursor alone; the first move opens the source and attaches it, and
 * the base class then does the actual row moves.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndexedTable.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETIndexedTable.cpp";
constexpr uint32_t CURSOR_TYPE_FORWARD_ONLY = 0;
constexpr int32_t DIRECTION_NEXT = 2;

} // namespace

ETIndexedTable::ETIndexedTable(Support::SharedPtr<DSIExtResultSet> table,
                               Support::AutoPtr<ETBookmarkSource> bookmarkSource, bool isOuterJoinOperand)
    : ETTable(std::move(table), isOuterJoinOperand), m_bookmarkSource(std::move(bookmarkSource))
{
    if (m_bookmarkSource.IsNull())
    {
        RaiseInvalidArgument("ETIndexedTable", SOURCE_UNIT, __LINE__);
    }
}

ETIndexedTable::~ETIndexedTable()
{
    // The table must not follow a source that is going away.
    if (m_isStarted)
    {
        GetTable()->SetBookmarkSource(nullptr);
    }
}

void ETIndexedTable::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndexedTable(this);
}

ETNode* ETIndexedTable::GetChild(uint64_t index)
{
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_bookmarkSource.Get();
}

Support::orvel_wstring ETIndexedTable::GetLogString() const
{
    return Support::orvel_wstring(u"ETIndexedTable");
}

void ETIndexedTable::Open(uint32_t cursorType)
{
    if (CURSOR_TYPE_FORWARD_ONLY != cursorType)
    {
        RaiseInvalidArgument("Open", SOURCE_UNIT, __LINE__);
    }
    ETTable::Open(CURSOR_TYPE_FORWARD_ONLY);
}

void ETIndexedTable::Close()
{
    // The table lets go of the source before the source is closed, so it never holds a closed one.
    // Clearing the started flag makes the first move after a new Open attach the source again.
    GetTable()->SetBookmarkSource(nullptr);
    m_bookmarkSource->Close();
    m_isStarted = false;
    SetHasRow(false);
    ETTable::Close();
}

void ETIndexedTable::AppendRow()
{
    RaiseInvalidOperation("AppendRow", SOURCE_UNIT, __LINE__);
}

bool ETIndexedTable::DoMove(const ETMoveRequest& request)
{
    if (DIRECTION_NEXT != request.m_direction)
    {
        RaiseInvalidArgument("DoMove", SOURCE_UNIT, __LINE__);
    }
    // The flag is set last: if opening the source throws, the table has not seen it and the next
    // move tries again.
    if (!m_isStarted)
    {
        m_bookmarkSource->Open();
        GetTable()->SetBookmarkSource(m_bookmarkSource.Get());
        m_isStarted = true;
    }
    return ETTable::DoMove(request);
}

} // namespace SQLEngine
} // namespace Orvel
