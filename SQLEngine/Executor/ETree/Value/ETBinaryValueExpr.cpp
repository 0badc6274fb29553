/*
 * Passes the lifecycle calls of a two-operand value node on to both operands, left first, and
 * derives its open state from theirs; evaluation is left to derived nodes.
 */
#include "SQLEngine/Executor/ETree/Value/ETBinaryValueExpr.h"

#include <utility>

namespace Orvel {
namespace SQLEngine {

ETBinaryValueExpr::ETBinaryValueExpr(Support::SharedPtr<ETValueExpr> left,
                                     Support::SharedPtr<ETValueExpr> right)
    : ETBinaryExprT<ETValueExpr, ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>,
                    Support::SharedPtr<ETValueExpr>>(std::move(left), std::move(right))
{}

void ETBinaryValueExpr::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
}

bool ETBinaryValueExpr::IsOpen() const
{
    // A node with just one open operand reports closed.
    return GetLeftOperand()->IsOpen() && GetRightOperand()->IsOpen();
}

void ETBinaryValueExpr::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
}

void ETBinaryValueExpr::Open()
{
    GetLeftOperand()->Open();
    GetRightOperand()->Open();
}

} // namespace SQLEngine
} // namespace Orvel
