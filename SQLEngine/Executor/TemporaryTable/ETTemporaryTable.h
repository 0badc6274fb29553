#pragma once

#include <cstdint>
#include <map>

#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTableInfo.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

namespace Orvel {
namespace SQLEngine {

class ETRelationalExpr;

// A temporary table filled from an execution node (its source), through
// which long values are read again by bookmark, or kept in the info's
// long-data cache when the source cannot be repositioned.
class ETTemporaryTable : public TemporaryTable
{
public:
    // Takes the info and the assistant; the source (may be null) and the
    // manager (null: the process's) are not owned.
    ETTemporaryTable(ETTemporaryTableInfo* info, ETRelationalExpr* source, uint64_t blockSize, uint64_t blockQuota,
                     ISwapAssistant* swapAssistant, DSI::MemoryManager* memoryManager = nullptr,
                     bool isPacked = false);
    ~ETTemporaryTable() override;

    // Reads the long value again from the source row of the row's bookmark.
    bool RetrieveLongData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // Keeps the row's bookmark (once per row) and, with a cache, copies the
    // whole value from the source when the write starts at offset 0.
    void WriteLongData(uint16_t column, uint16_t sourceColumn, Support::SqlData* data, int64_t offset) override;

    // Table column j is source column s; unmapped columns have the same
    // index in the source.
    void SetColumnMapping(uint16_t tableColumn, uint16_t sourceColumn) { m_columnMap[tableColumn] = sourceColumn; }
    ETRelationalExpr* GetSource() const noexcept { return m_source; }

private:
    uint16_t MapColumn(uint16_t column, uint16_t otherwise) const;

    ETRelationalExpr* m_source;
    std::map<uint16_t, uint16_t> m_columnMap;
};

} // namespace SQLEngine
} // namespace Orvel
