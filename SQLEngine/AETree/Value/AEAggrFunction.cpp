/*
 * Derives the result type and column attributes of aggregate calls. Construction refuses a missing
 * operand, checks that the function takes the operand's type and then builds the node's own type;
 * UpdateMetadata repeats the check and the derivation once the operand may have changed. The
 * getters answer from the node's own metadata, so a parent sees the type of the aggregate and not
 * that of its operand. COUNT(*) has no operand, so its constructor sets a fixed type instead.
 */
#include "SQLEngine/AETree/Value/AEAggrFunction.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEAggrFunction.cpp";

// COUNT's column length: the digits of an unsigned BIGINT.
constexpr uint32_t COUNT_COLUMN_LENGTH = 20;
constexpr int16_t AVERAGE_PRECISION = 38;
constexpr int16_t AVERAGE_EXTRA_SCALE = 11;
constexpr int16_t AVERAGE_MIN_SCALE = 6;
constexpr int16_t AVERAGE_MAX_SCALE = 37;
// Digits an exact value may show.
constexpr int16_t EXACT_RANGE_DIGITS = static_cast<int16_t>(TDWExactNumericType::MAX_PARSE_DIGITS);
// The largest precision applications take for a DECIMAL: a sum of BIGINT
// values reaches it only past 10^19 rows.
constexpr int16_t BIGINT_SUM_PRECISION = 38;

// Checked before the base takes the operand: an aggregate without one
// fails before its type is looked at.
SharedPtr<AEValueExpr> RequireOperand(SharedPtr<AEValueExpr> operand)
{
    if (operand.IsNull())
    {
        AENode::RaiseInvalidOperation("InitializeMetadata", SOURCE_UNIT, __LINE__);
    }
    return operand;
}

AutoPtr<SqlTypeMetadata> MakeType(int16_t sqlType, bool isUnsigned)
{
    return SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
}

// The type of SUM over a non-exact operand and of the statistical functions.
AutoPtr<SqlTypeMetadata> GetNumericResult(const SqlTypeMetadata* operand)
{
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    const int16_t type = operand->GetSqlType();
    // An integer gets here only from the STDDEV and VAR functions, since SUM and AVG settle
    // integers before they call this.
    if (utilities->IsApproximateNumeric(type) || utilities->IsInteger(type) || (SQL_BIT == type))
    {
        return MakeType(SQL_DOUBLE, false);
    }
    AutoPtr<SqlTypeMetadata> result = MakeType(type, false);
    // The new type is made from the type code alone, so an interval's precisions have to be
    // carried over by hand.
    if (utilities->IsInterval(type))
    {
        result->SetLengthOrIntervalPrecision(static_cast<uint64_t>(operand->m_lengthOrIntervalPrecision));
        result->SetPrecision(operand->m_precision);
    }
    return result;
}

// SUM of exact numbers is exact, with the operand's scale: the integers up to
// INTEGER give BIGINT, BIGINT (whose sums pass 2^63) a DECIMAL of scale 0, and
// exact numerics their own type over the whole exact range.
AutoPtr<SqlTypeMetadata> GetSumResult(const SqlTypeMetadata* operand)
{
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    const int16_t type = operand->GetSqlType();
    // Must stay ahead of the IsInteger test: BIGINT is an integer too and would otherwise get a
    // BIGINT sum.
    if (SQL_BIGINT == type)
    {
        AutoPtr<SqlTypeMetadata> result = MakeType(SQL_DECIMAL, false);
        result->SetPrecision(BIGINT_SUM_PRECISION);
        result->SetScale(0);
        return result;
    }
    if (utilities->IsInteger(type))
    {
        return MakeType(SQL_BIGINT, false);
    }
    if (utilities->IsExactNumeric(type))
    {
        // The clone keeps the operand's type and scale and only the precision widens: a
        // DECIMAL(10,2) operand sums to a DECIMAL of scale 2 with EXACT_RANGE_DIGITS digits.
        AutoPtr<SqlTypeMetadata> result = AEUtils::CloneSqlTypeMetadata(operand);
        result->SetPrecision(EXACT_RANGE_DIGITS);
        return result;
    }
    return GetNumericResult(operand);
}

} // namespace

// The caller passes its own source position, so the error for an unknown quantifier points at the
// caller and not at this helper.
orvel_wstring GetSetQuantifierName(int32_t quantifier, const char* sourceUnit, int32_t line)
{
    if (SE_SET_QUANTIFIER_ALL == quantifier)
    {
        return orvel_wstring(u"ALL");
    }
    if (SE_SET_QUANTIFIER_DISTINCT == quantifier)
    {
        return orvel_wstring(u"DISTINCT");
    }
    throw SELogicErrorException(MakeSourcePositionParameters("GetSetQuantifierName", sourceUnit, line));
}

