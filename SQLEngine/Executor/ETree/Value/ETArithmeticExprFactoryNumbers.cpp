// The arithmetic factory's integer, floating-point and exact-numeric nodes.

#include <sqlext.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprBuilders.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticFunctors.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

using Support::TDWExactNumericType;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactoryNumbers.cpp";

// T op T giving T, division by DivideFunctor; negation for every T but the
// unsigned integers.
template <typename T, typename DivideFunctor> ETValueExpr* MakeSameType(const ETArithmeticOperands& operands)
{
    switch (operands.m_op)
    {
    case SE_ARITH_ADDITION:
        return NewBinary<ETAddFunctorT<T, T, T>>(operands);
    case SE_ARITH_SUBTRACTION:
        return NewBinary<ETSubtractFunctorT<T, T, T>>(operands);
    case SE_ARITH_MULTIPLICATION:
        return NewBinary<ETMultiplyFunctorT<T, T, T>>(operands);
    case SE_ARITH_DIVISION:
        return NewBinary<DivideFunctor>(operands);
    default:
        if constexpr (std::is_unsigned<T>::value)
        {
            throw SEInvalidArgumentException("MakeNewUnaryArithmeticExpr", SOURCE_UNIT, __LINE__);
        }
        else
        {
            return NewUnary<ETNegateFunctorT<T>>(operands);
        }
    }
}

// The value type a number of the SQL type is held in (signedness apart): 0
// for a type that is not a number.
int32_t ValueClassOf(int16_t sqlType) noexcept
{
    switch (sqlType)
    {
    case SQL_TINYINT:
        return 1;
    case SQL_SMALLINT:
        return 2;
    case SQL_INTEGER:
        return 3;
    case SQL_BIGINT:
        return 4;
    case SQL_REAL:
        return 5;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 6;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return 7;
    default:
        return 0;
    }
}

// Signedness comes from the result, not from the operands.
template <typename S, typename U> ETValueExpr* MakeIntegerBySign(const ETArithmeticOperands& operands)
{
    return operands.m_resultMetadata->m_isUnsigned ? MakeSameType<U, ETDivideFunctorT<U, U, U>>(operands)
                                                   : MakeSameType<S, ETDivideFunctorT<S, S, S>>(operands);
}

} // namespace

ETValueExpr* MakeNewNumericArithmeticExpr(const ETArithmeticOperands& operands, int16_t dispatchType)
{
    // The operands and the result are held in one value type: numbers of
    // other types were converted by the caller, and a value of another kind
    // is never read as a number.
    const int32_t valueClass = ValueClassOf(dispatchType);
    if ((valueClass != ValueClassOf(operands.m_resultMetadata->GetSqlType())) ||
        ((SE_ARITH_NEGATION != operands.m_op) &&
         (valueClass != ValueClassOf(operands.m_rightMetadata->GetSqlType()))))
    {
        if (SE_ARITH_NEGATION == operands.m_op)
        {
            RaiseInvalidOperandType(dispatchType);
        }
        RaiseInvalidOperandTypes(operands);
    }
    switch (dispatchType)
    {
    case SQL_TINYINT:
        return MakeIntegerBySign<signed char, unsigned char>(operands);
    case SQL_SMALLINT:
        return MakeIntegerBySign<short, unsigned short>(operands);
    case SQL_INTEGER:
        return MakeIntegerBySign<int, unsigned int>(operands);
    case SQL_BIGINT:
        return MakeIntegerBySign<long long, unsigned long long>(operands);
    case SQL_REAL:
        return MakeSameType<float, ETDivideFloatFunctorT<float>>(operands);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return MakeSameType<double, ETDivideFloatFunctorT<double>>(operands);
    default:
        return MakeSameType<TDWExactNumericType, ETDivideExactNumericFunctor>(operands);
    }
}

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
