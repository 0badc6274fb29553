#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

namespace Orvel {
namespace Support {

// The stateless routines that move one value between a value record or text
// and an application buffer. Shared by the SQL-to-C converters, the block
// converters and the SQL-to-SQL and C-to-SQL conversions. They never throw for
// bad data or short buffers: they post results to the listener (the last
// post wins) and report the full length of the value.
class ConversionUtilities
{
public:
    // ---- Intervals to C buffers --------------------------------------------
    // (region: intervals-to-C)

    // ---- Exact numerics to C buffers, and the text writers -----------------
    // (region: exact-numerics-and-text-writers)

    // ---- Approximate numerics to C buffers ---------------------------------
    // (region: approximate-numerics)

    // ---- Character text to dates, times, GUIDs, bits and numbers ------------
    // (region: text-to-values)

    // ---- Interval text parsing ---------------------------------------------
    // (region: interval-text-parsing)

    // ---- Text to integers and interval structures --------------------------
    // (region: text-to-integers-and-intervals)

    // ---- Integers to C buffers ---------------------------------------------
    // (region: integers-to-C)
    // An integer enters these routines as its sign and its magnitude, so that
    // one routine serves every width (the magnitude of the most negative int64
    // is 2^63). Lengths are byte counts; a negative capacity is no room at all.

    // Decimal text ("-" for a negative value, no leading zeros) and a NUL into
    // buffer. Fitted: length = the characters, true. Otherwise (no buffer, or
    // capacity below the characters plus the NUL) nothing is written,
    // "NumericValOutOfRange" (info 2) is posted, length = the characters that
    // would have fitted, and false is returned.
    static bool FormatInteger(bool isNegative, uint64_t magnitude, char* buffer, int64_t capacity,
                              int64_t& length, IConversionListener& listener);
    static bool FormatInt8(int8_t value, char* buffer, int64_t capacity, int64_t& length,
                           IConversionListener& listener);
    static bool FormatUInt8(uint8_t value, char* buffer, int64_t capacity, int64_t& length,
                            IConversionListener& listener);
    static bool FormatInt16(int16_t value, char* buffer, int64_t capacity, int64_t& length,
                            IConversionListener& listener);
    static bool FormatUInt16(uint16_t value, char* buffer, int64_t capacity, int64_t& length,
                             IConversionListener& listener);
    static bool FormatInt32(int32_t value, char* buffer, int64_t capacity, int64_t& length,
                            IConversionListener& listener);
    static bool FormatUInt32(uint32_t value, char* buffer, int64_t capacity, int64_t& length,
                             IConversionListener& listener);
    static bool FormatInt64(int64_t value, char* buffer, int64_t capacity, int64_t& length,
                            IConversionListener& listener);
    static bool FormatUInt64(uint64_t value, char* buffer, int64_t capacity, int64_t& length,
                             IConversionListener& listener);

    // Narrow text. length: in, the capacity; out, what the formatter reports.
    // Without a target only length is set (the text's characters), nothing posted.
    static void IntegerToChar(bool isNegative, uint64_t magnitude, char* target, int64_t& length,
                              IConversionListener& listener);
    static void Int8ToChar(int8_t value, char* target, int64_t& length, IConversionListener& listener);
    static void UInt8ToChar(uint8_t value, char* target, int64_t& length, IConversionListener& listener);
    static void Int16ToChar(int16_t value, char* target, int64_t& length, IConversionListener& listener);
    static void UInt16ToChar(uint16_t value, char* target, int64_t& length, IConversionListener& listener);
    static void Int32ToChar(int32_t value, char* target, int64_t& length, IConversionListener& listener);
    static void UInt32ToChar(uint32_t value, char* target, int64_t& length, IConversionListener& listener);
    static void Int64ToChar(int64_t value, char* target, int64_t& length, IConversionListener& listener);
    static void UInt64ToChar(uint64_t value, char* target, int64_t& length, IConversionListener& listener);

    // Wide text: the decimal text, one code unit of the encoding per
    // character, and a zero unit. length: in, the capacity; out, characters x
    // unit width, in every case. When text and terminator do not fit, nothing
    // is written and "NumericValOutOfRange" (info 2) is posted; without a
    // target nothing is posted.
    static void IntegerToWChar(bool isNegative, uint64_t magnitude, void* target, int64_t& length,
                               EncodingType encoding, IConversionListener& listener);
    static void Int8ToWChar(int8_t value, void* target, int64_t& length, EncodingType encoding,
                            IConversionListener& listener);
    static void UInt8ToWChar(uint8_t value, void* target, int64_t& length, EncodingType encoding,
                             IConversionListener& listener);
    static void Int16ToWChar(int16_t value, void* target, int64_t& length, EncodingType encoding,
                             IConversionListener& listener);
    static void UInt16ToWChar(uint16_t value, void* target, int64_t& length, EncodingType encoding,
                              IConversionListener& listener);
    static void Int32ToWChar(int32_t value, void* target, int64_t& length, EncodingType encoding,
                             IConversionListener& listener);
    static void UInt32ToWChar(uint32_t value, void* target, int64_t& length, EncodingType encoding,
                              IConversionListener& listener);
    static void Int64ToWChar(int64_t value, void* target, int64_t& length, EncodingType encoding,
                             IConversionListener& listener);
    static void UInt64ToWChar(uint64_t value, void* target, int64_t& length, EncodingType encoding,
                              IConversionListener& listener);

