#pragma once

#include "SQLEngine/Executor/TemporaryTable/TemporaryTableInfo.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
}
namespace SQLEngine {

class ETRelationalExpr;

// The description of a table filled from an execution node. Long-data
// columns are flagged; with a source, each row keeps a bookmark: of the
// source row when the source can be repositioned, else (or when caching is
// forced) of the row of a long-data cache that holds the whole values. Other
// text and binary columns are overflow columns (their declared length does
// not bound their values): a table with one keeps a cache, made when a value
// first needs it, whose rows the overflowing cells reference. Exact numeric
// columns reference numbers no record holds there the same way.
class ETTemporaryTableInfo : public TemporaryTableInfo
{
public:
    // The source (may be null) and the manager (null: the process's) are not
    // owned.
    ETTemporaryTableInfo(DSI::IColumns* columns, ETRelationalExpr* source, bool forceCache,
                         DSI::MemoryManager* memoryManager = nullptr);
    ~ETTemporaryTableInfo() override;

protected:
    LongDataCacheTable* MakeLongDataCache() override;

private:
    ETRelationalExpr* m_source;
    DSI::MemoryManager* m_memoryManager;
};

} // namespace SQLEngine
} // namespace Orvel
