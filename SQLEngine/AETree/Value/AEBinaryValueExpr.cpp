/*
 * Derives the result type of binary arithmetic. The constructor stores the operands and gives
 * parameters on either side a chance to be typed from the other; a derived class then calls
 * InitializeMetadata, as AEAdd does. That step retypes a number literal, asks the data store's
 * handler for a result type, falls back to built-in rules if it gets none, and finally merges the
 * column attributes. UpdateMetadata repeats the derivation when the operands' types may have
 * moved. IsCommutativelyEqual serves operators whose operands may change places.
 */
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

#include <algorithm>

#include <sqlext.h>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/ICoercionHandler.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEBinaryValueExpr.cpp";

// Above this length a character result becomes a long one.
constexpr uint64_t MAX_SHORT_CHARACTER_LENGTH = 4096;

bool IsDateOrTimestamp(const SqlTypeMetadata* type)
{
    return (TDW_SQL_TYPE_DATE == type->GetTDWType()) || (TDW_SQL_TYPE_TIMESTAMP == type->GetTDWType());
}

bool IsNumericOrBit(int16_t sqlType)
{
    return SqlDataTypeUtilities::GetInstance()->IsNumeric(sqlType) || (SQL_BIT == sqlType);
}

// Whether an exact sum, difference or product needs more fraction digits
// than the declared result scale keeps (two of 38 and 1 digits): its
// values then keep their own scale, as they would be cut otherwise.
bool IsScaleTooSmall(int32_t kind, const SqlTypeMetadata* left, const SqlTypeMetadata* right, int16_t scale)
{
    // Scales 2 and 5 need 5 digits for a sum and 7 for a product. Any other kind, a quotient
    // included, leaves this at 0 and so fits every scale that is not negative.
    int32_t needed = 0;
    if ((AEMetadataUtils::OP_ADD == kind) || (AEMetadataUtils::OP_SUBTRACT == kind))
    {
        needed = std::max<int32_t>(left->m_scale, right->m_scale);
    }
    else if (AEMetadataUtils::OP_MULTIPLY == kind)
    {
        needed = static_cast<int32_t>(left->m_scale) + right->m_scale;
    }
    return needed > scale;
}

// An exact type of whole numbers longer than DECIMAL(38) holds: a varint
// (digits of its own length), or a sum, difference or product over one.
bool IsLongWholeNumberType(const SqlTypeMetadata* type)
{
    // A type whose values carry their own scale is left out, because its declared scale of 0 does
    // not prove that the values are whole.
    return SqlDataTypeUtilities::GetInstance()->IsExactNumeric(type->GetSqlType()) && (0 == type->m_scale) &&
           !type->m_isScaleOfValue &&
           (type->m_isPrecisionOfValue || (type->m_precision > AEMetadataUtils::INTEGER_QUOTIENT_PRECISION));
}

// An integer type, or an exact type of long whole numbers.
bool IsWholeNumberType(const SqlTypeMetadata* type)
{
    return SqlDataTypeUtilities::GetInstance()->IsInteger(type->GetSqlType()) || IsLongWholeNumberType(type);
}

// The data store's type for the operation, or null.
AutoPtr<SqlTypeMetadata> AskTypeHook(ICoercionHandler* handler, int32_t operation, SqlTypeMetadata* left,
                                     SqlTypeMetadata* right, uint64_t leftSize, uint64_t rightSize)
{
    // Multiplication has no case of its own: every code other than plus, minus and divide is asked
    // as a product. A new operation needs a case here and in AskColumnHook.
    switch (operation)
    {
        case AESqlTypesLookupTable::BINARY_PLUS:
            return handler->GetAddResultMetadata(left, right, leftSize, rightSize);
        case AESqlTypesLookupTable::BINARY_MINUS:
            return handler->GetSubtractResultMetadata(left, right, leftSize, rightSize);
        case AESqlTypesLookupTable::DIVIDE:
            return handler->GetDivideResultMetadata(left, right, leftSize, rightSize);
        default:
            return handler->GetMultiplyResultMetadata(left, right, leftSize, rightSize);
    }
}

void AskColumnHook(ICoercionHandler* handler, int32_t operation, DSI::DSIColumnMetadata* left,
                   DSI::DSIColumnMetadata* right, DSI::DSIColumnMetadata* result)
{
    // Must map the operations as AskTypeHook does, or the type and the column attributes would
    // come from hooks of different operations.
    switch (operation)
    {
        case AESqlTypesLookupTable::BINARY_PLUS:
            handler->UpdateAddColumnMetadata(left, right, result);
            break;
        case AESqlTypesLookupTable::BINARY_MINUS:
            handler->UpdateSubtractColumnMetadata(left, right, result);
            break;
        case AESqlTypesLookupTable::DIVIDE:
            handler->UpdateDivideColumnMetadata(left, right, result);
            break;
        default:
            handler->UpdateMultiplyColumnMetadata(left, right, result);
            break;
    }
}

} // namespace

