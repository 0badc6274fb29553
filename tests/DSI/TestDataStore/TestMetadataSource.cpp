/*
 * Serves catalog cells from rows in memory: Move steps the cursor, and GetMetadata looks up the
 * current row's cell by its column tag.
 */
#include "tests/DSI/TestDataStore/TestMetadataSource.h"

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace DSI {
namespace Test {

bool TestMetadataSource::Move(int32_t direction, int64_t)
{
    return m_cursor.Move(direction, m_rows.size());
}

bool TestMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                                     int64_t maxSize)
{
    // Counted first, so a read that fails off a row is counted too.
    ++m_readCount;
    const TestMetadataRow& row = m_rows[m_cursor.GetRow(m_rows.size())];
    const auto found = row.find(columnTag);
    if ((row.end() == found) || found->second.m_isNull)
    {
        data->SetNull(true);
        return false;
    }
    if (found->second.m_isInteger)
    {
        return DSIMetadataCellValue::WriteInteger(found->second.m_integer, data);
    }
    // Only text uses offset and maxSize, so long values can be read in parts.
    return DSITypeUtilities::OutputWStringData(found->second.m_text, data, offset, maxSize);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
