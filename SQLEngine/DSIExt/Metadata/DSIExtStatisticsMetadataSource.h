#pragma once

#include <cstdint>

#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtIndexMetadata;
class DSIExtSqlDataEngine;

// SQLStatistics over the one table the call names, opened through the data
// engine: first the table-statistics row when the table knows its row count,
// then one row per key column of each index in the table's index list (only
// the unique indexes when the call asks for those).
class DSIExtStatisticsMetadataSource : public DSI::DSIMetadataSource
{
public:
    // Opens the table (absent name parts are NULL); its errors propagate, and
    // a uniqueness argument that is not a number raises the number
    // conversion error. SEInvalidArgumentException without a data engine.
    DSIExtStatisticsMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                   DSIExtSqlDataEngine* dataEngine);
    ~DSIExtStatisticsMetadataSource() override;

    // Forgets the current index and releases the table.
    void CloseCursor() override;
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

private:
    // The current index's key column; null on the table row.
    DSIExtIndexColumn* GetKeyColumn() const;

    Support::SharedPtr<DSIExtResultSet> m_table;
    int32_t m_keyPosition = -1;
    // The index descriptions already taken.
    uint32_t m_indexPosition = 0;
    // Owned by the table's index list; null on the table row.
    DSIExtIndexMetadata* m_index = nullptr;
    bool m_isUniqueOnly = false;
    bool m_isTableRowDone = false;
};

} // namespace SQLEngine
} // namespace Orvel
