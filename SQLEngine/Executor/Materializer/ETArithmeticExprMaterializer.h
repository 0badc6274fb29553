#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBinaryValueExpr;
class AENegate;
class ETOrvelMaterializer;

// Builds the arithmetic nodes: decides which operands are converted and hands
// them to the arithmetic factory, which picks the node by operator and type.
// Lives on the stack for one node.
class ETArithmeticExprMaterializer
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETArithmeticExprMaterializer(ETOrvelMaterializer* materializer);

    // Operator 0 add, 1 subtract, 2 multiply, 3 divide. When the node says
    // its operands take the result type both are converted to it (left
    // first); otherwise (date, time and interval arithmetic) each keeps its
    // own type. A null node raises "InvalidArgument".
    Support::SharedPtr<ETValueExpr> MaterializeBinary(AEBinaryValueExpr* node, int32_t op);
    // The operand converted to the result type, then negated.
    Support::SharedPtr<ETValueExpr> MaterializeNegate(AENegate* node);

private:
    ETOrvelMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Orvel