AEBinaryValueExpr::AEBinaryValueExpr(ICoercionHandler* handler, int32_t operation, SharedPtr<AEValueExpr> left,
                                     SharedPtr<AEValueExpr> right)
    : Template(std::move(left), std::move(right)), m_handler(handler), m_operation(operation)
{
    // The hook helpers call through the handler without a check, so a null one has to be stopped
    // here.
    if (nullptr == m_handler)
    {
        RaiseInvalidArgument("AEBinaryValueExpr", SOURCE_UNIT, __LINE__);
    }
    SetContainsParameter(GetLeftOperand()->ContainsParameter() || GetRightOperand()->ContainsParameter());
    // Done both ways round, since either side may hold the parameter. It comes before the derived
    // class calls InitializeMetadata, which reads both operands' types.
    AEParameter::TypeAggregatedForArithmetic(GetLeftOperand(), GetRightOperand());
    AEParameter::TypeAggregatedForArithmetic(GetRightOperand(), GetLeftOperand());
}

bool AEBinaryValueExpr::UpdateMetadata(DSIExtDataEngineContext*)
{
    SqlTypeMetadata* left = GetLeftOperand()->GetMetadata();
    SqlTypeMetadata* right = GetRightOperand()->GetMetadata();
    const int16_t type = AESqlTypesLookupTable::GetResultType(m_operation, left, right);
    const SqlTypeMetadata* own = GetOwnMetadata();
    // With no type yet there is nothing to compare, so the first derivation counts as a change.
    if (nullptr == own)
    {
        InitializeMetadata();
        return true;
    }
    // Numbers of their own scale describe the scale their values take; an
    // exact number follows its operands' scales (an aggregate over a
    // parameter has the bound values').
    const bool isOfValue =
        own->m_isScaleOfValue || left->m_isScaleOfValue || right->m_isScaleOfValue || own->m_isExactNumeric;
    // An equal type code does not settle it for exact numbers: the result stays DECIMAL while an
    // operand's scale goes from 2 to 5. Those are derived again on every call, and other types
    // only when the code differs.
    if ((own->GetSqlType() == type) && !isOfValue)
    {
        return false;
    }
    return IsRetyped([this] { InitializeMetadata(); });
}

// Changes the type of a number literal in place to suit the other operand. At most one operand is
// changed, and none if neither is a literal.
void AEBinaryValueExpr::CoerceLiteralOperand()
{
    AEValueExpr* left = GetLeftOperand();
    AEValueExpr* right = GetRightOperand();
    // A negated number is typed as its literal.
    AELiteral* leftLiteral = AELiteral::GetNumberLiteral(left);
    AELiteral* rightLiteral = AELiteral::GetNumberLiteral(right);
    const bool leftIsLiteral = (nullptr != leftLiteral);
    if (!leftIsLiteral && (nullptr == rightLiteral))
    {
        return;
    }
    SqlTypeMetadata* leftType = left->GetMetadata();
    SqlTypeMetadata* rightType = right->GetMetadata();
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    // Equal types need no change, and a literal beside a non-numeric operand, such as a date,
    // keeps its own type.
    if ((leftType->GetSqlType() == rightType->GetSqlType()) || !utilities->IsNumeric(leftType->GetSqlType()) ||
        !utilities->IsNumeric(rightType->GetSqlType()))
    {
        return;
    }
    // An integer literal divides a whole number (an integer, a varint) as an
    // integer: the quotient of two integers has a type of its own.
    if ((AESqlTypesLookupTable::DIVIDE == m_operation) && IsWholeNumberType(leftType) &&
        IsWholeNumberType(rightType))
    {
        return;
    }
    // The lookup table's answer is the default, but an exact type on the other side wins: in d * 2
    // with d NUMERIC, the INTEGER literal becomes NUMERIC, while with d DOUBLE it takes the type
    // from the table.
    int16_t type = AESqlTypesLookupTable::GetResultType(m_operation, leftType, rightType);
    // When both operands are literals, the left one is retyped and the right one stays as it is.
    if (leftIsLiteral)
    {
        if (utilities->IsExactNumeric(rightType->GetSqlType()))
        {
            type = rightType->GetSqlType();
        }
        leftLiteral->SetSqlType(type);
    }
    else
    {
        if (utilities->IsExactNumeric(leftType->GetSqlType()))
        {
            type = leftType->GetSqlType();
        }
        rightLiteral->SetSqlType(type);
    }
}

