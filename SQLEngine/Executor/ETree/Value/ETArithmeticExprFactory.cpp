/*
 * Builds the execution node for a binary arithmetic operation or a negation. The public entry
 * points check their arguments, then offer the operation to an optional functor factory, and only
 * when that supplies no functor do they use the built-in nodes. The built-in path reduces the
 * operation to one dispatch type, taken from the result or the left operand, and switches on it to
 * call the numeric, datetime or interval builder. The error helpers shared with those builders are
 * defined here too.
 */
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"

#include <sqlext.h>

#include <string>
#include <utility>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprBuilders.h"
#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExpr.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace SQLEngine {

using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.cpp";

// "InvalidSqlDataType" (HY004): the type's ODBC name, the source unit, the line.
[[noreturn]] void RaiseInvalidSqlDataType(int16_t sqlType, int32_t line)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataType),
                              {Support::SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                               Support::orvel_wstring::FromAscii(SOURCE_UNIT),
                               Support::orvel_wstring::FromAscii(std::to_string(line).c_str())});
}

// Dates and timestamps are chosen by the result where it is one; a number
// times an interval by the interval result; everything else by the left
// operand.
int16_t GetDispatchType(int32_t op, const SqlTypeMetadata& result, const SqlTypeMetadata& left) noexcept
{
    // The result is looked at before the left operand because the date may stand on the right:
    // INTERVAL DAY + DATE with a DATE result has an interval on the left but must reach the
    // datetime builder.
    if (Support::TDW_SQL_TYPE_TIMESTAMP == result.GetTDWType())
    {
        return SQL_TYPE_TIMESTAMP;
    }
    if (Support::TDW_SQL_TYPE_DATE == result.GetTDWType())
    {
        return SQL_TYPE_DATE;
    }
    // For 3 * INTERVAL DAY the left type is INTEGER, which would lead to the numeric builder; the
    // interval result leads to the right one. Other operators don't need this, as an interval
    // divided by a number already has the interval on the left.
    if ((SE_ARITH_MULTIPLICATION == op) && result.m_isInterval)
    {
        return result.GetSqlType();
    }
    // Also covers a difference of two dates with a non-date result: the left DATE sends it to the
    // datetime builder.
    return left.GetSqlType();
}

} // namespace

namespace ETArithmeticBuilders {

// Serves negation only, so the operator name is fixed and a single type is reported.
void RaiseInvalidOperandType(int16_t sqlType)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidArithmeticOperandType),
                              {Support::SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                               SEUtils::GetArithmeticOperatorName(SE_ARITH_NEGATION)});
}

void RaiseInvalidOperandTypes(const SqlTypeMetadata& first, const SqlTypeMetadata& second, int32_t op)
{
    throw SESqlErrorException(
        SEUtils::MakeErrorInfo(InvalidBinaryArithmeticOperandType),
        {first.GetTypeName(), second.GetTypeName(), SEUtils::GetArithmeticOperatorName(op)});
}

void RaiseInvalidOperandTypes(const ETArithmeticOperands& operands)
{
    // Dereferences the right metadata, which is null for a negation, so only binary operations may
    // come here.
    RaiseInvalidOperandTypes(*operands.m_leftMetadata, *operands.m_rightMetadata, operands.m_op);
}

} // namespace ETArithmeticBuilders

// Shorthand for operands that already have the result's type: the one metadata pointer describes
// the result and both sides.
ETValueExpr* ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(int32_t op, SqlTypeMetadata* resultMetadata,
                                                                  SharedPtr<ETValueExpr> left,
                                                                  SharedPtr<ETValueExpr> right,
                                                                  IFunctorFactory* functorFactory)
{
    return MakeNewBinaryArithmeticExpr(op, resultMetadata, resultMetadata, std::move(left), resultMetadata,
                                       std::move(right), functorFactory);
}

ETValueExpr* ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(
    int32_t op, SqlTypeMetadata* resultMetadata, SqlTypeMetadata* leftMetadata, SharedPtr<ETValueExpr> left,
    SqlTypeMetadata* rightMetadata, SharedPtr<ETValueExpr> right, IFunctorFactory* functorFactory)
{
    // Operators below addition or above division are refused, so the switch further down sees only
    // known binary ones from here. A null functor factory is allowed and means the built-in nodes
    // are used.
    if (left.IsNull() || right.IsNull() || (nullptr == resultMetadata) || (nullptr == leftMetadata) ||
        (nullptr == rightMetadata) || (op < SE_ARITH_ADDITION) || (op > SE_ARITH_DIVISION))
    {
        throw SEInvalidArgumentException("MakeNewBinaryArithmeticExpr", SOURCE_UNIT, __LINE__);
    }
    // The operands are passed on as references and not moved, so they are still intact for the
    // built-in path when no custom functor exists.
    ETValueExpr* custom = MakeNewCustomBinaryArithmeticExpr(op, resultMetadata, leftMetadata, left,
                                                            rightMetadata, right, functorFactory);
    if (nullptr != custom)
    {
        return custom;
    }
    return MakeNewStandardArithmeticExpr(op, resultMetadata, leftMetadata, left, rightMetadata, right);
}

