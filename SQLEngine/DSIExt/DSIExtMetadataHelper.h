#pragma once

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// A data store's enumerator of its tables and procedures, through which the
// engine's catalog sources learn what exists. A catalog or schema part is
// NULL when the data store has no catalogs or schemas.
class DSIExtMetadataHelper
{
public:
    virtual ~DSIExtMetadataHelper() = default;

    // The next procedure; false when there are no more.
    virtual bool GetNextProcedure(Support::orvel_wstring& catalogName, Support::orvel_wstring& schemaName,
                                  Support::orvel_wstring& procedureName) = 0;
    // The next table; false when there are no more.
    virtual bool GetNextTable(Support::orvel_wstring& catalogName, Support::orvel_wstring& schemaName,
                              Support::orvel_wstring& tableName) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
