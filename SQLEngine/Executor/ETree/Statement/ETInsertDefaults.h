#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// INSERT INTO table DEFAULT VALUES: one row of column defaults per
// parameter set.
class ETInsertDefaults : public ETUnaryExprT<ETRowCountStatement, ETTable, Support::AutoPtr<ETTable>>
{
public:
    // An absent table raises "InvalidArgument".
    explicit ETInsertDefaults(Support::AutoPtr<ETTable> table);
    // An open statement is closed first; a failure of that close is ignored.
    ~ETInsertDefaults() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INSERT_DEFAULTS; }
    Support::orvel_wstring GetLogString() const override;

    int64_t GetRowCount() override { return m_rowCount; }
    // One row expected per parameter set.
    void Open(uint64_t parameterSetCount) override;
    int64_t Execute() override;
    void Close() override;
    int64_t GetWrittenRowCount() override { return GetOperand()->GetWrittenRowCount(); }
    int64_t GetSentRowCount() override { return GetOperand()->GetSentRowCount(); }

private:
    int64_t m_rowCount = -1;
    bool m_isBatchStarted = false;
};

} // namespace SQLEngine
} // namespace Orvel
