#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ILongValueReader.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace DSI {
class RowBlock;
}
namespace SQLEngine {

class DSIExtDataEngineContext;
class ETRowListener;

// One row per run of equal keys of an input sorted on the key columns
// (DISTINCT, and the groups of GROUP BY). Only two rows of key values are
// held: the previous and the current input row's, in a store of two rows.
// Two keys are equal when both are NULL or the column's cell comparator finds
// them equal (long values compared whole). The input must support the prior direction: the row that ends
// a run is stepped back over, and starts the next one.
//
// After a row is returned the key columns read the stored keys of the run
// and the other columns (and keys too long to store) the input, which stands
// on the run's last row.
class ETDistinctMove : public ETUnaryRelationalExpr, public ILongValueReader
{
public:
    // keyColumns[i] is the input column described by keyDescriptions'
    // column i. Absent input, absent or empty descriptions, or a key list of
    // another length raise "InvalidArgument". The context (may be null)
    // gives the comparators' custom behaviour and the NULL collation.
    ETDistinctMove(Support::AutoPtr<ETRelationalExpr> input, std::unique_ptr<DSI::IColumns> keyDescriptions,
                   const std::vector<uint16_t>& keyColumns, DSIExtDataEngineContext* context);
    ~ETDistinctMove() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_DISTINCT_MOVE; }
    Support::orvel_wstring GetLogString() const override;
    void Open(uint32_t cursorType) override { GetOperand()->Open(cursorType); }
    void Close() override;
    bool IsOpen() const override { return GetOperand()->IsOpen(); }
    void Reset() override;
    DSI::IColumn* GetColumn(uint16_t column) override { return GetOperand()->GetColumn(column); }
    DSI::IColumns* GetColumns() override { return GetOperand()->GetColumns(); }
    uint16_t GetColumnCount() override { return GetOperand()->GetColumnCount(); }
    bool IsDataNeeded(uint16_t column) override { return GetOperand()->IsDataNeeded(column); }
    int64_t GetRowCount() override { return -1; }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    bool IsBookmarkable() override { return false; }
    // Positions on the bookmarked input row and takes its keys; the bookmark
    // last reached is not sought again.
    bool GotoBookmark(const unsigned char* bookmark) override;

    // Told of each input row of a run (not owned; null for none).
    void SetRowListener(ETRowListener* listener) noexcept { m_rowListener = listener; }
    ETRowListener* GetRowListener() const noexcept { return m_rowListener; }
    // Input rows in the run the last move read.
    int64_t GetRunLength() const noexcept { return m_runLength; }

    // A stored key's whole value: the one read from the input when its cell
    // holds only the first bytes.
    const unsigned char* ReadWholeValue(uint32_t side, const unsigned char* row, uint16_t column,
                                        uint32_t& length) override;

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    // Appends the two rows once and keeps their block.
    void BindRows();
    // The stored row of a slot, and the block positioned on it.
    const unsigned char* RowOf(bool slot);
    void StoreKeys();
    bool AreStoredKeysEqual();
    void ClearState();
    // The key index of an input column, or -1.
    int32_t FindKey(uint16_t column) const;
    // Where the truncation mark of a stored row's key lies.
    size_t TruncatedIndex(bool slot, uint16_t key) const noexcept;

    ETRowListener* m_rowListener = nullptr;
    int64_t m_runLength = 0;
    std::unique_ptr<DSI::IColumns> m_columns;
    std::vector<std::unique_ptr<ETDataRequest>> m_keyRequests;
    std::unique_ptr<RowBlockStore> m_keyRows;
    std::vector<uint16_t> m_keyColumns;
    // Per stored row, per key: the stored value is incomplete, and then the
    // value as read.
    std::vector<bool> m_keyTruncated;
    std::vector<std::vector<unsigned char>> m_wholeKeys;
    // The stored rows of the slots while their keys are compared.
    const unsigned char* m_slotRows[2] = {nullptr, nullptr};
    std::unique_ptr<ETKeySet> m_keySet;
    DSI::RowBlock* m_block = nullptr;
    bool m_currentSlot = false;
    bool m_isComparerBound = false;
    bool m_hasMoreInput = true;
    std::vector<unsigned char> m_savedBookmark;
};

} // namespace SQLEngine
} // namespace Orvel
