#pragma once

#include "SQLEngine/Executor/TemporaryTable/LongDataCacheTable.h"

namespace Orvel {
namespace SQLEngine {

class ETRelationalExpr;

// The long-data cache of a table filled from an execution node: values are
// fetched from that node's current row.
class ETLongDataCacheTable : public LongDataCacheTable
{
public:
    // The source is not owned.
    ETLongDataCacheTable(std::unique_ptr<DSI::IColumns> cacheColumns, const std::map<uint16_t, uint16_t>& columnMap,
                         TemporaryTableInfo* info, ETRelationalExpr* source, ISwapAssistant* swapAssistant,
                         DSI::MemoryManager* memoryManager = nullptr);

    // Copies the whole value of source column s from the source's current row
    // into the cache file, in chunks read into holder, and records it in the
    // current cache row for owning-table column j.
    void StoreLongValue(uint16_t column, uint16_t sourceColumn, Support::SqlData* holder);
    // One request to the source; true when more data remains.
    bool FetchSourceChunk(uint16_t sourceColumn, Support::SqlData* holder, int64_t offset, int64_t maxSize);

private:
    ETRelationalExpr* m_source;
};

} // namespace SQLEngine
} // namespace Orvel
