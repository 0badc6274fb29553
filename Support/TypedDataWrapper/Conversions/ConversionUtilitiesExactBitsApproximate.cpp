#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

namespace {

// TDWExactNumericType::Compare answers 1 less, 2 equal, 3 greater.
constexpr int32_t COMPARE_EQUAL = 2;

int32_t OverflowInfoBySign(bool negative)
{
    return negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

// A record the rescaling can work on: not marked invalid, and a word count
// that indexes only its own words.
bool IsUsableRecord(const TDWExactNumericType& value)
{
    return (0 == value.IsInvalid) && (value.WordCount >= TDWExactNumericType::MIN_WORD_COUNT) &&
           (value.WordCount <= TDWExactNumericType::MAX_WORD_COUNT);
}

// The text of an exact number and how much of it is fraction digits.
struct DecimalText
{
    std::string m_text;
    int64_t m_fractionDigits = 0;
};

// "-", the integer digits, "." and exactly -Exponent fraction digits; a zero
// under the lone-zero rule always has its "0" ("0", "0.000").
void LayOutDecimalText(const TDWExactNumericType& value, bool loneZero, DecimalText& out)
{
    const bool leadingZero =
        ConversionTextSettings::ExactNumericLeadingZero() || (loneZero && value.IsZero());
    value.ToString(out.m_text, leadingZero);
    out.m_fractionDigits = (value.Exponent < 0) ? -static_cast<int64_t>(value.Exponent) : 0;
}

// How many characters of the text go into room characters: all of them; or,
// when only fraction digits do not fit, as many as fit (truncated set), a
// point left bare at the end going too (pointDropped set); or -1 when the
// sign, the integer digits and the point do not fit.
int64_t FitDecimalText(const DecimalText& text, int64_t room, bool& truncated, bool& pointDropped)
{
    truncated = false;
    pointDropped = false;
    const int64_t full = static_cast<int64_t>(text.m_text.size());
    if (room >= full)
    {
        return full;
    }
    const int64_t required = full - text.m_fractionDigits;
    if (room < required)
    {
        return -1;
    }
    truncated = true;
    if ((room == required) && (text.m_fractionDigits > 0))
    {
        pointDropped = true;
        return room - 1;
    }
    return room;
}

} // namespace

bool ConversionUtilities::ReadCValue(const CDataWrapper& source, void* out, uint64_t size,
                                     IConversionListener& listener)
{
    const void* bytes = GetCSourceAddress(source);
    if (nullptr == bytes)
    {
        listener.PostResult(ConversionResult::GetConvInvalidData());
        return false;
    }
    // Application buffers need not be aligned for the C type.
    std::memcpy(out, bytes, static_cast<size_t>(size));
    return true;
}

void ConversionUtilities::ExactNumericToExactNumeric(const TDWExactNumericType& value,
                                                     int32_t sourcePrecision, TDWExactNumericType* target,
                                                     int16_t precision, int16_t scale,
                                                     IConversionListener& listener)
{
    if (!IsUsableRecord(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    const bool negative = value.IsNegative();
    const int32_t carried = -static_cast<int32_t>(value.Exponent);
    TDWExactNumericType result(value);
    bool lost = false;
    if (scale < carried)
    {
        // Toward zero: the magnitude is divided, the sign kept.
        result.ScaleDown(carried - scale);
        lost = (0 == result.IsInvalid) && (COMPARE_EQUAL != TDWExactNumericType::Compare(result, value));
    }
    else if (scale > carried)
    {
        result.ScaleUp(scale - carried);
    }
    if (0 != result.IsInvalid)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfoBySign(negative)));
        return;
    }
    // A target precision of at least the source's holds the value whatever
    // the rescaling added; only a narrower one counts the digits.
    if ((precision < sourcePrecision) && (precision < result.GetPrecision()))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfoBySign(negative)));
        return;
    }
    if (nullptr != target)
    {
        *target = result;
    }
    if (lost)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(negative ? CONV_FRACTION_NEGATIVE
                                                                          : CONV_FRACTION_NON_NEGATIVE));
    }
}

void ConversionUtilities::ExactNumericToType(const TDWExactNumericType& value, int32_t sourcePrecision,
                                             TDWExactNumericType* target, const SqlTypeMetadata& type,
                                             IConversionListener& listener)
{
    if (type.m_isScaleOfValue)
    {
        ExactNumericToExactNumeric(value, sourcePrecision, target, std::numeric_limits<int16_t>::max(),
                                   static_cast<int16_t>(-value.Exponent), listener);
        return;
    }
    const int16_t precision =
        type.m_isPrecisionOfValue ? std::numeric_limits<int16_t>::max() : type.m_precision;
    ExactNumericToExactNumeric(value, sourcePrecision, target, precision, type.m_scale, listener);
}