ETValueExpr* ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(SqlTypeMetadata* resultMetadata,
                                                                 SharedPtr<ETValueExpr> operand,
                                                                 IFunctorFactory* functorFactory)
{
    if (operand.IsNull() || (nullptr == resultMetadata))
    {
        throw SEInvalidArgumentException("MakeNewUnaryArithmeticExpr", SOURCE_UNIT, __LINE__);
    }
    ETValueExpr* custom = MakeNewCustomUnaryArithmeticExpr(resultMetadata, operand, functorFactory);
    if (nullptr != custom)
    {
        return custom;
    }
    // The operands record holds its right side by reference, so even a negation needs a real,
    // empty pointer to bind to. The result's metadata also describes the operand, so the dispatch
    // follows the operand's own type.
    SharedPtr<ETValueExpr> none;
    return MakeNewStandardArithmeticExpr(SE_ARITH_NEGATION, resultMetadata, resultMetadata, operand, nullptr,
                                         none);
}

ETValueExpr* ETArithmeticExprFactory::MakeNewCustomBinaryArithmeticExpr(
    int32_t op, SqlTypeMetadata* resultMetadata, SqlTypeMetadata* leftMetadata, SharedPtr<ETValueExpr>& left,
    SqlTypeMetadata* rightMetadata, SharedPtr<ETValueExpr>& right, IFunctorFactory* functorFactory)
{
    if (nullptr == functorFactory)
    {
        return nullptr;
    }
    // The factory is asked with the operator and the result type only; the operand types reach the
    // node but have no part in whether a functor is offered.
    Support::AutoPtr<IBinaryArithmeticFunctor> functor =
        functorFactory->CreateBinaryArithmeticFunctor(op, resultMetadata);
    // A null functor is not an error; it is how the factory declines, and the caller then goes on
    // to the built-in nodes.
    if (functor.IsNull())
    {
        return nullptr;
    }
    // The node takes over the functor, which AutoPtr would otherwise delete on return.
    return new ETBinaryArithmeticExpr(op, leftMetadata, left, rightMetadata, right, std::move(functor));
}

ETValueExpr* ETArithmeticExprFactory::MakeNewCustomUnaryArithmeticExpr(SqlTypeMetadata* resultMetadata,
                                                                       SharedPtr<ETValueExpr>& operand,
                                                                       IFunctorFactory* functorFactory)
{
    if (nullptr == functorFactory)
    {
        return nullptr;
    }
    Support::AutoPtr<IUnaryArithmeticFunctor> functor =
        functorFactory->CreateUnaryArithmeticFunctor(resultMetadata);
    if (functor.IsNull())
    {
        return nullptr;
    }
    return new ETUnaryArithmeticExpr(resultMetadata, operand, std::move(functor));
}

ETValueExpr* ETArithmeticExprFactory::MakeNewStandardArithmeticExpr(
    int32_t op, SqlTypeMetadata* resultMetadata, SqlTypeMetadata* leftMetadata, SharedPtr<ETValueExpr>& left,
    SqlTypeMetadata* rightMetadata, SharedPtr<ETValueExpr>& right)
{
    using namespace ETArithmeticBuilders;
    // Filled by position, so the order must match the struct's fields. It refers to the caller's
    // operand pointers and must not be kept beyond this call.
    const ETArithmeticOperands operands = {op, resultMetadata, leftMetadata, left, rightMetadata, right};
    const int16_t dispatchType = GetDispatchType(op, *resultMetadata, *leftMetadata);
    switch (dispatchType)
    {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // The dispatch type goes along because it need not equal the left operand's type, which is
        // all a builder could read from the operands otherwise.
        return MakeNewNumericArithmeticExpr(operands, dispatchType);
    // Text shares the datetime builder, which also handles concatenation.
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_DATE:
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return MakeNewDatetimeArithmeticExpr(operands, dispatchType);
    case SQL_TIME:
    case SQL_TYPE_TIME:
    case SQL_BIT:
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        // A negation has no right metadata, so it must take the one-type error; the two-type one
        // would dereference null.
        if (SE_ARITH_NEGATION == op)
        {
            RaiseInvalidOperandType(dispatchType);
        }
        // Does not fall into the interval cases, because the function is declared noreturn. If it
        // could ever return, a TIME operand would be built as a single-field interval.
        RaiseInvalidOperandTypes(operands);
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_MINUTE:
        // The record type is chosen here as a template argument, so the interval builders take no
        // dispatch type. For a multiplication it comes from the result, which may be the type of
        // the right operand.
        return MakeNewIntervalArithmeticExpr<Support::TDWSingleFieldInterval>(operands);
    case SQL_INTERVAL_SECOND:
        return MakeNewIntervalArithmeticExpr<Support::TDWSecondInterval>(operands);
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return MakeNewIntervalArithmeticExpr<Support::TDWYearMonthInterval>(operands);
    case SQL_INTERVAL_DAY_TO_HOUR:
        return MakeNewIntervalArithmeticExpr<Support::TDWDayHourInterval>(operands);
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return MakeNewIntervalArithmeticExpr<Support::TDWDayMinuteInterval>(operands);
    case SQL_INTERVAL_DAY_TO_SECOND:
        return MakeNewIntervalArithmeticExpr<Support::TDWDaySecondInterval>(operands);
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return MakeNewIntervalArithmeticExpr<Support::TDWHourMinuteInterval>(operands);
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return MakeNewIntervalArithmeticExpr<Support::TDWHourSecondInterval>(operands);
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return MakeNewIntervalArithmeticExpr<Support::TDWMinuteSecondInterval>(operands);
    default:
        // Declared noreturn as well, so the function needs no return statement after the switch.
        RaiseInvalidSqlDataType(leftMetadata->GetSqlType(), __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
