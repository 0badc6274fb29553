#include "Support/TypedDataWrapper/Conversions/SqlToSqlToTextConverters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "Support/EncodingRegistry.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/DateTimeText.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "Support/TypedDataWrapper/TDWTime.h"

namespace Orvel {
namespace Support {

namespace {

// Room of the narrow exact-number class, in characters.
constexpr int64_t EXACT_NARROW_ROOM = 128;
// Any integer text ("-" and 20 digits) and a NUL.
constexpr size_t INTEGER_TEXT_SIZE = 24;
// Any text of FormatDoubleFast or a special word, and a NUL.
constexpr size_t APPROXIMATE_TEXT_SIZE = NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE + 16;
// The latest time a C time structure may hold (61 leaves room for leap seconds).
constexpr uint16_t MAX_C_HOUR = 23;
constexpr uint16_t MAX_C_MINUTE = 59;
constexpr uint16_t MAX_C_SECOND = 61;

// The encoding whose code units a class writes: narrow classes write bytes.
EncodingType TextEncoding(const SqlData& target, bool wide)
{
    return wide ? target.GetMetadata()->m_encoding : ENC_UTF8;
}

void WriteText(const char* text, size_t count, SqlData& target, bool wide, bool terminate,
               IConversionListener& listener)
{
    if (ConversionUtilities::AsciiTextToSqlData(text, static_cast<uint32_t>(count), target,
                                                TextEncoding(target, wide), terminate))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
    }
}

template <typename VALUE> VALUE ReadSqlValue(const SqlData& source)
{
    VALUE value;
    std::memcpy(&value, source.GetBuffer(), sizeof(value));
    return value;
}

// Passes every result on and notes whether an error went by.
class ErrorNotingListener final : public IConversionListener
{
public:
    explicit ErrorNotingListener(IConversionListener& next) : m_next(next) {}

    void PostResult(const ConversionResult& result) override
    {
        const int32_t code = result.ConversionResultCode;
        m_failed =
            m_failed || ((CONV_STRING_RIGHT_TRUNCATION != code) && (CONV_FRACTIONAL_TRUNCATION != code));
        m_next.PostResult(result);
    }

