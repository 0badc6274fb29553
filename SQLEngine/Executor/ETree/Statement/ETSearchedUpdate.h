#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// UPDATE table SET ... WHERE condition: writes the SET values into every
// row of the target for which the condition is TRUE. The values are read
// while the target stands on the row, so they see the row's current values.
class ETSearchedUpdate
    : public ETBinaryExprT<ETRowCountStatement, ETUpdatableRelationalExpr, ETSetClauseList,
                           Support::AutoPtr<ETUpdatableRelationalExpr>, Support::AutoPtr<ETSetClauseList>>
{
public:
    // targetColumns (the target's columns, for their types) serve only here
    // and go when the constructor ends. An absent target, column
    // description, clause list or condition, or a clause naming no column of
    // the target, raises "InvalidArgument".
    ETSearchedUpdate(Support::AutoPtr<ETUpdatableRelationalExpr> target,
                     Support::AutoPtr<DSI::IColumns> targetColumns,
                     Support::AutoPtr<ETSetClauseList> setClauses, Support::AutoPtr<ETBooleanExpr> condition);
    // An open statement is closed first; a failure of that close is ignored.
    ~ETSearchedUpdate() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_UPDATE; }
    // Target, SET clause list, condition.
    uint64_t GetChildCount() const override { return 3; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    int64_t GetRowCount() override { return m_rowCount; }
    void Open(uint64_t parameterSetCount) override;
    // Reads the target from its first row for every parameter set.
    int64_t Execute() override;
    void Close() override;
    int64_t GetWrittenRowCount() override { return GetLeftOperand()->GetWrittenRowCount(); }
    int64_t GetSentRowCount() override { return GetLeftOperand()->GetSentRowCount(); }

    ETBooleanExpr* GetCondition() const noexcept { return m_condition.Get(); }

private:
    void UpdateRows();
    void UpdateRow();
    void CloseClausesAndCondition();

    Support::AutoPtr<ETBooleanExpr> m_condition;
    // One per target column; present for the columns a clause assigns.
    std::vector<Support::AutoPtr<ETDataRequest>> m_writeSlots;
    int64_t m_rowCount = -1;
    bool m_isBatchStarted = false;
};

} // namespace SQLEngine
} // namespace Orvel
