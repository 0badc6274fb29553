#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// IS NULL over a shared value: TRUE or FALSE, never UNKNOWN. With
// treat-null-as-empty an empty value counts as NULL.
class ETNullPredicate : public ETUnaryExprT<ETBooleanExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>
{
public:
    // The request owns a copy of the operand's type; an absent operand or
    // type raises "InvalidArgument".
    ETNullPredicate(Support::SqlTypeMetadata* operandType, Support::SharedPtr<ETValueExpr> operand,
                    bool treatNullAsEmpty);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_NULL_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    void Open() override { GetOperand()->Open(); }
    void Close() override { GetOperand()->Close(); }
    void Reset() override { GetOperand()->Reset(); }
    bool IsOpen() const override { return GetOperand()->IsOpen(); }
    ETBoolean Evaluate() override;

private:
    ETDataRequest m_request;
    bool m_treatNullAsEmpty;
};

} // namespace SQLEngine
} // namespace Orvel
