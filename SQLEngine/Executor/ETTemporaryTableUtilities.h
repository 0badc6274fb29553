#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class IColumns;
class MemoryManager;
}
namespace SQLEngine {

class DSIExtDataEngineContext;
class ETRelationalExpr;

// A temporary table over the columns, filled from the source: rows in blocks
// of blockSize bytes, swapped through an assistant given the memory
// manager's strategy filter of swapParameter. Long data is kept in a cache of
// the table's own unless reuseSourceForLongData, and then only when the
// source cannot be repositioned. Rows hold their values by their real size,
// so only the row last appended may be written. The table reserves
// blockQuota blocks (an append and a read block unless told).
Support::AutoPtr<ETTemporaryTable> MakeTemporaryTable(DSI::IColumns* columns, ETRelationalExpr* source,
                                                      uint64_t blockSize, uint32_t swapParameter,
                                                      bool reuseSourceForLongData, uint64_t blockQuota = 2);

// The table of a sort over the source's columns: blocks of 64 KiB, swap
// parameter 256, long data in a cache of its own only when the source cannot
// be repositioned or a key is long data, comparators from the context's custom behaviour and NULLs
// placed by the connection's NULL collation (property 89). Without a context
// (trees built by hand) the built-in comparators and NULL collation 1 (low).
// The manager (not owned; null: the process's) grants its memory.
Support::AutoPtr<ETSortedTemporaryTable> MakeSortedTemporaryTable(const std::vector<ETSortColumn>& keys,
                                                                  DSI::IColumns* columns,
                                                                  ETRelationalExpr* source,
                                                                  const std::atomic<bool>* cancelFlag,
                                                                  DSIExtDataEngineContext* context,
                                                                  DSI::MemoryManager* manager = nullptr);

// The NULL collation of the context's connection (property 89), 1 (low)
// without a context.
uint32_t GetNullCollation(DSIExtDataEngineContext* context);

// A BINARY column of the length (owned by the caller).
DSI::IColumn* MakeBinaryColumn(uint32_t length);

// One request per column (the vector has the column count): the column's
// type with a holder of its own, at most 256 bytes at a time for long data,
// else the whole value. The holders of the columns a table to be filled
// carries take numbers no exact record holds (ITemporaryTable::CarriesLongNumbers).
void InitializeDataRequests(DSI::IColumns* columns, std::vector<ETDataRequest>& requests,
                            ITemporaryTable* filled = nullptr);

// Copies every remaining row of the open source into the table, checking the
// cancel flag before each row ("OperationCanceled"). Table column j is source
// column sourceColumns[j] when a list is given, else source column j.
void FillTemporaryTable(DSI::IColumns* columns, ETRelationalExpr* source, ITemporaryTable* table,
                        const std::atomic<bool>* cancelFlag, const std::vector<uint16_t>* sourceColumns = nullptr);

} // namespace SQLEngine
} // namespace Orvel
