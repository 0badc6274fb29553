#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// INSERT INTO table [(columns)] source: appends one row to the table per row
// of the source (a query, or a table constructor for VALUES). Columns the
// statement does not name take their defaults.
class ETInsert : public ETBinaryExprT<ETRowCountStatement, ETTable, ETRelationalExpr,
                                      Support::AutoPtr<ETTable>, Support::AutoPtr<ETRelationalExpr>>
{
public:
    // targetColumns describe the table's columns (their types); columnList
    // holds column references to the table, or is absent for all columns in
    // table order. An absent table, source or target columns, an entry of
    // the list that is no column of the table, or a source with fewer
    // columns than are inserted raise "InvalidArgument". cancelFlag may be
    // null.
    ETInsert(Support::AutoPtr<ETTable> table, Support::AutoPtr<DSI::IColumns> targetColumns,
             Support::AutoPtr<ETValueList> columnList, Support::AutoPtr<ETRelationalExpr> source,
             const std::atomic<bool>* cancelFlag);
    // An open statement is closed first; a failure of that close is ignored.
    ~ETInsert() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INSERT; }
    // Table, source and, when there is one, the column list.
    uint64_t GetChildCount() const override;
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    int64_t GetRowCount() override { return m_rowCount; }
    void Open(uint64_t parameterSetCount) override;
    int64_t Execute() override;
    void Close() override;
    int64_t GetWrittenRowCount() override { return GetLeftOperand()->GetWrittenRowCount(); }
    int64_t GetSentRowCount() override { return GetLeftOperand()->GetSentRowCount(); }

    ETValueList* GetColumnList() const noexcept { return m_columnList.Get(); }

private:
    // The row loop over the open source.
    void InsertRows();

    // One per table column; a column without a request is not inserted.
    struct WriteSlot
    {
        Support::AutoPtr<ETDataRequest> m_request;
        uint16_t m_sourcePosition = 0;
    };

    Support::AutoPtr<ETValueList> m_columnList;
    Support::AutoPtr<DSI::IColumns> m_targetColumns;
    std::vector<WriteSlot> m_writeSlots;
    int64_t m_rowCount = -1;
    bool m_isBatchStarted = false;
    const std::atomic<bool>* m_cancelFlag;
};

} // namespace SQLEngine
} // namespace Orvel
