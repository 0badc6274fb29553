#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// DELETE FROM table WHERE condition: deletes every row of the target for
// which the condition is TRUE (FALSE and UNKNOWN keep the row). The target
// already carries what the data store filters itself; the condition is the
// rest (TRUE when nothing is left).
class ETSearchedDelete : public ETUnaryExprT<ETRowCountStatement, ETUpdatableRelationalExpr,
                                             Support::AutoPtr<ETUpdatableRelationalExpr>>
{
public:
    // An absent target or condition raises "InvalidArgument".
    ETSearchedDelete(Support::AutoPtr<ETUpdatableRelationalExpr> target,
                     Support::AutoPtr<ETBooleanExpr> condition);
    // An open statement is closed first; a failure of that close is ignored.
    ~ETSearchedDelete() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_DELETE; }
    // Target, condition.
    uint64_t GetChildCount() const override { return 2; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    int64_t GetRowCount() override { return m_rowCount; }
    void Open(uint64_t parameterSetCount) override;
    // Reads the target from its first row for every parameter set.
    int64_t Execute() override;
    void Close() override;
    int64_t GetWrittenRowCount() override { return GetOperand()->GetWrittenRowCount(); }
    int64_t GetSentRowCount() override { return GetOperand()->GetSentRowCount(); }

    ETBooleanExpr* GetCondition() const noexcept { return m_condition.Get(); }

private:
    void DeleteRows();

    Support::AutoPtr<ETBooleanExpr> m_condition;
    int64_t m_rowCount = -1;
    bool m_isBatchStarted = false;
};

} // namespace SQLEngine
} // namespace Orvel
