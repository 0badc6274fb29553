#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A sub-query's rows computed once, at the first Open, into a temporary
// table and replayed from the first row after every Open or Reset; Close
// empties it, so the next Open reads the sub-query again. Also the inner
// side of a join that reads no outer row, replayed for every outer row.
class ETRelationalCache : public ETUnaryRelationalExpr
{
public:
    // Which of the operand's columns the table holds: all, or those the
    // operand reports as needed (its columns are read by number, and the
    // others are never asked for; long values then stay whole in the
    // table's own cache, as the operand is read once).
    enum class CopiedColumns
    {
        ALL,
        NEEDED
    };

    // Absent columns raise "InvalidArgument"; the table is made at once.
    ETRelationalCache(Support::AutoPtr<ETRelationalExpr> operand, std::unique_ptr<DSI::IColumns> columns,
                      const std::atomic<bool>* cancelFlag, CopiedColumns copied = CopiedColumns::ALL);
    ~ETRelationalCache() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_RELATIONAL_CACHE; }
    Support::orvel_wstring GetLogString() const override;
    void Open(uint32_t cursorType) override;
    void Close() override;
    bool IsOpen() const override { return m_isFilled; }
    void Reset() override { m_isRewindPending = true; }
    // "InvalidOperation".
    DSI::IColumn* GetColumn(uint16_t column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override { return m_columns->GetColumnCount(); }
    bool IsDataNeeded(uint16_t column) override { return GetOperand()->IsDataNeeded(column); }
    int64_t GetRowCount() override
    {
        if (m_table.IsNull())
        {
            return m_isFilled ? m_countedRows : -1;
        }
        return m_table->GetRowCount();
    }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    std::unique_ptr<DSI::IColumns> m_columns;
    // The table's columns, and the operand column each holds; an operand
    // column's table column, or -1.
    std::unique_ptr<DSI::IColumns> m_tableColumns;
    std::vector<uint16_t> m_sourceColumns;
    std::vector<int32_t> m_tableColumnOf;
    Support::AutoPtr<ETTemporaryTable> m_table;
    const std::atomic<bool>* m_cancelFlag;
    // Without a column to copy (no table) the rows are only counted.
    int64_t m_countedRows = 0;
    int64_t m_countPosition = 0;
    bool m_isFilled = false;
    bool m_isRewindPending = true;
};

} // namespace SQLEngine
} // namespace Orvel
