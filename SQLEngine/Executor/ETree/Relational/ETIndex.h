#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/Executor/ETSeekConditionGenerator.h"
#include "SQLEngine/Executor/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A table read through one of its indexes: the rows of the seek that the
// generator describes (every entry in index order without a generator),
// with the table's columns read from the index. Forward only.
//
// A seek whose values did not change since the previous one rewinds the
// index instead of seeking again: the generator's data sources, registered
// with the relations and parameters they read, tell.
class ETIndex : public ETUpdatableRelationalExpr
{
public:
    // Takes the index and the generator (may be null). The column map comes
    // from the index's description; "InvalidArgument" for an absent table or
    // index.
    ETIndex(Support::SharedPtr<DSIExtResultSet> table, Support::AutoPtr<DSIExtIndex> index,
            Support::AutoPtr<ETSeekConditionGenerator> generator, bool isOuterJoinOperand);
    ~ETIndex() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INDEX; }
    // The generator, when there is one.
    uint64_t GetChildCount() const override { return m_generator.IsNull() ? 0 : 1; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    // Only forward-only (0); "InvalidArgument" otherwise. Opens the index and
    // the generator's operands.
    void Open(uint32_t cursorType) override;
    // Forgets the seek: the next open seeks afresh.
    void Close() override;
    bool IsOpen() const override { return m_isOpen; }
    // Rewinds, or with a generator re-reads its operands and seeks again.
    void Reset() override { ResetSeek(); }
    DSI::IColumn* GetColumn(uint16_t column) override;
    DSI::IColumns* GetColumns() override { return m_table->GetSelectColumns(); }
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(m_columnMap.size()); }
    bool IsDataNeeded(uint16_t column) override;
    int64_t GetRowCount() override { return -1; }
    bool IsBookmarkable() override { return false; }
    // From the index column that holds the table column; NULL on the
    // NULL-extended row of an outer join. "InvalidArgument" for a column
    // the index does not hold.
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    uint32_t GetBookmarkSize() override { return 0; }
    // "InvalidOperation": index rows have no bookmarks of their own.
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

    // "InvalidOperation": rows are appended to the table, not its index.
    void AppendRow() override;
    void DeleteRow() override { m_index->DeleteRow(); }
    // The table's, which the index writes.
    int64_t GetWrittenRowCount() override { return m_table->GetWrittenRowCount(); }
    int64_t GetSentRowCount() override { return m_table->GetSentRowCount(); }
    void WriteAmount(uint16_t column, Support::SqlData* amount, bool isSubtracted) override
    {
        m_table->WriteAmount(column, amount, isSubtracted);
    }
    void OnFinishDMLBatch() override { m_index->OnFinishDMLBatch(); }
    void OnFinishRowUpdate() override { m_index->OnFinishRowUpdate(); }
    void OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate) override
    {
        m_index->OnStartDMLBatch(dmlKind, rowEstimate);
    }
    void OnStartRowUpdate() override { m_index->OnStartRowUpdate(); }
    bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault) override;

    // Positions the index for the generator's current values; true when the
    // rows to read may have changed (a new condition, or none any more).
    bool Seek();
    // Reset, telling whether the seek changed.
    bool ResetSeek();
    // The row step without notifying listeners, for a reader that steps the
    // index itself (a bookmark source). Only the next row (2);
    // "InvalidArgument" otherwise.
    bool DoMove(const ETMoveRequest& request) override;

    DSIExtIndex* GetIndex() const noexcept { return m_index.Get(); }
    // The outer operand of the join that seeks the index once per outer
    // row: before a seek, the seeks of the rows it holds ahead (SetPeek)
    // are announced to the index (DSIExtIndex::ExpectSeek), LOOK_AHEAD rows
    // at most, when the generator's values are that relation's columns
    // alone. Not owned. Before the first seek of an execution, the rows it
    // counts ahead (CountRowsAhead) are told to the index
    // (DSIExtIndex::ExpectSeekCount).
    void SetLookAhead(ETRelationalExpr* outer) noexcept { m_lookAheadOuter = outer; }
    static constexpr uint64_t LOOK_AHEAD = 32;

private:
    // Announces the seeks of the rows ahead not announced yet, once fewer
    // than half of LOOK_AHEAD are; called once per outer row.
    void LookAhead();
    // Tells the index the outer rows counted, once an execution.
    void TellSeekCount();

    // The generator's operands, in its child order.
    std::vector<ETExpr*> GetGeneratorOperands();

    bool m_isOpen = false;
    bool m_isSought = false;
    bool m_isOuterJoinOperand;
    bool m_isOnRow = false;
    bool m_isNoMatch = false;
    Support::SharedPtr<DSIExtResultSet> m_table;
    Support::AutoPtr<DSIExtIndex> m_index;
    Support::AutoPtr<ETSeekConditionGenerator> m_generator;
    // Index column of each table column; columns the index does not hold are
    // marked in m_isMapped.
    std::vector<uint16_t> m_columnMap;
    std::vector<bool> m_isMapped;
    enum class AheadState
    {
        UNDECIDED,
        ON,
        OFF,
    };
    ETRelationalExpr* m_lookAheadOuter = nullptr;
    AheadState m_aheadState = AheadState::UNDECIDED;
    // Rows ahead of the current outer row whose seeks were announced.
    uint64_t m_announced = 0;
    bool m_isCountTold = false;
    // The index took no more announcements in this execution.
    bool m_isAheadRefused = false;
};

} // namespace SQLEngine
} // namespace Orvel
