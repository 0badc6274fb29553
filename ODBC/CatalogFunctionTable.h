#pragma once

#include <cstdint>
#include <vector>

#include "Support/TypedDataWrapper/Variant.h"

namespace Orvel {
namespace ODBC {

// The catalog functions as the dispatch layer names them. The three
// SQLTables special forms arise only from SQLTables' arguments.
enum CatalogFunctionId : int32_t
{
    CATALOG_TABLES = 0,
    CATALOG_TABLES_CATALOGS = 1,
    CATALOG_TABLES_SCHEMAS = 2,
    CATALOG_TABLES_TYPES = 3,
    CATALOG_TABLE_PRIVILEGES = 4,
    CATALOG_COLUMNS = 5,
    CATALOG_COLUMN_PRIVILEGES = 6,
    CATALOG_FOREIGN_KEYS = 7,
    CATALOG_PRIMARY_KEYS = 8,
    CATALOG_SPECIAL_COLUMNS = 9,
    CATALOG_STATISTICS = 10,
    CATALOG_PROCEDURES = 11,
    CATALOG_PROCEDURE_COLUMNS = 12,
    CATALOG_GET_TYPE_INFO = 13,
};

// The names of the catalog functions for log lines and the data store's
// metadata table of each.
class CatalogFunctionTable
{
public:
    static constexpr int32_t FUNCTION_COUNT = 14;

    // "Unknown" outside 0..13.
    static const char* GetName(int32_t catalogFunction);
    // Raises "MetadataTableIDNotFoundForCatalogFunctionId" outside 0..13.
    static int32_t GetMetadataTableId(int32_t catalogFunction);
    // SQLTables with the special argument forms (compared exactly; a null
    // argument is neither "%" nor empty) becomes the catalogs, schemas or
    // table types list; metadata ids keep the function.
    static int32_t RefineCatalogFunctionId(int32_t catalogFunction,
                                           const std::vector<Support::Variant>& arguments, bool isMetadataId);
};

} // namespace ODBC
} // namespace Orvel
