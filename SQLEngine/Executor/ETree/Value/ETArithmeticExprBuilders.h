#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExprT.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExprT.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// The arithmetic factory's selection by type, split into source units of a
// few dozen template instances each (ETArithmeticExprFactory*.cpp) so that
// no unit grows large. Not for use outside the factory.

// One operation as the selection sees it; a unary one has no right operand.
struct ETArithmeticOperands
{
    int32_t m_op;
    Support::SqlTypeMetadata* m_resultMetadata;
    Support::SqlTypeMetadata* m_leftMetadata;
    Support::SharedPtr<ETValueExpr>& m_left;
    Support::SqlTypeMetadata* m_rightMetadata;
    Support::SharedPtr<ETValueExpr>& m_right;
};

namespace ETArithmeticBuilders {

// "InvalidArithmeticOperandType" (42000): the ODBC name of the type,
// "negation".
[[noreturn]] void RaiseInvalidOperandType(int16_t sqlType);
// "InvalidBinaryArithmeticOperandType" (42000): the two type names as given,
// the operator's name.
[[noreturn]] void RaiseInvalidOperandTypes(const Support::SqlTypeMetadata& first,
                                           const Support::SqlTypeMetadata& second, int32_t op);
// The same for the operation's left and right operands.
[[noreturn]] void RaiseInvalidOperandTypes(const ETArithmeticOperands& operands);

// Integers, floating point and exact numerics by the dispatch type.
ETValueExpr* MakeNewNumericArithmeticExpr(const ETArithmeticOperands& operands, int16_t dispatchType);
// Character concatenation, dates and timestamps by the dispatch type.
ETValueExpr* MakeNewDatetimeArithmeticExpr(const ETArithmeticOperands& operands, int16_t dispatchType);
// Intervals of record I (instantiated in the interval units).
template <typename I> ETValueExpr* MakeNewIntervalArithmeticExpr(const ETArithmeticOperands& operands);

template <typename F> ETValueExpr* NewBinary(const ETArithmeticOperands& operands)
{
    return new ETBinaryArithmeticExprT<F>(operands.m_leftMetadata, operands.m_left, operands.m_rightMetadata,
                                          operands.m_right);
}

// The right operand becomes the node's left one.
template <typename F> ETValueExpr* NewBinaryExchanged(const ETArithmeticOperands& operands)
{
    return new ETBinaryArithmeticExprT<F>(operands.m_rightMetadata, operands.m_right, operands.m_leftMetadata,
                                          operands.m_left);
}

template <typename F> ETValueExpr* NewUnary(const ETArithmeticOperands& operands)
{
    return new ETUnaryArithmeticExprT<F>(operands.m_leftMetadata, operands.m_left);
}

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