    // The 19-byte C numeric structure (precision, scale, sign 1 for zero and
    // positive, 16 bytes of little-endian magnitude x 10^scale); length = 19.
    // A negative scale cuts digits ("FractionalTrunc" by sign when one was not
    // 0). "NumericValOutOfRange" by sign, value bytes left zero, when the
    // scaled magnitude passes 128 bits, or when precision is below both the
    // value's digit count (less the digits cut) and the scaled magnitude's.
    // Without a target the checks run and nothing is written.
    static void IntegerToCNumeric(bool isNegative, uint64_t magnitude, void* target, int64_t& length,
                                  int16_t precision, int16_t scale, IConversionListener& listener);
    static void Int8ToCNumeric(int8_t value, void* target, int64_t& length, int16_t precision, int16_t scale,
                               IConversionListener& listener);
    static void UInt8ToCNumeric(uint8_t value, void* target, int64_t& length, int16_t precision,
                                int16_t scale, IConversionListener& listener);
    static void Int16ToCNumeric(int16_t value, void* target, int64_t& length, int16_t precision,
                                int16_t scale, IConversionListener& listener);
    static void UInt16ToCNumeric(uint16_t value, void* target, int64_t& length, int16_t precision,
                                 int16_t scale, IConversionListener& listener);
    static void Int32ToCNumeric(int32_t value, void* target, int64_t& length, int16_t precision,
                                int16_t scale, IConversionListener& listener);
    static void UInt32ToCNumeric(uint32_t value, void* target, int64_t& length, int16_t precision,
                                 int16_t scale, IConversionListener& listener);
    static void Int64ToCNumeric(int64_t value, void* target, int64_t& length, int16_t precision,
                                int16_t scale, IConversionListener& listener);
    static void UInt64ToCNumeric(uint64_t value, void* target, int64_t& length, int16_t precision,
                                 int16_t scale, IConversionListener& listener);

    // A single-field C interval (kind: a CIntervalType code from YEAR to
    // SECOND): length = 28; the type code and the sign (1 when negative) are
    // written, then the kind's field gets the magnitude, unless it has more
    // digits than leadingPrecision or passes 999999999: then
    // "IntervalFieldOverflow" (info 1 negative, 0 otherwise) is posted and no
    // field is written. The other fields (a SECOND's fraction too) and the two
    // bytes after the sign keep what they held. target may be unaligned.
    static void IntegerToCIntervalField(int32_t kind, bool isNegative, uint64_t magnitude, void* target,
                                        int64_t& length, uint64_t leadingPrecision,
                                        IConversionListener& listener);
    template <typename INTEGER, int32_t KIND>
    static void IntegerToCInterval(INTEGER value, void* target, int64_t& length, uint64_t leadingPrecision,
                                   IConversionListener& listener)
    {
        if constexpr (static_cast<INTEGER>(-1) < static_cast<INTEGER>(0))
        {
            const int64_t wide = value;
            const uint64_t magnitude =
                (wide < 0) ? 0 - static_cast<uint64_t>(wide) : static_cast<uint64_t>(wide);
            IntegerToCIntervalField(KIND, wide < 0, magnitude, target, length, leadingPrecision, listener);
        }
        else
        {
            IntegerToCIntervalField(KIND, false, value, target, length, leadingPrecision, listener);
        }
    }

    // ---- Binary data, bits, dates, times and GUIDs to C buffers ------------
    // (region: binary-bits-datetimes-guids-to-C)

    // A value's bytes (an integer, a double, a record image) into C BINARY:
    // copied whole when the capacity holds them, else nothing and
    // "NumericValOutOfRange" (info 2). Returns the output length: the size, or
    // the capacity on failure (0 for a negative capacity, which would read as
    // an indicator).
    static int64_t CopyValueImage(const void* image, int64_t size, int64_t capacity, void* target,
                                  IConversionListener& listener);

    // Lengths are byte counts passed by pointer: the target's capacity on
    // entry (a negative capacity gives no room), the full length of the value
    // without its terminator on return, also when the value was cut. The wide
    // forms write each character as one code unit of the encoding (low byte
    // the character) and a terminator of one unit. The value records are
    // named with "struct" so that this header needs none of their headers.

