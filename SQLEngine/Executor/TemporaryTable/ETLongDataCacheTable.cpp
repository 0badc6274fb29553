/*
 * Copies long values from the current row of an execution node into the long-data cache, one chunk
 * at a time, using the base class's calls to start a value, write its pieces and finish it.
 */
#include "SQLEngine/Executor/TemporaryTable/ETLongDataCacheTable.h"

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

ETLongDataCacheTable::ETLongDataCacheTable(std::unique_ptr<DSI::IColumns> cacheColumns,
                                           const std::map<uint16_t, uint16_t>& columnMap,
                                           TemporaryTableInfo* info, ETRelationalExpr* source,
                                           ISwapAssistant* swapAssistant, DSI::MemoryManager* memoryManager)
    : LongDataCacheTable(std::move(cacheColumns), columnMap, info, swapAssistant, memoryManager), m_source(source)
{}

bool ETLongDataCacheTable::FetchSourceChunk(uint16_t sourceColumn, Support::SqlData* holder, int64_t offset,
                                            int64_t maxSize)
{
    ETDataRequest request;
    request.SetData(holder);
    request.SetOffset(offset);
    request.SetMaxSize(maxSize);
    return m_source->RetrieveData(sourceColumn, request);
}

// The source must stay on the same row until this returns, since each chunk is a separate request
// to it.
void ETLongDataCacheTable::StoreLongValue(uint16_t column, uint16_t sourceColumn, Support::SqlData* holder)
{
    GetCacheColumn(column);
    const int64_t start = StartValue();
    uint64_t total = 0;
    bool hasMore = true;
    while (hasMore)
    {
        // The bytes copied so far are the next offset: chunks of 10 read a 25-byte value at
        // offsets 0, 10 and 20.
        hasMore = FetchSourceChunk(sourceColumn, holder, static_cast<int64_t>(total), GetChunkSize());
        if (holder->IsNull())
        {
            break;
        }
        WritePiece(*holder);
        total += holder->GetLength();
        if (0 == holder->GetLength())
        {
            break; // a source that promises more but gives nothing would loop forever
        }
    }
    // Reached after a NULL or empty chunk too; if that was the first, total is 0 and start is
    // where the value would have begun.
    FinishValue(column, total, start);
}

} // namespace SQLEngine
} // namespace Orvel
