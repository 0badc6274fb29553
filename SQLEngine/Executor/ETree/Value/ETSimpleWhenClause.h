#pragma once

#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// WHEN value THEN result of a simple CASE: child 0 the WHEN value, child 1
// the result, which it reads. The CASE compares the operand with the value.
class ETSimpleWhenClause : public ETValueExpr
{
public:
    // Absent operands raise "InvalidArgument".
    ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> whenValue, Support::SharedPtr<ETValueExpr> result);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SIMPLE_WHEN_CLAUSE; }
    uint64_t GetChildCount() const override { return 2; }
    ETNode* GetChild(uint64_t index) override { return (0 == index) ? m_whenValue.Get() : m_result.Get(); }
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override { return m_whenValue->IsOpen() && m_result->IsOpen(); }
    bool RetrieveData(ETDataRequest& request) override { return m_result->RetrieveData(request); }

    ETValueExpr* GetWhenValue() const noexcept { return m_whenValue.Get(); }

private:
    Support::SharedPtr<ETValueExpr> m_whenValue;
    Support::SharedPtr<ETValueExpr> m_result;
};

} // namespace SQLEngine
} // namespace Orvel
