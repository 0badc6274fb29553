#pragma once

#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A value node over two value operands: Open, Close and Reset reach the
// left operand, then the right one.
class ETBinaryValueExpr
    : public ETBinaryExprT<ETValueExpr, ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>,
                           Support::SharedPtr<ETValueExpr>>
{
public:
    void Close() override;
    // Stops at the first operand that is closed.
    bool IsOpen() const override;
    void Reset() override;
    void Open() override;

protected:
    // Empty operands raise "InvalidArgument".
    ETBinaryValueExpr(Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right);
};

} // namespace SQLEngine
} // namespace Orvel
