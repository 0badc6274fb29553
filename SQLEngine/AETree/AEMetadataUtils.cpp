/*
 * Derives the types and column properties of results that combine two or more operands:
 * comparisons, IN-like sets, CASE branches, unions and arithmetic. A type comes from a lookup
 * table or from a literal's opposite side, and its precision, scale, length and octet length are
 * then computed from both operands. Column properties such as nullability and collation are merged
 * separately, with a coercion handler given the chance to adjust them. Operands that cannot be
 * combined are refused with an SQL error that names their types. The methods share no state; they
 * work on the metadata passed in.
 */
#include "SQLEngine/AETree/AEMetadataUtils.h"

#include <algorithm>

#include <sqlext.h>

#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/ICoercionHandler.h"
#include "Support/EncodingRegistry.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/AEMetadataUtils.cpp";
// Limits the precision of an exact comparison type. With the scale of 19 below, 38 digits leave 19
// before the decimal point.
constexpr int16_t MAX_EXACT_PRECISION = 38;
constexpr int16_t TEXT_WITH_INTEGER_SCALE = 19;
// The caps on what CalculatePrecision and CalculateScale return, wider than the comparison limit
// above.
constexpr int16_t MAX_PRECISION = 72;
constexpr int16_t MAX_SCALE = 37;
// The most fraction digits of a second a time or timestamp holds.
constexpr int16_t MAX_TIME_FRACTION_DIGITS = 9;
constexpr int16_t NO_COMPARISON_KIND = 139;

uint64_t ColumnSizeOf(const SqlTypeMetadata* type)
{
    return type->GetColumnSize(static_cast<uint32_t>(type->m_lengthOrIntervalPrecision));
}

// Looks at the node itself, so text from a parameter, a column or a larger expression does not
// count.
bool IsCharLiteral(AEValueExpr* expression)
{
    return (AE_NT_LITERAL == expression->GetNodeType()) &&
           (PS_LT_CHARSTR == expression->GetAsLiteral()->GetLiteralType());
}

// Collations are the same when the first says so.
bool SameCollation(const SharedPtr<DSI::ICollation>& a, const SharedPtr<DSI::ICollation>& b)
{
    return (a.Get() == b.Get()) || a->Equals(*b);
}

// The source may be the result itself, as when a merge writes back into its left operand; its
// collation is then already in place.
void Take(DSI::DSIColumnMetadata* source, int32_t coercibility, DSI::DSIColumnMetadata* result)
{
    result->m_collatingCoercibility = coercibility;
    if (source != result)
    {
        result->SetCollation(source->GetCollation());
    }
}

