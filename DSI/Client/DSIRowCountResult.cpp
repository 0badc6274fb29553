/*
 * Answers the result interface for a statement without rows: the type and row count queries return
 * values, the column list is null, and cursor or data calls throw. Bulk fetch and cell marking
 * raise their own messages, while the other throwing calls share one helper.
 */
#include "DSI/Client/DSIRowCountResult.h"

#include "DSI/DSIException.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

void DSIRowCountResult::RaiseNotAResultSet()
{
    throw DSIException(orvel_wstring(u"CannotPerformCursorOrDataRetrievalOperationOnRowCountResult"));
}

int64_t DSIRowCountResult::BulkFetch(int64_t, std::vector<IBlockColumnConverter*>&)
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

void DSIRowCountResult::CloseCursor()
{
    // Closing throws as well, so a caller has to check the result type before treating this as a
    // cursor.
    RaiseNotAResultSet();
}

void DSIRowCountResult::SetDataNeeded(uint16_t, bool)
{
    RaiseNotAResultSet();
}

bool DSIRowCountResult::IsDataNeeded(uint16_t)
{
    // No return value is needed here, since the helper is declared [[noreturn]].
    RaiseNotAResultSet();
}

bool DSIRowCountResult::RetrieveData(uint16_t, SqlData*, int64_t, int64_t)
{
    RaiseNotAResultSet();
}

void DSIRowCountResult::MarkCell(uint16_t)
{
    throw DSIException(orvel_wstring(u"CellmarkingNotSupported"));
}

int32_t DSIRowCountResult::GetResultType()
{
    return RESULT_TYPE_ROW_COUNT;
}

bool DSIRowCountResult::HasRowCount()
{
    // Only -1 means no count; 0 is a real count and gives true.
    return -1 != m_rowCount;
}

int64_t DSIRowCountResult::GetRowCount()
{
    return m_rowCount;
}

IColumns* DSIRowCountResult::GetSelectColumns()
{
    return nullptr;
}

bool DSIRowCountResult::IsOptionalFeatureSupported()
{
    return false;
}

void DSIRowCountResult::SetCursorType(int32_t)
{
    RaiseNotAResultSet();
}

void DSIRowCountResult::SetRowsetSize(uint64_t)
{
    RaiseNotAResultSet();
}

bool DSIRowCountResult::Move(int32_t, int64_t)
{
    RaiseNotAResultSet();
}

void DSIRowCountResult::SetRowCount(int64_t rowCount)
{
    m_rowCount = rowCount;
}

} // namespace DSI
} // namespace Orvel
