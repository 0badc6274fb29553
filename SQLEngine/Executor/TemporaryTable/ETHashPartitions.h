#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class IColumns;
class MemoryManager;
} // namespace DSI
namespace SQLEngine {

class ETRelationalExpr;

// Rows split by the caller into partitions, each a temporary table written
// once, in order, and read back whole, one partition at a time: while rows
// are appended each table works with one block of its own, and once written
// (Seal) every table gives its blocks back, so that a partition read later
// has the memory to itself.
class ETHashPartitions
{
public:
    // Makes one partition's empty table: its blocks hold at least the
    // longest row.
    using TableMaker = std::function<Support::AutoPtr<ETTemporaryTable>()>;

    // The block size the partitions ask for.
    static constexpr uint64_t BLOCK_SIZE = 16384;

    // count tables made by the maker (null: plain tables over the columns,
    // not owned, with blocks of BLOCK_SIZE bytes); count 0: as many as the
    // limit affords blocks of the first table's size (GetCountFor).
    // "InvalidArgument" without columns or maker.
    ETHashPartitions(DSI::IColumns* columns, ETRelationalExpr* source, uint32_t count,
                     TableMaker maker = nullptr);
    ~ETHashPartitions();

    ETHashPartitions(const ETHashPartitions&) = delete;
    ETHashPartitions& operator=(const ETHashPartitions&) = delete;

    // The memory below the manager's threshold that tables holding theirs
    // (as indexes do) leave to the others.
    static uint64_t GetRoom(DSI::MemoryManager& manager);
    // The partitions that room affords: at most 64, at least 4, the tables'
    // working blocks a quarter of it between them.
    static uint32_t GetCountFor(DSI::MemoryManager& manager, uint64_t blockSize);
    // The partition of a 64-bit hash: its leading bits.
    uint32_t GetPartition(uint64_t hash) const noexcept
    {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(hash) * m_tables.size()) >> 64);
    }

    // Appends a row to partition p and answers its table for the row's
    // cells (ITemporaryTable::WriteData).
    ETTemporaryTable& AppendRow(uint32_t partition);
    // No more rows: every table's blocks go to the swap file and back to the
    // manager; the tables are read-only from then on.
    void Seal();
    // Partition p's table while the partitions hold it ("InvalidArgument"
    // otherwise).
    ETTemporaryTable& GetTable(uint32_t partition) const;
    // Partition p, sealed first, to be read from its first row.
    ETTemporaryTable& Open(uint32_t partition);
    // Gives partition p's blocks back once read (the swap file keeps it).
    void Release(uint32_t partition);
    // Partition p's table, sealed, to the caller until it puts it back
    // (Put); the partitions hold it no more meanwhile.
    Support::AutoPtr<ETTemporaryTable> Take(uint32_t partition);
    // Puts partition p's table back, its blocks given back.
    void Put(uint32_t partition, Support::AutoPtr<ETTemporaryTable> table);

    uint32_t GetCount() const noexcept { return static_cast<uint32_t>(m_tables.size()); }
    // The rows appended to partition p.
    uint64_t GetRowCount(uint32_t partition) const { return m_rowCounts.at(partition); }
    uint64_t GetSwapBytesWritten() const;
    uint64_t GetSwapBytesRead() const;

private:
    void AddTable();
    void GiveBlocksBack(ETTemporaryTable& table);

    TableMaker m_maker;

    std::vector<Support::AutoPtr<ETTemporaryTable>> m_tables;
    std::vector<uint64_t> m_rowCounts;
    bool m_isSealed = false;
};

} // namespace SQLEngine
} // namespace Orvel