// The base is initialized first, so a null operand fails before the kind's name is looked up. The
// name must be set before the body runs, because ValidateSemantics puts it into its error.
AEAggrFunction::AEAggrFunction(SEAggrFunctionKind kind, SESetQuantifier quantifier, SharedPtr<AEValueExpr> operand)
    : AEUnaryValueExpr(RequireOperand(std::move(operand))),
      m_kind(kind),
      m_name(SEUtils::GetAggregateFunctionName(kind)),
      m_quantifier(quantifier)
{
    ValidateSemantics();
    InitializeMetadata();
}

void AEAggrFunction::ValidateSemantics()
{
    if (nullptr == GetOperand())
    {
        RaiseInvalidOperation("InitializeMetadata", SOURCE_UNIT, __LINE__);
    }
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    const int16_t type = GetOperand()->GetMetadata()->GetSqlType();
    bool accepted = true;
    switch (m_kind)
    {
        // AVG and SUM list what they refuse, so a type outside these three groups passes.
        case SE_FUNCT_AVG:
        case SE_FUNCT_SUM:
            accepted = !utilities->IsBinary(type) && !utilities->IsCharacterOrWide(type) &&
                       !utilities->IsDatetime(type);
            break;
        // COUNT takes an operand of any type, so accepted stays true.
        case SE_FUNCT_COUNT:
            break;
        case SE_FUNCT_MAX:
        case SE_FUNCT_MIN:
            // Character, datetime and the other binary types pass; this one type is refused.
            accepted = (SQL_LONGVARBINARY != type);
            break;
        case SE_FUNCT_STDDEV:
        case SE_FUNCT_STDDEV_POP:
        case SE_FUNCT_VAR:
        case SE_FUNCT_VAR_POP:
            // Here the test lists what is taken, the reverse of AVG and SUM: a type that is
            // neither numeric nor BIT fails.
            accepted = (SQL_BIT == type) || utilities->IsNumeric(type);
            break;
        default:
            throw AEInvalidAetException(MakeSourcePositionParameters("ValidateSemantics", SOURCE_UNIT, __LINE__));
    }
    if (!accepted)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidOperandTypeForSetFn),
                                  {utilities->GetSqlTypeName(type), m_name});
    }
}

// Starts from the operand's column attributes, overrides what the function changes and picks the
// type by kind. SetMetadata comes last, so an exception on the way leaves the earlier type in
// place, although the column attributes may have changed by then.
void AEAggrFunction::InitializeMetadata()
{
    AEValueExpr* operand = GetOperand();
    SqlTypeMetadata* type = operand->GetMetadata();
    DSI::DSIColumnMetadata* own = GetOwnColumnMetadata();
    *own = *operand->GetColumnMetadata();
    // Only COUNT replaces the copied length, nullability and names. The other functions keep the
    // operand's, so this flag is what marks their column as unnamed while the name fields are
    // still filled.
    own->m_unnamed = true;
    const bool isExact = SqlDataTypeUtilities::GetInstance()->IsExactNumeric(type->GetSqlType());
    AutoPtr<SqlTypeMetadata> result;
    switch (m_kind)
    {
        case SE_FUNCT_COUNT:
            // Unsigned, unlike COUNT(*) below, whose BIGINT is signed; code that handles both
            // counts must allow for either.
            result = MakeType(SQL_BIGINT, true);
            own->m_columnLength = COUNT_COLUMN_LENGTH;
            own->m_nullable = SQL_NO_NULLS;
            own->m_name.Clear();
            own->m_tableName.Clear();
            own->m_schemaName.Clear();
            own->m_catalogName.Clear();
            break;
        case SE_FUNCT_MAX:
        case SE_FUNCT_MIN:
            // The result is one of the operand's own values, so the type is copied whole.
            result = AEUtils::CloneSqlTypeMetadata(type);
            break;
        case SE_FUNCT_SUM:
            result = GetSumResult(type);
            break;
        case SE_FUNCT_AVG:
        case SE_FUNCT_STDDEV:
        case SE_FUNCT_STDDEV_POP:
        case SE_FUNCT_VAR:
        case SE_FUNCT_VAR_POP:
            if (isExact)
            {
                result = MakeType(SQL_DECIMAL, false);
                result->SetPrecision(AVERAGE_PRECISION);
                // The operand's scale plus 11, held between 6 and 37: scale 2 gives 13, while
                // scale 30 gives 41 and is cut to 37. The cast turns the int sum back into
                // int16_t, since std::max needs both arguments of one type.
                result->SetScale(std::min(
                    std::max(static_cast<int16_t>(type->m_scale + AVERAGE_EXTRA_SCALE), AVERAGE_MIN_SCALE),
                    AVERAGE_MAX_SCALE));
                // Only AVG widens in this way; STDDEV and VAR over the same operand keep precision
                // 38 and the scale just computed.
                if ((SE_FUNCT_AVG == m_kind) && type->m_isScaleOfValue)
                {
                    // The average of values that carry their own digits keeps
                    // every fractional digit of theirs.
                    result->SetPrecision(EXACT_RANGE_DIGITS);
                    result->m_isScaleOfValue = true;
                }
                else if ((SE_FUNCT_AVG == m_kind) &&
                         (type->m_isPrecisionOfValue ||
                          ((0 == type->m_scale) && (type->m_precision > AVERAGE_PRECISION))))
                {
                    // Integers of their own length (varints) or beyond
                    // DECIMAL(38) (sums and products of varints) average as
                    // integers do, with every whole digit.
                    result->SetPrecision(EXACT_RANGE_DIGITS);
                    // Replaces the scale computed above, which is 11 for an operand of scale 0.
                    // DECIMAL(45,0) comes this way; DECIMAL(38,0) does so only if its precision is
                    // that of its values.
                    result->SetScale(AEMetadataUtils::INTEGER_QUOTIENT_SCALE);
                    result->m_isScaleOfValue = true;
                }
            }
            else if ((SE_FUNCT_AVG == m_kind) && SqlDataTypeUtilities::GetInstance()->IsInteger(type->GetSqlType()))
            {
                // An average of integers is typed like the quotient of two integers, with the same
                // constants that AEBinaryValueExpr uses for division.
                result = MakeType(SQL_DECIMAL, false);
                result->SetPrecision(AEMetadataUtils::INTEGER_QUOTIENT_PRECISION);
                result->SetScale(AEMetadataUtils::INTEGER_QUOTIENT_SCALE);
                result->m_isScaleOfValue = true;
            }
            else
            {
                // Reached by AVG over operands that are neither exact nor integer, and by the
                // statistical functions over operands that are not exact.
                result = GetNumericResult(type);
            }
            break;
        default:
            throw AEInvalidAetException(MakeSourcePositionParameters("InitializeMetadata", SOURCE_UNIT, __LINE__));
    }
    SetMetadata(result.Detach());
}

