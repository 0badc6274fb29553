/*
 * Stores a sign and magnitude as a C integer or a bit after checking its range, and refuses
 * conversions into multi-field intervals. Both checks serve the integer templates of the header,
 * whatever the source width.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCIntegerConverters.h"

namespace Orvel {
namespace Support {

int64_t WriteIntegerInRange(IntegerSourceValue value, int64_t targetWidth, bool targetIsSigned, void* target,
                            IConversionListener& listener)
{
    // Largest magnitude on each side of the target type.
    const int64_t valueBits = 8 * targetWidth - (targetIsSigned ? 1 : 0);
    // Shifting a 64-bit value by 64 is undefined, so the unsigned 8-byte target gets its maximum
    // separately. A signed 1-byte target has 7 value bits and a maximum of 127.
    const uint64_t maximum =
        (64 == valueBits) ? ~static_cast<uint64_t>(0) : (static_cast<uint64_t>(1) << valueBits) - 1;
    // A signed type reaches one further below zero: 128 for one byte. The addition cannot wrap, as
    // a signed maximum is at most 2^63 - 1.
    const uint64_t minimumMagnitude = targetIsSigned ? maximum + 1 : 0;
    if (!value.IsNegative && (maximum < value.Magnitude))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
    }
    else if (value.IsNegative && (minimumMagnitude < value.Magnitude))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
    }
    else if (nullptr != target)
    {
        // Two's complement of the value; its low-order bytes come first.
        const uint64_t bits = value.IsNegative ? 0 - value.Magnitude : value.Magnitude;
        // Copying the low bytes narrows correctly only after the range check: -2 in one byte is
        // FE.
        std::memcpy(target, &bits, static_cast<size_t>(targetWidth));
    }
    return targetWidth;
}

int64_t WriteIntegerAsBit(IntegerSourceValue value, void* target, IConversionListener& listener)
{
    if (value.IsNegative)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
    }
    else if (1 < value.Magnitude)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
    }
    else if (nullptr != target)
    {
        *static_cast<uint8_t*>(target) = static_cast<uint8_t>(value.Magnitude);
    }
    return 1;
}

int64_t SqlToCBody<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR>::Convert(const SqlToCConverterSettings& settings,
                                                                     SqlData&, void*,
                                                                     IConversionListener& listener)
{
    listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
    return settings.BufferLength;
}

} // namespace Support
} // namespace Orvel