// The comparison type of GetComparisonMetadata; hasText: whether text
// takes part (a set's text values are not seen in its dominant type).
AutoPtr<SqlTypeMetadata> MakeComparisonMetadata(const SqlTypeMetadata* left, const SqlTypeMetadata* right,
                                                bool leftIsCharLiteral, bool rightIsCharLiteral, bool hasText)
{
    // A character literal standing alone takes the other side's type: a DATE column against
    // '2020-01-31' compares as DATE. With two such literals, or none, the lookup table decides.
    int16_t type;
    if (leftIsCharLiteral && !rightIsCharLiteral)
    {
        type = right->GetSqlType();
    }
    else if (rightIsCharLiteral && !leftIsCharLiteral)
    {
        type = left->GetSqlType();
    }
    else
    {
        type = AESqlTypesLookupTable::GetResultType(AESqlTypesLookupTable::BOOLEAN_OPERATION, left, right);
    }
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    // Text compared with an integer is read as a number that may have a
    // fraction: cast to the integer, '2.5' would equal 2. Every 64-bit
    // integer and 19 fractional digits fit the exact type used instead.
    const bool isTextWithInteger = utilities->IsInteger(type) && hasText;
    // Must come before the signedness and exactness below are worked out, since both read the
    // type. An INTEGER column against '2.5' becomes NUMERIC here and gets precision 38 and scale
    // 19 further down.
    if (isTextWithInteger)
    {
        type = SQL_NUMERIC;
    }
    // An integer comparison is unsigned only if both sides are, so that a negative value on a
    // signed side keeps its meaning.
    const bool isUnsigned = !utilities->IsInteger(type) || (left->m_isUnsigned && right->m_isUnsigned);
    // Judges the operands' own types, not the type chosen above.
    AESemantics::CheckComparisonOperandTypes(left->GetSqlType(), right->GetSqlType(), NO_COMPARISON_KIND);
    AutoPtr<SqlTypeMetadata> result =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(type, isUnsigned, 0);
    const bool isExact = utilities->IsExactNumeric(type);
    // Precision and scale are maximised independently: DECIMAL(10,2) with DECIMAL(5,4) gives
    // precision 10 and scale 4.
    int16_t precision = std::max(left->m_precision, right->m_precision);
    if (isExact)
    {
        precision = std::min(precision, MAX_EXACT_PRECISION);
    }
    if (utilities->IsTimeOrTimestamp(type))
    {
        // Fraction digits: a time's own; text may write all a time holds.
        const auto digits = [utilities](const SqlTypeMetadata* side) {
            return utilities->IsTimeOrTimestamp(side->GetSqlType())
                       ? side->m_precision
                       : (side->IsCharacterOrWide() ? MAX_TIME_FRACTION_DIGITS : int16_t{0});
        };
        // Replaces the general maximum, which could come from an unrelated precision. A time with
        // 3 fraction digits against text gets 9; against a side that is neither time nor text it
        // stays at 3.
        precision = std::max(digits(left), digits(right));
    }
    int16_t scale = std::max(left->m_scale, right->m_scale);
    if (isExact)
    {
        // Follows the cap on precision, so the scale cannot exceed the precision finally used.
        scale = std::min(scale, precision);
    }
    uint64_t length;
    if (utilities->IsInterval(type))
    {
        // The leading precisions of two intervals can be compared only when both lead with the
        // same field. DAY with precision 2 and DAY TO SECOND with precision 4 give 4; YEAR against
        // DAY, or an interval against another type, keeps 9.
        length = 9;
        if (utilities->IsInterval(left->GetSqlType()) && utilities->IsInterval(right->GetSqlType()) &&
            (AEMetadataUtils::GetIntervalLeadingField(left->GetSqlType()) ==
             AEMetadataUtils::GetIntervalLeadingField(right->GetSqlType())))
        {
            length = std::max(static_cast<uint64_t>(left->m_lengthOrIntervalPrecision),
                              static_cast<uint64_t>(right->m_lengthOrIntervalPrecision));
        }
    }
    else
    {
        length = std::max(static_cast<uint64_t>(left->m_lengthOrIntervalPrecision),
                          static_cast<uint64_t>(right->m_lengthOrIntervalPrecision));
    }
    // Set after the maxima and caps, which reflect the text and integer operands and not the
    // NUMERIC type put in their place.
    if (isTextWithInteger)
    {
        precision = MAX_EXACT_PRECISION;
        scale = TEXT_WITH_INTEGER_SCALE;
    }
    result->SetPrecision(precision);
    result->SetScale(scale);
    result->SetLengthOrIntervalPrecision(length);
    // Exact numbers compare by value: brought to one precision and scale,
    // a side with more digits than the other's type would be rounded (1E-30
    // would equal 0) or refused.
    result->m_isScaleOfValue = isExact;
    return result;
}

} // namespace

AutoPtr<SqlTypeMetadata> AEMetadataUtils::GetComparisonMetadata(AEValueExpr* left, AEValueExpr* right)
{
    return GetComparisonMetadata(left->GetMetadata(), right->GetMetadata(), IsCharLiteral(left),
                                 IsCharLiteral(right));
}

// Metadata cannot tell a literal from other text, so the caller has to say which side is one. The
// flags affect the choice of type, while text of either sort counts for the integer rule.
AutoPtr<SqlTypeMetadata> AEMetadataUtils::GetComparisonMetadata(const SqlTypeMetadata* left,
                                                                const SqlTypeMetadata* right,
                                                                bool leftIsCharLiteral,
                                                                bool rightIsCharLiteral)
{
    return MakeComparisonMetadata(left, right, leftIsCharLiteral, rightIsCharLiteral,
                                  left->IsCharacterOrWide() || right->IsCharacterOrWide());
}

// Changes the literal in the tree, so it has to run before the comparison type is derived from it.
// A literal such as 1E-1 opposite a DECIMAL or integer is then compared as an exact number;
// opposite a DOUBLE it stays as it is.
void AEMetadataUtils::TypeLiteralForComparison(AEValueExpr* value, const SqlTypeMetadata* other)
{
    AELiteral* literal = AELiteral::GetNumberLiteral(value);
    if ((nullptr != literal) && (SQL_DOUBLE == literal->GetSqlType()) &&
        (other->m_isExactNumeric || other->m_isInteger))
    {
        literal->SetSqlType(SQL_DECIMAL);
    }
}

