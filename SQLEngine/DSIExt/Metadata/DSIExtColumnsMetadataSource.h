#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace DSI {
class IColumn;
class IColumns;
} // namespace DSI

namespace SQLEngine {

class DSIExtSqlDataEngine;

// SQLColumns: the columns of every table the metadata helper names that
// passes the restrictions, read from the table opened through the data
// engine. A table that cannot be opened is left out without a diagnostic.
class DSIExtColumnsMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // SEInvalidArgumentException without a metadata helper or data engine.
    DSIExtColumnsMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                Support::AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                DSIExtSqlDataEngine* dataEngine);
    ~DSIExtColumnsMetadataSource() override;

    // Releases the open table.
    void CloseCursor() override;
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

    // DATA_TYPE, TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH and DECIMAL_DIGITS of
    // a column, as SQLColumns gives them (SQLSpecialColumns shares them).
    static bool WriteTypeCell(DSI::DSIMetadataColumnTag columnTag, DSI::IColumn* column, Support::SqlData* data,
                              int64_t offset, int64_t maxSize);

private:
    DSI::IColumn* GetCurrentColumn();

    Support::SharedPtr<DSIExtResultSet> m_table;
    DSI::IColumns* m_columns = nullptr;
    int32_t m_columnIndex = -1;
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Orvel
