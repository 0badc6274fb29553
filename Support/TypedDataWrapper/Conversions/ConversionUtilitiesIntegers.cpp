/*
 * Turns integers of eight types into text, encoded wide text, a packed numeric structure or one
 * field of a C interval. The per-type members only split their value into a sign and a 64-bit
 * magnitude and hand both to the shared routine for the target form, so the range and buffer rules
 * live in those few routines. In the ToChar and ToWChar members length is the capacity on entry
 * and the result on return; for the two fixed-size structures it is output only. Problems are
 * posted to the listener.
 */
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"

namespace Orvel {
namespace Support {

namespace {

// A sign and the 20 digits of the largest magnitude: room for any sign and
// magnitude a caller passes, though integer values need at most 20 characters.
constexpr int32_t MAX_INTEGER_TEXT = 21;

// One byte each for precision, scale and sign, then 16 bytes of magnitude: 1 + 1 + 1 + 16 = 19.
constexpr int64_t C_NUMERIC_SIZE = 19;
// Reported as the length of an interval result whichever field is filled, and also when the
// conversion fails.
constexpr int64_t C_INTERVAL_SIZE = static_cast<int64_t>(sizeof(CIntervalStruct));

// The decimal text of the value into scratch, which has room for
// MAX_INTEGER_TEXT characters (not terminated); its length.
int32_t WriteDecimal(bool isNegative, uint64_t magnitude, char* scratch)
{
    char* out = scratch;
    // The sign is written by hand because to_chars is given only the unsigned magnitude.
    if (isNegative)
    {
        *out++ = '-';
    }
    // Two digits per step: the digit loop is a large part of a fetched integer's cost.
    return static_cast<int32_t>(std::to_chars(out, scratch + MAX_INTEGER_TEXT, magnitude).ptr - scratch);
}

// The absolute value as unsigned. Negating after the cast works modulo 2^64, so INT64_MIN gives
// 9223372036854775808, where -value would overflow the signed type.
uint64_t MagnitudeOf(int64_t value)
{
    return (value < 0) ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Counts decimal digits by repeated division. The count starts at 1, so 0 has one digit and 12300
// gives 5 after four divisions. The argument has 128 bits because a scaled value may be longer
// than any 64-bit number.
int32_t DigitCount(unsigned __int128 value)
{
    int32_t count = 1;
    while (10 <= value)
    {
        value /= 10;
        ++count;
    }
    return count;
}

// Byte offset of a kind's field in the C interval structure; -1 for a kind
// with more than one field.
} // namespace

// Writes the terminated text and sets length to its characters without the terminator; false when
// it does not fit. The capacity must exceed the text length: -123 needs 5, and with 4 nothing is
// written, length becomes 4 and an out-of-range result is posted. A null buffer fails the same way
// with length 0, so a caller that only wants the length must not come through here.
bool ConversionUtilities::FormatInteger(bool isNegative, uint64_t magnitude, char* buffer, int64_t capacity,
                                        int64_t& length, IConversionListener& listener)
{
    // Strictly above MAX_INTEGER_TEXT, so 22 or more: 21 for the longest text and one for the
    // terminator.
    if ((nullptr != buffer) && (MAX_INTEGER_TEXT < capacity))
    {
        // Room for any integer and its terminator: written in place.
        length = WriteDecimal(isNegative, magnitude, buffer);
        buffer[length] = '\0';
        return true;
    }
    // The text may be longer than the buffer, so it is built aside and copied only once it is
    // known to fit.
    char text[MAX_INTEGER_TEXT];
    const int32_t count = WriteDecimal(isNegative, magnitude, text);
    if ((nullptr == buffer) || (capacity <= count))
    {
        // A partial text is of no use to the application: nothing is written.
        length = ((nullptr == buffer) || (capacity <= 0)) ? 0 : capacity;
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return false;
    }
    std::memcpy(buffer, text, static_cast<size_t>(count));
    buffer[count] = '\0';
    length = count;
    return true;
}

// A null target is a length query: length gets the size of the text and nothing is posted. With a
// target, length is read as its capacity and FormatInteger applies its rules.
void ConversionUtilities::IntegerToChar(bool isNegative, uint64_t magnitude, char* target, int64_t& length,
                                        IConversionListener& listener)
{
    if (nullptr != target)
    {
        // length is passed twice: by value as the capacity, copied at the call, and by reference
        // as the result, so storing the result cannot disturb the capacity check.
        FormatInteger(isNegative, magnitude, target, length, length, listener);
        return;
    }
    char text[MAX_INTEGER_TEXT];
    length = WriteDecimal(isNegative, magnitude, text);
}

// Makes the digits as plain characters in a local buffer and lets WriteTextInEncoding put them
// into the target in the requested encoding. A true return from that call is reported as out of
// range, the same result FormatInteger posts for a buffer that is too small.
void ConversionUtilities::IntegerToWChar(bool isNegative, uint64_t magnitude, void* target, int64_t& length,
                                         EncodingType encoding, IConversionListener& listener)
{
    char text[MAX_INTEGER_TEXT];
    const int32_t count = WriteDecimal(isNegative, magnitude, text);
    // A negative capacity is no room.
    length = std::max<int64_t>(length, 0);
    if (WriteTextInEncoding(text, static_cast<uint32_t>(count), target, length, encoding))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
    }
}

// Stores precision, scale, sign and then the magnitude times 10^scale, lowest byte first. 123 at
// scale 2 is stored as 12300 = 0x300C, so byte 3 is 0x0C and byte 4 is 0x30. With a null target
// the checks and posted results are the same and only the writing is skipped. length is set before
// any check, so it is 19 on failure too.
void ConversionUtilities::IntegerToCNumeric(bool isNegative, uint64_t magnitude, void* target,
                                            int64_t& length, int16_t precision, int16_t scale,
                                            IConversionListener& listener)
{
    length = C_NUMERIC_SIZE;
    unsigned char* bytes = static_cast<unsigned char*>(target);
    if (nullptr != bytes)
    {
        // The header and a zeroed magnitude go in before the range checks, so a value that fails
        // leaves a zero magnitude and not the buffer's old bytes.
        std::memset(bytes, 0, C_NUMERIC_SIZE);
        bytes[0] = static_cast<unsigned char>(precision);
        bytes[1] = static_cast<unsigned char>(scale);
        // The sign byte is 1 for zero and positive values, 0 for negative ones.
        bytes[2] = isNegative ? 0 : 1;
    }
    const int32_t rangeInfo = isNegative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;

    // 128 bits match the 16 magnitude bytes; a large 64-bit value would wrap after the first
    // factor of ten.
    unsigned __int128 scaled = magnitude;
    bool droppedNonZero = false;
    if (scale < 0)
    {
        // 10^20 passes every 64-bit magnitude: every digit is cut.
        const int32_t cut = -static_cast<int32_t>(scale);
        unsigned __int128 divisor = 1;
        // The divisor stops growing once it exceeds the magnitude, which keeps a scale such as
        // -1000 from overflowing it. The quotient is then 0 and the remainder the whole magnitude.
        for (int32_t i = 0; (i < cut) && (divisor <= magnitude); ++i)
        {
            divisor *= 10;
        }
        // The remainder must be taken before the next statement overwrites scaled. 1250 at scale
        // -2 has the divisor 100: the remainder 50 marks a loss and 12 is kept.
        droppedNonZero = (0 != scaled % divisor);
        scaled /= divisor;
    }
    else
    {
        // The largest value that can take one more factor of ten without wrapping 128 bits.
        constexpr unsigned __int128 LIMIT = ~static_cast<unsigned __int128>(0) / 10;
        // Zero stays zero at any scale, so it leaves the loop at once.
        for (int32_t i = 0; (i < scale) && (0 != scaled); ++i)
        {
            if (LIMIT < scaled)
            {
                listener.PostResult(ConversionResult::GetNumericValOutOfRange(rangeInfo));
                return;
            }
            scaled *= 10;
        }
    }
    // The precision bounds the value as stored, after scaling.
    if (precision < DigitCount(scaled))
    {
        // 123 at scale 2 becomes 12300, so precision 4 ends here and 5 passes. Zero counts as one
        // digit, so a precision of 0 fails for every value.
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(rangeInfo));
        return;
    }
    if (nullptr != bytes)
    {
        for (int32_t i = 0; i < 16; ++i)
        {
            // Byte i holds bits 8i to 8i + 7, so the order is little-endian whatever the host's.
            bytes[3 + i] = static_cast<unsigned char>(scaled >> (8 * i));
        }
    }
    // Posted after the value is stored: the cut number is still delivered, and only low digits
    // were lost.
    if (droppedNonZero)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(isNegative ? CONV_FRACTION_NEGATIVE
                                                                            : CONV_FRACTION_NON_NEGATIVE));
    }
}

