#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// EXISTS over an owned sub-query: TRUE when it has a first row, FALSE
// otherwise, never UNKNOWN; at most one row is read per evaluation.
class ETExistsPredicate
    : public ETUnaryExprT<ETBooleanExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>
{
public:
    explicit ETExistsPredicate(Support::AutoPtr<ETRelationalExpr> subQuery)
        : ETUnaryExprT(std::move(subQuery))
    {}

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_EXISTS_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    // Opens the sub-query with cursor type 0.
    void Open() override { GetOperand()->Open(0u); }
    void Close() override { GetOperand()->Close(); }
    void Reset() override { GetOperand()->Reset(); }
    bool IsOpen() const override { return GetOperand()->IsOpen(); }
    ETBoolean Evaluate() override;
};

} // namespace SQLEngine
} // namespace Orvel
