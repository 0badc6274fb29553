/*
 * Turns one binary arithmetic node or one negation of the algebraic tree into an execution node.
 * The operands are materialized first, then coerced where the node asks for it, and only then
 * handed to the arithmetic factory, which builds over finished operands. The materializer given at
 * construction serves all these steps: it does the coercion and supplies the functor factory.
 * Nothing else is kept between calls.
 */
#include "SQLEngine/Executor/Materializer/ETArithmeticExprMaterializer.h"

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"

namespace Orvel {
namespace SQLEngine {

using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETArithmeticExprMaterializer.cpp";
}

ETArithmeticExprMaterializer::ETArithmeticExprMaterializer(ETOrvelMaterializer* materializer)
    : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETArithmeticExprMaterializer", SOURCE_UNIT, __LINE__);
    }
}

SharedPtr<ETValueExpr> ETArithmeticExprMaterializer::MaterializeBinary(AEBinaryValueExpr* node, int32_t op)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("MaterializeBinary", SOURCE_UNIT, __LINE__);
    }
    AEValueExpr* leftNode = node->GetLeftOperand();
    AEValueExpr* rightNode = node->GetRightOperand();
    SharedPtr<ETValueExpr> left = ETValueExprMaterializer(m_materializer).Materialize(leftNode);
    SharedPtr<ETValueExpr> right = ETValueExprMaterializer(m_materializer).Materialize(rightNode);
    SqlTypeMetadata* resultType = node->GetMetadata();
    ETValueExpr* built = nullptr;
    // Coercion replaces the operands themselves, so this factory overload needs the result type
    // alone. In the other branch the operands keep their types, as with a date plus an interval,
    // and the factory must be told both types to choose a node.
    if (node->ShouldConvertOperands())
    {
        left = m_materializer->CoerceOperand(leftNode, left, resultType);
        right = m_materializer->CoerceOperand(rightNode, right, resultType);
        built = ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(op, resultType, left, right,
                                                                     m_materializer->GetFunctorFactory());
    }
    else
    {
        built = ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(op, resultType, leftNode->GetMetadata(),
                                                                     left, rightNode->GetMetadata(), right,
                                                                     m_materializer->GetFunctorFactory());
    }
    return SharedPtr<ETValueExpr>(built);
}

SharedPtr<ETValueExpr> ETArithmeticExprMaterializer::MaterializeNegate(AENegate* node)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("MaterializeNegate", SOURCE_UNIT, __LINE__);
    }
    AEValueExpr* operandNode = node->GetOperand();
    SharedPtr<ETValueExpr> operand = ETValueExprMaterializer(m_materializer).Materialize(operandNode);
    SqlTypeMetadata* resultType = node->GetMetadata();
    // The conversion comes before the negation so that the result type sets the range: where a
    // SMALLINT operand has a wider result type, -32768 is widened first and 32768 then fits, which
    // it would not in 16 bits.
    operand = m_materializer->CoerceOperand(operandNode, operand, resultType);
    return SharedPtr<ETValueExpr>(ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(
        resultType, operand, m_materializer->GetFunctorFactory()));
}

} // namespace SQLEngine
} // namespace Orvel