// Folds the set into one type and compares the left operand with that. The set must not be empty,
// as its first column seeds every value. The dominant column returned is the one at which the type
// last changed, or the first if it never did.
AutoPtr<SqlTypeMetadata> AEMetadataUtils::GetSetComparisonMetadata(AEValueExpr* left,
                                                                   const std::vector<DSI::IColumn*>& set,
                                                                   DSI::IColumn** dominant)
{
    SqlTypeMetadata* first = set.front()->GetMetadata();
    int16_t type = first->GetSqlType();
    bool isUnsigned = first->m_isUnsigned;
    int16_t precision = first->m_precision;
    int16_t scale = first->m_scale;
    int64_t length = first->m_lengthOrIntervalPrecision;
    *dominant = set.front();
    // A text parameter among integers (their dominant type) is still text:
    // read as an integer, '2.5' would equal 2.
    bool hasText = left->GetMetadata()->IsCharacterOrWide() || first->IsCharacterOrWide();
    for (size_t i = 1; i < set.size(); ++i)
    {
        SqlTypeMetadata* next = set[i]->GetMetadata();
        hasText = hasText || next->IsCharacterOrWide();
        // The running type is compared with each next one, so the result can depend on types met
        // earlier, not just on the neighbouring column.
        const int16_t dominantType = AEUtils::GetDominantType(type, next->GetSqlType());
        if (dominantType != type)
        {
            *dominant = set[i];
            type = dominantType;
        }
        isUnsigned = isUnsigned && next->m_isUnsigned;
        // The maxima may come from different columns: DECIMAL(10,0) and DECIMAL(5,4) gather
        // precision 10 and scale 4.
        precision = std::max(precision, next->m_precision);
        scale = std::max(scale, next->m_scale);
        length = std::max(length, next->m_lengthOrIntervalPrecision);
    }
    // Only the fields the comparison reads are set: the gathered maxima need
    // not be valid for the dominant type itself.
    AutoPtr<SqlTypeMetadata> gathered =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(type, isUnsigned, 0);
    gathered->m_precision = precision;
    gathered->m_scale = scale;
    gathered->m_lengthOrIntervalPrecision = length;
    // The set's side is never passed as a literal, even if it holds one: the type gathered over
    // all its members must count. Text among them is reported through the last argument.
    return MakeComparisonMetadata(left->GetMetadata(), gathered.Get(), IsCharLiteral(left), false, hasText);
}

namespace {

// An operand as the user wrote it, with its type: "column pop (SQL_BIGINT)",
// "'many' (SQL_WCHAR)", "a parameter (SQL_INTEGER)", or the type alone.
orvel_wstring DescribeOperand(DSI::IColumn* operand, AEValueExpr* written)
{
    // The type comes from the whole operand, while the text comes from the literal or parameter
    // found inside it.
    const orvel_wstring type =
        SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(operand->GetMetadata()->GetSqlType());
    const AEValueExpr* expression = dynamic_cast<const AEValueExpr*>(operand);
    orvel_wstring name;
    if ((nullptr != expression) && (AE_NT_COLUMN == expression->GetNodeType()))
    {
        operand->GetName(name);
        name = orvel_wstring(u"column ") + name;
    }
    else if ((nullptr != written) && (AE_NT_LITERAL == written->GetNodeType()))
    {
        AELiteral* literal = written->GetAsLiteral();
        name = literal->GetLiteralValue();
        if (PS_LT_CHARSTR == literal->GetLiteralType())
        {
            // Doubled as SQL writes them, so the message shows it's as 'it''s'.
            name.ReplaceAll(orvel_wstring(u"'"), orvel_wstring(u"''"));
            name = orvel_wstring(u"'") + name + orvel_wstring(u"'");
        }
        // The two differ when the literal was found beneath a negation: a 5 under a minus is
        // reported as -5.
        if (written != expression)
        {
            name = orvel_wstring(u"-") + name;
        }
    }
    else if (nullptr != written)
    {
        name = orvel_wstring(u"a parameter");
    }
    // An empty string literal is not nameless, since its two quotes are already part of the name.
    return name.IsEmpty() ? type : name + orvel_wstring(u" (") + type + orvel_wstring(u")");
}

} // namespace

