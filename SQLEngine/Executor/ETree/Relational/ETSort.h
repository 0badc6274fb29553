#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
}
namespace SQLEngine {

class DSIExtDataEngineContext;
class ETStateCombiner;

// ORDER BY, and the sorted input of DISTINCT and of grouping: the input is
// copied into a sorted temporary table, sorted once and replayed from the
// first row after every Open, Reset or Close. As a cache-invalidation
// listener of the outer relations its input depends on, it sorts again at
// the next Reset once one of them has moved.
class ETSort : public ETUnaryRelationalExpr, public ETCacheInvalidationListener
{
public:
    // The keys in order of significance; none means every column, ascending,
    // in column order. The context (may be null: built-in comparators, NULL
    // collation low; not owned) is read whenever the sorted table is made.
    // Absent input or columns raise "InvalidArgument". Tells the input it is
    // read once.
    ETSort(Support::AutoPtr<ETRelationalExpr> input, std::unique_ptr<DSI::IColumns> columns,
           const std::vector<ETSortColumn>& keys, const std::atomic<bool>* cancelFlag,
           DSIExtDataEngineContext* context);
    ~ETSort() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SORT; }
    Support::orvel_wstring GetLogString() const override;
    // Reads the whole input (opened forward only) and sorts it.
    void Open(uint32_t cursorType) override;
    void Close() override;
    bool IsOpen() const override { return !m_sortedTable.IsNull(); }
    void Reset() override;
    DSI::IColumn* GetColumn(uint16_t column) override;
    DSI::IColumns* GetColumns() override { return m_columns.get(); }
    uint16_t GetColumnCount() override { return m_columns->GetColumnCount(); }
    bool IsDataNeeded(uint16_t column) override { return GetOperand()->IsDataNeeded(column); }
    int64_t GetRowCount() override;
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    // A bookmark is the 8-byte index of the row in the sorted table.
    bool IsBookmarkable() override { return true; }
    uint32_t GetBookmarkSize() override { return BOOKMARK_SIZE; }
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

    const std::vector<ETSortColumn>& GetKeys() const noexcept { return m_keys; }
    // For DISTINCT over every column: the sort may keep one row of a run of
    // equal keys (a reader still finds equal keys side by side). The fill
    // then drops a row whose bytes it has seen, while the manager (null: the
    // process's) grants room for the rows seen; refused, it keeps every row
    // from then on and leaves the duplicates to the sort.
    void SetDroppingDuplicates(bool isDropping, DSI::MemoryManager* manager = nullptr);
    // For a grouping whose input rows carry partial aggregates: the columns
    // (keys first, then a binary column of the partial states) replace the
    // sort's, and rows of equal keys written to one run become one, their
    // states folded by the combiner (not owned). Before Open.
    void CombineEqualRows(std::unique_ptr<DSI::IColumns> columns, ETStateCombiner* combiner,
                          DSIExtDataEngineContext* context);
    // The manager (not owned; null: the process's) that grants the sorted
    // table's memory from now on: the table is made anew. Before Open.
    void UseMemoryManager(DSI::MemoryManager* manager);
    // Whether a read of a long value may go back to the input (see
    // TemporaryTableInfo::ReadsLongDataFromSource); other reads read the
    // sorted table alone.
    bool ReadsLongDataFromInput() const noexcept { return m_sortedTable->GetInfo().ReadsLongDataFromSource(); }
    // Bytes the sort wrote to swap and run files.
    uint64_t GetSwapBytesWritten() const noexcept { return m_sortedTable->GetSwapBytesWritten(); }

protected:
    // The first move after Open, Reset or Close goes to the first row,
    // whatever the request; "OperationCanceled" when the cancel flag is set.
    bool DoMove(const ETMoveRequest& request) override;

private:
    static constexpr uint32_t BOOKMARK_SIZE = 8;

    // Empties the table, copies the open input into it and sorts it.
    void FillAndSort();
    // Copies the open input into the table, a row only once while the rows
    // seen fit the memory manager's room.
    void FillDistinct();
    void CheckCanceled() const;
    void SortIfPending();
    // The sorted table, of the manager, combiner and duplicates setting.
    void MakeTable();

    Support::AutoPtr<ETSortedTemporaryTable> m_sortedTable;
    std::unique_ptr<DSI::IColumns> m_columns;
    std::vector<ETSortColumn> m_keys;
    const std::atomic<bool>* m_cancelFlag;
    bool m_isPositioned = false;
    // Reset after the outer row moved: the input is read and sorted again
    // when the rows are first asked for, while the outer row is current.
    bool m_isSortPending = false;
    int32_t m_cursorType = 0;
    bool m_isDroppingDuplicates = false;
    DSI::MemoryManager* m_rowSetManager = nullptr;
    DSIExtDataEngineContext* m_context;
    DSI::MemoryManager* m_manager = nullptr;
    // Folds the states of rows of equal keys (null: none).
    ETStateCombiner* m_combiner = nullptr;
    // The current row's bytes: per column a NULL flag, then length and data.
    std::vector<unsigned char> m_rowBytes;
};

} // namespace SQLEngine
} // namespace Orvel
