/*
 * Builds the evaluation node for arithmetic on one interval record type I, and is instantiated
 * explicitly per record type by the interval source files. MakeNewIntervalArithmeticExpr picks the
 * operation, ETIntervalFunctorsOf supplies the functor family for I, and MakeByNumberType fixes
 * the number's value type for products and quotients. All type choices are thus made once, while
 * the node is built, and not per row. Combinations without a node come back as null inside the
 * builder and end in a raise.
 */
#pragma once

#include <type_traits>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprBuilders.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticFunctors.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

// The functors of the two interval families.
template <typename I, bool hasSeconds> struct ETIntervalFunctors
{
    typedef ETAddFunctorT<I, I, I> Add;
    typedef ETSubtractFunctorT<I, I, I> Subtract;
    // Unlike the plain multiply functor, this one also tests the product's leading field against
    // the result's leading precision.
    template <typename N> using Multiply = ETMultiplyIntervalFunctorT<I, I, N>;
    template <typename N> using Divide = ETDivideFunctorT<I, I, N>;
};

// These functors derive from the ones above and inherit their computation; only the node's
// template type differs.
template <typename I> struct ETIntervalFunctors<I, true>
{
    typedef ETAddIntervalSecondFunctorT<I, I, I> Add;
    typedef ETSubtractIntervalSecondFunctorT<I, I, I> Subtract;
    template <typename N> using Multiply = ETMultiplyIntervalSecondFunctorT<I, I, N>;
    template <typename N> using Divide = ETDivideIntervalSecondFunctorT<I, I, N>;
};

// A record type not listed here gets the family without seconds, so a new record with seconds must
// be added to the list.
template <typename I>
using ETIntervalFunctorsOf =
    ETIntervalFunctors<I, std::is_same<I, Support::TDWDaySecondInterval>::value ||
                              std::is_same<I, Support::TDWHourSecondInterval>::value ||
                              std::is_same<I, Support::TDWMinuteSecondInterval>::value ||
                              std::is_same<I, Support::TDWSecondInterval>::value>;

// The node of functor F<N> for the number type's value type N (the number's
// own signedness; BIT as an unsigned byte); null for a type that is not a
// number.
template <template <typename> class F>
ETValueExpr* MakeByNumberType(const ETArithmeticOperands& operands, Support::TDWType numberType,
                              bool exchanged)
{
    // Each case only selects a function; the single call follows the switch. Both operand orders
    // are instantiated for all 11 value types, so every F<N> must compile either way.
    ETValueExpr* (*make)(const ETArithmeticOperands&) = nullptr;
#define ORVEL_NUMBER_NODE(N) make = exchanged ? NewBinaryExchanged<F<N>> : NewBinary<F<N>>
    switch (numberType)
    {
    case Support::TDW_SQL_BIT:
    case Support::TDW_SQL_UTINYINT:
        ORVEL_NUMBER_NODE(unsigned char);
        break;
    case Support::TDW_SQL_STINYINT:
        ORVEL_NUMBER_NODE(signed char);
        break;
    case Support::TDW_SQL_SSMALLINT:
        ORVEL_NUMBER_NODE(short);
        break;
    case Support::TDW_SQL_USMALLINT:
        ORVEL_NUMBER_NODE(unsigned short);
        break;
    case Support::TDW_SQL_SINTEGER:
        ORVEL_NUMBER_NODE(int);
        break;
    case Support::TDW_SQL_UINTEGER:
        ORVEL_NUMBER_NODE(unsigned int);
        break;
    case Support::TDW_SQL_SBIGINT:
        ORVEL_NUMBER_NODE(long long);
        break;
    case Support::TDW_SQL_UBIGINT:
        ORVEL_NUMBER_NODE(unsigned long long);
        break;
    case Support::TDW_SQL_REAL:
        ORVEL_NUMBER_NODE(float);
        break;
    case Support::TDW_SQL_FLOAT:
    case Support::TDW_SQL_DOUBLE:
        ORVEL_NUMBER_NODE(double);
        break;
    case Support::TDW_SQL_NUMERIC:
    case Support::TDW_SQL_DECIMAL:
        ORVEL_NUMBER_NODE(Support::TDWExactNumericType);
        break;
    default:
        // Returns before the call, while make is still null; the caller turns this into an error.
        return nullptr;
    }
#undef ORVEL_NUMBER_NODE
    return make(operands);
}

// Sums and differences of two I, products and quotients of an I by a number
// (the interval always the node's left operand; no number divided by an
// interval), negation of an I.
template <typename I> ETValueExpr* MakeNewIntervalArithmeticExpr(const ETArithmeticOperands& operands)
{
    typedef ETIntervalFunctorsOf<I> Functors;
    const bool leftIsInterval = operands.m_leftMetadata->m_isInterval;
    ETValueExpr* node = nullptr;
    switch (operands.m_op)
    {
    // Sums and differences test no types here: both operands' buffers are read as I, so the caller
    // must have paired them.
    case SE_ARITH_ADDITION:
        return NewBinary<typename Functors::Add>(operands);
    case SE_ARITH_SUBTRACTION:
        return NewBinary<typename Functors::Subtract>(operands);
    case SE_ARITH_MULTIPLICATION:
        if (leftIsInterval)
        {
            node = MakeByNumberType<Functors::template Multiply>(
                operands, operands.m_rightMetadata->GetTDWType(), false);
        }
        else
        {
            // For 3 * interval the left metadata selects N, and the exchange puts the interval on
            // the node's left, where the functor reads its value and the context's precision.
            node = MakeByNumberType<Functors::template Multiply>(operands,
                                                                 operands.m_leftMetadata->GetTDWType(), true);
            if (nullptr == node)
            {
                // The types are passed interval first, matching the exchanged node rather than the
                // written expression.
                RaiseInvalidOperandTypes(*operands.m_rightMetadata, *operands.m_leftMetadata, operands.m_op);
            }
        }
        break;
    case SE_ARITH_DIVISION:
        // A number divided by an interval leaves node null and reaches the raise below.
        if (leftIsInterval)
        {
            node = MakeByNumberType<Functors::template Divide>(operands,
                                                               operands.m_rightMetadata->GetTDWType(), false);
        }
        break;
    // Any other operation code is taken as negation, which uses one functor for both families.
    default:
        return NewUnary<ETNegateFunctorT<I>>(operands);
    }
    if (nullptr == node)
    {
        RaiseInvalidOperandTypes(operands);
    }
    return node;
}

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