// Refuses operand pairs whose families do not compare, in a fixed order: a NULL on either side
// passes, a date or time against a number fails, and text against a number fails if a literal or
// parameter is involved. A number column against 'many' is refused; against a text parameter it
// passes.
void AEMetadataUtils::CheckComparedFamilies(AEValueExpr* left, DSI::IColumn* right)
{
    // A literal or a parameter, signed or not; a column or another
    // expression is none (two such are refused by their collations).
    const auto findWritten = [](DSI::IColumn* value) -> AEValueExpr* {
        AEValueExpr* expression = dynamic_cast<AEValueExpr*>(value);
        // Looks through any number of minus signs, so that -5 and -? count as written values like
        // 5 and ?.
        while ((nullptr != expression) && (AE_NT_NEGATE == expression->GetNodeType()))
        {
            expression = expression->GetChild(0)->GetAsValueExpr();
        }
        const bool isWritten = (nullptr != expression) && ((AE_NT_LITERAL == expression->GetNodeType()) ||
                                                            (AE_NT_PARAMETER == expression->GetNodeType()));
        return isWritten ? expression : nullptr;
    };
    const auto isNull = [](DSI::IColumn* value) {
        const AEValueExpr* expression = dynamic_cast<const AEValueExpr*>(value);
        return (nullptr != expression) && (AE_NT_NULL == expression->GetNodeType());
    };
    AEValueExpr* leftWritten = findWritten(left);
    AEValueExpr* rightWritten = findWritten(right);
    // A bare NULL is compatible with any family, so it must leave before the types are looked at.
    if (isNull(left) || isNull(right))
    {
        return;
    }
    const SqlTypeMetadata* leftType = left->GetMetadata();
    const SqlTypeMetadata* rightType = right->GetMetadata();
    const auto isNumber = [](const SqlTypeMetadata* type) {
        return type->m_isExactNumeric || type->m_isApproximateNumeric || type->m_isInteger;
    };
    // A date, time or timestamp has no numeric value to compare, whatever
    // the operands are.
    const auto isDateOrTime = [](const SqlTypeMetadata* type) {
        return SqlDataTypeUtilities::GetInstance()->IsDatetime(type->GetSqlType());
    };
    if ((isDateOrTime(leftType) && isNumber(rightType)) || (isDateOrTime(rightType) && isNumber(leftType)))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleBinaryOperandTypes),
                                  {DescribeOperand(left, leftWritten), DescribeOperand(right, rightWritten)});
    }
    // Two columns or computed expressions pass here even when one is text and the other a number.
    if ((nullptr == leftWritten) && (nullptr == rightWritten))
    {
        return;
    }
    // The text of a parameter is not in the statement, so whether it reads as a number cannot be
    // judged at this point.
    const auto isTextParameter = [](const AEValueExpr* written, const SqlTypeMetadata* type) {
        return (nullptr != written) && (AE_NT_PARAMETER == written->GetNodeType()) &&
               type->IsCharacterOrWide();
    };
    const bool isTextWithNumber = (leftType->IsCharacterOrWide() && isNumber(rightType)) ||
                                  (rightType->IsCharacterOrWide() && isNumber(leftType));
    if (!isTextWithNumber || isTextParameter(leftWritten, leftType) ||
        isTextParameter(rightWritten, rightType))
    {
        return;
    }
    throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleBinaryOperandTypes),
                              {DescribeOperand(left, leftWritten), DescribeOperand(right, rightWritten)});
}

// Checks a value about to be stored in a column. The general compatibility rule and the provider
// must both agree, so a provider can narrow what is accepted but cannot widen it; without a
// provider the general rule decides alone.
void AEMetadataUtils::CheckAssignedValue(DSI::IColumn* target, AEValueExpr* value,
                                         const DSIExtCustomBehaviorProvider* provider)
{
    const AENodeType node = value->GetNodeType();
    // NULL and DEFAULT bring no type of their own to compare, and a parameter's value is not known
    // here.
    if ((AE_NT_NULL == node) || (AE_NT_DEFAULT == node) || (AE_NT_PARAMETER == node))
    {
        return;
    }
    const int16_t targetType = target->GetMetadata()->GetSqlType();
    const int16_t valueType = value->GetMetadata()->GetSqlType();
    if (AEUtils::AreTypesCompatible(targetType, valueType) &&
        ((nullptr == provider) || provider->TakesValueOfType(*target->GetMetadata(), *value->GetMetadata())))
    {
        return;
    }
    orvel_wstring name;
    target->GetName(name);
    throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleInsertType),
                              {name, SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(valueType)});
}

// Merges for a comparison and rewords a failure where collation is not the real obstacle. An
// INTEGER against a VARCHAR is reported as incompatible types, naming both.
void AEMetadataUtils::MergeComparedColumnMetadata(const SqlTypeMetadata* leftType,
                                                  DSI::DSIColumnMetadata* left,
                                                  const SqlTypeMetadata* rightType,
                                                  DSI::DSIColumnMetadata* right,
                                                  DSI::DSIColumnMetadata* result)
{
    try
    {
        MergeColumnMetadata(OP_COMPARISON, left, right, result);
    }
    catch (const SESqlErrorException&)
    {
        SqlDataTypeUtilities* types = SqlDataTypeUtilities::GetInstance();
        const int16_t leftSqlType = leftType->GetSqlType();
        const int16_t rightSqlType = rightType->GetSqlType();
        // Both sides text, or neither: the original error describes the problem and goes on
        // unchanged.
        if (types->IsCharacterOrWide(leftSqlType) == types->IsCharacterOrWide(rightSqlType))
        {
            throw;
        }
        throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleBinaryOperandTypes),
                                  {types->GetSqlTypeName(leftSqlType), types->GetSqlTypeName(rightSqlType)});
    }
}

AutoPtr<DSI::DSIColumnMetadata>
AEMetadataUtils::MakeComparisonColumnMetadata(ICoercionHandler* handler, const SqlTypeMetadata* leftType,
                                              DSI::DSIColumnMetadata* left, const SqlTypeMetadata* rightType,
                                              DSI::DSIColumnMetadata* right)
{
    AutoPtr<DSI::DSIColumnMetadata> result(new DSI::DSIColumnMetadata());
    MergeComparedColumnMetadata(leftType, left, rightType, right, result.Get());
    // Comes after the merge so that the handler sees the finished result and has the last word on
    // it. The handler is used unconditionally and must not be null.
    handler->UpdateComparisonColumnMetadata(left, right, result.Get());
    return result;
}

