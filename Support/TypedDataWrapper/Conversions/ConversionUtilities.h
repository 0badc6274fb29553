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

    // ---- Binary data, bits, dates, times and GUIDs to C buffers ------------
    // (region: binary-bits-datetimes-guids-to-C)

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

    // ---- SQL values and application records into SQL dates and binary ------
    // (region: sql-to-sql-dates-binary)

    // Writes a fixed-size value record into the target's record and sets the
    // target's data length to its size.
    static void StoreRecord(class SqlData& target, const void* record, uint32_t size);

    // Copies an image of size bytes into a binary target: data length and
    // length become size (an attached target raises "InvalidOperation"), and
    // as many bytes as the target holds are copied.
    static void StoreBinaryImage(class SqlData& target, const void* image, uint32_t size);

    // The timestamp's text in a character target, [-]yyyy-mm-dd hh:mm:ss and
    // the first precision fraction digits when the fraction is non-zero or
    // ShowTimestampFraction is on. Fields that do not fit their places post
    // "DatetimeFieldOverflow" and write nothing. A target that ends up
    // shorter than asked loses fraction digits ("FractionalTrunc", info 2,
    // whenever a non-zero digit goes, also one beyond the precision) or,
    // without room for the whole seconds, gets "NumericValOutOfRange"
    // (info 2). The length and data length leave without a terminator; the
    // wide form writes code units of the target's encoding.
    static void TimestampToSqlChar(const struct TDWTimestamp& timestamp, int16_t precision,
                                   class SqlData& target, IConversionListener& listener);
    static void TimestampToSqlWChar(const struct TDWTimestamp& timestamp, int16_t precision,
                                    class SqlData& target, IConversionListener& listener);

    // An application's timestamp (read in place: the record has the layout
    // of the C structure) as text with all nine fraction digits (or
    // none when the fraction is 0 and ShowTimestampFraction is off) and a
    // terminator that the target's length counts. An invalid timestamp posts
    // "DatetimeFieldOverflow". A short target loses up to cPrecision (narrow)
    // or nine (wide) fraction digits, with "StrRightTrunc" when a non-zero one
    // goes, else gets "NumericValOutOfRange" (info 2).
    static void CTimestampToSqlChar(const struct TDWTimestamp& timestamp, int16_t cPrecision,
                                    class SqlData& target, IConversionListener& listener);
    static void CTimestampToSqlWChar(const struct TDWTimestamp& timestamp, class SqlData& target,
                                     IConversionListener& listener);

private:
    ConversionUtilities() = delete;
};

} // namespace Support
} // namespace Orvel
