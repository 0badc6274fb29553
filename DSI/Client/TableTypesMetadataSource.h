#pragma once

#include <cstddef>
#include <vector>

#include "DSI/Client/DSIMetadataRowCursor.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// The rows of the table-types catalog: "TABLE", "SYSTEM TABLE" and "VIEW".
// The restrictions are not consulted; the metadata result's filters select.
class TableTypesMetadataSource : public DSIMetadataSource
{
public:
    explicit TableTypesMetadataSource(const DSIMetadataRestrictions& restrictions);

    void CloseCursor() override { m_cursor.Reset(); }
    // Only the table-type tag; any other throws BadColumnException
    // "InvalidColumnNum", and a read off a row throws DSIException
    // "MetadataSourceNoCurrentRow".
    bool GetMetadata(DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    // Only the next row; any other direction throws DSIException
    // "ResultSetTraverseDirNotSupported". Past the last row it keeps
    // answering false.
    bool Move(int32_t direction, int64_t offset) override;

private:
    std::vector<Support::orvel_wstring> m_tableTypes;
    DSIMetadataRowCursor m_cursor;
};

} // namespace DSI
} // namespace Orvel
