#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DSI/ICollation.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class ETBPlusTreeIndex;

// One side of an indexed join: rows packed (values by their real size), with
// a B+ tree from each row's key to its row numbers. Probes seek the index and
// then move through the matching rows in key order. Probes land on any row,
// so the rows stay resident while the memory manager allows: the assistant
// should bound them by memory rather than by a count of blocks. A spilled
// index, which every probe searches, stays in memory before the rows.
class ETIndexedTemporaryTable : public ETTemporaryTable
{
public:
    static constexpr uint64_t BLOCK_SIZE = 32768;

    // Takes the info and the assistant; the source and the manager (null:
    // the process's) are not owned. Blocks hold at least the longest row.
    ETIndexedTemporaryTable(ETTemporaryTableInfo* info, ETRelationalExpr* source, ISwapAssistant* swapAssistant,
                            DSI::MemoryManager* memoryManager = nullptr, uint64_t blockSize = BLOCK_SIZE);
    ~ETIndexedTemporaryTable() override;

    // A new empty index with one comparator per key column (the provider's
    // custom one, else the engine's); answers the index's key comparator.
    // SESqlErrorException "InvalidSqlDataType" for a type without one. Past
    // the memory limit the index spills (ETBPlusTreeIndex::SetSpilling), by
    // the hash of the first hashedKeyCount key columns when those are only
    // ever sought equal (0: none); within it such an index orders its keys
    // by that hash first, not by their cells (ETBPlusTreeIndex).
    ETIndexKeyComparator* CreateIndex(const std::vector<const Support::SqlTypeMetadata*>& keyMetadata,
                                      const std::vector<Support::SharedPtr<DSI::ICollation>>& collations,
                                      DSIExtCustomBehaviorProvider* provider, uint16_t hashedKeyCount = 0);
    // Rows of other keys may come between those a seek finds: moves end with
    // the sought key's hash instead (ETBPlusTreeIndex::SetSpilling).
    bool IsIndexSpilledByHash() const noexcept;
    // Cell i of the key of the row appended last: a copy of the value, or
    // NULL. SEInvalidOperationException without such a key,
    // SEInvalidArgumentException past the key columns.
    void SetKeyValue(uint16_t keyPosition, Support::SqlData* data);
    // Fills the key cells of the current row as the owner sets them (through
    // SetKeyValue): with it a spilled index makes its entries again from the
    // rows rather than write them twice. Set after CreateIndex, before rows.
    void SetKeyReader(std::function<void(ETIndexKey& key)> reader);
    // Key cell j is column columns[j] of the rows, of the key's own type: a
    // hash-ordered index then reads the keys at the rows (where a cell refers
    // elsewhere, through the key reader) rather than copy them, and a spilled
    // one makes its entries again from the rows' cells. Set after
    // SetKeyReader, before rows; columns that do not qualify keep copies.
    void SetKeyColumns(const std::vector<uint16_t>& columns);
    // Cell a key holds for the value: a copy of it, or NULL.
    static void CopyKeyCell(Support::SqlData* data, ETIndexKeyCell& cell);
    // With an index, first inserts the previous row's key and starts a key of
    // NULL cells for the new row.
    void AppendRow(bool moveTo) override;
    // Indexes the rows the table holds, appended without an index, in row
    // order: after CreateIndex and SetKeyReader, with the key columns as
    // SetKeyColumns takes them (null: none). The rows are then read-only.
    // SEInvalidOperationException without an index or key reader.
    void IndexRows(const std::vector<uint16_t>* keyColumns);
    // Drops the index and what reads keys for it; the rows stay.
    void DropIndex();
    // Inserts the key of the row appended last; the owner calls it after the
    // last row. The rows are then read-only until another is appended.
    void InsertPendingKey();
    // Positions on the first row the index finds for the key and mode; false
    // when it finds none. DSIException "TempTableTraverseDirNotSupported" for
    // a negative row number.
    bool Seek(const ETIndexKey& key, uint32_t mode);
    // With an index every direction moves to the index's next row.
    bool Move(int32_t direction, int64_t offset) override;
    // To the next row of the key of the current row; false after its last.
    bool MoveWithinKey();

    ITemporaryIndex* GetIndex() const noexcept { return m_index.get(); }
    // The index as made by CreateIndex (null before).
    ETBPlusTreeIndex* GetTreeIndex() const noexcept;
    // The key of the row appended last while it is not yet in the index;
    // null otherwise.
    const ETIndexKey* GetPendingKey() const noexcept { return m_isKeyPending ? m_currentKey.get() : nullptr; }

private:
    class RowKeyCells;

    // DSIException "TempTableTraverseDirNotSupported" for a negative row.
    bool MoveToIndexedRow(int64_t rowNumber);
    // SetKeyColumns, also over rows already in the table (IndexRows).
    void UseKeyColumns(const std::vector<uint16_t>& columns);
    // Row r's key as the key reader makes it; moves to the row.
    void ReadRowKey(int64_t rowNumber, ETIndexKey& key);

    std::function<void(ETIndexKey& key)> m_keyReader;
    // The key columns' types (CreateIndex), and the index's reads of keys
    // at the rows (SetKeyColumns; destroyed after the index).
    std::vector<Support::SqlTypeMetadata> m_keyTypes;
    std::unique_ptr<RowKeyCells> m_rowKeyCells;
    std::unique_ptr<ITemporaryIndex> m_index;
    std::unique_ptr<ETIndexKey> m_currentKey;
    // m_currentKey is the key of the row appended last, not yet in the index.
    bool m_isKeyPending = false;
    uint16_t m_keyColumnCount;
};

} // namespace SQLEngine
} // namespace Orvel