void AEBinaryValueExpr::InitializeMetadata()
{
    // Must come first, because it can change an operand's type and everything below reads the
    // operands' types and sizes.
    CoerceLiteralOperand();
    AEValueExpr* left = GetLeftOperand();
    AEValueExpr* right = GetRightOperand();
    SqlTypeMetadata* leftType = left->GetMetadata();
    SqlTypeMetadata* rightType = right->GetMetadata();
    const uint64_t leftSize = left->GetColumnSize();
    const uint64_t rightSize = right->GetColumnSize();
    // The AEMetadataUtils helpers take this code, while the hooks and the lookup table take
    // m_operation; the two are not interchangeable.
    const int32_t kind = AESqlTypesLookupTable::GetMetadataOperation(m_operation);

    AutoPtr<SqlTypeMetadata> result = AskTypeHook(m_handler, m_operation, leftType, rightType, leftSize, rightSize);
    // The handler's type is taken whole: the precision, scale and length rules below are skipped,
    // and m_convertOperands and the column length are not touched. Only the merge and the column
    // hook at the end still run.
    if (!result.IsNull())
    {
        SetMetadata(result.Detach());
    }
    else
    {
        SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
        int16_t type = AESqlTypesLookupTable::GetResultType(m_operation, leftType, rightType);
        const int16_t l = leftType->GetSqlType();
        const int16_t r = rightType->GetSqlType();
        if (IsDateOrTimestamp(leftType) || IsDateOrTimestamp(rightType) ||
            (((AESqlTypesLookupTable::DIVIDE == m_operation) || (AESqlTypesLookupTable::MULTIPLY == m_operation)) &&
             ((utilities->IsInterval(l) && IsNumericOrBit(r)) || (utilities->IsInterval(r) && IsNumericOrBit(l)))))
        {
            // Here the operands cannot both take the result's type: a number times an interval
            // gives an interval, yet the number has to stay a number.
            m_convertOperands = false;
        }
        int16_t precision = 0;
        int16_t scale = 0;
        uint64_t length = 0;
        const bool isExact = utilities->IsExactNumeric(type);
        const bool isInterval = !isExact && utilities->IsInterval(type);
        const bool isQuotient = isExact && (AESqlTypesLookupTable::DIVIDE == m_operation);
        // INTEGER by INTEGER counts if the lookup table makes the quotient exact. DECIMAL(10,2) by
        // INTEGER does not, because its left side has a scale of 2.
        const bool isIntegerQuotient = isQuotient && IsWholeNumberType(leftType) && IsWholeNumberType(rightType);
        // A varint, and an expression over one, holds integers of up to the
        // exact range's digits.
        const bool isOfLongDigits = leftType->m_isPrecisionOfValue || rightType->m_isPrecisionOfValue ||
                                    IsLongWholeNumberType(leftType) || IsLongWholeNumberType(rightType);
        if (isExact)
        {
            // The ordinary declared precision and scale come first; the branches below replace
            // them for whole-number quotients and widen the precision for values with digits of
            // their own.
            precision = AEMetadataUtils::CalculatePrecision(kind, leftType->m_precision, rightType->m_precision,
                                                            leftType->m_scale, rightType->m_scale);
            scale = AEMetadataUtils::CalculateScale(kind, leftType->m_precision, rightType->m_precision,
                                                    leftType->m_scale, rightType->m_scale);
            if (isIntegerQuotient)
            {
                // A long whole number divided by 1 keeps all its digits, so the usual quotient
                // precision could be too short for it.
                precision = isOfLongDigits ? static_cast<int16_t>(TDWExactNumericType::MAX_PARSE_DIGITS)
                                           : AEMetadataUtils::INTEGER_QUOTIENT_PRECISION;
                scale = AEMetadataUtils::INTEGER_QUOTIENT_SCALE;
            }
            else if (leftType->m_isScaleOfValue || rightType->m_isScaleOfValue ||
                     leftType->m_isPrecisionOfValue || rightType->m_isPrecisionOfValue ||
                     IsScaleTooSmall(kind, leftType, rightType, scale))
            {
                // Values that carry their own digits give results that may
                // show every digit of the exact range.
                precision = static_cast<int16_t>(TDWExactNumericType::MAX_PARSE_DIGITS);
            }
            // The length of an exact result is its digit count: precision 12 gives length 12.
            length = static_cast<uint64_t>(precision);
        }
        else if (isInterval)
        {
            length = 9;
            // A number has no interval precision to offer, so the other side supplies it. Two
            // intervals take the larger one: 3 and 6 give 6.
            if (utilities->IsNumeric(l))
            {
                precision = rightType->m_precision;
            }
            else if (utilities->IsNumeric(r))
            {
                precision = leftType->m_precision;
            }
            else
            {
                precision = std::max(leftType->m_precision, rightType->m_precision);
            }
        }
        else
        {
            // With two timestamps the left one's precision is used. The value matters only if the
            // result is itself a timestamp, as other types in this branch never have it set.
            if (TDW_SQL_TYPE_TIMESTAMP == leftType->GetTDWType())
            {
                precision = leftType->m_precision;
            }
            else if (TDW_SQL_TYPE_TIMESTAMP == rightType->GetTDWType())
            {
                precision = rightType->m_precision;
            }
            // False only when both operands are unsigned; one signed side is enough.
            const bool anySigned = !(leftType->m_isUnsigned && rightType->m_isUnsigned);
            // The sizes have 64 bits and are passed on as 32, so they are capped first: a bare
            // cast would turn 2^32 + 5 into 5.
            length = AEMetadataUtils::CalculateLength(
                type, anySigned, static_cast<uint32_t>(std::min<uint64_t>(leftSize, UINT32_MAX)),
                static_cast<uint32_t>(std::min<uint64_t>(rightSize, UINT32_MAX)), kind);
            // A length of exactly 4096 keeps the short type, while 5000 turns SQL_VARCHAR into
            // SQL_LONGVARCHAR. The switch has to happen before the type object is made from the
            // code below.
            if (length > MAX_SHORT_CHARACTER_LENGTH)
            {
                if ((SQL_CHAR == type) || (SQL_VARCHAR == type))
                {
                    type = SQL_LONGVARCHAR;
                }
                else if ((SQL_WCHAR == type) || (SQL_WVARCHAR == type))
                {
                    type = SQL_WLONGVARCHAR;
                }
            }
        }
        // Built as signed, even when both operands are unsigned.
        result = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(type, false, 0);
        if (isExact || (TDW_SQL_TYPE_TIMESTAMP == result->GetTDWType()))
        {
            result->SetPrecision(precision);
            // The scale is still 0 for a timestamp, since only the exact branch computes one.
            result->SetScale(scale);
            // Operands whose values carry their own scale keep it: a sum, a
            // difference or a product is exact (a quotient still stops at
            // the scale); so does a quotient of integers, or of a varint,
            // whose whole digits may leave the scale no room.
            result->m_isScaleOfValue =
                isExact && (leftType->m_isScaleOfValue || rightType->m_isScaleOfValue || isIntegerQuotient ||
                            (isQuotient && isOfLongDigits) || IsScaleTooSmall(kind, leftType, rightType, scale));
        }
        else if (isInterval)
        {
            result->SetPrecision(precision);
        }
        result->SetLengthOrIntervalPrecision(length);
        AEMetadataUtils::SetOctetLength(kind, length, leftType, rightType, result.Get());
        // Capped for the same reason as the sizes above: a longer length shows as UINT32_MAX and
        // does not wrap to a small number.
        GetOwnColumnMetadata()->m_columnLength = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
        SetMetadata(result.Detach());
    }
    // Runs whether the type came from the handler or from the rules above.
    AEMetadataUtils::MergeColumnMetadata(kind, left->GetColumnMetadata(), right->GetColumnMetadata(),
                                         GetOwnColumnMetadata());
    // Follows the merge so that the handler works on the merged attributes and has the last word;
    // in the reverse order the merge could overwrite its changes.
    AskColumnHook(m_handler, m_operation, left->GetColumnMetadata(), right->GetColumnMetadata(),
                  GetOwnColumnMetadata());
}

bool AEBinaryValueExpr::IsCommutativelyEqual(const AENode* other) const
{
    // The child count is tested before children 0 and 1 of the other node are read.
    if ((nullptr == other) || !IsNodeEqual(other) || (2 != other->GetNumChildren()))
    {
        return false;
    }
    const AENode* left = GetLeftOperand();
    const AENode* right = GetRightOperand();
    // Tries the operands in place and then swapped, so a + b equals b + a. Grouping still counts:
    // (a + b) + c equals c + (b + a), through the inner node's own IsEqual, but not a + (b + c).
    return (left->IsEqual(other->GetChild(0)) && right->IsEqual(other->GetChild(1))) ||
           (left->IsEqual(other->GetChild(1)) && right->IsEqual(other->GetChild(0)));
}

} // namespace SQLEngine
} // namespace Orvel
