/*
 * Converts SQL exact numeric values into C integers, floating numbers, intervals, binary, bit,
 * text and numeric structures. Each body copies the fixed-size record out of the SqlData buffer,
 * finds out whether it is a marked record whose value is a long number kept by the source, and
 * delegates to TDWExactNumericType or ConversionUtilities. Integer, interval, bit and numeric
 * targets first replace a long number with an ordinary record, floating and text targets work on
 * the long number itself, and binary rejects it. Problems are posted to the listener; the return
 * value is a length, not a status.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCExactConverters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"

namespace Orvel {
namespace Support {

namespace {

constexpr int64_t EXACT_NUMERIC_RECORD_SIZE = sizeof(TDWExactNumericType);

// Copies instead of casting the buffer pointer, so the buffer needs no particular alignment, but
// it must hold a whole record. A marked record comes back as it is, so callers of this overload
// have to ask LongNumberOf before using the value.
TDWExactNumericType ReadExactNumeric(SqlData& source)
{
    TDWExactNumericType value;
    std::memcpy(&value, source.GetBuffer(), sizeof(value));
    return value;
}

// The number the source's holder keeps beside a marked record
// (SqlData::SetLongNumber); null for any other value.
const TDWLongNumber* LongNumberOf(const TDWExactNumericType& value, const SqlData& source)
{
    return (TDWExactNumericType::LONG_NUMBER == value.IsInvalid) ? source.GetLongNumber() : nullptr;
}

// ReadExactNumeric for the targets that need the integer part and the sign:
// a long number's stand-in (LongNumberToExactNumeric). False, after posting
// "NumericValOutOfRange" by sign, when its integer part is beyond any record
// and so beyond every such target.
bool ReadExactNumeric(SqlData& source, TDWExactNumericType& value, IConversionListener& listener)
{
    value = ReadExactNumeric(source);
    const TDWLongNumber* number = LongNumberOf(value, source);
    if ((nullptr != number) && !ConversionUtilities::LongNumberToExactNumeric(*number, value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(
            number->m_isNegative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
        return false;
    }
    return true;
}

// A negative leading precision from the application allows no digit.
uint64_t LeadingPrecisionOf(const SqlToCConverterSettings& settings)
{
    // The clamp has to come before the cast: -1 cast directly would become 18446744073709551615,
    // in effect no limit, while here it becomes 0.
    return static_cast<uint64_t>(std::max<int64_t>(settings.LeadingPrecision, 0));
}

} // namespace

// Picks the getter for Integer at compile time; each getter reports a misfit through outOfRange.
// Every path returns sizeof(Integer), so a caller learns of a failure from the listener and not
// from the length.
template <typename Integer>
int64_t ExactNumericToCIntegerBody<Integer>::Convert(const SqlToCConverterSettings&, SqlData& source, void* target,
                                                     IConversionListener& listener)
{
    TDWExactNumericType value;
    if (!ReadExactNumeric(source, value, listener))
    {
        return sizeof(Integer);
    }
    bool outOfRange = false;
    Integer result = 0;
    if constexpr (std::is_same<Integer, int8_t>::value)
    {
        result = value.GetInt8(&outOfRange);
    }
    else if constexpr (std::is_same<Integer, uint8_t>::value)
    {
        result = value.GetUInt8(&outOfRange);
    }
    else if constexpr (std::is_same<Integer, int16_t>::value)
    {
        result = value.GetInt16(&outOfRange);
    }
    else if constexpr (std::is_same<Integer, uint16_t>::value)
    {
        result = value.GetUInt16(&outOfRange);
    }
    else if constexpr (std::is_same<Integer, int32_t>::value)
    {
        result = value.GetInt32(&outOfRange);
    }
    else if constexpr (std::is_same<Integer, uint32_t>::value)
    {
        result = value.GetUInt32(&outOfRange);
    }
    else if constexpr (std::is_same<Integer, int64_t>::value)
    {
        result = value.GetInt64(&outOfRange);
    }
    else
    {
        result = value.GetUInt64(&outOfRange);
    }
    // The check comes before the store, so the application's buffer keeps its old content on
    // overflow. For int8_t, 200 posts above the maximum and -200 below the minimum.
    if (outOfRange)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(
            value.IsNegative() ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
        return sizeof(Integer);
    }
    if (nullptr != target)
    {
        std::memcpy(target, &result, sizeof(result));
    }
    // Reached only for a value in range, so an overflow is not followed by a second result about
    // the fraction. For 12.5 the stored integer is 12, and the .5 is left for this call.
    ConversionUtilities::PostFractionIfAny(value, listener);
    return sizeof(Integer);
}

// The definition of Convert is in this source file, so other translation units can link only
// against the types listed here.
template struct ExactNumericToCIntegerBody<int8_t>;
template struct ExactNumericToCIntegerBody<uint8_t>;
template struct ExactNumericToCIntegerBody<int16_t>;
template struct ExactNumericToCIntegerBody<uint16_t>;
template struct ExactNumericToCIntegerBody<int32_t>;
template struct ExactNumericToCIntegerBody<uint32_t>;
template struct ExactNumericToCIntegerBody<int64_t>;
template struct ExactNumericToCIntegerBody<uint64_t>;

template <typename Floating>
int64_t ExactNumericToCFloatingBody<Floating>::Convert(const SqlToCConverterSettings&, SqlData& source, void* target,
                                                       IConversionListener& listener)
{
    const TDWExactNumericType value = ReadExactNumeric(source);
    const TDWLongNumber* number = LongNumberOf(value, source);
    bool outOfRange = false;
    Floating result = 0;
    if (nullptr != number)
    {
        result = ConversionUtilities::LongNumberToFloating<Floating>(*number, outOfRange);
    }
    else if constexpr (std::is_same<Floating, float>::value)
    {
        result = value.GetSingle(&outOfRange);
    }
    else
    {
        result = value.GetDouble(&outOfRange);
    }
    // The isinf test catches an infinite result even when the flag stayed false. The sign has to
    // come from the long number when there is one, since the marked record is not the value.
    if (outOfRange || std::isinf(result))
    {
        const bool negative = (nullptr != number) ? number->m_isNegative : value.IsNegative();
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(negative ? CONV_OVERFLOW_BELOW_MINIMUM
                                                                               : CONV_OVERFLOW_ABOVE_MAXIMUM));
    }
    // There is no early return above: the result is stored even after an out-of-range post, unlike
    // in the integer body.
    if (nullptr != target)
    {
        std::memcpy(target, &result, sizeof(result));
    }
    return sizeof(Floating);
}

template struct ExactNumericToCFloatingBody<float>;
template struct ExactNumericToCFloatingBody<double>;

template <CIntervalType KIND>
int64_t ExactNumericToCIntervalBody<KIND>::Convert(const SqlToCConverterSettings& settings, SqlData& source,
                                                   void* target, IConversionListener& listener)
{
    TDWExactNumericType value;
    int64_t length = 0;
    if (!ReadExactNumeric(source, value, listener))
    {
        return length;
    }
    // Only the seconds kind takes FractionalPrecision, as it alone stores a fraction beside its
    // leading field.
    if constexpr (C_IS_SECOND == KIND)
    {
        ConversionUtilities::ExactNumericToCIntervalSecond(value, target, length, settings.FractionalPrecision,
                                                           LeadingPrecisionOf(settings), listener);
    }
    else
    {
        ConversionUtilities::ExactNumericToCInterval(KIND, value, target, length, LeadingPrecisionOf(settings),
                                                     listener);
    }
    return length;
}

template struct ExactNumericToCIntervalBody<C_IS_YEAR>;
template struct ExactNumericToCIntervalBody<C_IS_MONTH>;
template struct ExactNumericToCIntervalBody<C_IS_DAY>;
template struct ExactNumericToCIntervalBody<C_IS_HOUR>;
template struct ExactNumericToCIntervalBody<C_IS_MINUTE>;
template struct ExactNumericToCIntervalBody<C_IS_SECOND>;

// Copies the whole record or nothing. The size is tested first, so a 20-byte buffer fails without
// the record being read, and the length returned is 20.
int64_t SqlToCBody<TDW_SQL_NUMERIC, TDW_C_BINARY>::Convert(const SqlToCConverterSettings& settings,
                                                           SqlData& source, void* target,
                                                           IConversionListener& listener)
{
    // A long number has no record to copy: no buffer holds it.
    if ((settings.BufferLength < EXACT_NUMERIC_RECORD_SIZE) ||
        (nullptr != LongNumberOf(ReadExactNumeric(source), source)))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        // A negative length would read as an indicator value.
        return std::max<int64_t>(settings.BufferLength, 0);
    }
    if (nullptr != target)
    {
        std::memcpy(target, source.GetBuffer(), EXACT_NUMERIC_RECORD_SIZE);
    }
    return EXACT_NUMERIC_RECORD_SIZE;
}

// Returns 1 whether or not a bit was stored; a long number that fits no record has then already
// been reported by ReadExactNumeric.
int64_t SqlToCBody<TDW_SQL_NUMERIC, TDW_C_BIT>::Convert(const SqlToCConverterSettings&, SqlData& source,
                                                        void* target, IConversionListener& listener)
{
    TDWExactNumericType value;
    if (ReadExactNumeric(source, value, listener))
    {
        ConversionUtilities::ExactNumericToBit(value, static_cast<uint8_t*>(target), listener);
    }
    return 1;
}

// The variable length goes into the text routines as the buffer length and is returned as they
// leave it. A long number is written from its own digits, as the marked record is not its value.
int64_t SqlToCBody<TDW_SQL_NUMERIC, TDW_C_CHAR>::Convert(const SqlToCConverterSettings& settings,
                                                         SqlData& source, void* target,
                                                         IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    const TDWExactNumericType value = ReadExactNumeric(source);
    if (const TDWLongNumber* number = LongNumberOf(value, source))
    {
        ConversionUtilities::LongNumberToText(*number, target, length, ENC_UTF8,
                                              source.GetMetadata()->GetDisplaySize(0), listener);
        return length;
    }
    ConversionUtilities::ExactNumericToChar(value, static_cast<char*>(target), length, listener);
    return length;
}

// Takes the same path as the C CHAR body, but in settings.TargetEncoding; the target stays untyped
// because the width of a code unit depends on that encoding.
int64_t SqlToCBody<TDW_SQL_NUMERIC, TDW_C_WCHAR>::Convert(const SqlToCConverterSettings& settings,
                                                          SqlData& source, void* target,
                                                          IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    const TDWExactNumericType value = ReadExactNumeric(source);
    if (const TDWLongNumber* number = LongNumberOf(value, source))
    {
        ConversionUtilities::LongNumberToText(*number, target, length, settings.TargetEncoding,
                                              source.GetMetadata()->GetDisplaySize(0), listener);
        return length;
    }
    ConversionUtilities::ExactNumericToWChar(value, target, length, settings.TargetEncoding, listener);
    return length;
}

// Works on a bare record without SqlData or listener, so it can neither look up the long number
// beside a marked record nor post a result. The caller has to act on the returned bool.
bool SqlToCBody<TDW_SQL_NUMERIC, TDW_C_CHAR>::ConvertRecord(const SqlToCConverterSettings& settings,
                                                           const void* record, void* target, int64_t& length)
{
    return ConversionUtilities::ExactNumericRecordToWholeText(record, target, settings.BufferLength, ENC_UTF8,
                                                              length);
}

bool SqlToCBody<TDW_SQL_NUMERIC, TDW_C_WCHAR>::ConvertRecord(const SqlToCConverterSettings& settings,
                                                            const void* record, void* target, int64_t& length)
{
    return ConversionUtilities::ExactNumericRecordToWholeText(record, target, settings.BufferLength,
                                                              settings.TargetEncoding, length);
}

// The digit count is the larger of the declared and the actual precision: declared 5 with a
// 7-digit value gives 7, declared 10 with the same value gives 10. A long number that fits no
// record returns early with the structure untouched.
int64_t SqlToCBody<TDW_SQL_NUMERIC, TDW_C_NUMERIC>::Convert(const SqlToCConverterSettings& settings,
                                                            SqlData& source, void* target,
                                                            IConversionListener& listener)
{
    TDWExactNumericType value;
    if (!ReadExactNumeric(source, value, listener))
    {
        return sizeof(CNumericStruct);
    }
    // The column's declared precision bounds its values' digits only when
    // the data store honours it: the value's own count keeps the check sound.
    const int32_t digitCount = std::max<int32_t>(settings.SourcePrecision, value.GetPrecision());
    ConversionUtilities::ExactNumericToCNumeric(value, digitCount, static_cast<CNumericStruct*>(target),
                                                settings.TargetPrecision, settings.TargetScale, listener);
    return sizeof(CNumericStruct);
}

} // namespace Support
} // namespace Orvel
