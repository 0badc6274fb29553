/*
 * Steps forward one row at a time over a row count that the caller passes in on each call, so the
 * cursor itself holds no link to the rows.
 */
#include "DSI/Client/DSIMetadataRowCursor.h"

#include "DSI/DSIException.h"
#include "DSI/IResult.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

bool DSIMetadataRowCursor::Move(int32_t direction, size_t rowCount)
{
    if (DIRECTION_NEXT != direction)
    {
        throw DSIException(orvel_wstring(u"ResultSetTraverseDirNotSupported"),
                           {NumberConverter::ConvertInt32ToWString(direction)});
    }
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_row = 0;
    }
    else if (m_row < rowCount)
    {
        // With 2 rows, successive moves give row 0, row 1, then position 2 and false; the check
        // above keeps later moves at 2.
        ++m_row;
    }
    return m_row < rowCount;
}

size_t DSIMetadataRowCursor::GetRow(size_t rowCount) const
{
    if (!IsOnRow(rowCount))
    {
        throw DSIException(orvel_wstring(u"MetadataSourceNoCurrentRow"));
    }
    return m_row;
}

} // namespace DSI
} // namespace Orvel
