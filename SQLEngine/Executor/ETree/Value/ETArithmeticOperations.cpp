/*
 * Computes what the arithmetic functors delegate for exact numerics, dates, timestamps and
 * character data, and raises their errors. Exact results are first fitted to the result type's
 * scale where the operation calls for it, then pass through CheckShownDigits as the last step
 * before they are returned. Date and timestamp shifts share MoveDate, so both follow one rule for
 * counts and direction. Operands come in by const reference and are changed only as copies;
 * concatenation is the exception in form, as it reads two request holders and writes a third.
 */
#include "SQLEngine/Executor/ETree/Value/ETArithmeticOperations.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "Support/EncodingRegistry.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmetic {

using namespace Orvel::Support;

// Throws SESqlErrorException, whereas RaiseNumericOutOfRange throws SupportException, so code that
// reacts to arithmetic errors meets both types.
void RaiseDivisionByZero()
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(DivisionByZero), {});
}

void RaiseNumericOutOfRange()
{
    throw SupportException(SupportError::NumericValOutOfRange);
}

void CheckLeadingPrecision(uint32_t leadingField, const SqlTypeMetadata& resultType)
{
    // The limit is a digit count, not a value: with a leading precision of 2, 99 passes and 100,
    // with three digits, raises.
    if (NumberConverter::GetUInt32DigitCount(leadingField) > resultType.m_lengthOrIntervalPrecision)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(LeadingPrecisionExceeded),
                                  {NumberConverter::ConvertUInt32ToWString(leadingField)});
    }
}

// ---- Exact numerics ----------------------------------------------------------

const TDWExactNumericType& CheckShownDigits(const TDWExactNumericType& value, const SqlTypeMetadata& resultType,
                                            const char* operation)
{
    // A magnitude of n words has at most 5n digits: the count itself is
    // needed only near the limit.
    const int32_t digitBound = 5 * (static_cast<int32_t>(value.WordCount) - 1) + 1;
    // The exponent is decimal: digits 123 with exponent -2 are 1.23, and with exponent 2 they are
    // 12300, so a positive exponent adds digits to show.
    const int32_t exponent = value.Exponent;
    const int32_t shownBound = (exponent < 0) ? std::max(digitBound, -exponent) : digitBound + exponent;
    if ((shownBound > resultType.m_precision) && (value.GetPrecision() > resultType.m_precision))
    {
        // A type already at the parse limit gets the general arithmetic error, which names just
        // the operation.
        if (resultType.m_precision >= TDWExactNumericType::MAX_PARSE_DIGITS)
        {
            throw SupportException(SupportError::TDWNumericArithmeticError,
                                   std::vector<orvel_wstring>{orvel_wstring::FromUtf8(operation)});
        }
        // A narrower type says how many digits it holds.
        throw SupportException(SupportErrorInfo(DIAG_22003, "TDWNumericPrecisionExceeded"),
                               std::vector<orvel_wstring>{orvel_wstring::FromUtf8(operation),
                                                          NumberConverter::ConvertInt64ToWString(
                                                              resultType.m_precision)});
    }
    return value;
}

TDWExactNumericType Add(const TDWExactNumericType& left, const TDWExactNumericType& right,
                        const ETArithmeticContext& context)
{
    // The check returns a reference to the temporary sum; returning by value copies it before the
    // temporary ends.
    return CheckShownDigits(left + right, *context.m_resultType, "+");
}

TDWExactNumericType Subtract(const TDWExactNumericType& left, const TDWExactNumericType& right,
                             const ETArithmeticContext& context)
{
    return CheckShownDigits(left - right, *context.m_resultType, "-");
}

