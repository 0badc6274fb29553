#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

namespace {

constexpr int64_t C_NUMERIC_SIZE = 19;
// Fewest significant digits shown: the layout switches to exponent form
// by these, as it always has.
constexpr int32_t DOUBLE_TEXT_DIGITS = 15;
constexpr int32_t FLOAT_TEXT_DIGITS = 7;
constexpr int32_t MAX_FRACTION_DIGITS = 9;
constexpr double LARGEST_FLOAT = 3.4028234663852886e38;

int32_t FractionInfoOf(bool negative)
{
    return negative ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
}

// The range test compares the whole part, so 255.9 fits an unsigned byte
// (stored as 255 with "FractionalTrunc") and -0.5 gives 0 with
// "FractionalTrunc"; a negative whole part is below an unsigned type. The bounds are powers of two, exact in float and double,
// so no limit is rounded into the range; the cast then only sees values it
// is defined for.
template <typename Number, typename Integer>
void NumberToInteger(Number value, Integer* target, IConversionListener& listener)
{
    if (std::isnan(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    const Number whole = std::trunc(value);
    const Number bound = std::ldexp(Number(1), std::numeric_limits<Integer>::digits);
    if (whole >= bound)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
        return;
    }
    if (std::is_signed<Integer>::value ? whole < -bound : whole < Number(0))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
        return;
    }
    if (whole != value)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfoOf(value < Number(0))));
    }
    if (nullptr != target)
    {
        const Integer result = static_cast<Integer>(whole);
        std::memcpy(target, &result, sizeof(result));
    }
}

template <typename Number> void NumberToBit(Number value, uint8_t* target, IConversionListener& listener)
{
    if (std::isnan(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (value >= Number(2))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
        return;
    }
    if (value < Number(0))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
        return;
    }
    const uint8_t bit = (value < Number(1)) ? 0 : 1;
    if (nullptr != target)
    {
        *target = bit;
    }
    if (Number(0) != value && Number(1) != value)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NON_NEGATIVE));
    }
}