// Stores the magnitude as the one field of an interval of the given kind; false, with the target
// untouched, when the kind or the magnitude is refused. The kinds from C_IS_YEAR to C_IS_SECOND
// are taken as one unbroken run of single-field kinds, so renumbering them would break the range
// test.
bool ConversionUtilities::IntegerToCIntervalField(int32_t kind, bool isNegative, uint64_t magnitude,
                                                  void* target, int64_t& length, uint64_t leadingPrecision,
                                                  IConversionListener& listener)
{
    length = C_INTERVAL_SIZE;
    const CIntervalType type = static_cast<CIntervalType>(kind);
    if ((kind < C_IS_YEAR) || (C_IS_SECOND < kind) || !FitsCIntervalLeadingField(magnitude, leadingPrecision))
    {
        // A magnitude past the field's limit is not written cut to 32 bits.
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(
            isNegative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
        return false;
    }
    // With a null target the checks alone decide the return value.
    if (nullptr != target)
    {
        // The sign goes into the header and the field holds the bare magnitude: -5 becomes a
        // negative sign and a 5.
        SetCIntervalHeader(target, type, isNegative);
        SetCIntervalField(target, type, static_cast<uint32_t>(magnitude));
    }
    return true;
}

// The per-type members: each splits its value into sign and magnitude.

bool ConversionUtilities::FormatInt8(int8_t value, char* buffer, int64_t capacity, int64_t& length,
                                     IConversionListener& listener)
{
    // The value widens to int64_t before it is negated, so -128 gives the magnitude 128, which
    // int8_t itself cannot hold.
    return FormatInteger(value < 0, MagnitudeOf(value), buffer, capacity, length, listener);
}

// An unsigned value is its own magnitude, so the unsigned members pass false and let it widen.
bool ConversionUtilities::FormatUInt8(uint8_t value, char* buffer, int64_t capacity, int64_t& length,
                                      IConversionListener& listener)
{
    return FormatInteger(false, value, buffer, capacity, length, listener);
}

bool ConversionUtilities::FormatInt16(int16_t value, char* buffer, int64_t capacity, int64_t& length,
                                      IConversionListener& listener)
{
    return FormatInteger(value < 0, MagnitudeOf(value), buffer, capacity, length, listener);
}

bool ConversionUtilities::FormatUInt16(uint16_t value, char* buffer, int64_t capacity, int64_t& length,
                                       IConversionListener& listener)
{
    return FormatInteger(false, value, buffer, capacity, length, listener);
}

bool ConversionUtilities::FormatInt32(int32_t value, char* buffer, int64_t capacity, int64_t& length,
                                      IConversionListener& listener)
{
    return FormatInteger(value < 0, MagnitudeOf(value), buffer, capacity, length, listener);
}

bool ConversionUtilities::FormatUInt32(uint32_t value, char* buffer, int64_t capacity, int64_t& length,
                                       IConversionListener& listener)
{
    return FormatInteger(false, value, buffer, capacity, length, listener);
}

bool ConversionUtilities::FormatInt64(int64_t value, char* buffer, int64_t capacity, int64_t& length,
                                      IConversionListener& listener)
{
    return FormatInteger(value < 0, MagnitudeOf(value), buffer, capacity, length, listener);
}

// The largest value, 18446744073709551615, has 20 digits, so a capacity of 21 holds it with its
// terminator, by way of the scratch buffer in FormatInteger.
bool ConversionUtilities::FormatUInt64(uint64_t value, char* buffer, int64_t capacity, int64_t& length,
                                       IConversionListener& listener)
{
    return FormatInteger(false, value, buffer, capacity, length, listener);
}

// An int8_t of -7 with a null target sets length to 2, the sign and one digit.
void ConversionUtilities::Int8ToChar(int8_t value, char* target, int64_t& length,
                                     IConversionListener& listener)
{
    IntegerToChar(value < 0, MagnitudeOf(value), target, length, listener);
}

void ConversionUtilities::UInt8ToChar(uint8_t value, char* target, int64_t& length,
                                      IConversionListener& listener)
{
    IntegerToChar(false, value, target, length, listener);
}

void ConversionUtilities::Int16ToChar(int16_t value, char* target, int64_t& length,
                                      IConversionListener& listener)
{
    IntegerToChar(value < 0, MagnitudeOf(value), target, length, listener);
}

void ConversionUtilities::UInt16ToChar(uint16_t value, char* target, int64_t& length,
                                       IConversionListener& listener)
{
    IntegerToChar(false, value, target, length, listener);
}

void ConversionUtilities::Int32ToChar(int32_t value, char* target, int64_t& length,
                                      IConversionListener& listener)
{
    IntegerToChar(value < 0, MagnitudeOf(value), target, length, listener);
}

void ConversionUtilities::UInt32ToChar(uint32_t value, char* target, int64_t& length,
                                       IConversionListener& listener)
{
    IntegerToChar(false, value, target, length, listener);
}

void ConversionUtilities::Int64ToChar(int64_t value, char* target, int64_t& length,
                                      IConversionListener& listener)
{
    IntegerToChar(value < 0, MagnitudeOf(value), target, length, listener);
}

void ConversionUtilities::UInt64ToChar(uint64_t value, char* target, int64_t& length,
                                       IConversionListener& listener)
{
    IntegerToChar(false, value, target, length, listener);
}

// Unlike the ToChar members, these have no length-only branch of their own: a null target is
// passed on to WriteTextInEncoding.
void ConversionUtilities::Int8ToWChar(int8_t value, void* target, int64_t& length, EncodingType encoding,
                                      IConversionListener& listener)
{
    IntegerToWChar(value < 0, MagnitudeOf(value), target, length, encoding, listener);
}

void ConversionUtilities::UInt8ToWChar(uint8_t value, void* target, int64_t& length, EncodingType encoding,
                                       IConversionListener& listener)
{
    IntegerToWChar(false, value, target, length, encoding, listener);
}

void ConversionUtilities::Int16ToWChar(int16_t value, void* target, int64_t& length, EncodingType encoding,
                                       IConversionListener& listener)
{
    IntegerToWChar(value < 0, MagnitudeOf(value), target, length, encoding, listener);
}

void ConversionUtilities::UInt16ToWChar(uint16_t value, void* target, int64_t& length, EncodingType encoding,
                                        IConversionListener& listener)
{
    IntegerToWChar(false, value, target, length, encoding, listener);
}

void ConversionUtilities::Int32ToWChar(int32_t value, void* target, int64_t& length, EncodingType encoding,
                                       IConversionListener& listener)
{
    IntegerToWChar(value < 0, MagnitudeOf(value), target, length, encoding, listener);
}

void ConversionUtilities::UInt32ToWChar(uint32_t value, void* target, int64_t& length, EncodingType encoding,
                                        IConversionListener& listener)
{
    IntegerToWChar(false, value, target, length, encoding, listener);
}

void ConversionUtilities::Int64ToWChar(int64_t value, void* target, int64_t& length, EncodingType encoding,
                                       IConversionListener& listener)
{
    IntegerToWChar(value < 0, MagnitudeOf(value), target, length, encoding, listener);
}

void ConversionUtilities::UInt64ToWChar(uint64_t value, void* target, int64_t& length, EncodingType encoding,
                                        IConversionListener& listener)
{
    IntegerToWChar(false, value, target, length, encoding, listener);
}

// -128 at precision 3 and scale 0 is stored with sign byte 0 and magnitude 128; at precision 2 it
// posts an overflow below the minimum.
void ConversionUtilities::Int8ToCNumeric(int8_t value, void* target, int64_t& length, int16_t precision,
                                         int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(value < 0, MagnitudeOf(value), target, length, precision, scale, listener);
}

void ConversionUtilities::UInt8ToCNumeric(uint8_t value, void* target, int64_t& length, int16_t precision,
                                          int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(false, value, target, length, precision, scale, listener);
}

void ConversionUtilities::Int16ToCNumeric(int16_t value, void* target, int64_t& length, int16_t precision,
                                          int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(value < 0, MagnitudeOf(value), target, length, precision, scale, listener);
}

void ConversionUtilities::UInt16ToCNumeric(uint16_t value, void* target, int64_t& length, int16_t precision,
                                           int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(false, value, target, length, precision, scale, listener);
}

void ConversionUtilities::Int32ToCNumeric(int32_t value, void* target, int64_t& length, int16_t precision,
                                          int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(value < 0, MagnitudeOf(value), target, length, precision, scale, listener);
}

void ConversionUtilities::UInt32ToCNumeric(uint32_t value, void* target, int64_t& length, int16_t precision,
                                           int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(false, value, target, length, precision, scale, listener);
}

void ConversionUtilities::Int64ToCNumeric(int64_t value, void* target, int64_t& length, int16_t precision,
                                          int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(value < 0, MagnitudeOf(value), target, length, precision, scale, listener);
}

// The whole unsigned range can be stored: 18446744073709551615 at scale 0 needs a precision of 20.
void ConversionUtilities::UInt64ToCNumeric(uint64_t value, void* target, int64_t& length, int16_t precision,
                                           int16_t scale, IConversionListener& listener)
{
    IntegerToCNumeric(false, value, target, length, precision, scale, listener);
}

} // namespace Support
} // namespace Orvel
