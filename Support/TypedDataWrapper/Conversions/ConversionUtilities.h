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
    // Narrow text is a pointer to single-byte characters and a length in
    // bytes; it need not be terminated. Blanks are the space character only.
    // strict is false for application buffers and true for casts into SQL
    // values: it chooses between a warning and an error where noted.
    // Date, time and timestamp escapes: "{d '...'}", "{t '...'}", "{ts '...'}".
    // A null target pointer means no buffer: every check runs and posts, and
    // nothing is stored.
    static void CharToDate(const char* text, uint64_t length, bool strict, int16_t* year, uint16_t* month,
                           uint16_t* day, IConversionListener& listener);
    static void CharToTime(const char* text, uint64_t length, bool strict, int16_t fractionalPrecision,
                           uint16_t* hour, uint16_t* minute, uint16_t* second, uint32_t* fraction,
                           IConversionListener& listener);
    static void CharToTimestamp(const char* text, uint64_t length, bool strict, int16_t fractionalPrecision,
                                struct TDWTimestamp* target, IConversionListener& listener);
    // lengthOut becomes 16 unless the text is blank or a malformed escape.
    static void CharToGuid(const char* text, uint64_t length, struct CGuidStruct* target, int64_t& lengthOut,
                           IConversionListener& listener);
    static void CharToBit(const char* text, uint64_t length, uint8_t* target, IConversionListener& listener);
    // True when a number was read into out; digitCount receives the digits
    // before the first character that is not a digit, sign or point.
    static bool CharToExactNumeric(const char* text, uint64_t length, class TDWExactNumericType* out,
                                   int16_t* digitCount, IConversionListener& listener);
    // digitCount is the source precision handed to the C numeric writer;
    // lengthOut becomes 19.
    static void CharToCNumeric(const char* text, uint64_t length, int16_t digitCount,
                               struct CNumericStruct* target, int64_t& lengthOut, int16_t precision,
                               int16_t scale, IConversionListener& listener);
    // target is a double (isDouble) or a float, written with at most
    // targetLength bytes.
    static void CharToDouble(const char* text, uint64_t length, void* target, uint64_t targetLength,
                             IConversionListener& listener, bool isDouble);
    // Transcodes the source into the target (terminated), posting
    // "StrRightTrunc" when it does not fit; totalLength (when given) receives
    // the full converted length without terminator. The cached converter is
    // owned by the caller's holder: it is reused when it converts between the
    // two encodings, else deleted and replaced by a new one.
    static void CopyCharData(const void* source, int64_t sourceLength, EncodingType sourceEncoding,
                             void* target, int64_t targetLength, EncodingType targetEncoding,
                             uint64_t* bytesWritten, uint64_t* totalLength,
                             class EncodingConverter*& cachedConverter, IConversionListener& listener);
    // Hour, minute, second (two bytes each) and fraction (four) in 10 bytes.
    static void TimeToCBinary(int64_t targetLength, const struct TDWTime& value, void* target,
                              int64_t& lengthOut, IConversionListener& listener);
    // Wide forms: the text in the encoding, made narrow first (a character
    // above U+00FF posts "InvalidCharValForCast" and leaves lengthOut as it
    // was); lenient mode.
    static void WCharToDate(const void* text, uint64_t byteLength, EncodingType encoding, int16_t* year,
                            uint16_t* month, uint16_t* day, int64_t& lengthOut,
                            IConversionListener& listener);
    static void WCharToTime(const void* text, uint64_t byteLength, EncodingType encoding, uint16_t* hour,
                            uint16_t* minute, uint16_t* second, uint32_t* fraction, int64_t& lengthOut,
                            IConversionListener& listener);
    static void WCharToTimestamp(const void* text, uint64_t byteLength, EncodingType encoding,
                                 int16_t fractionalPrecision, struct TDWTimestamp* target, int64_t& lengthOut,
                                 IConversionListener& listener);
    static void WCharToGuid(const void* text, uint64_t byteLength, EncodingType encoding,
                            struct CGuidStruct* target, int64_t& lengthOut, IConversionListener& listener);
    static void WCharToBit(const void* text, uint64_t byteLength, EncodingType encoding, uint8_t* target,
                           IConversionListener& listener);
    static void WCharToCNumeric(const void* text, uint64_t byteLength, EncodingType encoding,
                                int16_t digitCount, struct CNumericStruct* target, int64_t& lengthOut,
                                int16_t precision, int16_t scale, IConversionListener& listener);
    static void WCharToDouble(const void* text, uint64_t byteLength, EncodingType encoding, void* target,
                              uint64_t targetLength, IConversionListener& listener, bool isDouble);

    // ---- Interval text parsing ---------------------------------------------
    // (region: interval-text-parsing)
    // Statuses of the interval text parsers; PostIntervalParseStatus posts
    // the result of each.
    static constexpr int32_t INTERVAL_TEXT_OK = 0;
    static constexpr int32_t INTERVAL_TEXT_MALFORMED = 1;            // "InvalidCharValForCast"
    static constexpr int32_t INTERVAL_TEXT_FRACTION_TOO_LONG = 2;    // "IntervalFieldOverflow" 2
    static constexpr int32_t INTERVAL_TEXT_LEADING_TOO_LONG_NEG = 3; // "IntervalFieldOverflow" 1
    static constexpr int32_t INTERVAL_TEXT_LEADING_TOO_LONG_POS = 4; // "IntervalFieldOverflow" 0
    static constexpr int32_t INTERVAL_TEXT_DROPPED_NEG = 5;          // "FractionalTrunc" 0
    static constexpr int32_t INTERVAL_TEXT_DROPPED_POS = 6;          // "FractionalTrunc" 1

    // The fields of a day-time interval text, each in its own slot: "12:30"
    // fills Hour and Minute. A text of one number fills Day.
    struct DayTimeIntervalText
    {
        uint32_t Day;
        uint32_t Hour;
        uint32_t Minute;
        uint32_t Second;
        // Scaled up to the fractional precision when fewer digits were typed.
        uint32_t Fraction;
        int32_t FieldCount;     // fields read, the fraction counting as one
        int32_t FirstField;     // 0 day, 1 hour, 2 minute, 3 second
        int32_t FractionDigits; // digits typed after the "."
        bool IsNegative;
    };

    struct YearMonthIntervalText
    {
        uint32_t Year;
        uint32_t Month;
        bool IsSingleNumber;
        bool IsNegative;
    };

    // A day-time text folded into a leading count and what lies below it.
    // Totals are 64-bit: a carry never wraps.
    struct FoldedIntervalText
    {
        uint64_t Leading;
        uint64_t Lower;    // minutes (hour-minute) or seconds (minute-second)
        uint32_t Fraction; // minute-second only
        bool IsNegative;
    };

    static void PostIntervalParseStatus(int32_t status, IConversionListener& listener);
    // Reads one field at the cursor and moves past it: a leading field has up
    // to nine digits (a tenth gives 3 or 4 by sign), any other one or two.
    static int32_t ParseIntervalNumber(const char*& cursor, const char* end, bool leading, bool negative,
                                       uint32_t* out);
    static int32_t ParseDayTimeIntervalText(const char* text, uint64_t length, DayTimeIntervalText* fields,
                                            int16_t fractionalPrecision);
    static int32_t ParseYearMonthIntervalText(const char* text, uint64_t length,
                                              YearMonthIntervalText* fields);
    // Day-time text folded into days, hours, hours and minutes, or minutes,
    // seconds and fraction; 5 or 6 when non-zero lower parts were dropped.
    static int32_t IntervalTextToDays(const char* text, uint64_t length, FoldedIntervalText* out);
    static int32_t IntervalTextToHours(const char* text, uint64_t length, FoldedIntervalText* out);
    static int32_t IntervalTextToHourMinute(const char* text, uint64_t length, FoldedIntervalText* out);
    static int32_t IntervalTextToMinuteSecond(const char* text, uint64_t length, int16_t fractionalPrecision,
                                              FoldedIntervalText* out);
    // CharToCInterval<KIND> on the narrowed text; lengthOut is left as it was
    // when the text has a character above U+00FF.
    template <int32_t KIND>
    static void WCharToCInterval(const void* text, uint64_t byteLength, EncodingType encoding,
                                 struct CIntervalStruct* target, int64_t& lengthOut,
                                 int16_t fractionalPrecision, uint64_t leadingPrecision,
                                 IConversionListener& listener);

    // ---- Text to integers and interval structures --------------------------
    // (region: text-to-integers-and-intervals)
    // Text to a C integer: blanks trimmed, infinity words refused, the exact
    // number cut toward zero. fractionIsError (casts) turns a dropped fraction
    // into "StrRightTruncErr"; nothing is stored on an error.
    static void CharToInt8(const char* text, uint64_t length, bool fractionIsError, int8_t* target,
                           IConversionListener& listener);
    static void CharToUInt8(const char* text, uint64_t length, bool fractionIsError, uint8_t* target,
                            IConversionListener& listener);
    static void CharToInt16(const char* text, uint64_t length, bool fractionIsError, int16_t* target,
                            IConversionListener& listener);
    static void CharToUInt16(const char* text, uint64_t length, bool fractionIsError, uint16_t* target,
                             IConversionListener& listener);
    static void CharToInt32(const char* text, uint64_t length, bool fractionIsError, int32_t* target,
                            IConversionListener& listener);
    static void CharToUInt32(const char* text, uint64_t length, bool fractionIsError, uint32_t* target,
                             IConversionListener& listener);
    static void CharToInt64(const char* text, uint64_t length, bool fractionIsError, int64_t* target,
                            IConversionListener& listener);
    static void CharToUInt64(const char* text, uint64_t length, bool fractionIsError, uint64_t* target,
                             IConversionListener& listener);
    // Wide forms (target may be null); lengthOut becomes the integer's size
    // unless the text has a character above U+00FF.
    static void WCharToInt8(const void* text, uint64_t byteLength, int8_t* target, int64_t& lengthOut,
                            EncodingType encoding, IConversionListener& listener);
    static void WCharToUInt8(const void* text, uint64_t byteLength, uint8_t* target, int64_t& lengthOut,
                             EncodingType encoding, IConversionListener& listener);
    static void WCharToInt16(const void* text, uint64_t byteLength, int16_t* target, int64_t& lengthOut,
                             EncodingType encoding, IConversionListener& listener);
    static void WCharToUInt16(const void* text, uint64_t byteLength, uint16_t* target, int64_t& lengthOut,
                              EncodingType encoding, IConversionListener& listener);
    static void WCharToInt32(const void* text, uint64_t byteLength, int32_t* target, int64_t& lengthOut,
                             EncodingType encoding, IConversionListener& listener);
    static void WCharToUInt32(const void* text, uint64_t byteLength, uint32_t* target, int64_t& lengthOut,
                              EncodingType encoding, IConversionListener& listener);
    static void WCharToInt64(const void* text, uint64_t byteLength, int64_t* target, int64_t& lengthOut,
                             EncodingType encoding, IConversionListener& listener);
    static void WCharToUInt64(const void* text, uint64_t byteLength, uint64_t* target, int64_t& lengthOut,
                              EncodingType encoding, IConversionListener& listener);
    // Interval text into SQL_INTERVAL_STRUCT of kind KIND (a CIntervalKind):
    // lengthOut becomes 28 first; fractionalPrecision matters only for the
    // kinds with seconds. Writes the type, the sign and the kind's fields
    // only, and nothing on an error; a null target stores nothing.
    template <int32_t KIND>
    static void CharToCInterval(const char* text, uint64_t length, struct CIntervalStruct* target,
                                int64_t& lengthOut, int16_t fractionalPrecision, uint64_t leadingPrecision,
                                IConversionListener& listener);
    // Reads one to nine ASCII digits; 1 when the cursor is at the end or not
    // on a digit.
    static int32_t ParseUpToNineDigits(const char*& cursor, const char* end, uint32_t* value);

    // ---- Integers to C buffers ---------------------------------------------
    // (region: integers-to-C)

    // ---- Binary data, bits, dates, times and GUIDs to C buffers ------------
    // (region: binary-bits-datetimes-guids-to-C)

private:
    ConversionUtilities() = delete;
};

} // namespace Support
} // namespace Orvel
