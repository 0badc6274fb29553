#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// WHEN condition THEN result of a searched CASE: child 0 the condition,
// child 1 the result, which it reads.
class ETSearchedWhenClause : public ETValueExpr
{
public:
    // Absent operands raise "InvalidArgument".
    ETSearchedWhenClause(Support::AutoPtr<ETBooleanExpr> condition, Support::SharedPtr<ETValueExpr> result);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_CASE; }
    uint64_t GetChildCount() const override { return 2; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override;
    bool RetrieveData(ETDataRequest& request) override { return m_result->RetrieveData(request); }

    ETBooleanExpr* GetCondition() const noexcept { return m_condition.Get(); }

private:
    Support::AutoPtr<ETBooleanExpr> m_condition;
    Support::SharedPtr<ETValueExpr> m_result;
};

// CASE WHEN ... THEN ... [ELSE ...] END: the result of the first clause whose
// condition is TRUE (FALSE and UNKNOWN pass over it), else the ELSE, which is
// NULL when none was given. Child 0 the WHEN list, child 1 the ELSE.
class ETSearchedCase : public ETValueExpr
{
public:
    // The list holds searched WHEN clauses only ("InvalidArgument"
    // otherwise); an absent ELSE becomes NULL.
    ETSearchedCase(Support::AutoPtr<ETValueList> whenClauses, Support::SharedPtr<ETValueExpr> elseValue);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_CASE; }
    uint64_t GetChildCount() const override { return 2; }
    // Positions other than 0 and 1 raise "InvalidOperation" ("GetChild").
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override;
    bool RetrieveData(ETDataRequest& request) override;

private:
    Support::AutoPtr<ETValueList> m_whenClauses;
    Support::SharedPtr<ETValueExpr> m_else;
};

} // namespace SQLEngine
} // namespace Orvel
