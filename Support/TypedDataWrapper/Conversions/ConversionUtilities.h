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
    // Types the header cannot include are named with elaborated specifiers:
    // TDWExactNumericType, CNumericStruct (the 19-byte C NUMERIC buffer) and
    // AutoByteArray live in Orvel::Support. Single-field C interval targets
    // are the 28-byte ODBC interval structure, written field by field, so
    // they may be unaligned. The int64_t& length of a text routine enters as
    // the target's byte length (a negative length is no room); every length
    // leaves as the full length of the value in bytes, without a terminator.

    // The ODBC interval codes of the six single-field C interval types.
    enum CIntervalKind : int32_t
    {
        C_INTERVAL_KIND_YEAR = 1,
        C_INTERVAL_KIND_MONTH = 2,
        C_INTERVAL_KIND_DAY = 3,
        C_INTERVAL_KIND_HOUR = 4,
        C_INTERVAL_KIND_MINUTE = 5,
        C_INTERVAL_KIND_SECOND = 6
    };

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
    // Type, sign and the integer part in the kind's field (YEAR to MINUTE);
    // "IntervalFieldOverflow" by sign when the integer part exceeds
    // 999999999 or has more digits than the leading precision; a dropped
    // fraction gives "FractionalTrunc". length becomes 28.
    static void ExactNumericToCInterval(CIntervalKind kind, const class TDWExactNumericType& value, void* target,
                                        int64_t& length, uint64_t leadingPrecision, IConversionListener& listener);
    // SECOND: the same, and the first fractionalPrecision fraction digits
    // (cut, not rounded; "FractionalTrunc" when the value has more).
    static void ExactNumericToCIntervalSecond(const class TDWExactNumericType& value, void* target,
                                              int64_t& length, int16_t fractionalPrecision,
                                              uint64_t leadingPrecision, IConversionListener& listener);
    // "FractionalTrunc" by sign when the value has a non-zero fraction.
    static void PostFractionIfAny(const class TDWExactNumericType& value, IConversionListener& listener);
    // Fields of a C interval structure (target not null): the type and sign
    // (1 negative), the kind's field, the fraction in units of
    // 10^-precision seconds.
    static void SetCIntervalHeader(void* target, CIntervalKind kind, bool negative);
    static void SetCIntervalField(void* target, CIntervalKind kind, uint32_t value);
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
    // Type, sign and the truncated magnitude in the kind's field; for SECOND
    // also the fraction in units of 10^-fractionalPrecision seconds, with
    // "FractionalTrunc" when digits beyond it were dropped (other kinds drop
    // the fraction silently). "IntervalFieldOverflow" by sign when the
    // magnitude exceeds 999999999 or the leading precision. length becomes 28.
    template <typename Number>
    static void NumberToCInterval(CIntervalKind kind, Number value, void* target, int64_t& length,
                                  uint64_t leadingPrecision, int16_t fractionalPrecision,
                                  IConversionListener& listener);
    // Stores (magnitude - floor(magnitude)) × 10^fractionalPrecision,
    // truncated, in the fraction field (float arithmetic for the float
    // form; nothing when target is null); true when the product had a
    // fractional part.
    static bool SetCIntervalFractionFromDouble(double magnitude, void* target, int16_t fractionalPrecision);
    static bool SetCIntervalFractionFromFloat(float magnitude, void* target, int16_t fractionalPrecision);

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

private:
    ConversionUtilities() = delete;
};

} // namespace Support
} // namespace Orvel