bool AEAggrFunction::UpdateMetadata(DSIExtDataEngineContext*)
{
    // Checked again because the operand may now have a type the constructor did not see, so
    // binding a parameter can raise InvalidOperandTypeForSetFn here.
    ValidateSemantics();
    return IsRetyped([this] { InitializeMetadata(); });
}

uint64_t AEAggrFunction::GetColumnSize()
{
    // The length passed on is 20 for COUNT and the one copied from the operand for the other
    // functions.
    return GetOwnMetadata()->GetColumnSize(GetOwnColumnMetadata()->m_columnLength);
}

SqlTypeMetadata* AEAggrFunction::GetMetadata()
{
    return GetOwnMetadata();
}

DSI::DSIColumnMetadata* AEAggrFunction::GetColumnMetadata()
{
    return GetOwnColumnMetadata();
}

int32_t AEAggrFunction::IsNullable()
{
    return GetOwnColumnMetadata()->m_nullable;
}

bool AEAggrFunction::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_AGGR_FUNCTION != other->GetNodeType()))
    {
        return false;
    }
    // The node type test above is what lets this downcast be used without a null check. Operands
    // are not compared, so SUM(a) and SUM(b) are equal at this level.
    const AEAggrFunction* that = other->GetAsValueExpr()->GetAsAggrFunction();
    return (m_kind == that->m_kind) && (m_quantifier == that->m_quantifier);
}

void AEAggrFunction::Accept(AENodeVisitor* visitor)
{
    visitor->VisitAggrFunction(this);
}

AENode* AEAggrFunction::Clone() const
{
    // Goes through the private copy constructor, which runs neither the operand check nor the type
    // derivation of the public one.
    return new AEAggrFunction(*this);
}

orvel_wstring AEAggrFunction::GetLogString() const
{
    return orvel_wstring(u"AEAggrFunction: ") + m_name + u" " +
           GetSetQuantifierName(m_quantifier, SOURCE_UNIT, __LINE__);
}

AECountStarAggrFunction::AECountStarAggrFunction()
{
    SetMetadata(MakeType(SQL_BIGINT, false).Detach());
    // A count is never NULL.
    GetOwnColumnMetadata()->m_nullable = SQL_NO_NULLS;
}

void AECountStarAggrFunction::Accept(AENodeVisitor* visitor)
{
    visitor->VisitCountStarAggrFunction(this);
}

AENode* AECountStarAggrFunction::Clone() const
{
    return new AECountStarAggrFunction(*this);
}

orvel_wstring AECountStarAggrFunction::GetLogString() const
{
    return orvel_wstring(u"AECountStarAggrFunction");
}

} // namespace SQLEngine
} // namespace Orvel
