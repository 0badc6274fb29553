/*
 * Hands the shared operand on to the unary node base, which holds it for the forwarding methods.
 */
#include "SQLEngine/Executor/ETree/Value/ETUnaryValueExpr.h"

#include <utility>

namespace Orvel {
namespace SQLEngine {

ETUnaryValueExpr::ETUnaryValueExpr(Support::SharedPtr<ETValueExpr> operand)
    : ETUnaryExprT<ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>(std::move(operand))
{}

} // namespace SQLEngine
} // namespace Orvel