TDWExactNumericType Multiply(const TDWExactNumericType& left, const TDWExactNumericType& right,
                             const ETArithmeticContext& context)
{
    TDWExactNumericType product = left * right;
    const int16_t scale = context.m_resultType->m_scale;
    // Rounding happens only when the type fixes its scale and the product has more fraction digits
    // than that. With scale 2, 1.25 * 1.5 gives 1.875, whose exponent -3 means three digits, so it
    // becomes 1.88. With m_isScaleOfValue set, the product keeps its own digits.
    if (!context.m_resultType->m_isScaleOfValue && (-static_cast<int32_t>(product.Exponent) > scale))
    {
        product.Round(scale);
    }
    return CheckShownDigits(product, *context.m_resultType, "*");
}

TDWExactNumericType Divide(const TDWExactNumericType& left, const TDWExactNumericType& right,
                           const ETArithmeticContext& context)
{
    // Tested before dividing so that a zero divisor gets its own error and not the general one
    // raised for an invalid quotient below.
    if (right.IsZero())
    {
        RaiseDivisionByZero();
    }
    // Computed to the fraction digits the result type describes.
    TDWExactNumericType quotient = left;
    quotient.Divide(right, context.m_resultType->m_scale);
    if (0 != quotient.IsInvalid)
    {
        throw SupportException(SupportError::TDWNumericArithmeticError,
                               std::vector<orvel_wstring>{orvel_wstring::FromUtf8("/")});
    }
    // Count of digits after the decimal point; zero or negative when the quotient is a whole
    // number.
    const int32_t fraction = -static_cast<int32_t>(quotient.Exponent);
    int32_t scale = context.m_resultType->m_scale;
    if (context.m_resultType->m_isScaleOfValue)
    {
        // Whole digits take precedence: a long quotient keeps the fraction
        // digits its precision leaves room for (a type of fixed scale pads
        // every value to it, so there they cannot give way).
        const int32_t whole = quotient.GetPrecision() - fraction;
        // With precision 10 and scale 6, 100000 / 3 arrives as 33333.333333: 11 digits less 6
        // leaves 5 whole, so room is 5 and one fraction digit goes, giving 33333.33333. The floor
        // of 0 keeps the scale from turning negative when the whole part alone exceeds the
        // precision.
        scale = std::min(scale, std::max(context.m_resultType->m_precision - whole, 0));
    }
    if ((fraction > 0) && (fraction > scale))
    {
        quotient.SetScale(static_cast<int16_t>(scale)); // truncates toward zero
    }
    // Runs after the cut, so zeros that end the shortened fraction go too. A dividend with a
    // positive exponent counts as 0 here, which keeps zeros before the decimal point.
    if (context.m_resultType->m_isScaleOfValue)
    {
        // Exact where the quotient ends: no zeros beyond the dividend's own
        // fraction digits (5 / 2 is 2.5, 5.00 / 2 is 2.50).
        quotient.DropTrailingZeros(std::min<int16_t>(left.Exponent, 0));
    }
    return CheckShownDigits(quotient, *context.m_resultType, "/");
}

TDWExactNumericType Negate(const TDWExactNumericType& value)
{
    TDWExactNumericType negated = value;
    negated.Negate();
    return negated;
}

// ---- Dates and timestamps ----------------------------------------------------

TDWDate MoveDate(const TDWDate& date, int64_t count, bool subtract)
{
    // Subtraction is turned into addition of the negated count, so range checking stays in one
    // place, the date's own addition.
    if (subtract)
    {
        // The most negative count has no negation; its largest neighbour
        // leaves the valid range just as surely.
        count = (INT64_MIN == count) ? INT64_MAX : -count;
    }
    return date + count;
}

TDWTimestamp MoveTimestamp(const TDWTimestamp& timestamp, int64_t count, bool subtract)
{
    // Only the date part takes part in the move; copying the whole timestamp first carries the
    // time fields over unchanged. Moving 2024-02-28 23:15 by 2 days gives 2024-03-01 23:15.
    const TDWDate moved = MoveDate(TDWDate(timestamp.Year, timestamp.Month, timestamp.Day), count, subtract);
    TDWTimestamp result = timestamp;
    result.Year = moved.Year;
    result.Month = moved.Month;
    result.Day = moved.Day;
    return result;
}

