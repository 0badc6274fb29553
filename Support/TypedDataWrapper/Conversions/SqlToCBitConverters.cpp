/*
 * Turns the one-byte SQL BIT value into a C numeric structure or into narrow or wide text. The
 * numeric and narrow bodies ask HasRoomForBit first and report a fixed length whatever it answers.
 * The wide body skips that check and hands the buffer length to IntegerToWChar instead.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCBitConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

namespace Orvel {
namespace Support {

namespace {

constexpr int64_t C_NUMERIC_SIZE = 19;

} // namespace

bool HasRoomForBit(int64_t bufferLength, int64_t size, IConversionListener& listener)
{
    // Both sides are signed, so a negative buffer length also counts as no room.
    if (bufferLength < size)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return false;
    }
    return true;
}

int64_t SqlToCBody<TDW_SQL_BIT, TDW_C_NUMERIC>::Convert(const SqlToCConverterSettings& settings,
                                                        SqlData& source, void* target,
                                                        IConversionListener& listener)
{
    // The bit is the exact number 0 or 1, under the buffer's precision and scale.
    if (HasRoomForBit(settings.BufferLength, C_NUMERIC_SIZE, listener))
    {
        // The length from IntegerToCNumeric is not used: the constant is returned on both paths,
        // so a short buffer still learns the size needed.
        int64_t length = 0;
        ConversionUtilities::IntegerToCNumeric(false, ReadSourceRecord<uint8_t>(source), target, length,
                                               settings.TargetPrecision, settings.TargetScale, listener);
    }
    return C_NUMERIC_SIZE;
}

int64_t SqlToCBody<TDW_SQL_BIT, TDW_C_CHAR>::Convert(const SqlToCConverterSettings& settings, SqlData& source,
                                                     void* target, IConversionListener& listener)
{
    // Two bytes, the digit and its NUL: a buffer length of 1 posts the result and writes nothing.
    if (HasRoomForBit(settings.BufferLength, 2, listener) && (nullptr != target))
    {
        char* text = static_cast<char*>(target);
        text[0] = (0 != ReadSourceRecord<uint8_t>(source)) ? '1' : '0';
        text[1] = '\0';
    }
    return 1;
}

int64_t SqlToCBody<TDW_SQL_BIT, TDW_C_WCHAR>::Convert(const SqlToCConverterSettings& settings,
                                                      SqlData& source, void* target,
                                                      IConversionListener& listener)
{
    // Goes in as the buffer's length and is returned as IntegerToWChar leaves it.
    int64_t length = settings.BufferLength;
    // The byte is reduced to 0 or 1 first, so a stored 5 gives "1" and not "5".
    ConversionUtilities::IntegerToWChar(false, (0 != ReadSourceRecord<uint8_t>(source)) ? 1 : 0, target,
                                        length, settings.DriverManagerEncoding, listener);
    return length;
}

} // namespace Support
} // namespace Orvel
