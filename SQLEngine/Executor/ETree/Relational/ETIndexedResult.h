#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETHashPartitions.h"
#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class DSIColumnMetadata;
}
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class ETValueExpr;

// The inner side of an indexed join: the operand's needed columns copied
// into an indexed temporary table keyed by key expressions evaluated on
// each operand row, and sought by key. The operand is read lazily by the
// first seek: for the equality and greater kinds each matching row is
// returned as soon as it is copied; once the operand is exhausted (complete)
// seeks go to the index and moves follow it in key order.
class ETIndexedResult : public ETUnaryRelationalExpr
{
public:
    // Takes the operand and its column descriptions. The behaviour provider
    // (may be null) supplies custom cell comparators. An outer-join operand
    // reads as NULL while it is not on a row.
    ETIndexedResult(Support::AutoPtr<ETRelationalExpr> operand, std::unique_ptr<DSI::IColumns> operandColumns,
                    DSIExtCustomBehaviorProvider* customBehavior, bool isOuterJoinOperand);
    ~ETIndexedResult() override;

    // The key: expressions over the operand's current row (not owned), the
    // key's types and the column metadata giving each key column's collation
    // (null: the default). Set once, before the first Open; the lists must
    // have one size.
    void SetKeyInfo(const std::vector<ETValueExpr*>& keyExprs,
                    const std::vector<const Support::SqlTypeMetadata*>& keyTypes,
                    const std::vector<const DSI::DSIColumnMetadata*>& keyColumnMetadata);

    // The first count key columns are only ever sought equal: past the
    // memory limit the index may keep their hash in place of their values
    // (ETIndexedTemporaryTable::CreateIndex). Set before Open.
    void SetHashedKeyCount(uint16_t count) noexcept { m_hashedKeyCount = count; }
    uint16_t GetHashedKeyCount() const noexcept { return m_hashedKeyCount; }
    // Rows of other keys may come between those a seek finds: the caller
    // tests each row until moves end.
    bool MayMatchesInterleave() const noexcept
    {
        return !m_table.IsNull() && m_table->IsIndexSpilledByHash();
    }

