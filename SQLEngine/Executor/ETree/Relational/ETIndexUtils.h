#pragma once

#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class IColumns;
}
namespace SQLEngine {

class ETRelationalExpr;

// What the indexed joins need of the temporary tables and of the join
// condition.
class ETIndexUtils
{
public:
    // An indexed temporary table over the columns, filled from the source;
    // long data is read again from the source when reuseSourceForLongData
    // and the source can be repositioned, else kept in a cache of the
    // table's own.
    static Support::AutoPtr<ETIndexedTemporaryTable> MakeIndexedTemporaryTable(DSI::IColumns* columns,
                                                                             ETRelationalExpr* source,
                                                                             bool reuseSourceForLongData);
};

} // namespace SQLEngine
} // namespace Orvel