// Unites the branches from left to right, each step combining the type so far with the next
// branch. At least one result is required. The column is updated as the fold goes, but the type is
// handed over at the end, so a failure can leave the column changed and the type untouched.
void AEMetadataUtils::UniteCaseResults(ICoercionHandler* handler, const std::vector<AEValueExpr*>& results,
                                       bool hasElse, AutoPtr<SqlTypeMetadata>& type,
                                       DSI::DSIColumnMetadata& column)
{
    std::vector<AEValueExpr*> branches;
    for (AEValueExpr* result : results)
    {
        // NULL fits every type, so it takes no part in choosing one: for 1, NULL and 2.5 just the
        // two numbers are united.
        if (AE_NT_NULL != result->GetNodeType())
        {
            branches.push_back(result);
        }
    }
    // Worked out before the fallback below, which adds a NULL back when there is nothing else.
    const bool hasNullBranch = !branches.empty() && (branches.size() < results.size());
    if (branches.empty())
    {
        branches.push_back(results.front());
    }
    AEValueExpr* first = branches.front();
    AutoPtr<SqlTypeMetadata> result(new SqlTypeMetadata(*first->GetMetadata()));
    column = *first->GetColumnMetadata();
    // A single literal has no union to compute its column length, so it is taken from the type.
    if ((1 == branches.size()) && (AE_NT_LITERAL == first->GetNodeType()))
    {
        column.m_columnLength = static_cast<uint32_t>(result->m_lengthOrIntervalPrecision);
    }
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    // Grows with each branch, so an error lists the types up to and including the one that did not
    // fit, for example (SQL_INTEGER, SQL_DATE).
    orvel_wstring typeNames = orvel_wstring(u"(") + utilities->GetSqlTypeName(result->GetSqlType());
    for (size_t k = 1; k < branches.size(); ++k)
    {
        SqlTypeMetadata* next = branches[k]->GetMetadata();
        DSI::DSIColumnMetadata* nextColumn = branches[k]->GetColumnMetadata();
        typeNames += u", ";
        typeNames += utilities->GetSqlTypeName(next->GetSqlType());
        // The handler is asked first; a null answer leaves the pair to the general union rule.
        AutoPtr<SqlTypeMetadata> united =
            handler->GetUnionResultMetadata(result.Get(), next, ColumnSizeOf(result.Get()), ColumnSizeOf(next));
        if (united.IsNull())
        {
            try
            {
                united = GetUnionMetadata(result.Get(), next);
            }
            catch (const SESqlErrorException&)
            {
                // The union lookup's own key names the operation; a CASE
                // reports the branch types it could not unite.
                throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleCaseResultTypes),
                                          {typeNames + u")"});
            }
        }
        result = std::move(united);
        // The column is overwritten below, yet the handler needs its state from before this step
        // as the left operand.
        const DSI::DSIColumnMetadata previous(column);
        // Uses the type just united, so it must follow the assignment of the new result.
        column.m_columnLength = static_cast<uint32_t>(ColumnSizeOf(result.Get()));
        column.m_caseSensitive = column.m_caseSensitive || nextColumn->m_caseSensitive;
        column.m_autoUnique = column.m_autoUnique || nextColumn->m_autoUnique;
        // Starts as a full copy because the merge sets only some fields; the length and the others
        // would otherwise be lost when it is assigned back.
        DSI::DSIColumnMetadata merged(column);
        MergeColumnMetadata(OP_UNION, &column, nextColumn, &merged);
        column = merged;
        handler->UpdateUnionColumnMetadata(const_cast<DSI::DSIColumnMetadata*>(&previous), nextColumn, &column);
    }
    // With no ELSE, a row that matches no WHEN yields NULL, whatever the branches are.
    if (hasNullBranch || !hasElse)
    {
        column.m_nullable = 1;
    }
    column.m_unnamed = true;
    type = std::move(result);
}

