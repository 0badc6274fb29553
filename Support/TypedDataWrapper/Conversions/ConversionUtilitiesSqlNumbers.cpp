/*
 * Turns integers, floating-point values and exact numerics into SQL interval records that hold
 * either one whole field or seconds with a fraction. The public functions fix the shape through
 * the isSecond flag, and the source type then picks one of three roads: integer, approximate or
 * exact. Each road checks the whole part against the leading precision in the target's metadata
 * before StoreInterval copies a record into the target's buffer. A value that is refused is
 * reported to the listener and leaves that buffer as it was.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntegerConverters.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace Support {

namespace {

// Besides bounding the field, this limit keeps the later cast to uint32_t defined, since 999999999
// is well inside 32 bits.
constexpr double MAX_INTERVAL_FIELD = 999999999.0;

// Checks run on magnitudes, so the direction of an overflow has to come from the sign: a refused
// -1000 lies below the minimum, a refused 1000 above the maximum.
int32_t OverflowInfoOf(bool negative)
{
    return negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

// A negative leading precision in the metadata admits no digit at all.
uint64_t LeadingPrecisionOf(const SqlData& target)
{
    // The clamp must come before the cast: -1 cast directly would become 18446744073709551615 and
    // pass for a huge precision.
    return static_cast<uint64_t>(std::max<int64_t>(target.GetMetadata()->m_lengthOrIntervalPrecision, 0));
}

int16_t FractionalPrecisionOf(const SqlData& target)
{
    return target.GetMetadata()->m_precision;
}

// The whole field has been checked against 999999999, so the record's
// constructor cannot refuse it; a zero interval is not negative.
void StoreInterval(SqlData& target, bool isSecond, uint32_t whole, uint32_t fraction, bool negative)
{
    // The record is copied as raw bytes with no length set or checked here, so the target's buffer
    // must already have room for the chosen record type.
    if (isSecond)
    {
        const TDWSecondInterval record(whole, fraction, negative);
        std::memcpy(target.GetBuffer(), &record, sizeof(record));
    }
    else
    {
        // This record has no place for a fraction, so the fraction argument is dropped; callers on
        // this path pass 0.
        const TDWSingleFieldInterval record(whole, negative);
        std::memcpy(target.GetBuffer(), &record, sizeof(record));
    }
}

void IntegerToInterval(IntegerSourceValue value, SqlData& target, bool isSecond,
                       IConversionListener& listener)
{
    // The test must precede the narrowing below, because a 64-bit magnitude above 32 bits would
    // otherwise lose its high bits and be stored as a different number.
    if (!ConversionUtilities::FitsCIntervalLeadingField(value.Magnitude, LeadingPrecisionOf(target)))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(OverflowInfoOf(value.IsNegative)));
        return;
    }
    StoreInterval(target, isSecond, static_cast<uint32_t>(value.Magnitude), 0, value.IsNegative);
}

// The fraction in units of 10^-precision seconds, cut: computed in the
// source's own arithmetic by the C interval routine, through a scratch
// structure.
template <typename Number> uint32_t FractionOf(Number magnitude, int16_t fractionalPrecision)
{
    // Starts zeroed, so the fraction reads as 0 unless the routine writes one.
    CIntervalStruct scratch{};
    // A float keeps its own routine because widening exposes digits the float does not really
    // carry: 0.1f as a double is about 0.100000001.
    if constexpr (std::is_same<Number, float>::value)
    {
        ConversionUtilities::SetCIntervalFractionFromFloat(magnitude, &scratch, fractionalPrecision);
    }
    else
    {
        ConversionUtilities::SetCIntervalFractionFromDouble(magnitude, &scratch, fractionalPrecision);
    }
    return scratch.Value.DaySecond.Fraction;
}

template <typename Number>
void ApproximateToInterval(Number value, SqlData& target, bool isSecond, IConversionListener& listener)
{
    // NaN has to be caught first: every ordered comparison with it is false, so it would slip past
    // the limit test below and reach a cast that is undefined for it. It has no direction, hence
    // the unspecified info.
    if (std::isnan(value))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
        return;
    }
    const bool negative = value < Number(0);
    const Number magnitude = std::fabs(value);
    // Compared as a double, where a float is exact: the float nearest
    // 999999999 is 1000000000, above the limit. Infinities fail here too.
    if (static_cast<double>(magnitude) > MAX_INTERVAL_FIELD)
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(OverflowInfoOf(negative)));
        return;
    }
    // Cutting the magnitude rather than the signed value rounds toward zero on both sides: -12.75
    // gives field 12 with the sign kept in negative.
    const Number whole = std::trunc(magnitude);
    const uint32_t field = static_cast<uint32_t>(whole);
    if (!ConversionUtilities::FitsCIntervalLeadingField(field, LeadingPrecisionOf(target)))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(OverflowInfoOf(negative)));
        return;
    }
    // The fraction is taken from the full magnitude at the target's fractional precision: 12.345
    // with precision 2 stores 12 seconds and fraction 34.
    if (isSecond)
    {
        StoreInterval(target, true, field, FractionOf(magnitude, FractionalPrecisionOf(target)), negative);
        return;
    }
    // The record is stored before the fraction is reported, because a cut fraction does not stop
    // the conversion: -12.75 leaves 12 with a negative sign in the target and then posts a
    // truncation marked negative.
    StoreInterval(target, false, field, 0, negative);
    if (whole != magnitude)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(negative ? CONV_FRACTION_NEGATIVE
                                                                          : CONV_FRACTION_NON_NEGATIVE));
    }
}

template <typename Number>
void NumberToInterval(Number value, SqlData& target, bool isSecond, IConversionListener& listener)
{
    // The choice is made at compile time, so integers never pass through floating point, where a
    // 64-bit value above 2^53 could lose its low digits.
    if constexpr (std::is_floating_point<Number>::value)
    {
        ApproximateToInterval(value, target, isSecond, listener);
    }
    else
    {
        IntegerToInterval(IntegerSourceValueOf(value), target, isSecond, listener);
    }
}

// Passes every result on and remembers whether one was an error.
class ErrorWatch final : public IConversionListener
{
public:
    // Only a reference is kept, so the wrapped listener must outlive the watch.
    explicit ErrorWatch(IConversionListener& listener) : m_listener(listener) {}

    void PostResult(const ConversionResult& result) override
    {
        // The flag is sticky: a warning posted after an error does not clear it.
        m_sawError = m_sawError || !result.IsWarning();
        m_listener.PostResult(result);
    }

    bool SawError() const noexcept { return m_sawError; }

private:
    IConversionListener& m_listener;
    bool m_sawError = false;
};

// The C interval routines hold the exact-number rules (integer part, digit
// limits, fraction digits cut to the precision); their structure is read
// back into the SQL record.
void ExactToInterval(const TDWExactNumericType& value, SqlData& target, bool isSecond,
                     IConversionListener& listener)
{
    // Both the structure and the length exist only to satisfy the C interval routines; the length
    // is not read afterwards.
    CIntervalStruct scratch{};
    int64_t length = 0;
    ErrorWatch watch(listener);
    if (isSecond)
    {
        ConversionUtilities::ExactNumericToCIntervalSecond(
            value, &scratch, length, FractionalPrecisionOf(target), LeadingPrecisionOf(target), watch);
    }
    else
    {
        // Day serves as the carrier whatever unit the target has, because the single-field record
        // receives only a number and a sign. The field read back below must match the one asked
        // for here.
        ConversionUtilities::ExactNumericToCInterval(C_IS_DAY, value,
                                                     &scratch, length, LeadingPrecisionOf(target), watch);
    }
    // Warnings, such as one for a cut fraction, let the record be stored; after an error the
    // scratch structure is not used and the target's buffer stays unchanged. The result itself has
    // already reached the caller's listener.
    if (watch.SawError())
    {
        return;
    }
    const CDaySecondFields& fields = scratch.Value.DaySecond;
    // The sign is taken from the source value, not from the scratch structure, whose fields supply
    // only the magnitudes.
    StoreInterval(target, isSecond, isSecond ? fields.Second : fields.Day, isSecond ? fields.Fraction : 0,
                  value.IsNegative());
}

} // namespace

template <typename Number>
void ConversionUtilities::NumberToSqlInterval(Number value, SqlData& target, IConversionListener& listener)
{
    NumberToInterval(value, target, false, listener);
}

template <typename Number>
void ConversionUtilities::NumberToSqlSecondInterval(Number value, SqlData& target,
                                                    IConversionListener& listener)
{
    NumberToInterval(value, target, true, listener);
}

void ConversionUtilities::ExactNumericToSingleFieldInterval(const TDWExactNumericType& value, SqlData& target,
                                                            IConversionListener& listener)
{
    ExactToInterval(value, target, false, listener);
}

void ConversionUtilities::ExactNumericToSecondInterval(const TDWExactNumericType& value, SqlData& target,
                                                       IConversionListener& listener)
{
    ExactToInterval(value, target, true, listener);
}

// The template bodies live in this source file, so callers elsewhere can link only against the
// types instantiated here. A new number type needs a line in both lists, one for each template.
template void ConversionUtilities::NumberToSqlInterval(int8_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(uint8_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(int16_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(uint16_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(int32_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(uint32_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(int64_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(uint64_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(float, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlInterval(double, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(int8_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(uint8_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(int16_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(uint16_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(int32_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(uint32_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(int64_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(uint64_t, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(float, SqlData&, IConversionListener&);
template void ConversionUtilities::NumberToSqlSecondInterval(double, SqlData&, IConversionListener&);

} // namespace Support
} // namespace Orvel