bool ConversionUtilities::FitExactNumericToType(const TDWExactNumericType& value, TDWExactNumericType* target,
                                                const SqlTypeMetadata& type, bool fromApplication,
                                                IConversionListener& listener)
{
    TDWExactNumericType brought(value);
    const int32_t surplus = -static_cast<int32_t>(value.Exponent) - type.m_scale;
    const bool shortened = !type.m_isScaleOfValue && IsUsableRecord(value) && (surplus > 0);
    if (shortened && fromApplication)
    {
        brought.RoundToExponent(static_cast<int16_t>(-type.m_scale));
    }
    else if (shortened)
    {
        brought.ScaleDown(surplus);
    }
    // At the scale already: any result is an error. The digits the value
    // shows are counted against the precision, whatever its source held.
    ConversionResultCollector fitting;
    TDWExactNumericType fitted;
    ExactNumericToType(brought, std::numeric_limits<int16_t>::max(), &fitted, type, fitting);
    const AutoPtr<ConversionResult> result(fitting.TakeResult());
    if (!result.IsNull())
    {
        listener.PostResult(*result);
        return false;
    }
    if (fromApplication && !type.m_isScaleOfValue && (brought.Exponent > -type.m_scale))
    {
        // The declared scale is the most an application's value keeps, not
        // one it is padded to: 500 declared DECIMAL(38,10) stays 500, so
        // that it is the same key as a bound integer 500. A declared type
        // has no negative scale: 5E2 becomes 500.
        fitted = brought;
        if (fitted.Exponent > 0)
        {
            fitted.ScaleUp(fitted.Exponent);
        }
    }
    if (nullptr != target)
    {
        *target = fitted;
    }
    if (shortened && (COMPARE_EQUAL != TDWExactNumericType::Compare(brought, value)))
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(
            value.IsNegative() ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE));
    }
    return true;
}

bool ConversionUtilities::CNumericToExactNumeric(const CNumericStruct& record, int16_t scale,
                                                 TDWExactNumericType& out, const SqlTypeMetadata* target,
                                                 IConversionListener& listener)
{
    // The precision byte is the application's claim, not a bound of the
    // value: pyodbc puts the described column size there (255 for a decimal
    // described as text). The value's digits are judged against the target.
    if ((record.Sign > 1) || (scale < -MAX_C_NUMERIC_SCALE) || (scale > MAX_C_NUMERIC_SCALE))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return false;
    }
    TDWExactNumericType value;
    int32_t highest = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(CNumericStruct::VALUE_BYTES / 2); ++i)
    {
        value.Words[i] = static_cast<uint16_t>(record.Value[2 * i] | (record.Value[2 * i + 1] << 8));
        if (0 != value.Words[i])
        {
            highest = i;
        }
    }
    // The magnitude's words and a zero sign word above them.
    value.WordCount = static_cast<uint16_t>(std::max(highest + 1, 1) + 1);
    value.Exponent = static_cast<int16_t>(-scale);
    if (0 == record.Sign)
    {
        value.Negate();
    }
    if (nullptr == target)
    {
        out = value;
        return true;
    }
    TDWExactNumericType fitted;
    if (!FitExactNumericToType(value, &fitted, *target, true, listener))
    {
        return false;
    }
    out = fitted;
    return true;
}

void ConversionUtilities::CNumericToChar(const CNumericStruct& record, char* target, int64_t capacity,
                                         int64_t& length, IConversionListener& listener)
{
    TDWExactNumericType value;
    if (!CNumericToExactNumeric(record, record.Scale, value, nullptr, listener))
    {
        length = 0;
        return;
    }
    DecimalText text;
    LayOutDecimalText(value, false, text);
    length = static_cast<int64_t>(text.m_text.size());
    bool truncated = false;
    bool pointDropped = false;
    // One byte of the capacity is the NUL's.
    const int64_t kept = FitDecimalText(text, capacity - 1, truncated, pointDropped);
    if (kept < 0)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (pointDropped)
    {
        --length;
    }
    if (nullptr != target)
    {
        std::memcpy(target, text.m_text.data(), static_cast<size_t>(kept));
        target[kept] = '\0';
    }
    if (truncated)
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
}

void ConversionUtilities::ExactNumericToSqlChar(SqlData& source, SqlData& target,
                                                IConversionListener& listener)
{
    TDWExactNumericType value;
    std::memcpy(static_cast<void*>(&value), source.GetBuffer(), sizeof(value));
    if (!IsUsableRecord(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    DecimalText text;
    LayOutDecimalText(value, ConversionTextSettings::ExactNumericLoneZero(), text);
    int64_t dataLength = static_cast<int64_t>(text.m_text.size());
    target.SetTag(dataLength);
    bool truncated = false;
    bool pointDropped = false;
    const int64_t kept = FitDecimalText(text, target.GetLength(), truncated, pointDropped);
    if (kept < 0)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (pointDropped)
    {
        target.SetTag(dataLength - 1);
    }
    target.SetLength(static_cast<uint32_t>(kept));
    std::memcpy(target.GetBuffer(), text.m_text.data(), static_cast<size_t>(kept));
    if (truncated)
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
}

} // namespace Support
} // namespace Orvel
