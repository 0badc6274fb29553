/*
 * Drives a forward-only cursor whose rows come from the derived class: Move and BulkFetch first
 * advance the row counter, then call MoveToNextRow or DoBulkFetch. Both use the same counter, and
 * closing the cursor resets it. The data-needed flags are separate from the cursor position and
 * survive a close.
 */
#include "DSI/Client/DSISimpleResultSet.h"

#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

void DSISimpleResultSet::CountRow()
{
    // The flag tells "before the first row" apart from "on row 0", as the counter is 0 in both
    // states.
    if (!m_rowStarted)
    {
        m_rowStarted = true;
        m_currentRow = 0;
    }
    else
    {
        ++m_currentRow;
    }
}

bool DSISimpleResultSet::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        throw DSIException(orvel_wstring(u"ResultSetTraverseDirNotSupported"),
                           {NumberConverter::ConvertInt32ToWString(direction)});
    }
    // Counting comes first, so MoveToNextRow already sees the new row number; the counter advances
    // even when no row is found.
    CountRow();
    return MoveToNextRow();
}

int64_t DSISimpleResultSet::BulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters)
{
    CountRow();
    const int64_t fetched = DoBulkFetch(rowCount, converters);
    if (fetched > 0)
    {
        // CountRow has already stepped onto the block's first row, so only the rest is added: a
        // first fetch of 10 rows gives 0 + 9 = 9, and the next one starts at 10.
        m_currentRow += fetched - 1;
    }
    return fetched;
}

int64_t DSISimpleResultSet::DoBulkFetch(int64_t, std::vector<IBlockColumnConverter*>&)
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

void DSISimpleResultSet::CloseCursor()
{
    m_rowStarted = false;
    m_currentRow = 0;
    DoCloseCursor();
}

void DSISimpleResultSet::SetDataNeeded(uint16_t column, bool needed)
{
    // The flags are sized when first needed, from the derived class's columns. A null column list
    // counts as 0 columns, so any number is then rejected.
    if (column >= m_dataNeeded.size())
    {
        IColumns* columns = GetSelectColumns();
        const uint16_t count = (nullptr == columns) ? 0 : columns->GetColumnCount();
        if (column >= count)
        {
            throw BadColumnException(orvel_wstring(u"InvalidColumnNum"),
                                     {NumberConverter::ConvertUInt32ToWString(column)});
        }
        m_dataNeeded.resize(count, 0);
    }
    m_dataNeeded[column] = needed ? 1 : 0;
}

bool DSISimpleResultSet::IsDataNeeded(uint16_t column)
{
    // A column that was never flagged, even one out of range, reads as not needed instead of
    // throwing.
    return (column < m_dataNeeded.size()) && (0 != m_dataNeeded[column]);
}

void DSISimpleResultSet::MarkCell(uint16_t)
{
    throw DSIException(orvel_wstring(u"CellmarkingNotSupported"));
}

int32_t DSISimpleResultSet::GetResultType()
{
    return RESULT_TYPE_RESULT_SET;
}

bool DSISimpleResultSet::IsOptionalFeatureSupported()
{
    return false;
}

void DSISimpleResultSet::SetCursorType(int32_t cursorType)
{
    if (CURSOR_TYPE_FORWARD_ONLY != cursorType)
    {
        throw DSIException(orvel_wstring(u"CursorTypeNotSupported"),
                           {NumberConverter::ConvertInt32ToWString(cursorType)});
    }
}

void DSISimpleResultSet::SetRowsetSize(uint64_t) {}

} // namespace DSI
} // namespace Orvel
