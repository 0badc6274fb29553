#pragma once

#include <cstdint>

#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtIndexMetadata;
class DSIExtSqlDataEngine;

// SQLPrimaryKeys over the one table the call names, opened through the data
// engine: the columns of the table's first index that reports itself as the
// primary key, in key order. No table name, no such table or no primary key:
// no rows.
class DSIExtPrimaryKeysMetadataSource : public DSI::DSIMetadataSource
{
public:
    // Opens the table; its errors propagate. SEInvalidArgumentException
    // without a data engine.
    DSIExtPrimaryKeysMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                    DSIExtSqlDataEngine* dataEngine);
    ~DSIExtPrimaryKeysMetadataSource() override;

    // Forgets the primary key and releases the table.
    void CloseCursor() override;
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

private:
    Support::SharedPtr<DSIExtResultSet> m_table;
    Support::orvel_wstring m_columnName;
    int32_t m_keyPosition = -1;
    // Owned by the table's index list.
    DSIExtIndexMetadata* m_primaryKey = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