template <typename Number>
void NumberToCNumeric(Number value, CNumericStruct* target, int64_t& length, int16_t precision, int16_t scale,
                      IConversionListener& listener)
{
    length = C_NUMERIC_SIZE;
    // An exact number cannot hold these: they are out of range, not raised.
    if (std::isnan(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (std::isinf(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(
            value > Number(0) ? CONV_OVERFLOW_ABOVE_MAXIMUM : CONV_OVERFLOW_BELOW_MINIMUM));
        return;
    }
    const TDWExactNumericType exact(value);
    ConversionUtilities::ExactNumericToCNumeric(exact, exact.GetPrecision(), target, precision, scale, listener);
}

// The text of a floating value and the part of it that must fit whole.
// Fixed text reaches "-0." + 14 zeros + 17 digits; exponent text 24 bytes.
struct FloatingText
{
    char m_text[48];
    size_t m_length = 0;
    size_t m_mustFit = 0;
    bool m_negative = false;
    // Exponent text of a magnitude below one: its whole digits are "0", which
    // a buffer too short for the whole text keeps ("-0" when negative).
    bool m_isBelowOne = false;
};

constexpr double LARGEST_FIXED = 2147483647.0;

// Finite values only. The digits are the shortest that read back as the
// same double (or float): at most 17 (9) significant digits. The layout is
// the driver's: fixed notation for magnitudes from 10^-minimumDigits up to
// 2^31 - 1 and wherever "%g" with the digits shown would be fixed,
// otherwise d.ddde+XX with at least two exponent digits, as "%g". Text in
// exponent form must fit whole: cutting it would change the number's
// magnitude, not its precision.
template <typename Number> void FormatFiniteText(Number value, int32_t minimumDigits, FloatingText& out)
{
    char scientific[40];
    const std::to_chars_result result =
        std::to_chars(scientific, scientific + sizeof(scientific), value, std::chars_format::scientific);
    const char* const end = result.ptr;
    const char* cursor = scientific;
    out.m_negative = std::signbit(value); // -0 keeps its sign
    if ('-' == *cursor)
    {
        ++cursor;
    }
    char digits[24];
    int32_t count = 0;
    for (; cursor != end && 'e' != *cursor; ++cursor)
    {
        if ('.' != *cursor)
        {
            digits[count++] = *cursor;
        }
    }
    int32_t exponent = 0;
    std::from_chars(cursor + ('+' == cursor[1] ? 2 : 1), end, exponent);

    char* text = out.m_text;
    size_t length = 0;
    if (out.m_negative)
    {
        text[length++] = '-';
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    const int32_t shown = std::max(count, minimumDigits);
    const bool fixed = (exponent >= -minimumDigits && magnitude <= LARGEST_FIXED) ||
                       (exponent >= -4 && exponent < shown) || 0 == magnitude;
    if (!fixed)
    {
        text[length++] = digits[0];
        if (count > 1)
        {
            text[length++] = '.';
            std::memcpy(text + length, digits + 1, static_cast<size_t>(count - 1));
            length += static_cast<size_t>(count - 1);
        }
        length += static_cast<size_t>(std::snprintf(text + length, sizeof(out.m_text) - length, "e%c%02d",
                                                    exponent < 0 ? '-' : '+', std::abs(exponent)));
        out.m_length = length;
        out.m_mustFit = length;
        out.m_isBelowOne = exponent < 0;
        return;
    }
    if (exponent < 0)
    {
        text[length++] = '0';
        out.m_mustFit = length;
        text[length++] = '.';
        std::memset(text + length, '0', static_cast<size_t>(-exponent - 1));
        length += static_cast<size_t>(-exponent - 1);
        std::memcpy(text + length, digits, static_cast<size_t>(count));
        length += static_cast<size_t>(count);
    }
    else
    {
        const int32_t whole = exponent + 1;
        for (int32_t i = 0; i < whole; ++i)
        {
            text[length++] = i < count ? digits[i] : '0';
        }
        out.m_mustFit = length;
        if (count > whole)
        {
            text[length++] = '.';
            std::memcpy(text + length, digits + whole, static_cast<size_t>(count - whole));
            length += static_cast<size_t>(count - whole);
        }
    }
    text[length] = '\0';
    out.m_length = length;
}

const orvel_wstring* SpecialWideText(double value)
{
    if (std::isnan(value))
    {
        return &ConversionUtilities::NaNWideText();
    }
    if (std::isinf(value))
    {
        return value > 0.0 ? &ConversionUtilities::InfinityWideText()
                           : &ConversionUtilities::NegativeInfinityWideText();
    }
    return nullptr;
}

// The text in the encoding's code units. Returns the full length in bytes.
int64_t WriteFloatingText(const FloatingText& text, void* target, int64_t byteLength, EncodingType encoding,
                          IConversionListener& listener)
{
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    const int64_t fullLength = static_cast<int64_t>(text.m_length) * width;
    if (nullptr == target)
    {
        return fullLength;
    }
    // Room in code units, the terminator included; a negative length is none.
    const int64_t room = std::max<int64_t>(byteLength, 0) / width;
    if (text.m_isBelowOne && (room < static_cast<int64_t>(text.m_length) + 1))
    {
        const int64_t whole = text.m_negative ? 2 : 1;
        int64_t written = byteLength;
        if ((room < whole + 1) ||
            ConversionUtilities::WriteTextInEncoding(text.m_negative ? "-0" : "0", static_cast<uint32_t>(whole),
                                                     target, written, encoding))
        {
            listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
            return fullLength;
        }
        listener.PostResult(ConversionResult::GetStrRightTrunc());
        return fullLength;
    }
    if (room < static_cast<int64_t>(text.m_mustFit) + 1)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return fullLength;
    }
    const bool cut = room < static_cast<int64_t>(text.m_length) + 1;
    int64_t kept = cut ? room - 1 : static_cast<int64_t>(text.m_length);
    if (cut && kept == static_cast<int64_t>(text.m_mustFit) + 1)
    {
        // No fraction digit left: the point goes too.
        kept = static_cast<int64_t>(text.m_mustFit);
    }
    int64_t written = byteLength;
    if (ConversionUtilities::WriteTextInEncoding(text.m_text, static_cast<uint32_t>(kept), target, written,
                                                 encoding))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
    }
    else if (cut)
    {
        // Fraction digits cut from text are a string truncation.
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
    return fullLength;
}

// NaN and the infinities as their words, other values in the shortest
// text that reads back as the same value.
template <typename Number>
void NumberToText(Number value, int32_t digits, void* target, int64_t& length, EncodingType encoding,
                  IConversionListener& listener)
{
    const orvel_wstring* special = SpecialWideText(value);
    if (nullptr != special)
    {
        ConversionUtilities::WStringToWChar(*special, target, length, encoding, listener);
        return;
    }
    FloatingText text;
    FormatFiniteText(value, digits, text);
    length = WriteFloatingText(text, target, length, encoding, listener);
}

// (magnitude - floor(magnitude)) × 10^precision in the Number's own
// arithmetic; a precision beyond the 32-bit field's nine digits is nine.
template <typename Number> bool SetFraction(Number magnitude, void* target, int16_t fractionalPrecision)
{
    const int32_t precision = std::clamp<int32_t>(fractionalPrecision, 0, MAX_FRACTION_DIGITS);
    const Number scale = static_cast<Number>(std::pow(10.0, precision));
    const Number product = (magnitude - std::floor(magnitude)) * scale;
    const Number whole = std::trunc(product);
    if (nullptr != target)
    {
        ConversionUtilities::SetCIntervalFraction(target, static_cast<uint32_t>(whole));
    }
    return whole != product;
}

} // namespace

void ConversionUtilities::DoubleToFloat(double value, float* target, int64_t& length, IConversionListener& listener)
{
    length = sizeof(float);
    // Beyond the float range the cast is undefined: the infinity is explicit.
    float result = 0.0f;
    if (value > LARGEST_FLOAT)
    {
        result = std::numeric_limits<float>::infinity();
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
    }
    else if (value < -LARGEST_FLOAT)
    {
        result = -std::numeric_limits<float>::infinity();
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
    }
    else if (std::isnan(value))
    {
        result = std::numeric_limits<float>::quiet_NaN();
    }
    else
    {
        result = static_cast<float>(value);
    }
    if (nullptr != target)
    {
        std::memcpy(target, &result, sizeof(result));
    }
}

void ConversionUtilities::DoubleToBit(double value, uint8_t* target, IConversionListener& listener)
{
    NumberToBit(value, target, listener);
}

void ConversionUtilities::FloatToBit(float value, uint8_t* target, IConversionListener& listener)
{
    NumberToBit(value, target, listener);
}

void ConversionUtilities::DoubleToInt8(double value, int8_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToUInt8(double value, uint8_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToInt16(double value, int16_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToUInt16(double value, uint16_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToInt32(double value, int32_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToUInt32(double value, uint32_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToInt64(double value, int64_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToUInt64(double value, uint64_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToInt8(float value, int8_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToUInt8(float value, uint8_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToInt16(float value, int16_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToUInt16(float value, uint16_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToInt32(float value, int32_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToUInt32(float value, uint32_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToInt64(float value, int64_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::FloatToUInt64(float value, uint64_t* target, IConversionListener& listener)
{
    NumberToInteger(value, target, listener);
}

void ConversionUtilities::DoubleToCNumeric(double value, CNumericStruct* target, int64_t& length, int16_t precision,
                                           int16_t scale, IConversionListener& listener)
{
    NumberToCNumeric(value, target, length, precision, scale, listener);
}

void ConversionUtilities::FloatToCNumeric(float value, CNumericStruct* target, int64_t& length, int16_t precision,
                                          int16_t scale, IConversionListener& listener)
{
    NumberToCNumeric(value, target, length, precision, scale, listener);
}

void ConversionUtilities::DoubleToChar(double value, char* target, int64_t& length, IConversionListener& listener)
{
    NumberToText(value, DOUBLE_TEXT_DIGITS, target, length, ENC_UTF8, listener);
}

void ConversionUtilities::FloatToChar(float value, char* target, int64_t& length, IConversionListener& listener)
{
    NumberToText(value, FLOAT_TEXT_DIGITS, target, length, ENC_UTF8, listener);
}

void ConversionUtilities::DoubleToWChar(double value, void* target, int64_t& length, EncodingType encoding,
                                        IConversionListener& listener)
{
    NumberToText(value, DOUBLE_TEXT_DIGITS, target, length, encoding, listener);
}

void ConversionUtilities::FloatToWChar(float value, void* target, int64_t& length, EncodingType encoding,
                                       IConversionListener& listener)
{
    NumberToText(value, FLOAT_TEXT_DIGITS, target, length, encoding, listener);
}

bool ConversionUtilities::SetCIntervalFractionFromDouble(double magnitude, void* target, int16_t fractionalPrecision)
{
    return SetFraction(magnitude, target, fractionalPrecision);
}

bool ConversionUtilities::SetCIntervalFractionFromFloat(float magnitude, void* target, int16_t fractionalPrecision)
{
    return SetFraction(magnitude, target, fractionalPrecision);
}

} // namespace Support
} // namespace Orvel
