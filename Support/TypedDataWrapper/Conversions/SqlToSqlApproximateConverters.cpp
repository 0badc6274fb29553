#include "Support/TypedDataWrapper/Conversions/SqlToSqlApproximateConverters.h"

#include <cmath>
#include <cstring>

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

// The value held exactly (rounded to the significant digits of its binary
// type), its surplus fraction digits dropped toward zero down to the
// target's scale; a number with fewer fraction digits keeps them. NaN and
// the infinities have no exact value: they are out of range, nothing stored.
template <typename Number>
void ApproximateToExact(Number value, SqlData& target, IConversionListener& listener)
{
    if (std::isnan(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    const bool negative = std::signbit(value);
    if (std::isinf(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(
            negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
        return;
    }
    const SqlTypeMetadata& metadata = *target.GetMetadata();
    TDWExactNumericType number(value);
    const int32_t surplus = -static_cast<int32_t>(number.Exponent) - metadata.m_scale;
    if (surplus > 0)
    {
        TDWExactNumericType cut = number;
        cut.ScaleDown(surplus);
        if (2 != TDWExactNumericType::Compare(cut, number))
        {
            listener.PostResult(ConversionResult::GetFractionalTrunc(negative ? CONV_FRACTION_NEGATIVE
                                                                              : CONV_FRACTION_NON_NEGATIVE));
        }
        number = cut;
    }
    // The digits the value shows, exponent included: a number held as
    // 16 digits times 10^5 needs a precision of 21.
    if (number.GetPrecision() > metadata.m_precision)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(
            negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
    }
    ConversionUtilities::StoreRecord(target, &number, sizeof(number));
}

} // namespace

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
    ApproximateToExact(ReadNumber<float>(source.GetBuffer()), target, listener);
}

void SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                               IConversionListener& listener)
{
    float value;
    if (ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        ApproximateToExact(value, target, listener);
    }
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_NUMERIC>::Convert(SqlData& source, SqlData& target,
                                                           IConversionListener& listener)
{
    ApproximateToExact(ReadNumber<double>(source.GetBuffer()), target, listener);
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                IConversionListener& listener)
{
    double value;
    if (ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        ApproximateToExact(value, target, listener);
    }
}

} // namespace Support
} // namespace Orvel
