#include "Support/TypedDataWrapper/Conversions/SqlToSqlApproximateConverters.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

namespace {

template <typename Number> Number ReadNumber(const void* address)
{
    Number value;
    std::memcpy(&value, address, sizeof(value));
    return value;
}

void StoreDouble(double value, SqlData& target)
{
    ConversionUtilities::StoreRecord(target, &value, sizeof(value));
}

// The shortest decimal that reads back as the same Number, the digits its
// text shows; a whole number keeps scale 0 where its digits fit the record.
template <typename Number> TDWExactNumericType ShortestDecimalOf(Number value)
{
    char scientific[40];
    const std::to_chars_result written =
        std::to_chars(scientific, scientific + sizeof(scientific), value, std::chars_format::scientific);
    // [-]d[.ddd]e±x: the digits with the point taken out, then the exponent
    // of the last digit.
    std::string text;
    const char* cursor = scientific;
    int32_t digits = 0;
    for (; cursor != written.ptr && 'e' != *cursor; ++cursor)
    {
        if ('.' != *cursor)
        {
            text.push_back(*cursor);
            digits += ('-' != *cursor) ? 1 : 0;
        }
    }
    int32_t exponent = 0;
    std::from_chars(cursor + ('+' == cursor[1] ? 2 : 1), written.ptr, exponent);
    exponent -= digits - 1;
    if ((exponent > 0) && (digits + exponent <= TDWExactNumericType::MAX_PARSE_DIGITS))
    {
        text.append(static_cast<size_t>(exponent), '0');
        exponent = 0;
    }
    text += "e" + std::to_string(exponent);
    TDWExactNumericType number;
    number.Parse(text.data(), text.size(), true);
    return number;
}

// A whole value as its exact integer (2.0**60 is 1152921504606846976, as a
// decimal compares with it); false when the value has a fraction or its
// integer has more digits than a record holds (1e100).
template <typename Number> bool ExactWholeOf(Number value, TDWExactNumericType& number)
{
    const double whole = static_cast<double>(value);
    if (std::trunc(whole) != whole)
    {
        return false;
    }
    if (std::fabs(whole) < 0x1p63)
    {
        number = TDWExactNumericType(static_cast<int64_t>(whole));
        return true;
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(whole), &exponent);
    // fraction × 2^53 is the 53-bit significand; the rest is a shift.
    number = TDWExactNumericType(static_cast<uint64_t>(std::ldexp(fraction, 53)));
    number.ShiftLeft(static_cast<uint16_t>(exponent - 53));
    if ((0 != number.IsInvalid) || (number.GetPrecision() > TDWExactNumericType::MAX_PARSE_DIGITS))
    {
        return false;
    }
    if (whole < 0)
    {
        number.Negate();
    }
    return true;
}

// The value as an exact number: a whole one as its exact integer, one with
// a fraction as its shortest decimal (0.1 is 0.1). A double written and a
// double compared then meet the same number.
template <typename Number> TDWExactNumericType ExactOf(Number value)
{
    TDWExactNumericType number;
    return ExactWholeOf(value, number) ? number : ShortestDecimalOf(value);
}

// The value as an exact number (ExactOf), brought to the target type as an
// exact number is: a scale with fewer digits rounds (an application's value)
// or cuts (a cast); a larger one pads a cast and is only the most an
// application's value keeps; a type whose values carry their own scale
// keeps it. NaN and the infinities have no exact value: they are out
// of range, nothing stored.
template <typename Number>
void ApproximateToExact(Number value, SqlData& target, bool fromApplication, IConversionListener& listener)
{
    if (std::isnan(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (std::isinf(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(
            std::signbit(value) ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
        return;
    }
    TDWExactNumericType fitted;
    if (ConversionUtilities::FitExactNumericToType(ExactOf(value), &fitted, *target.GetMetadata(),
                                                   fromApplication, listener))
    {
        ConversionUtilities::StoreRecord(target, &fitted, sizeof(fitted));
    }
}

} // namespace

TDWExactNumericType ConversionUtilities::ExactOfApproximate(double value)
{
    return ExactOf(value);
}

TDWExactNumericType ConversionUtilities::ExactOfApproximate(float value)
{
    return ExactOf(value);
}

void SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_FLOAT>::Convert(SqlData& source, SqlData& target,
                                                        IConversionListener&)
{
    StoreDouble(ReadNumber<float>(source.GetBuffer()), target);
}

void SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_FLOAT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                             IConversionListener& listener)
{
    float value;
    if (ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        StoreDouble(value, target);
    }
}

void SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_NUMERIC>::Convert(SqlData& source, SqlData& target,
                                                          IConversionListener& listener)
{
    ApproximateToExact(ReadNumber<float>(source.GetBuffer()), target, false, listener);
}

void SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                               IConversionListener& listener)
{
    float value;
    if (ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        ApproximateToExact(value, target, true, listener);
    }
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_NUMERIC>::Convert(SqlData& source, SqlData& target,
                                                           IConversionListener& listener)
{
    ApproximateToExact(ReadNumber<double>(source.GetBuffer()), target, false, listener);
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                IConversionListener& listener)
{
    double value;
    if (ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        ApproximateToExact(value, target, true, listener);
    }
}

} // namespace Support
} // namespace Orvel
