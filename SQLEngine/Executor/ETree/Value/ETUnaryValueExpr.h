#pragma once

#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A value node over one value operand (conversions, negation, aggregates):
// Open, Close, IsOpen and Reset reach the operand.
class ETUnaryValueExpr : public ETUnaryExprT<ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>
{
public:
    void Close() override { GetOperand()->Close(); }
    bool IsOpen() const override { return GetOperand()->IsOpen(); }
    void Reset() override { GetOperand()->Reset(); }
    void Open() override { GetOperand()->Open(); }

protected:
    // An empty operand raises "InvalidArgument".
    explicit ETUnaryValueExpr(Support::SharedPtr<ETValueExpr> operand);
};

} // namespace SQLEngine
} // namespace Orvel
