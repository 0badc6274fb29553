#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// The catalog table a catalog call reads. The ODBC layer's catalog-function
// numbers 0 to 13 are the same values; 1 to 3 are the special forms of
// SQLTables and 14 lists schemas with their catalogs (no catalog function).
enum DSIMetadataTableID : int32_t
{
    METADATA_TABLES = 0,
    METADATA_CATALOGS_ONLY = 1,
    METADATA_SCHEMAS_ONLY = 2,
    METADATA_TABLE_TYPES_ONLY = 3,
    METADATA_TABLE_PRIVILEGES = 4,
    METADATA_COLUMNS = 5,
    METADATA_COLUMN_PRIVILEGES = 6,
    METADATA_FOREIGN_KEYS = 7,
    METADATA_PRIMARY_KEYS = 8,
    METADATA_SPECIAL_COLUMNS = 9,
    METADATA_STATISTICS = 10,
    METADATA_PROCEDURES = 11,
    METADATA_PROCEDURE_COLUMNS = 12,
    METADATA_TYPE_INFO = 13,
    METADATA_CATALOG_SCHEMAS_ONLY = 14,
};

// Whether an id names one of the tables above; negative ids do not.
inline bool IsValidMetadataTableID(int32_t tableId)
{
    return static_cast<uint32_t>(tableId) <= static_cast<uint32_t>(METADATA_CATALOG_SCHEMAS_ONLY);
}

} // namespace DSI
} // namespace Orvel