    bool Failed() const noexcept { return m_failed; }

private:
    IConversionListener& m_next;
    bool m_failed = false;
};

void WriteIntegerText(bool isNegative, uint64_t magnitude, SqlData& target, bool wide, bool terminate,
                      IConversionListener& listener)
{
    char text[INTEGER_TEXT_SIZE];
    int64_t count = 0;
    ConversionUtilities::FormatInteger(isNegative, magnitude, text, sizeof(text), count, listener);
    WriteText(text, static_cast<size_t>(count), target, wide, terminate, listener);
}

template <typename INTEGER>
void WriteInteger(INTEGER value, SqlData& target, bool wide, bool terminate, IConversionListener& listener)
{
    if constexpr (std::is_signed_v<INTEGER>)
    {
        const int64_t wideValue = value;
        // In unsigned arithmetic: the magnitude of the most negative value.
        const uint64_t magnitude = (wideValue < 0) ? 0 - static_cast<uint64_t>(wideValue) : wideValue;
        WriteIntegerText(wideValue < 0, magnitude, target, wide, terminate, listener);
    }
    else
    {
        WriteIntegerText(false, value, target, wide, terminate, listener);
    }
}

// An invalid date is refused before the target is touched.
void WriteDateText(int16_t year, uint16_t month, uint16_t day, SqlData& target, bool wide, bool terminate,
                   IConversionListener& listener)
{
    if (!TDWDate::IsValid(year, month, day))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return;
    }
    char text[DateTimeText::MAX_TEXT_SIZE];
    const char* end = DateTimeText::WriteDate(text, year, month, day, true);
    WriteText(text, static_cast<size_t>(end - text), target, wide, terminate, listener);
}

// A field beyond two digits (a fraction beyond nine) cannot be written: the
// text writer raises "NumToStrConvFailed".
void WriteTimeText(const TDWTime& time, int16_t precision, SqlData& target, bool wide, bool terminate,
                   IConversionListener& listener)
{
    char text[DateTimeText::MAX_TEXT_SIZE];
    int64_t length = sizeof(text);
    // Posts "StrRightTrunc" when non-zero digits beyond the precision go.
    ConversionUtilities::TimeToChar(time, precision, text, &length, listener);
    WriteText(text, static_cast<size_t>(length), target, wide, terminate, listener);
}

void FormatApproximate(double value, bool isFloat, char* text, int64_t& length, IConversionListener& listener)
{
    if (isFloat)
    {
        ConversionUtilities::FloatToChar(static_cast<float>(value), text, length, listener);
    }
    else
    {
        ConversionUtilities::DoubleToChar(value, text, length, listener);
    }
}

// A target that holds fewer characters than the text keeps the leading ones
// with "FractionalTrunc"; when the integer part (or any text in exponent
// form) does not fit, "NumericValOutOfRange". The byte classes report the
// full length, the wide ones the length written.
void WriteApproximateText(double value, bool isFloat, SqlData& target, bool wide, bool terminate,
                          IConversionListener& listener)
{
    char text[APPROXIMATE_TEXT_SIZE];
    int64_t length = sizeof(text);
    FormatApproximate(value, isFloat, text, length, listener);
    const int64_t fullLength = length;
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(TextEncoding(target, wide));
    target.SetTag(fullLength * width);
    // Room for the text and the zero unit the writer ends it with.
    target.SetLength(static_cast<uint32_t>((fullLength + 1) * width));
    const int64_t room = std::max<int64_t>(target.GetLength() / width - 1, 0);
    if (room < fullLength)
    {
        ErrorNotingListener noting(listener);
        // The routine keeps room for a NUL.
        length = room + 1;
        FormatApproximate(value, isFloat, text, length, noting);
        if (noting.Failed())
        {
            return;
        }
        length = static_cast<int64_t>(strnlen(text, static_cast<size_t>(room)));
    }
    WriteText(text, static_cast<size_t>(length), target, wide, terminate, listener);
    if (!wide)
    {
        target.SetTag(fullLength);
    }
}

// The text of the exact number a floating value is: plain, in exponent form
// when its integer has more digits than a record holds (1e300).
void WriteExactApproximateText(TDWExactNumericType value, SqlData& target, bool wide,
                               IConversionListener& listener)
{
    const int16_t exponent = value.Exponent;
    if (exponent > 0)
    {
        value.Exponent = 0;
    }
    std::string text;
    value.ToString(text, true);
    if (exponent > 0)
    {
        text += "E" + std::to_string(exponent);
    }
    WriteText(text.data(), text.size(), target, wide, true, listener);
}

void WriteBitText(uint8_t bit, SqlData& target, bool wide, bool terminate, IConversionListener& listener)
{
    const char text = (0 != bit) ? '1' : '0';
    WriteText(&text, 1, target, wide, terminate, listener);
}

// Exact-number text in the target's wide encoding, cut to the length the
// target declares; the data length is the length written.
void WriteWideExactText(const TDWExactNumericType& value, SqlData& target, IConversionListener& listener)
{
    int64_t fullLength = 0;
    ConversionUtilities::ExactNumericToChar(value, nullptr, fullLength, listener);
    // Sized by the value: the text of a large exponent runs to thousands of digits.
    std::string text(static_cast<size_t>(fullLength) + 1, '\0');
    int64_t length = fullLength + 1;
    ConversionUtilities::ExactNumericToChar(value, &text[0], length, listener);

    int64_t room = std::max<int64_t>(target.GetMetadata()->m_lengthOrIntervalPrecision, 0);
    // Zero as the lone "0" is written whatever room the target declares.
    if (ConversionTextSettings::ExactNumericLoneZero() && (1 == fullLength) && ('0' == text[0]))
    {
        room = std::max<int64_t>(room, 1);
    }
    if (room < fullLength)
    {
        ErrorNotingListener noting(listener);
        length = room + 1;
        ConversionUtilities::ExactNumericToChar(value, &text[0], length, noting);
        if (noting.Failed())
        {
            return;
        }
        length = static_cast<int64_t>(strnlen(text.c_str(), static_cast<size_t>(room)));
    }
    WriteText(text.c_str(), static_cast<size_t>(length), target, true, false, listener);
}

} // namespace

template <typename INTEGER, bool WIDE>
void IntegerToTextBody<INTEGER, WIDE>::Convert(SqlData& source, SqlData& target,
                                               IConversionListener& listener)
{
    WriteInteger(ReadSqlValue<INTEGER>(source), target, WIDE, false, listener);
}

template <typename INTEGER, bool WIDE>
void IntegerToTextBody<INTEGER, WIDE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                    IConversionListener& listener)
{
    INTEGER value;
    if (ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        WriteInteger(value, target, WIDE, true, listener);
    }
}

