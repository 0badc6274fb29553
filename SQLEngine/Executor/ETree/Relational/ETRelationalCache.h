#pragma once

#include <atomic>
#include <memory>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A sub-query's rows computed once, at the first Open, into a temporary
// table and replayed from the first row after every Open or Reset; Close
// empties it, so the next Open reads the sub-query again.
class ETRelationalCache : public ETUnaryRelationalExpr
{
public:
    // Absent columns raise "InvalidArgument"; the table is made at once.
    ETRelationalCache(Support::AutoPtr<ETRelationalExpr> operand, std::unique_ptr<DSI::IColumns> columns,
                      const std::atomic<bool>* cancelFlag);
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
    int64_t GetRowCount() override { return m_table.IsNull() ? -1 : m_table->GetRowCount(); }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    std::unique_ptr<DSI::IColumns> m_columns;
    Support::AutoPtr<ETTemporaryTable> m_table;
    const std::atomic<bool>* m_cancelFlag;
    bool m_isFilled = false;
    bool m_isRewindPending = true;
};

} // namespace SQLEngine
} // namespace Orvel