// Computes the type able to hold the values of both sides. The lookup table gives the type, which
// may still change to a long one once the length is known, so the result object is created after
// that.
AutoPtr<SqlTypeMetadata> AEMetadataUtils::GetUnionMetadata(const SqlTypeMetadata* a, const SqlTypeMetadata* b)
{
    int16_t type = AESqlTypesLookupTable::GetResultType(AESqlTypesLookupTable::UNION, a, b);
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    int16_t precision = 0;
    int16_t scale = 0;
    // A value that carries its own scale keeps every digit in the result,
    // as in a sum: the result carries its own scale too.
    const bool isScaleOfValue =
        utilities->IsExactNumeric(type) && (a->m_isScaleOfValue || b->m_isScaleOfValue);
    // So does an integer of its own length (a varint beside an INTEGER).
    const bool isPrecisionOfValue =
        utilities->IsExactNumeric(type) && (a->m_isPrecisionOfValue || b->m_isPrecisionOfValue);
    if (utilities->IsExactNumeric(type))
    {
        precision = CalculatePrecision(OP_UNION, a->m_precision, b->m_precision, a->m_scale, b->m_scale);
        scale = CalculateScale(OP_UNION, a->m_precision, b->m_precision, a->m_scale, b->m_scale);
    }
    else if (utilities->IsCharacterOrBinary(type))
    {
        precision = std::max(a->m_precision, b->m_precision);
    }
    uint64_t length;
    if (SQL_NUMERIC == type)
    {
        length = static_cast<uint64_t>(std::max<int16_t>(a->m_precision, 0));
    }
    else if (utilities->IsInterval(type))
    {
        length = std::max(static_cast<uint64_t>(a->m_lengthOrIntervalPrecision),
                          static_cast<uint64_t>(b->m_lengthOrIntervalPrecision));
        precision = std::max(a->m_precision, b->m_precision);
    }
    else
    {
        const bool anySigned = !(a->m_isUnsigned && b->m_isUnsigned);
        const uint64_t sizeA = a->GetColumnSize(static_cast<uint32_t>(a->m_lengthOrIntervalPrecision));
        const uint64_t sizeB = b->GetColumnSize(static_cast<uint32_t>(b->m_lengthOrIntervalPrecision));
        // The lengths are computed in 32 bits, so larger column sizes are held at the maximum
        // instead of being cut to their low bits.
        length =
            CalculateLength(type, anySigned, static_cast<uint32_t>(std::min<uint64_t>(sizeA, UINT32_MAX)),
                            static_cast<uint32_t>(std::min<uint64_t>(sizeB, UINT32_MAX)), OP_UNION);
        // Long text moves to the matching long type: CHAR(200) with VARCHAR(300) has length 300
        // and becomes LONGVARCHAR, while 255 keeps its type. Binary types are left alone.
        if (length > 255)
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
    AutoPtr<SqlTypeMetadata> result =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(type, false, 0);
    if (utilities->IsExactNumeric(type))
    {
        result->SetPrecision(precision);
        result->SetScale(scale);
        result->m_isScaleOfValue = isScaleOfValue;
        result->m_isPrecisionOfValue = isPrecisionOfValue;
    }
    else if (utilities->IsCharacterOrBinary(type) || utilities->IsInterval(type))
    {
        result->SetPrecision(precision);
    }
    result->SetLengthOrIntervalPrecision(length);
    // Must be last: it reads the result's type, encoding and precision.
    SetOctetLength(OP_UNION, length, a, b, result.Get());
    return result;
}

// The operand sizes matter for text and binary types alone; the others have fixed lengths. Text of
// 10 and 25 gives 35 when added and 25 in a union. Text accepts these two operations and binary
// just the union; anything else throws.
uint32_t AEMetadataUtils::CalculateLength(int16_t sqlType, bool anySigned, uint32_t sizeA, uint32_t sizeB,
                                          int32_t operation)
{
    switch (sqlType)
    {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        if (OP_ADD == operation)
        {
            // Unsigned 32-bit, as the column sizes themselves.
            return sizeA + sizeB;
        }
        if (OP_UNION == operation)
        {
            return std::max(sizeA, sizeB);
        }
        throw SEInvalidArgumentException("CalculateLength", SOURCE_UNIT, __LINE__);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        if (OP_UNION == operation)
        {
            return std::max(sizeA, sizeB);
        }
        throw SEInvalidArgumentException("CalculateLength", SOURCE_UNIT, __LINE__);
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return 19;
    case SQL_INTEGER:
    case SQL_REAL:
        return 4;
    case SQL_SMALLINT:
        return 2;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 8;
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return 6;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return 16;
    case SQL_GUID:
        // The characters of a GUID's written form; its octet length, set elsewhere, is the 16
        // bytes of its binary form.
        return 36;
    case SQL_BIT:
    case SQL_TINYINT:
        return 1;
    case SQL_BIGINT:
        return anySigned ? 20 : 19;
    default:
        // Any type not listed, intervals included, gives 0 without an error, so a caller must deal
        // with intervals beforehand.
        return 0;
    }
}

// Sets the size in bytes of a result whose type is already final. The operands are read for binary
// types only; text uses the length passed in, and exact numbers use the result's own precision,
// which must be set before.
void AEMetadataUtils::SetOctetLength(int32_t operation, uint64_t length, const SqlTypeMetadata* a,
                                     const SqlTypeMetadata* b, SqlTypeMetadata* result)
{
    const int16_t type = result->GetSqlType();
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    int64_t octetLength;
    if (utilities->IsCharacterOrWide(type))
    {
        if ((OP_ADD != operation) && (OP_UNION != operation))
        {
            throw SEInvalidArgumentException("SetOctetLength", SOURCE_UNIT, __LINE__);
        }
        // The worst case for the encoding: 10 characters of up to 2 code units, each 2 bytes wide,
        // need 40 bytes.
        octetLength =
            static_cast<int64_t>(length * EncodingRegistry::GetMaxCodeUnitsPerChar(result->m_encoding) *
                                 EncodingRegistry::GetCodeUnitWidth(result->m_encoding));
    }
    else if (utilities->IsBinary(type))
    {
        octetLength = (OP_UNION == operation) ? std::max(a->m_octetLength, b->m_octetLength)
                                              : a->m_octetLength + b->m_octetLength;
    }
    else if ((SQL_NUMERIC == type) || (SQL_DECIMAL == type))
    {
        // Room for a sign and a decimal point beside the digits: precision 12 gives 14.
        octetLength = result->m_precision + 2;
    }
    else if (utilities->IsInterval(type))
    {
        octetLength = 34;
    }
    else
    {
        switch (type)
        {
        case SQL_INTEGER:
        case SQL_REAL:
            octetLength = 4;
            break;
        case SQL_SMALLINT:
            octetLength = 2;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            octetLength = 8;
            break;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            octetLength = 6;
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
        case SQL_GUID:
            octetLength = 16;
            break;
        case SQL_BIT:
        case SQL_TINYINT:
            octetLength = 1;
            break;
        case SQL_BIGINT:
            octetLength = 20;
            break;
        default:
            // Unlike the length calculation, an unlisted type is refused here instead of getting
            // 0.
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataType),
                                      {utilities->GetSqlTypeName(type), orvel_wstring(SOURCE_UNIT),
                                       NumberConverter::ConvertInt32ToWString(__LINE__)});
        }
    }
    result->m_octetLength = octetLength;
}