template struct IntegerToTextBody<int8_t, false>;
template struct IntegerToTextBody<int8_t, true>;
template struct IntegerToTextBody<uint8_t, false>;
template struct IntegerToTextBody<uint8_t, true>;
template struct IntegerToTextBody<int16_t, false>;
template struct IntegerToTextBody<int16_t, true>;
template struct IntegerToTextBody<uint16_t, false>;
template struct IntegerToTextBody<uint16_t, true>;
template struct IntegerToTextBody<int32_t, false>;
template struct IntegerToTextBody<int32_t, true>;
template struct IntegerToTextBody<uint32_t, false>;
template struct IntegerToTextBody<uint32_t, true>;
template struct IntegerToTextBody<int64_t, false>;
template struct IntegerToTextBody<int64_t, true>;
template struct IntegerToTextBody<uint64_t, false>;
template struct IntegerToTextBody<uint64_t, true>;

template <bool WIDE>
void DateToTextBody<WIDE>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    const TDWDate date = ReadSqlValue<TDWDate>(source);
    WriteDateText(date.Year, date.Month, date.Day, target, WIDE, false, listener);
}

template <bool WIDE>
void DateToTextBody<WIDE>::ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener)
{
    CDateStruct date;
    if (ConversionUtilities::ReadCValue(source, &date, sizeof(date), listener))
    {
        WriteDateText(date.Year, date.Month, date.Day, target, WIDE, true, listener);
    }
}

template struct DateToTextBody<false>;
template struct DateToTextBody<true>;

template <bool WIDE>
void TimeToTextBody<WIDE>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    // The record's fields are written as they are (hour 24 gives "24:00:00").
    WriteTimeText(ReadSqlValue<TDWTime>(source), source.GetMetadata()->m_precision, target, WIDE, false,
                  listener);
}

template <bool WIDE>
void TimeToTextBody<WIDE>::ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener)
{
    CTimeStruct value;
    if (!ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        return;
    }
    if ((value.Hour > MAX_C_HOUR) || (value.Minute > MAX_C_MINUTE) || (value.Second > MAX_C_SECOND))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return;
    }
    TDWTime time{};
    time.Hour = value.Hour;
    time.Minute = value.Minute;
    time.Second = value.Second;
    WriteTimeText(time, source.Metadata->m_precision, target, WIDE, true, listener);
}

template struct TimeToTextBody<false>;
template struct TimeToTextBody<true>;

template <typename FLOATING, bool WIDE>
void ApproximateToTextBody<FLOATING, WIDE>::Convert(SqlData& source, SqlData& target,
                                                    IConversionListener& listener)
{
    WriteApproximateText(ReadSqlValue<FLOATING>(source), std::is_same_v<FLOATING, float>, target, WIDE, false,
                         listener);
}

template <typename FLOATING, bool WIDE>
void ApproximateToTextBody<FLOATING, WIDE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                         IConversionListener& listener)
{
    FLOATING value;
    if (!ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        return;
    }
    if (target.GetMetadata()->m_isScaleOfValue && std::isfinite(value))
    {
        // Text for a number of its own scale: the exact number the value is,
        // as the value bound as a number would be (2^60 is
        // 1152921504606846976, not 1.152921504606847E+18).
        WriteExactApproximateText(ConversionUtilities::ExactOfApproximate(value), target, WIDE, listener);
        return;
    }
    WriteApproximateText(value, std::is_same_v<FLOATING, float>, target, WIDE, true, listener);
}

template struct ApproximateToTextBody<float, false>;
template struct ApproximateToTextBody<float, true>;
template struct ApproximateToTextBody<double, false>;
template struct ApproximateToTextBody<double, true>;

template <bool WIDE>
void BitToTextBody<WIDE>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    WriteBitText(ReadSqlValue<uint8_t>(source), target, WIDE, false, listener);
}

template <bool WIDE>
void BitToTextBody<WIDE>::ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener)
{
    uint8_t bit;
    if (ConversionUtilities::ReadCValue(source, &bit, sizeof(bit), listener))
    {
        WriteBitText(bit, target, WIDE, true, listener);
    }
}

template struct BitToTextBody<false>;
template struct BitToTextBody<true>;

template <bool WIDE>
void ExactToTextBody<WIDE>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    if (const TDWLongNumber* number = ConversionUtilities::LongNumberOf(source))
    {
        // Whole, as an application reads it: a cast fits it to its type.
        const std::string text = ConversionUtilities::LongNumberText(*number);
        WriteText(text.data(), text.size(), target, WIDE, false, listener);
        return;
    }
    if constexpr (WIDE)
    {
        WriteWideExactText(ReadSqlValue<TDWExactNumericType>(source), target, listener);
    }
    else
    {
        // The narrow text is written into at most EXACT_NARROW_ROOM bytes.
        target.SetLength(EXACT_NARROW_ROOM);
        ConversionUtilities::ExactNumericToSqlChar(source, target, listener);
    }
}

template struct ExactToTextBody<false>;
template struct ExactToTextBody<true>;

} // namespace Support
} // namespace Orvel