    // Two upper-case hexadecimal digits per byte and a NUL; a short buffer
    // gets whole bytes only and "StrRightTrunc".
    static void BinaryToHexChar(const void* bytes, uint32_t byteCount, char* buffer, int64_t* length,
                                IConversionListener& listener);
    static void BinaryToHexWChar(const void* bytes, uint32_t byteCount, void* buffer, int64_t* length,
                                 EncodingType encoding, IConversionListener& listener);

    // "1" for a non-zero bit, else "0"; "NumericValOutOfRange" (info 2) when
    // the character and its terminator do not fit.
    static void BitToWChar(uint8_t bit, void* buffer, int64_t* length, EncodingType encoding,
                           IConversionListener& listener);

    // [-]yyyy-mm-dd. An invalid date posts "DatetimeFieldOverflow" and is
    // still written; a buffer that cannot hold the text and its terminator
    // gets nothing and "NumericValOutOfRange" (info 2). Without a buffer only
    // the length is set.
    static void DateToChar(const struct TDWDate& date, char* buffer, int64_t* length,
                           IConversionListener& listener);
    static void DateToWChar(const struct TDWDate& date, void* buffer, int64_t* length, EncodingType encoding,
                            IConversionListener& listener);

    // hh:mm:ss, then "." and precision fraction digits when the fraction is
    // non-zero or ShowTimeFraction is on. A short buffer loses fraction
    // digits ("StrRightTrunc" when a non-zero one goes); one that cannot hold
    // the whole seconds gets nothing and "NumericValOutOfRange" (info 2).
    static void TimeToChar(const struct TDWTime& time, int16_t precision, char* buffer, int64_t* length,
                           IConversionListener& listener);
    static void TimeToWChar(const struct TDWTime& time, int16_t precision, void* buffer, int64_t* length,
                            EncodingType encoding, IConversionListener& listener);

    // The fraction (nanoseconds) cut to precision digits; "FractionalTrunc"
    // (info 1) when a non-zero part goes.
    static uint32_t CutFraction(uint32_t fraction, int16_t precision, IConversionListener& listener);

    // The time as a C timestamp (CDateTimeStructs.h) on today's local date,
    // the fraction cut to precision digits ("FractionalTrunc" info 1 when a
    // non-zero part goes). The out length is 16; target may be null.
    static void TimeToCTimestamp(const struct TDWTime& time, void* target, int64_t* length, int16_t precision,
                                 IConversionListener& listener);

    // The date, a blank and the time, the fraction shown as for times under
    // ShowTimestampFraction. Without a buffer only the length is set.
    static void TimestampToChar(const struct TDWTimestamp& timestamp, int16_t precision, char* buffer,
                                int64_t* length, IConversionListener& listener);
    // The narrow text formed against the capacity in bytes, then widened:
    // "NumericValOutOfRange" (info 2) when it does not fit in code units.
    static void TimestampToWChar(const struct TDWTimestamp& timestamp, int16_t precision, void* buffer,
                                 int64_t* length, EncodingType encoding, IConversionListener& listener);

    // The 36-character form and a terminator. A capacity below 37 units posts
    // "NumericValOutOfRange" (info 2), also without a buffer, and leaves the
    // length as it was.
    static void GuidToWChar(const struct TDWGuid& guid, void* buffer, int64_t* length, EncodingType encoding,
                            IConversionListener& listener);

    // Copies min(capacity, byte count) bytes. A negative source length means
    // a source that was already cut: its magnitude is the byte count, and
    // "StrRightTrunc" is posted as when the capacity is short.
    static void CopyBinaryData(const void* bytes, int64_t sourceLength, void* buffer, int64_t* length,
                               IConversionListener& listener);

    // Text of byteLength bytes in units of unitWidth bytes, and a terminator
    // unit. With a buffer too small for all of it: "StrRightTrunc", whole units
    // that leave room for the terminator; a capacity below one unit gets
    // nothing. The out length is byteLength.
    static void CopyTerminatedText(const void* text, int64_t byteLength, void* buffer, int64_t* length,
                                   int64_t capacity, int32_t unitWidth, IConversionListener& listener);
    static void CopyUtf16Text(const void* text, int64_t byteLength, void* buffer, int64_t* length,
                              int64_t capacity, IConversionListener& listener)
    {
        CopyTerminatedText(text, byteLength, buffer, length, capacity, 2, listener);
    }
    static void CopyUtf32Text(const void* text, int64_t byteLength, void* buffer, int64_t* length,
                              int64_t capacity, IConversionListener& listener)
    {
        CopyTerminatedText(text, byteLength, buffer, length, capacity, 4, listener);
    }

private:
    ConversionUtilities() = delete;
};

} // namespace Support
} // namespace Orvel