// Sums are made in 32 bits and capped at the end, so large operands cannot overflow the 16-bit
// result. The examples below use p1=10, s1=2 and p2=5, s2=4.
int16_t AEMetadataUtils::CalculatePrecision(int32_t operation, int16_t p1, int16_t p2, int16_t s1, int16_t s2)
{
    int32_t precision;
    switch (operation)
    {
    case OP_ADD:
    case OP_SUBTRACT:
        // The larger scale, the larger count of integer digits and one digit for a carry: 4 + 8 +
        // 1 = 13.
        precision = std::max(s1, s2) + std::max(p1 - s1, p2 - s2) + 1;
        break;
    case OP_MULTIPLY:
        // 10 + 5 + 1 = 16.
        precision = p1 + p2 + 1;
        break;
    case OP_DIVIDE:
        // The integer digits of the quotient plus its scale: 10 - 2 + 4 = 12, plus max(6, 2 + 5 +
        // 1) = 8, gives 20. The last term must stay the same as the division scale in
        // CalculateScale.
        precision = p1 - s1 + s2 + std::max(6, s1 + p2 + 1);
        break;
    case 8:
    case 9:
    case 10:
        // As for addition but without the carry digit, since no digits are summed: 4 + 8 = 12.
        precision = std::max(s1, s2) + std::max(p1 - s1, p2 - s2);
        break;
    default:
        throw SEInvalidArgumentException("CalculatePrecision", SOURCE_UNIT, __LINE__);
    }
    return static_cast<int16_t>(std::min<int32_t>(precision, MAX_PRECISION));
}

// The partner of CalculatePrecision, accepting the same operations. For DECIMAL(10,2) and
// DECIMAL(5,4) it gives 4 when adding, 6 when multiplying and 8 when dividing. The cap applies to
// the scale by itself: 20 + 20 gives 37.
int16_t AEMetadataUtils::CalculateScale(int32_t operation, int16_t /*p1*/, int16_t p2, int16_t s1, int16_t s2)
{
    int32_t scale;
    switch (operation)
    {
    case OP_ADD:
    case OP_SUBTRACT:
    case 8:
    case 9:
    case 10:
        scale = std::max(s1, s2);
        break;
    case OP_MULTIPLY:
        scale = s1 + s2;
        break;
    case OP_DIVIDE:
        scale = std::max(6, s1 + p2 + 1);
        break;
    default:
        throw SEInvalidArgumentException("CalculateScale", SOURCE_UNIT, __LINE__);
    }
    return static_cast<int16_t>(std::min<int32_t>(scale, MAX_SCALE));
}