double Subtract(const TDWDate& left, const TDWDate& right, const ETArithmeticContext&)
{
    return left.GetDayNumber() - right.GetDayNumber();
}

double Subtract(const TDWTimestamp& left, const TDWTimestamp& right, const ETArithmeticContext&)
{
    return left.DaysBetween(right);
}

double Subtract(const TDWTimestamp& left, const TDWDate& right, const ETArithmeticContext&)
{
    // Building plain dates from the fields leaves the time of day out, so the result is a whole
    // number: 2024-03-02 23:00 minus 2024-03-01 is 1, not nearly 2.
    return TDWDate(left.Year, left.Month, left.Day).GetDayNumber() -
           TDWDate(right.Year, right.Month, right.Day).GetDayNumber();
}

TDWDate Negate(const TDWDate& value)
{
    TDWDate negated = value;
    negated.Negate();
    return negated;
}

TDWTimestamp Negate(const TDWTimestamp& value)
{
    TDWTimestamp negated = value;
    negated.Negate();
    return negated;
}

// ---- Character concatenation -------------------------------------------------

bool Concatenate(ETDataRequest& left, ETDataRequest& right, ETDataRequest& result, bool wide)
{
    SqlData* leftData = left.GetData();
    SqlData* rightData = right.GetData();
    // Size in bytes of the terminator to look for. A wide value takes it from the left operand's
    // encoding, and it must not exceed the 4 bytes of s_zeros compared below.
    const uint32_t width =
        wide ? static_cast<uint32_t>(EncodingRegistry::GetCodeUnitWidth(leftData->GetMetadata()->m_encoding))
             : 1;
    uint32_t leftLength = leftData->GetLength();
    const uint32_t rightLength = rightData->GetLength();
    // An empty or too short left value has no room for a terminator, and the test also keeps the
    // subtraction below from reaching before the buffer. At most one terminator is removed, and
    // the right value keeps its own: "ab" plus NUL joined with "cd" copies 2 + 2 bytes.
    if (leftLength >= width)
    {
        static const unsigned char s_zeros[4] = {0, 0, 0, 0};
        const unsigned char* last =
            static_cast<const unsigned char*>(leftData->GetBuffer()) + leftLength - width;
        if (0 == std::memcmp(last, s_zeros, width))
        {
            leftLength -= width;
        }
    }
    // Lengths are 32-bit, so the sum is formed in 64 bits; in 32 bits it would wrap and the target
    // would be sized too small for the copies.
    if (static_cast<uint64_t>(leftLength) + rightLength > UINT32_MAX)
    {
        RaiseNumericOutOfRange();
    }
    // An offset or a size limit means the caller wants a piece. The value is joined in full first,
    // because the piece may span both operands, and WriteValue then selects the part and reports
    // whether more remains.
    if ((0 != result.GetOffset()) || (result.GetMaxSize() >= 0))
    {
        std::string joined;
        joined.reserve(static_cast<size_t>(leftLength) + rightLength);
        if (0 != leftLength)
        {
            joined.append(static_cast<const char*>(leftData->GetBuffer()), leftLength);
        }
        if (0 != rightLength)
        {
            joined.append(static_cast<const char*>(rightData->GetBuffer()), rightLength);
        }
        return result.WriteValue(joined.data(), static_cast<uint32_t>(joined.size()));
    }
    SqlData* resultData = result.GetData();
    // The length is set before the buffer is fetched, since growing the holder may move its
    // storage.
    resultData->SetLength(leftLength + rightLength);
    unsigned char* target = static_cast<unsigned char*>(resultData->GetBuffer());
    if (0 != leftLength)
    {
        std::memcpy(target, leftData->GetBuffer(), leftLength);
    }
    if (0 != rightLength)
    {
        std::memcpy(target + leftLength, rightData->GetBuffer(), rightLength);
    }
    // Everything was delivered, so no bytes remain.
    return false;
}

} // namespace ETArithmetic
} // namespace SQLEngine
} // namespace Orvel
