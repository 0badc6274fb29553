#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/Executor/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A relation read from a data-store table; the target of INSERT, UPDATE and
// DELETE. As an operand of an outer join without a current row, every column
// reads NULL (the NULL-extended side of a row).
class ETTable : public ETUpdatableRelationalExpr
{
public:
    // An absent table raises "InvalidArgument".
    ETTable(Support::SharedPtr<DSIExtResultSet> table, bool isOuterJoinOperand);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    // No children: "InvalidOperation" ("GetChild").
    ETNode* GetChild(uint64_t index) override;
    // "ETTable: " and catalog, ".", schema, ".", table (empty parts left out,
    // both dots always written).
    Support::orvel_wstring GetLogString() const override;

    void Open(uint32_t cursorType) override;
    void StartReading() override;
    void Close() override;
    bool IsOpen() const override { return m_isOpen; }
    void Reset() override;
    ETTable* GetAsTable() override { return this; }
    DSI::IColumn* GetColumn(uint16_t column) override;
    DSI::IColumns* GetColumns() override { return m_table->GetSelectColumns(); }
    uint16_t GetColumnCount() override;
    bool IsDataNeeded(uint16_t column) override { return m_table->IsDataNeeded(column); }
    int64_t GetRowCount() override { return m_table->GetRowCount(); }
    bool IsBookmarkable() override { return m_table->IsBookmarkable(); }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    // Rows the table holds in memory (DSIExtResultSet::CanPeek).
    bool SetPeek(uint64_t ahead) override;
    // The rows the table holds in memory (DSIExtResultSet::CountRowsAtHand).
    void CountRowsAhead(uint64_t& least, uint64_t& most) override;
    bool TellsAnswer() override { return m_table->TellsAnswer(); }
    bool IsAnswerIn() override { return m_isOpen && m_table->IsAnswerIn(); }
    // The table's bookmarks; a table without the bookmark face has none.
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

    void AppendRow() override { m_table->AppendRow(); }
    void DeleteRow() override { m_table->DeleteRow(); }
    void OnFinishDMLBatch() override { m_table->OnFinishDMLBatch(); }
    int64_t GetWrittenRowCount() override { return m_table->GetWrittenRowCount(); }
    int64_t GetSentRowCount() override { return m_table->GetSentRowCount(); }
    void OnFinishRowUpdate() override { m_table->OnFinishRowUpdate(); }
    void OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate) override
    {
        m_table->OnStartDMLBatch(dmlKind, rowEstimate);
    }
    void OnStartRowUpdate() override { m_table->OnStartRowUpdate(); }
    bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault) override
    {
        return m_table->WriteData(column, data, offset, isDefault);
    }
    void WriteAmount(uint16_t column, Support::SqlData* amount, bool isSubtracted) override
    {
        m_table->WriteAmount(column, amount, isSubtracted);
    }

    DSIExtResultSet* GetTable() const noexcept { return m_table.Get(); }
    bool IsOuterJoinOperand() const noexcept { return m_isOuterJoinOperand; }

protected:
    bool DoMove(const ETMoveRequest& request) override;

    // The outer-join NULL rule: true (request set to NULL) when the table is
    // an outer-join operand without a current row.
    bool ReadsNullExtended(uint16_t column, ETDataRequest& request);
    Support::SharedPtr<DSIExtResultSet>& GetSharedTable() noexcept { return m_table; }
    void SetHasRow(bool hasRow) noexcept { m_hasRow = hasRow; }
    void SetOpen(bool isOpen) noexcept { m_isOpen = isOpen; }

private:
    Support::SharedPtr<DSIExtResultSet> m_table;
    bool m_isOuterJoinOperand;
    bool m_hasRow = false;
    bool m_isOpen = false;
    uint64_t m_peekAhead = 0;
};

} // namespace SQLEngine
} // namespace Orvel
