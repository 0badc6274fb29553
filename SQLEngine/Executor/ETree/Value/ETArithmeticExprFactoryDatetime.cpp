// The arithmetic factory's character, date and timestamp nodes.

#include <sqlext.h>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprBuilders.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticFunctors.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

using Support::TDWDate;
using Support::TDWTimestamp;

namespace {

// The node of F over T and the count type S or U by the count's signedness.
template <typename S, typename U, template <typename, typename, typename> class FunctorT, typename T>
ETValueExpr* MakeCountNode(const ETArithmeticOperands& operands, bool isUnsigned, bool exchanged)
{
    if (exchanged)
    {
        return isUnsigned ? NewBinaryExchanged<FunctorT<T, T, U>>(operands)
                          : NewBinaryExchanged<FunctorT<T, T, S>>(operands);
    }
    return isUnsigned ? NewBinary<FunctorT<T, T, U>>(operands) : NewBinary<FunctorT<T, T, S>>(operands);
}

// T plus or minus a day count of the count operand's width and signedness
// (exchanged: the count is the left operand); null when the count is not an
// integer.
template <template <typename, typename, typename> class FunctorT, typename T>
ETValueExpr* MakeDayCount(const ETArithmeticOperands& operands, const Support::SqlTypeMetadata& count,
                          bool exchanged)
{
    const bool isUnsigned = count.m_isUnsigned;
    switch (count.GetSqlType())
    {
    case SQL_TINYINT:
        return MakeCountNode<signed char, unsigned char, FunctorT, T>(operands, isUnsigned, exchanged);
    case SQL_SMALLINT:
        return MakeCountNode<short, unsigned short, FunctorT, T>(operands, isUnsigned, exchanged);
    case SQL_INTEGER:
        return MakeCountNode<int, unsigned int, FunctorT, T>(operands, isUnsigned, exchanged);
    case SQL_BIGINT:
        return MakeCountNode<long long, unsigned long long, FunctorT, T>(operands, isUnsigned, exchanged);
    default:
        return nullptr;
    }
}

template <typename T>
ETValueExpr* MakeDatetime(const ETArithmeticOperands& operands, Support::TDWType ownType)
{
    ETValueExpr* node = nullptr;
    switch (operands.m_op)
    {
    case SE_ARITH_ADDITION:
        // The date or timestamp is always the node's left operand.
        if (ownType == operands.m_leftMetadata->GetTDWType())
        {
            node = MakeDayCount<ETAddFunctorT, T>(operands, *operands.m_rightMetadata, false);
        }
        else if (ownType == operands.m_rightMetadata->GetTDWType())
        {
            node = MakeDayCount<ETAddFunctorT, T>(operands, *operands.m_leftMetadata, true);
        }
        break;
    case SE_ARITH_SUBTRACTION:
        // Only a date or timestamp is read as one: a number minus a date has
        // no node.
        if (ownType != operands.m_leftMetadata->GetTDWType())
        {
            break;
        }
        node = MakeDayCount<ETSubtractFunctorT, T>(operands, *operands.m_rightMetadata, false);
        if (nullptr == node)
        {
            switch (operands.m_rightMetadata->GetSqlType())
            {
            case SQL_DATE:
            case SQL_TYPE_DATE:
                // A date is never read as a timestamp: only its own fields.
                node = NewBinary<ETSubtractFunctorT<double, T, TDWDate>>(operands);
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_TIMESTAMP:
                // A timestamp begins with a date's fields.
                node = NewBinary<ETSubtractFunctorT<double, T, T>>(operands);
                break;
            default:
                break;
            }
        }
        break;
    case SE_ARITH_NEGATION:
        return NewUnary<ETNegateFunctorT<T>>(operands);
    default:
        break;
    }
    if (nullptr == node)
    {
        RaiseInvalidOperandTypes(operands);
    }
    return node;
}

} // namespace

ETValueExpr* MakeNewDatetimeArithmeticExpr(const ETArithmeticOperands& operands, int16_t dispatchType)
{
    switch (dispatchType)
    {
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return MakeDatetime<TDWDate>(operands, Support::TDW_SQL_TYPE_DATE);
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return MakeDatetime<TDWTimestamp>(operands, Support::TDW_SQL_TYPE_TIMESTAMP);
    default:
        break;
    }
    if (SE_ARITH_NEGATION == operands.m_op)
    {
        RaiseInvalidOperandType(dispatchType);
    }
    // Both operands and the result are character data of one width.
    const bool wide = operands.m_leftMetadata->m_isWideCharacter;
    const auto isOfKind = [wide](const Support::SqlTypeMetadata& type) {
        return wide ? type.m_isWideCharacter : type.m_isCharacter;
    };
    if ((SE_ARITH_ADDITION != operands.m_op) || !isOfKind(*operands.m_rightMetadata) ||
        !isOfKind(*operands.m_resultMetadata))
    {
        RaiseInvalidOperandTypes(operands);
    }
    return wide ? NewBinary<ETAddWCharFunctor>(operands) : NewBinary<ETAddCharFunctor>(operands);
}

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
