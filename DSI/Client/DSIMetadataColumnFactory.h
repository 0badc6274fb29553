#pragma once

#include <cstdint>

#include "DSI/Client/DSIMetadataColumn.h"
#include "DSI/Client/DSIMetadataColumnTag.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace DSI {

class IStatement;

// Builds the result columns of the catalog tables: one column per tag, and
// the ordered column set of each table, in the ODBC 3 names or in the OLE DB
// schema-rowset names.
class DSIMetadataColumnFactory
{
public:
    // The column of a tag, named for the table and naming mode; identifier
    // columns take their length from the statement's connection. Throws
    // DSIException "InvalidColumnTag" for a tag without a column.
    static Support::AutoPtr<DSIMetadataColumn> MakeColumn(IStatement* statement, int32_t tableId, int32_t tag,
                                                          int32_t columnKind, bool oleDbNames);

    // Appends the columns of a table in result order. Throws DSIException
    // "InvalidMetadataTableID" for an id outside 0 to 14 before making any
    // column; columns appended before a later failure stay in the vector.
    static void MakeColumns(IStatement* statement, int32_t tableId, bool oleDbNames,
                            Support::AutoVector<DSIMetadataColumn>& columns);

    // The column (tag) of the catalog table is one ODBC defines as never
    // NULL: it is described so, and a missing value reads as its default.
    static bool IsNeverNull(int32_t tableId, int32_t tag);

    // A connection's maximum name length (property key); 0 means 1024.
    static uint16_t GetMaxNameLength(IStatement* statement, int32_t propertyKey);
};

} // namespace DSI
} // namespace Orvel
