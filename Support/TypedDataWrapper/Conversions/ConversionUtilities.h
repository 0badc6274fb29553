#pragma once

#include <cstdint>
#include <string>

#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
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
    // Interval kinds are told by two codes: a source kind is the TDW id of
    // its SQL interval type (a single-field record holds days, hours, ...
    // as its type says), a target kind is the C interval type code (1 YEAR
    // to 13 MINUTE TO SECOND). Application buffers need not be aligned.

    // The leading field of interval text, right-aligned in the first width
    // bytes of scratch with a NUL at width - 1: "-" for a negative value, then
    // the digits, zero-padded to leadingPrecision digits while
    // ConversionTextSettings::IntervalLeadingFieldPadding is on. Returns the
    // text's start. Raises "NumToStrConvFailed" when the sign and digits need
    // more than width - 1 bytes; callers give leadingPrecision + 2.
    static char* FormatIntervalLeadingField(uint32_t value, bool isNegative, int64_t leadingPrecision,
                                            char* scratch, uint16_t width);

    // Interval text into a narrow buffer. length enters as the buffer's byte
    // length (a negative one holds nothing) and leaves as the text length.
    // Without a target nothing is written; results and length are as with
    // one. The text: the leading field, each further field as two digits
    // behind its separator ("-", " " or ":"), and for the kinds with seconds
    // "." and the fraction in exactly fractionalPrecision digits when that is
    // above 0. A field too wide for its room raises "NumToStrConvFailed".
    // Kinds without seconds (TDWSingleFieldInterval, TDWYearMonthInterval,
    // TDWDayHourInterval, TDWDayMinuteInterval, TDWHourMinuteInterval): a
    // buffer that cannot take the text and its NUL gets nothing and
    // "NumericValOutOfRange" (2) is posted.
    template <typename Record>
    static void IntervalToChar(const Record& value, char* target, int64_t& length, int64_t leadingPrecision,
                               IConversionListener& listener);
    // Kinds with seconds (TDWDaySecondInterval, TDWHourSecondInterval,
    // TDWMinuteSecondInterval, TDWSecondInterval): only fraction digits are
    // ever cut. A buffer that takes the whole fields and a NUL but not the
    // full text gets its first length - 1 characters and a NUL,
    // "FractionalTrunc" by sign, and length becomes the buffer length - 1; a
    // smaller one gets nothing and "NumericValOutOfRange" (2).
    template <typename Record>
    static void IntervalToChar(const Record& value, char* target, int64_t& length, int64_t leadingPrecision,
                               int16_t fractionalPrecision, IConversionListener& listener);

    // The single-field text of the block converters, which keep both numbers together.
    struct IntervalTextSettings
    {
        int64_t LeadingPrecision;
        int64_t TargetLength;
    };
    template <typename Record>
    static void IntervalToChar(const IntervalTextSettings& settings, const Record& value, char* target,
                               int64_t& length, IConversionListener& listener);

    // The same text as code units of the encoding (one unit per character, a
    // zero unit after them); length is in bytes both ways. The narrow rules
    // decide with the buffer's byte length; then a buffer without room for
    // the units gets, for a kind with seconds whose whole fields and zero unit
    // fit, as many whole characters as fit before the zero unit with
    // "FractionalTrunc", and otherwise nothing with "NumericValOutOfRange" (2).
    // length leaves as the narrow routine's length times the unit width.
    template <typename Record>
    static void IntervalToWChar(const Record& value, void* target, int64_t& length, int64_t leadingPrecision,
                                EncodingType encoding, IConversionListener& listener);
    template <typename Record>
    static void IntervalToWChar(const Record& value, void* target, int64_t& length, int64_t leadingPrecision,
                                int16_t fractionalPrecision, EncodingType encoding,
                                IConversionListener& listener);

    // Interval into a C numeric structure; length is set to 19.
    // TDWSingleFieldInterval (sourcePrecision: the precision byte to store,
    // the source's leading precision): a value with more digits than
    // targetPrecision - targetScale posts "NumericValOutOfRange" by sign and
    // writes nothing; else the value with scale 0.
    // TDWSecondInterval (sourcePrecision: the fractional precision of its
    // Fraction): the exact number of seconds at targetScale decimals, cut
    // toward zero ("FractionalTrunc" by sign when a cut digit is not 0);
    // "NumericValOutOfRange" by sign, nothing written, when it has more than
    // targetPrecision digits or needs more than 128 bits.
    template <typename Record>
    static void IntervalToCNumeric(const Record& value, void* target, int64_t& length,
                                   int64_t sourcePrecision, int16_t targetPrecision, int16_t targetScale,
                                   IConversionListener& listener);

    // The interval as a C interval structure of another kind of its family:
    // the value as a count of seconds (or months) split over the target's
    // fields, the fraction kept when both kinds have seconds. Type code, sign
    // and the target kind's fields are written; the other bytes keep what
    // they held. A dropped non-zero remainder posts "FractionalTrunc" by sign
    // after the write. A target leading field above 999999999 posts
    // "IntervalFieldOverflow" by sign and writes nothing. With
    // checkLeadingPrecision, a written leading field with more digits than
    // leadingPrecision (compared as unsigned) then posts
    // "IntervalFieldOverflow" by sign. No target: nothing written.
    static void IntervalRecordToCInterval(int32_t sourceKind, const void* record, int32_t targetKind,
                                          void* target, bool checkLeadingPrecision, int64_t leadingPrecision,
                                          IConversionListener& listener);
    template <int32_t SOURCE_KIND, int32_t TARGET_KIND, typename Record>
    static void IntervalToCInterval(const Record& value, void* target, IConversionListener& listener)
    {
        IntervalRecordToCInterval(SOURCE_KIND, &value, TARGET_KIND, target, false, 0, listener);
    }

    // The whole seconds as a signed 64-bit integer, "FractionalTrunc" by sign
    // for a non-zero fraction; a target length below 8 posts
    // "NumericValOutOfRange" (2) and stores nothing.
    static void SecondIntervalToInt64(const struct TDWSecondInterval& value, void* target,
                                      int64_t targetLength, IConversionListener& listener);

    // ---- Exact numerics to C buffers, and the text writers -----------------
    // (region: exact-numerics-and-text-writers)
    // Types the header cannot include are named with elaborated specifiers:
    // TDWExactNumericType, CNumericStruct (the 19-byte C NUMERIC buffer) and
    // AutoByteArray live in Orvel::Support. Single-field C interval targets
    // are the 28-byte ODBC interval structure, written field by field, so
    // they may be unaligned. The int64_t& length of a text routine enters as
    // the target's byte length (a negative length is no room); every length
    // leaves as the full length of the value in bytes, without a terminator.

    // The value rescaled to scale (cut digits dropped toward zero, with
    // "FractionalTrunc" when one was not 0) into target, or into a private
    // structure when target is null. digitCount bounds the value's digits;
    // when precision is below it the rescaled value must have at most
    // precision digits. "NumericValOutOfRange" by sign when it does not fit.
    static void ExactNumericToCNumeric(const class TDWExactNumericType& value, int32_t digitCount,
                                       struct CNumericStruct* target, int16_t precision, int16_t scale,
                                       IConversionListener& listener);
    // 0 and 1 exactly; below 0 or from 2 up "NumericValOutOfRange" (nothing
    // stored); between them the truncated bit with "FractionalTrunc".
    static void ExactNumericToBit(const class TDWExactNumericType& value, uint8_t* target,
                                  IConversionListener& listener);
    // The same rules for an application's C NUMERIC structure, read with its
    // own scale and sign.
    static void CNumericToBit(const struct CNumericStruct& value, uint8_t* target, IConversionListener& listener);
    // Decimal text and a NUL. Shaped by the lone-zero and leading-zero
    // switches. Fraction digits that do not fit are cut ("StrRightTrunc");
    // when the sign, integer digits, point and NUL do not fit, nothing is
    // written ("NumericValOutOfRange" 2). Without a target only the length.
    static void ExactNumericToChar(const class TDWExactNumericType& value, char* target, int64_t& length,
                                   IConversionListener& listener);
    // The same text in the encoding's code units, with a zero unit.
    static void ExactNumericToWChar(const class TDWExactNumericType& value, void* target, int64_t& length,
                                    EncodingType encoding, IConversionListener& listener);
    // A number no record holds (TDWLongNumber) as ExactNumericToChar or
    // ExactNumericToWChar writes a record's value, by the same rules: plain
    // while its exponent is one a record may have, else Cassandra's
    // scientific form ("-1.5E+9000"), written whole or not at all. A text
    // longer than displaySize characters (the source type's display size,
    // which no such text may pass) is "LongNumberOutOfRange": applications
    // size their buffers by it.
    static void LongNumberToText(const struct TDWLongNumber& number, void* target, int64_t& length,
                                 EncodingType encoding, uint64_t displaySize, IConversionListener& listener);
    // The whole text LongNumberToText writes (for messages naming the number).
    static std::string LongNumberText(const struct TDWLongNumber& number);
    // 22003 "TDWLongNumberOutOfRange" naming the number: where a holder that
    // computes with its value is handed one no record holds.
    [[noreturn]] static void RaiseLongNumberOutOfRange(const struct TDWLongNumber& number);
    // The number an exact numeric holder keeps beside its marked record
    // (SqlData::SetLongNumber); null for any other value.
    static const struct TDWLongNumber* LongNumberOf(const class SqlData& source);
    // A record that stands in for the number where its sign and its integer
    // part are what matter (integers, bits, C NUMERIC, intervals): the same
    // integer part, and a fraction cut to what the record holds that is zero
    // only when the number's is (a cut non-zero tail leaves a last digit 1).
    // False when the integer part has more digits than a record holds.
    static bool LongNumberToExactNumeric(const struct TDWLongNumber& number, class TDWExactNumericType& standIn);
    // The number with its digits' trailing zeros dropped (the exponent raised
    // by as many): two numbers are equal exactly when these are identical.
    static struct TDWLongNumber NormalizedLongNumber(const struct TDWLongNumber& number);
    // The same value as a record, when one holds it exactly (at most
    // TDWExactNumericType::MAX_PARSE_DIGITS significant digits, zeros added
    // to bring an exponent beyond MAX_SCALED_EXPONENT down to it); false when
    // none does. The number is normalized (NormalizedLongNumber).
    static bool NormalizedLongNumberToRecord(const struct TDWLongNumber& normalized,
                                             class TDWExactNumericType& record);
    // The nearest float or double; outOfRange when it is infinite (a number
    // too small for the type is its zero).
    template <typename Floating>
    static Floating LongNumberToFloating(const struct TDWLongNumber& number, bool& outOfRange);
    // The text of a value of at most 64 bits and 19 fraction digits into a
    // target that holds it whole with its NUL, in UTF-8 (ExactNumericToChar)
    // or UTF-16 (ExactNumericToWChar): true, with the length in bytes, when
    // nothing is posted. False, nothing written, for a null target, another
    // encoding or value, or too little room.
    static bool ExactNumericToWholeText(const class TDWExactNumericType& value, void* target,
                                        int64_t byteLength, EncodingType encoding, int64_t& length);
    // ExactNumericToWholeText of a value record (a TDWExactNumericType's
    // bytes), the usual one read in place.
    static bool ExactNumericRecordToWholeText(const void* record, void* target, int64_t byteLength,
                                              EncodingType encoding, int64_t& length);
    // Type, sign and the integer part in the kind's field (YEAR to MINUTE);
    // "IntervalFieldOverflow" by sign when the integer part exceeds
    // 999999999 or has more digits than the leading precision; a dropped
    // fraction gives "FractionalTrunc". length becomes 28.
    static void ExactNumericToCInterval(CIntervalType kind, const class TDWExactNumericType& value, void* target,
                                        int64_t& length, uint64_t leadingPrecision, IConversionListener& listener);
    // SECOND: the same, and the first fractionalPrecision fraction digits
    // (cut, not rounded; "FractionalTrunc" when the value has more).
    static void ExactNumericToCIntervalSecond(const class TDWExactNumericType& value, void* target,
                                              int64_t& length, int16_t fractionalPrecision,
                                              uint64_t leadingPrecision, IConversionListener& listener);
    // "FractionalTrunc" by sign when the value has a non-zero fraction.
    static void PostFractionIfAny(const class TDWExactNumericType& value, IConversionListener& listener);
    // Fields of a C interval structure (target not null): the type and sign
    // (1 negative), clearing every other field first; the kind's field; the
    // fraction in units of 10^-precision seconds.
    static void SetCIntervalHeader(void* target, CIntervalType kind, bool negative);
    static void SetCIntervalField(void* target, CIntervalType kind, uint32_t value);
    static void SetCIntervalFraction(void* target, uint32_t fraction);
    // Whether a leading field fits: at most 999999999 and no more digits
    // (0 counts as one) than the leading precision.
    static bool FitsCIntervalLeadingField(uint64_t magnitude, uint64_t leadingPrecision);

    // ASCII text widened to the encoding, one code unit per character, and
    // a zero unit. length becomes count × code-unit width. Returns true when
    // the text did not fit (nothing written); false without a target.
    static bool WriteTextInEncoding(const char* text, uint32_t count, void* target, int64_t& length,
                                    EncodingType encoding);
    // The bytes and a NUL, or "NumericValOutOfRange" 2 when they do not fit.
    static void StdStringToChar(const std::string& text, char* target, int64_t& length,
                                IConversionListener& listener);
    // The text in the encoding and a zero unit, or "NumericValOutOfRange" 2
    // when they do not fit; length is the text's byte length in the encoding.
    static void WStringToWChar(const orvel_wstring& text, void* target, int64_t& length, EncodingType encoding,
                               IConversionListener& listener);
    // Text of any encoding as single bytes (the low byte of each code unit)
    // and a NUL; the length counts the NUL. Empty (no buffer, length 0) when
    // a character is above U+00FF; callers treat that as "InvalidCharValForCast".
    static class AutoByteArray TranscodeToNarrowText(const void* text, int64_t byteLength, EncodingType encoding);

    // ---- Approximate numerics to C buffers ---------------------------------
    // (region: approximate-numerics)
    // Doubles (SQL FLOAT and DOUBLE) and floats (SQL REAL) into C buffers.
    // NaN and the infinities never reach a cast: NaN into integer, BIT and
    // interval targets is out of range with information 2.

    // The texts of the special values in the wide routines.
    static const orvel_wstring& InfinityWideText();
    static const orvel_wstring& NegativeInfinityWideText();
    static const orvel_wstring& NaNWideText();

    // length becomes 4. The nearest float; beyond the float range an
    // infinity of that sign with "NumericValOutOfRange" by side.
    static void DoubleToFloat(double value, float* target, int64_t& length, IConversionListener& listener);
    // From 2 up or below 0 "NumericValOutOfRange"; 0 and 1 exactly; any
    // other value the truncated bit with "FractionalTrunc" 1.
    static void DoubleToBit(double value, uint8_t* target, IConversionListener& listener);
    static void FloatToBit(float value, uint8_t* target, IConversionListener& listener);
    // The value truncated toward zero. Out of range, nothing stored, when its
    // whole part is above the type's maximum (0) or, for the signed types,
    // below its minimum (1); every negative value is out of range for the
    // unsigned types. A dropped fraction gives "FractionalTrunc" by sign. A
    // null target: the same checks and results, nothing stored.
    static void DoubleToInt8(double value, int8_t* target, IConversionListener& listener);
    static void DoubleToUInt8(double value, uint8_t* target, IConversionListener& listener);
    static void DoubleToInt16(double value, int16_t* target, IConversionListener& listener);
    static void DoubleToUInt16(double value, uint16_t* target, IConversionListener& listener);
    static void DoubleToInt32(double value, int32_t* target, IConversionListener& listener);
    static void DoubleToUInt32(double value, uint32_t* target, IConversionListener& listener);
    static void DoubleToInt64(double value, int64_t* target, IConversionListener& listener);
    static void DoubleToUInt64(double value, uint64_t* target, IConversionListener& listener);
    static void FloatToInt8(float value, int8_t* target, IConversionListener& listener);
    static void FloatToUInt8(float value, uint8_t* target, IConversionListener& listener);
    static void FloatToInt16(float value, int16_t* target, IConversionListener& listener);
    static void FloatToUInt16(float value, uint16_t* target, IConversionListener& listener);
    static void FloatToInt32(float value, int32_t* target, IConversionListener& listener);
    static void FloatToUInt32(float value, uint32_t* target, IConversionListener& listener);
    static void FloatToInt64(float value, int64_t* target, IConversionListener& listener);
    static void FloatToUInt64(float value, uint64_t* target, IConversionListener& listener);
    // length becomes 19. The exact value of the double (17 significant
    // digits) or float (7) through ExactNumericToCNumeric; NaN and the
    // infinities are "NumericValOutOfRange" (+inf 0, -inf 1, NaN 2).
    static void DoubleToCNumeric(double value, struct CNumericStruct* target, int64_t& length, int16_t precision,
                                 int16_t scale, IConversionListener& listener);
    static void FloatToCNumeric(float value, struct CNumericStruct* target, int64_t& length, int16_t precision,
                                int16_t scale, IConversionListener& listener);
    // Text with 15 (double) or 7 (float) significant digits, or "NaN",
    // "INFINITY", "-INFINITY", and a NUL. Fraction digits that do not fit are
    // cut ("FractionalTrunc" by sign); when the integer part, a word or text
    // in exponent form does not fit, nothing is written ("NumericValOutOfRange"
    // 2). length is the full text length (bytes × code-unit width).
    static void DoubleToChar(double value, char* target, int64_t& length, IConversionListener& listener);
    static void FloatToChar(float value, char* target, int64_t& length, IConversionListener& listener);
    static void DoubleToWChar(double value, void* target, int64_t& length, EncodingType encoding,
                              IConversionListener& listener);
    static void FloatToWChar(float value, void* target, int64_t& length, EncodingType encoding,
                             IConversionListener& listener);
    // Stores (magnitude - floor(magnitude)) × 10^fractionalPrecision,
    // truncated, in the fraction field (float arithmetic for the float
    // form; nothing when target is null); true when the product had a
    // fractional part.
    static bool SetCIntervalFractionFromDouble(double magnitude, void* target, int16_t fractionalPrecision);
    static bool SetCIntervalFractionFromFloat(float magnitude, void* target, int16_t fractionalPrecision);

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
    // The exact number a floating value is: a whole one its exact integer, a
    // fraction its shortest round-trip decimal (of the float for a float);
    // a whole one of more digits than a record holds its shortest decimal.
    // The value is finite.
    static class TDWExactNumericType ExactOfApproximate(double value);
    static class TDWExactNumericType ExactOfApproximate(float value);
    // True when a number was read into out; digitCount receives the digits
    // before the first character that is not a digit, sign or point.
    static bool CharToExactNumeric(const char* text, uint64_t length, class TDWExactNumericType* out,
                                   int16_t* digitCount, IConversionListener& listener);
    // True when the text (blanks around) is a well-formed number that no
    // record holds for its many digits: the number, for a message naming it.
    static bool CharToLongNumber(const char* text, uint64_t length, struct TDWLongNumber& number);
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
                             AutoPtr<EncodingConverter>& cachedConverter, IConversionListener& listener);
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
    // Interval text into SQL_INTERVAL_STRUCT of kind KIND (a CIntervalType):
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
    static bool IntegerToCIntervalField(int32_t kind, bool isNegative, uint64_t magnitude, void* target,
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

    // Two upper-case hexadecimal digits per byte, high digit first, and a
    // NUL; skipFirstDigit leaves out the first byte's high digit (a piece
    // that goes on from the middle of a byte). A short buffer gets the
    // digits that fit with the terminator, splitting a byte where it must,
    // and "StrRightTrunc"; the length is that of all the digits.
    static void BinaryToHexChar(const void* bytes, uint32_t byteCount, char* buffer, int64_t* length,
                                IConversionListener& listener, bool skipFirstDigit = false);
    static void BinaryToHexWChar(const void* bytes, uint32_t byteCount, void* buffer, int64_t* length,
                                 EncodingType encoding, IConversionListener& listener,
                                 bool skipFirstDigit = false);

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
    // True when CutFraction keeps the fraction whole (and posts nothing).
    static bool KeepsFraction(uint32_t fraction, int16_t precision);

    // The time as a C timestamp (CDateTimeStructs.h) on today's local date:
    // hours, minutes and seconds, fraction 0 and nothing posted, as for a time
    // of the ODBC TIME type, which has no fraction. The out length is 16;
    // target may be null.
    static void TimeToCTimestamp(const struct TDWTime& time, void* target, int64_t* length);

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
    // GuidToWChar for one-byte units and a UTF-16 buffer that hold the text
    // and its terminator: true, with the length in bytes. False, nothing
    // written, where GuidToWChar may post.
    static bool GuidToWholeText(const struct TDWGuid& guid, void* buffer, int64_t byteLength,
                                EncodingType encoding, int64_t& length);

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

    // ---- Numbers to SQL interval records ------------------------------------
    // (region: sql-to-sql-numbers)
    // A number into the interval record of target: TDWSingleFieldInterval
    // (YEAR, MONTH, DAY, HOUR, MINUTE) or TDWSecondInterval (SECOND), the
    // number's sign the interval's. The leading precision and the fractional
    // precision are the target metadata's. The callers set the data length.
    // "IntervalFieldOverflow" by sign, nothing stored, when the whole part
    // passes 999999999 or has more digits than the leading precision; a NaN
    // is out of range with information 2. Number is any integer type, float
    // or double. A dropped fraction of a float or double gives
    // "FractionalTrunc" by sign; SECOND keeps it to the fractional precision
    // instead, the digits beyond cut without a result.
    template <typename Number>
    static void NumberToSqlInterval(Number value, class SqlData& target, IConversionListener& listener);
    template <typename Number>
    static void NumberToSqlSecondInterval(Number value, class SqlData& target, IConversionListener& listener);
    // The same for an exact number: its integer part, with "FractionalTrunc"
    // by sign when a non-zero fraction digit is dropped. SECOND keeps the
    // fraction's first digits (cut, not rounded), with "FractionalTrunc" when
    // the value has more fraction digits than the fractional precision.
    static void ExactNumericToSingleFieldInterval(const class TDWExactNumericType& value,
                                                  class SqlData& target, IConversionListener& listener);
    static void ExactNumericToSecondInterval(const class TDWExactNumericType& value, class SqlData& target,
                                             IConversionListener& listener);

    // ---- Values as text in SQL character data ------------------------------
    // (region: sql-to-sql-text)
    // ASCII text into a character SqlData: the narrow form one byte per
    // character, the wide form one code unit of the target's encoding per
    // character (the character in the unit's low-order byte). The data length
    // (the Tag) becomes count x unit width. A zero unit follows the text,
    // which the target's length counts only with terminate. Returns true,
    // nothing written, when the target cannot take the text and zero unit.
    static bool AsciiTextToSqlChar(const char* text, uint32_t count, class SqlData& target, bool terminate);
    static bool AsciiTextToSqlWChar(const char* text, uint32_t count, class SqlData& target, bool terminate);
    // The same with the code units of encoding.
    static bool AsciiTextToSqlData(const char* text, uint32_t count, class SqlData& target,
                                   EncodingType encoding, bool terminate);
    // The text of an application's character buffer: its address and byte
    // length. False, after posting "InvalidCharValForCast", for a negative
    // length (an indicator nobody resolved) or a length without a buffer.
    static bool GetCSourceText(const class CDataWrapper& source, const void*& bytes, int64_t& length,
                               IConversionListener& listener);
    // Text as single bytes: narrow text as it is, wide text in encoding
    // narrowed into storage (the low byte of each code unit). False, after
    // posting "InvalidCharValForCast", when a character is above U+00FF.
    static bool GetNarrowText(const void* bytes, int64_t length, bool wide, EncodingType encoding,
                              class AutoByteArray& storage, const char*& text, uint64_t& count,
                              IConversionListener& listener);

    // ---- SQL exact numbers, bits and approximate numbers -------------------
    // (region: sql-to-sql-exact-bits-approximate)
    // Routines of the SQL-to-SQL and C-to-SQL converters into exact numbers,
    // and the reading of application parameters they share. SqlData and
    // CDataWrapper are named with elaborated specifiers.

    // The value of a fixed-size C parameter copied into out (size bytes; the
    // buffer need not be aligned; the C type fixes the size, the length is
    // not read). Without a buffer "ConvInvalidData" is posted and false
    // returned.
    static bool ReadCValue(const class CDataWrapper& source, void* out, uint64_t size,
                           IConversionListener& listener);

    // value brought to scale into target (null: only the checks). Digits
    // below the scale are cut toward zero ("FractionalTrunc" 0 negative, 1
    // otherwise, when one was not 0); raising the scale past what the record
    // holds is "NumericValOutOfRange" by sign. When precision is below
    // sourcePrecision, the rescaled value must show at most precision digits,
    // else "NumericValOutOfRange" by sign. Nothing is stored on an error.
    static void ExactNumericToExactNumeric(const class TDWExactNumericType& value, int32_t sourcePrecision,
                                           class TDWExactNumericType* target, int16_t precision,
                                           int16_t scale, IConversionListener& listener);
    // ExactNumericToExactNumeric to the precision and scale of the type; a
    // type whose values carry their own scale takes the value as it is.
    static void ExactNumericToType(const class TDWExactNumericType& value, int32_t sourcePrecision,
                                   class TDWExactNumericType* target, const class SqlTypeMetadata& type,
                                   IConversionListener& listener);
    // ExactNumericToType, fraction digits beyond the type's scale first
    // rounded half away from zero (fromApplication: a parameter's value)
    // or cut toward zero, "FractionalTrunc" by sign when the value changed.
    // For an application's value the type's scale is only the most it
    // keeps: one with fewer fraction digits keeps its own (at least 0).
    // Whole digits that do not fit (the value's own digits counted against
    // the precision) stay "NumericValOutOfRange", nothing stored. Returns
    // whether target was set.
    static bool FitExactNumericToType(const class TDWExactNumericType& value,
                                      class TDWExactNumericType* target, const class SqlTypeMetadata& type,
                                      bool fromApplication, IConversionListener& listener);
    // The widest scale of a numeric record an application may send.
    static constexpr int16_t MAX_C_NUMERIC_SCALE = 38;
    // An application's numeric record as an exact number at exponent -scale
    // (the record's own scale byte is read only when the caller passes it),
    // negative when its sign byte is 0. A sign byte other than 0 and 1 or a
    // scale beyond MAX_C_NUMERIC_SCALE either way is refused; the precision
    // byte is only a claim, the value's digits are what count. With target
    // metadata the value is then fitted to its precision and scale as
    // FitExactNumericToType does for an application's value. Refusals post "NumericValOutOfRange" 2. Returns
    // whether out was set.
    static bool CNumericToExactNumeric(const struct CNumericStruct& record, int16_t scale,
                                       class TDWExactNumericType& out, const class SqlTypeMetadata* target,
                                       IConversionListener& listener);
    // The record, read with its own scale byte, as "-", the integer digits,
    // "." and the fraction digits (a zero integer part shows as "0" only under
    // ExactNumericLeadingZero), and a NUL, in at most capacity bytes. length
    // becomes the text's full length without the NUL. Fraction digits that do
    // not fit are cut ("StrRightTrunc"; a bare point left at the end is
    // dropped, and length with it); when the rest does not fit nothing is
    // written ("NumericValOutOfRange" 2).
    static void CNumericToChar(const struct CNumericStruct& record, char* target, int64_t capacity,
                               int64_t& length, IConversionListener& listener);
    // The exact number held by source as the same text (a zero with its "0"
    // under ExactNumericLoneZero), without a terminator, into a character
    // target whose length the caller has set to the most it accepts. The
    // target's data length is the full text length (less a dropped bare
    // point); the cut rules are CNumericToChar's.
    static void ExactNumericToSqlChar(class SqlData& source, class SqlData& target,
                                      IConversionListener& listener);

    // ---- Character text into SQL intervals --------------------------------
    // (region: sql-to-sql-text-in)

    // Interval text into the interval value record of the target, of kind
    // KIND (a CIntervalType), with the target's leading and fractional
    // precisions. The data length becomes the record's size. The text rules
    // and carries are those of CharToCInterval; a part the kind cannot hold
    // (hours into DAY, a fraction into MINUTE, a month into YEAR) is refused
    // with "IntervalFieldOverflow" (2), and the words INFINITY, -INFINITY
    // and NaN are out of range ("IntervalFieldOverflow" 0, 1, 2). Cut
    // fraction digits give "FractionalTrunc" by sign. Nothing is stored on
    // an error; every field of the record is written otherwise.
    template <int32_t KIND>
    static void CharToSqlInterval(const char* text, uint64_t length, class SqlData& target,
                                  IConversionListener& listener);

private:
    ConversionUtilities() = delete;
};

} // namespace Support
} // namespace Orvel