    // Positions on the first row for the key and seek kind
    // (ITemporaryIndex's modes); false when there is none. The key must stay
    // valid until the next seek. After an equality seek, moves end with the
    // rows of the sought key; after the other kinds they follow the index
    // to its end.
    bool Seek(const ETIndexKey& key, uint32_t kind);
    // The order of the current row's key against the key, over the key's
    // cells (a prefix); false when the index knows no current key.
    bool CompareCurrentKey(const ETIndexKey& key, int32_t& order) const;
    // Every operand row is in the table.
    bool IsComplete() const noexcept { return m_isComplete; }
    // The complete table's index (for loads ahead of seeks); null before.
    ITemporaryIndex* GetCompleteIndex() const noexcept
    {
        return (m_isComplete && !m_table.IsNull()) ? m_table->GetIndex() : nullptr;
    }
    // Partitions by hash, for an inner join that hashes its probes alike
    // (GetPartition): whether the rows may go into partitions (the keys are
    // the rows' columns, the leading ones only sought equal and hashed, no
    // long column, swapping allowed, the complete table not kept). Known once
    // open.
    bool CanPartition();
    // Before the first seek: reads the whole operand. Once its rows outgrow
    // memory (the table writes its first block) they go by the hash of their
    // leading key cells into partitions written once each
    // (ETHashPartitions); rows with a NULL there, which no equality finds,
    // are dropped. True then: seeks go to
    // the partition LoadPartition made current. False when the table holds
    // every row (complete). Checks the cancel flag (may be null) before each
    // row ("OperationCanceled").
    bool FillWhole(const std::atomic<bool>* cancelFlag);
    bool IsPartitioned() const noexcept { return nullptr != m_partitions; }
    uint32_t GetPartitionCount() const noexcept;
    // The partitions, null unless IsPartitioned.
    const ETHashPartitions* GetPartitions() const noexcept { return m_partitions.get(); }
    // The partition of a key whose leading cells match the table's key
    // types; false with a NULL among them (no equality finds it).
    bool GetPartition(const ETIndexKey& key, uint32_t& partition) const;
    // Partition p's rows become the complete table that seeks go to,
    // indexed where they are (the index in memory where it fits); the
    // partition loaded before gives its memory back.
    void LoadPartition(uint32_t partition, const std::atomic<bool>* cancelFlag);
    // Swap bytes the partitions wrote (0 without them).
    uint64_t GetPartitionBytesWritten() const;
    // The rows of the partition loaded last, in the order written (moves
    // by position leave the index's scan alone); null before.
    TemporaryTable* GetLoadedPartition() const noexcept
    {
        return (m_loadedPartition < 0) ? nullptr : m_table.Get();
    }
    // The table column holding an operand column; false for a column whose
    // data is not copied, or whose cells may reference long numbers.
    bool GetTableColumn(uint16_t column, uint16_t& tableColumn) const;
    // The current row's cell of a table column (GetTableColumn) read in
    // place: bytes null for NULL (an outer join's operand off its row too);
    // false where RetrieveData must read it (the operand's row is current,
    // or the table keeps the value beyond its cell).
    bool ReadCurrentValue(uint16_t tableColumn, const unsigned char*& bytes, uint32_t& length) const
    {
        if (m_isOuterJoinOperand && !m_isOnRow)
        {
            bytes = nullptr;
            return true;
        }
        return !m_isReadingOperand && !m_table.IsNull() && m_table->ReadCurrentValue(tableColumn, bytes, length);
    }
    // For an operand whose rows do not depend on the outer rows: once its
    // caches are retained (it is closed and opened again for every outer
    // row of a correlated sub-query), the first seek reads the whole
    // operand and the complete table is kept across Close, so the operand
    // is read once. Set before the first Open.
    void KeepCompleteTable() noexcept { m_isCompleteTableKept = true; }

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INDEXED_RESULT; }
    Support::orvel_wstring GetLogString() const override;
    // Keeps a table it still has; otherwise opens the operand and makes an
    // empty table with its index.
    void Open(uint32_t cursorType) override;
    void StartReading() override;
    // Drops the table, so that the next Open reads the operand again (a
    // complete table kept by KeepCompleteTable stays).
    void Close() override;
    // With KeepCompleteTable the mark stops here: the table is the cache,
    // and the operand is told that it is read once.
    void RetainCaches() override;
    bool IsOpen() const override { return !m_table.IsNull(); }
    // The complete table's rows (probes only read them); null before.
    RowBlockStore* GetMemoryDonor() override;
    void Reset() override;
    // Operand column numbers; the columns are those whose data is needed.
    DSI::IColumn* GetColumn(uint16_t column) override;
    DSI::IColumns* GetColumns() override { return m_columns.get(); }
    uint16_t GetColumnCount() override { return m_columnCount; }
    bool IsDataNeeded(uint16_t column) override { return 0 != m_columnMap.count(column); }
    int64_t GetRowCount() override { return m_table.IsNull() ? -1 : m_table->GetRowCount(); }
    bool IsBookmarkable() override { return false; }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    // The table's row number (8 bytes).
    uint32_t GetBookmarkSize() override { return 8; }
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    // An empty table over the needed columns, without an index.
    Support::AutoPtr<ETIndexedTemporaryTable>
    MakeEmptyTable(uint64_t blockSize = ETIndexedTemporaryTable::BLOCK_SIZE);
    // An empty table with its index.
    void MakeTable();
    // The table's index, over the rows it holds when isOverRows (keys that
    // are columns only: "InvalidOperation" otherwise).
    void MakeIndex(bool isOverRows);
    // Copies the operand's current row into the table, with its key.
    void CopyOperandRow();
    // Whether the table no longer fits in memory.
    bool HasOutgrownMemory() const;
    // Moves the table's rows into new partitions; the table is left empty.
    void StartPartitions(const std::atomic<bool>* cancelFlag);
    // The current row (of the table, or of the operand while it is read
    // directly) into its partition, from the source's cells; nothing for a
    // row with a NULL leading key cell; the index hashes its key.
    void PartitionRow(ITemporaryTable* source, const ETBPlusTreeIndex& hashing);
    // Copies operand rows until one matches the pending seek (kinds 3 to
    // 5) or the operand ends; at its end the table is complete and the
    // pending seek of kinds 0 to 2 is answered from the index.
    bool Fill();
    bool IsPendingMatch() const;
    // After a move of the complete table: whether an equality seek's rows
    // go on.
    bool IsInSoughtRun() const;
    bool SeekTable(const ETIndexKey& key, uint32_t kind);
    // Whether every key expression is a column of this node; columns then
    // holds each key's column of the table.
    bool AreKeysColumns(std::vector<uint16_t>& columns) const;
    // Key expression k's value at the table's row.
    Support::SqlData* RetrieveKeyValue(size_t keyPosition);
    bool IsTableKept() const noexcept { return m_isCompleteTableKept && IsRetainCachesMarked(); }

    std::unique_ptr<DSI::IColumns> m_operandColumns;
    std::unique_ptr<DSI::IColumns> m_columns;
    Support::AutoPtr<ETIndexedTemporaryTable> m_table;
    std::vector<uint16_t> m_neededColumns;
    std::vector<ETDataRequest> m_columnRequests;
    std::vector<ETDataRequest> m_keyRequests;
    std::vector<ETValueExpr*> m_keyExprs;
    std::vector<const Support::SqlTypeMetadata*> m_keyTypes;
    std::vector<const DSI::DSIColumnMetadata*> m_keyColumnMetadata;
    DSIExtCustomBehaviorProvider* m_customBehavior;
    ETIndexKeyComparator* m_keyComparator = nullptr;
    // The key and kind of the last seek (the caller's key).
    const ETIndexKey* m_soughtKey = nullptr;
    uint32_t m_seekKind = 0;
    // An equality seek of the complete table found rows: moves go through
    // that key's rows only.
    bool m_isInKeyRun = false;
    // Operand column to table column.
    std::map<uint16_t, uint16_t> m_columnMap;
    uint16_t m_columnCount;
    bool m_isExhausted = false;
    // After Reset: the next move starts from the first row in key order.
    bool m_isRewindPending = false;
    bool m_isOuterJoinOperand;
    bool m_isOnRow = true;
    bool m_isComplete = false;
    bool m_isCompleteTableKept = false;
    uint16_t m_hashedKeyCount = 0;
    // Past memory: the rows by the hash of their leading key cells, and the
    // partition loaded last.
    std::unique_ptr<ETHashPartitions> m_partitions;
    ETIndexKey m_partitionKey;
    int64_t m_loadedPartition = -1;
    // Columns read the operand's current row, not the table's.
    bool m_isReadingOperand = false;
};

} // namespace SQLEngine
} // namespace Orvel
