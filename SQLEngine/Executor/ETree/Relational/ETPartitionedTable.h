#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"
#include "SQLEngine/Executor/TemporaryTable/ETHashPartitions.h"

namespace Orvel {
namespace SQLEngine {

class ETIndexedResult;
class TemporaryTable;

// The outer table of a join that may go by partitions: a plain table until
// the join starts partitions, then its rows (the needed columns) copied
// into them as the join assigns each, and read back a partition at a time.
// Close goes back to the plain table. When the inner side scans the same
// rows (a self-join) this table reads the inner side's partitions instead.
class ETPartitionedTable : public ETTable
{
public:
    explicit ETPartitionedTable(Support::SharedPtr<DSIExtResultSet> table);
    ~ETPartitionedTable() override;

    Support::orvel_wstring GetLogString() const override;
    void Close() override;
    // While partitions are read: back to the current partition's first row.
    void Reset() override;
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    bool SetPeek(uint64_t ahead) override;
    void CountRowsAhead(uint64_t& least, uint64_t& most) override;
    bool TellsAnswer() override { return (nullptr == m_readTable) && ETTable::TellsAnswer(); }
    bool IsAnswerIn() override { return (nullptr == m_readTable) && ETTable::IsAnswerIn(); }
    bool IsBookmarkable() override;
    uint32_t GetBookmarkSize() override;

    // Whether the rows can go into partitions (no needed column of long
    // data).
    bool CanPartition();
    // count partitions, empty.
    void StartPartitions(uint32_t count);
    // Copies the current row into partition p.
    void WriteRow(uint32_t partition);
    // In place of partitions of its own: the inner side's, whose operand
    // scans the rows this table scans, hashed as the join hashes this
    // table's probes; each read as the inner side loads it, nothing written.
    // False when a needed column is not one the inner side copies.
    bool ShareInnerPartitions(ETIndexedResult& inner);
    // From now on moves go through partition p's rows from its first; the
    // previous partition's blocks go back to the manager (shared: the inner
    // side loads p).
    void ReadPartition(uint32_t partition);
    bool IsPartitioned() const noexcept { return (nullptr != m_partitions) || (nullptr != m_sharedInner); }
    bool IsSharingInnerPartitions() const noexcept { return nullptr != m_sharedInner; }
    const ETHashPartitions* GetPartitions() const noexcept { return m_partitions.get(); }

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    std::unique_ptr<ColumnSubsetView> m_copiedColumns;
    std::vector<ETDataRequest> m_columnRequests;
    // Table column to partition column (shared: to the inner side's).
    std::map<uint16_t, uint16_t> m_columnMap;
    std::unique_ptr<ETHashPartitions> m_partitions;
    TemporaryTable* m_readTable = nullptr;
    // Shared partitions: the inner side, the row read of its loaded one, and
    // that row's cells, copied on the move (the inner side's seeks move the
    // same table), in the order of the column map.
    ETIndexedResult* m_sharedInner = nullptr;
    int64_t m_sharedRow = -1;
    std::vector<ETDataRequest> m_sharedCells;
    int64_t m_readPartition = -1;
    bool m_isRewound = true;
};

} // namespace SQLEngine
} // namespace Orvel