// Merges the properties that depend on both columns and leaves the result's other fields, such as
// its length, as they were. A caller that needs those has to fill them in.
void AEMetadataUtils::MergeColumnMetadata(int32_t operation, DSI::DSIColumnMetadata* a,
                                          DSI::DSIColumnMetadata* b, DSI::DSIColumnMetadata* result)
{
    // The fields read, copied first: result may be a or b.
    struct Fields
    {
        explicit Fields(const DSI::DSIColumnMetadata& column)
            : m_caseSensitive(column.m_caseSensitive), m_autoUnique(column.m_autoUnique),
              m_nullable(column.m_nullable), m_searchable(column.m_searchable), m_updatable(column.m_updatable)
        {}
        bool m_caseSensitive;
        bool m_autoUnique;
        int32_t m_nullable;
        int32_t m_searchable;
        int32_t m_updatable;
    };
    const Fields left(*a);
    const Fields right(*b);
    result->m_caseSensitive = left.m_caseSensitive || right.m_caseSensitive;
    result->m_autoUnique = left.m_autoUnique || right.m_autoUnique;
    // 1 wins over 2, and 2 over 0: the pair 0 and 2 gives 2, the pair 2 and 1 gives 1.
    if ((1 == left.m_nullable) || (1 == right.m_nullable))
    {
        result->m_nullable = 1;
    }
    else
    {
        result->m_nullable = ((2 == left.m_nullable) || (2 == right.m_nullable)) ? 2 : 0;
    }
    int32_t searchable = 3;
    // Takes the lowest level found on either side, so the more restricted column decides: 3 and 1
    // give 1. If neither side has a level from 0 to 2, the result is 3.
    for (int32_t level = 0; level < 3; ++level)
    {
        if ((level == left.m_searchable) || (level == right.m_searchable))
        {
            searchable = level;
            break;
        }
    }
    result->m_searchable = searchable;
    // 0 on either side wins, then 2; the result is 1 when neither occurs.
    if ((0 == left.m_updatable) || (0 == right.m_updatable))
    {
        result->m_updatable = 0;
    }
    else
    {
        result->m_updatable = ((2 == left.m_updatable) || (2 == right.m_updatable)) ? 2 : 1;
    }
    // Comes last and may throw, in which case the result already holds the fields merged above.
    MergeCollation(operation, a, b, result);
}

// Chooses a collation by the two coercibility values. 1 prevails over any other value, and 2 over
// 0. Where no side prevails, a comparison fails, since it needs one collation, while other
// operations continue with coercibility 3.
void AEMetadataUtils::MergeCollation(int32_t operation, DSI::DSIColumnMetadata* a, DSI::DSIColumnMetadata* b,
                                     DSI::DSIColumnMetadata* result)
{
    // Both sides need a collation even if neither is text, as the types are not looked at here.
    if (a->GetCollation().IsNull() || b->GetCollation().IsNull())
    {
        throw SEInvalidArgumentException("MergeCollation", SOURCE_UNIT, __LINE__);
    }
    const int32_t ca = a->m_collatingCoercibility;
    const int32_t cb = b->m_collatingCoercibility;
    enum Outcome
    {
        TAKE_A,
        TAKE_B,
        NONE,
        FAIL
    };
    Outcome outcome = NONE;
    int32_t coercibility = 3;
    if (1 == ca)
    {
        // Two sides of 1 must agree on the collation; a conflict between them fails for every
        // operation, not just a comparison.
        outcome = ((1 == cb) && !SameCollation(a->GetCollation(), b->GetCollation())) ? FAIL : TAKE_A;
        coercibility = 1;
    }
    else if (1 == cb)
    {
        outcome = TAKE_B;
        coercibility = 1;
    }
    else if ((0 == ca) && (0 == cb))
    {
        // Two sides of 0 take the left collation without comparing the two.
        outcome = TAKE_A;
        coercibility = 0;
    }
    else if ((0 == ca) && (2 == cb))
    {
        outcome = TAKE_B;
        coercibility = 2;
    }
    else if ((2 == ca) && (0 == cb))
    {
        outcome = TAKE_A;
        coercibility = 2;
    }
    else if ((2 == ca) && (2 == cb) && SameCollation(a->GetCollation(), b->GetCollation()))
    {
        outcome = TAKE_A;
        coercibility = 2;
    }
    if ((FAIL == outcome) || ((NONE == outcome) && (OP_COMPARISON == operation)))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleCollations), {});
    }
    if (TAKE_A == outcome)
    {
        Take(a, coercibility, result);
    }
    else if (TAKE_B == outcome)
    {
        Take(b, coercibility, result);
    }
    else
    {
        // The result's collation is not touched. In a chain of merges a later side of 1 still
        // prevails over this 3, but a 0 or 2 does not.
        result->m_collatingCoercibility = 3;
    }
}

// Reduces an interval type to its first field: DAY TO SECOND and DAY TO HOUR both give DAY. Any
// other type gives 0, so two non-interval types would look alike; callers must check for intervals
// first.
int16_t AEMetadataUtils::GetIntervalLeadingField(int16_t sqlType)
{
    switch (sqlType)
    {
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return SQL_INTERVAL_YEAR;
    case SQL_INTERVAL_MONTH:
        return SQL_INTERVAL_MONTH;
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_DAY_TO_HOUR:
    case SQL_INTERVAL_DAY_TO_MINUTE:
    case SQL_INTERVAL_DAY_TO_SECOND:
        return SQL_INTERVAL_DAY;
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_HOUR_TO_MINUTE:
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return SQL_INTERVAL_HOUR;
    case SQL_INTERVAL_MINUTE:
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return SQL_INTERVAL_MINUTE;
    case SQL_INTERVAL_SECOND:
        return SQL_INTERVAL_SECOND;
    default:
        return 0;
    }
}

} // namespace SQLEngine
} // namespace Orvel
