#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"
#include "Support/TypedDataWrapper/DateTimeText.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr uint32_t FRACTION_DIGITS = 9;
constexpr uint32_t POWERS_OF_TEN[FRACTION_DIGITS + 1] = {1,      10,      100,      1000,      10000,
                                                         100000, 1000000, 10000000, 100000000, 1000000000};

// An application's capacity: a negative one gives no room (it is never taken
// by its magnitude).
int64_t Capacity(int64_t length) noexcept
{
    return (length < 0) ? 0 : length;
}

uint16_t ClampPrecision(int16_t precision) noexcept
{
    return static_cast<uint16_t>(std::clamp<int16_t>(precision, 0, FRACTION_DIGITS));
}

// Writes count characters as code units of the encoding and a terminator
// unit; the caller has checked that (count + 1) units fit.
void WriteUnits(const char* text, size_t count, void* target, EncodingType encoding)
{
    int64_t length = static_cast<int64_t>(count + 1) * EncodingRegistry::GetCodeUnitWidth(encoding);
    ConversionUtilities::WriteTextInEncoding(text, static_cast<uint32_t>(count), target, length, encoding);
}

// The whole text or nothing: the length becomes count units; with a buffer
// that cannot hold the text and its terminator, "NumericValOutOfRange".
void WriteWholeText(const char* text, size_t count, void* buffer, int64_t* length, EncodingType encoding,
                    IConversionListener& listener)
{
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    const int64_t capacity = Capacity(*length);
    *length = static_cast<int64_t>(count) * width;
    if (nullptr == buffer)
    {
        return;
    }
    if (capacity < static_cast<int64_t>(count + 1) * width)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    WriteUnits(text, count, buffer, encoding);
}

// Hexadecimal digits of count bytes, high nibble first.
void WriteHexDigits(const unsigned char* bytes, size_t count, char* out) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = HEX_DIGITS[bytes[i] >> 4];
        out[2 * i + 1] = HEX_DIGITS[bytes[i] & 0x0F];
    }
}

size_t DateText(const TDWDate& date, char* out, IConversionListener& listener)
{
    if (!date.IsValid())
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
    }
    return static_cast<size_t>(DateTimeText::WriteDate(out, date.Year, date.Month, date.Day, true) - out);
}

// The time of day that time and timestamp texts show.
struct TimeOfDay
{
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint32_t Fraction;
};

// Text of hh:mm:ss and, when shown, "." and digits fraction digits.
char* WriteTimeOfDay(const TimeOfDay& time, uint16_t digits, char* out)
{
    out = DateTimeText::WriteTime(out, time.Hour, time.Minute, time.Second, 0, 0, true);
    if (0 == digits)
    {
        return out;
    }
    *out++ = '.';
    if (0 == time.Fraction)
    {
        std::memset(out, '0', digits);
        return out + digits;
    }
    // The nine-digit fraction (the checked writer refuses a fraction beyond
    // nine digits), of which the first digits are kept.
    char scratch[DateTimeText::MAX_TEXT_SIZE];
    char* end = DateTimeText::WriteTime(scratch, 0, 0, 0, time.Fraction, FRACTION_DIGITS, true);
    std::memcpy(out, end - FRACTION_DIGITS, digits);
    return out + digits;
}

// True when the fraction has a non-zero digit after its first digits.
bool LosesFractionDigits(uint32_t fraction, uint16_t digits) noexcept
{
    return 0 != (fraction % POWERS_OF_TEN[FRACTION_DIGITS - digits]);
}

// Fraction digits shown in capacity units (the terminator included) after
// the whole fields of wholeLength characters: all p when the full text fits,
// else as many as fit after the point, none (and no point) when not one does.
uint16_t FractionDigitsThatFit(int64_t capacity, int64_t wholeLength, uint16_t p) noexcept
{
    if (capacity >= wholeLength + 1 + p + 1)
    {
        return p;
    }
    return (capacity >= wholeLength + 3) ? static_cast<uint16_t>(capacity - wholeLength - 2) : 0;
}

TimeOfDay TimeOf(const TDWTime& time) noexcept
{
    return TimeOfDay{time.Hour, time.Minute, time.Second, time.Fraction};
}

TimeOfDay TimeOf(const TDWTimestamp& timestamp) noexcept
{
    return TimeOfDay{timestamp.Hour, timestamp.Minute, timestamp.Second, timestamp.Fraction};
}

// Time text in any encoding; the capacity is counted in code units.
void TimeText(const TDWTime& time, int16_t precision, void* buffer, int64_t* length, EncodingType encoding,
              IConversionListener& listener)
{
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    const uint16_t p = ClampPrecision(precision);
    const bool showFraction = (0 < p) && ((0 != time.Fraction) || ConversionTextSettings::ShowTimeFraction());
    const int64_t fullLength = showFraction ? 9 + p : 8;
    const int64_t capacity = Capacity(*length) / width;
    *length = fullLength * width;
    if (nullptr == buffer)
    {
        return;
    }
    // Only the whole fields must fit; the fraction (and its point) is cut.
    if (capacity < 9)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    uint16_t digits = 0;
    if (showFraction)
    {
        digits = FractionDigitsThatFit(capacity, 8, p);
        // Every dropped non-zero digit is reported, those beyond the precision
        // and those the buffer has no room for.
        if (LosesFractionDigits(time.Fraction, digits))
        {
            listener.PostResult(ConversionResult::GetStrRightTrunc());
        }
    }
    char text[DateTimeText::MAX_TEXT_SIZE];
    const char* end = WriteTimeOfDay(TimeOf(time), digits, text);
    WriteUnits(text, static_cast<size_t>(end - text), buffer, encoding);
}

// Timestamp text into a narrow buffer of capacity characters (null: no
// target); returns the full text length, and in written the length of the
// text written (0: none, the whole fields do not fit).
int64_t TimestampText(const TDWTimestamp& timestamp, int16_t precision, char* buffer, int64_t capacity,
                      size_t& written, IConversionListener& listener)
{
    written = 0;
    const uint16_t p = ClampPrecision(precision);
    const bool showFraction =
        (0 < p) && ((0 != timestamp.Fraction) || ConversionTextSettings::ShowTimestampFraction());
    const int64_t wholeLength = (timestamp.Year < 0) ? 20 : 19;
    const int64_t fullLength = showFraction ? wholeLength + 1 + p : wholeLength;
    if (nullptr == buffer)
    {
        return fullLength;
    }
    // Only the whole fields must fit; the fraction (and its point) is cut.
    if (capacity < wholeLength + 1)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return fullLength;
    }
    uint16_t digits = 0;
    if (showFraction)
    {
        digits = FractionDigitsThatFit(capacity, wholeLength, p);
        // Digits beyond the precision are the column's own cut; digits the
        // buffer has no room for are reported when one of them is non-zero.
        const uint32_t shown = timestamp.Fraction / POWERS_OF_TEN[FRACTION_DIGITS - p];
        if ((digits < p) && (0 != shown % POWERS_OF_TEN[p - digits]))
        {
            listener.PostResult(ConversionResult::GetStrRightTrunc());
        }
    }
    char* end = DateTimeText::WriteDate(buffer, timestamp.Year, timestamp.Month, timestamp.Day, true);
    *end++ = ' ';
    end = WriteTimeOfDay(TimeOf(timestamp), digits, end);
    *end = '\0';
    written = static_cast<size_t>(end - buffer);
    return fullLength;
}

// The terminator unit as one store of its width rather than a call.
void WriteTerminator(char* at, int32_t unitWidth) noexcept
{
    const uint32_t zero = 0;
    switch (unitWidth)
    {
    case 1:
        std::memcpy(at, &zero, 1);
        break;
    case 2:
        std::memcpy(at, &zero, 2);
        break;
    case 4:
        std::memcpy(at, &zero, 4);
        break;
    default:
        std::memset(at, 0, static_cast<size_t>(unitWidth));
        break;
    }
}

// Text that does not fit with its terminator: "StrRightTrunc" and the whole
// units that leave room for the terminator; a capacity below one unit gets
// nothing. Kept out of the path of text that fits.
[[gnu::noinline]] void CopyCutText(const void* text, char* target, int64_t capacity, int32_t unitWidth,
                                   IConversionListener& listener)
{
    listener.PostResult(ConversionResult::GetStrRightTrunc());
    if (capacity < unitWidth)
    {
        return;
    }
    const int64_t copied = (capacity - unitWidth) - (capacity - unitWidth) % unitWidth;
    if (0 < copied)
    {
        std::memcpy(target, text, static_cast<size_t>(copied));
    }
    WriteTerminator(target + copied, unitWidth);
}

} // namespace

void ConversionUtilities::BinaryToHexChar(const void* bytes, uint32_t byteCount, char* buffer,
                                          int64_t* length, IConversionListener& listener, bool skipFirstDigit)
{
    BinaryToHexWChar(bytes, byteCount, buffer, length, ENC_UTF8, listener, skipFirstDigit);
}

void ConversionUtilities::BinaryToHexWChar(const void* bytes, uint32_t byteCount, void* buffer,
                                           int64_t* length, EncodingType encoding,
                                           IConversionListener& listener, bool skipFirstDigit)
{
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    const int64_t capacity = Capacity(*length);
    const int64_t skipped = ((0 < byteCount) && skipFirstDigit) ? 1 : 0;
    const int64_t digitCount = 2 * static_cast<int64_t>(byteCount) - skipped;
    *length = digitCount * width;
    int64_t written = digitCount;
    if (capacity < width * (digitCount + 1))
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
        // Below one code unit not even the terminator.
        written = (capacity < width) ? -1 : (capacity - width) / width;
    }
    if ((nullptr == buffer) || (written < 0))
    {
        return;
    }
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    // Digits go through a narrow chunk of whole bytes at a time, so no
    // scratch sized by the value is needed; each chunk's units end with a
    // terminator that the next one overwrites.
    constexpr int64_t CHUNK_BYTES = 64;
    char chunk[2 * CHUNK_BYTES];
    unsigned char* target = static_cast<unsigned char*>(buffer);
    const int64_t end = skipped + written;
    int64_t done = 0;
    for (int64_t digit = skipped; digit < end;)
    {
        const int64_t byte = digit / 2;
        const int64_t count = std::min<int64_t>(CHUNK_BYTES, (end + 1) / 2 - byte);
        WriteHexDigits(source + byte, static_cast<size_t>(count), chunk);
        const int64_t first = digit - 2 * byte;
        const int64_t taken = std::min<int64_t>(2 * count - first, end - digit);
        WriteUnits(chunk + first, static_cast<size_t>(taken), target + done * width, encoding);
        done += taken;
        digit += taken;
    }
    if (0 == written)
    {
        WriteUnits(chunk, 0, target, encoding);
    }
}

void ConversionUtilities::BitToWChar(uint8_t bit, void* buffer, int64_t* length, EncodingType encoding,
                                     IConversionListener& listener)
{
    const char text = (0 != bit) ? '1' : '0';
    WriteWholeText(&text, 1, buffer, length, encoding, listener);
}

void ConversionUtilities::DateToChar(const TDWDate& date, char* buffer, int64_t* length,
                                     IConversionListener& listener)
{
    DateToWChar(date, buffer, length, ENC_UTF8, listener);
}

void ConversionUtilities::DateToWChar(const TDWDate& date, void* buffer, int64_t* length,
                                      EncodingType encoding, IConversionListener& listener)
{
    char text[DateTimeText::MAX_TEXT_SIZE];
    const size_t count = DateText(date, text, listener);
    WriteWholeText(text, count, buffer, length, encoding, listener);
}

void ConversionUtilities::TimeToChar(const TDWTime& time, int16_t precision, char* buffer, int64_t* length,
                                     IConversionListener& listener)
{
    TimeText(time, precision, buffer, length, ENC_UTF8, listener);
}

void ConversionUtilities::TimeToWChar(const TDWTime& time, int16_t precision, void* buffer, int64_t* length,
                                      EncodingType encoding, IConversionListener& listener)
{
    TimeText(time, precision, buffer, length, encoding, listener);
}

bool ConversionUtilities::KeepsFraction(uint32_t fraction, int16_t precision)
{
    return 0 == fraction % POWERS_OF_TEN[FRACTION_DIGITS - ClampPrecision(precision)];
}

uint32_t ConversionUtilities::CutFraction(uint32_t fraction, int16_t precision, IConversionListener& listener)
{
    const uint32_t cut = fraction % POWERS_OF_TEN[FRACTION_DIGITS - ClampPrecision(precision)];
    if (0 != cut)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NON_NEGATIVE));
    }
    return fraction - cut;
}

void ConversionUtilities::TimeToCTimestamp(const TDWTime& time, void* target, int64_t* length)
{
    *length = sizeof(CTimestampStruct);
    if (nullptr == target)
    {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CTimestampStruct value{};
    value.Year = static_cast<int16_t>(local.tm_year + 1900);
    value.Month = static_cast<uint16_t>(local.tm_mon + 1);
    value.Day = static_cast<uint16_t>(local.tm_mday);
    value.Hour = time.Hour;
    value.Minute = time.Minute;
    value.Second = time.Second;
    value.Fraction = 0;
    std::memcpy(target, &value, sizeof(value));
}

void ConversionUtilities::TimestampToChar(const TDWTimestamp& timestamp, int16_t precision, char* buffer,
                                          int64_t* length, IConversionListener& listener)
{
    size_t written = 0;
    *length = TimestampText(timestamp, precision, buffer, Capacity(*length), written, listener);
}

void ConversionUtilities::TimestampToWChar(const TDWTimestamp& timestamp, int16_t precision, void* buffer,
                                           int64_t* length, EncodingType encoding,
                                           IConversionListener& listener)
{
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    size_t written = 0;
    if (nullptr == buffer)
    {
        *length = width * TimestampText(timestamp, precision, nullptr, 0, written, listener);
        return;
    }
    // The narrow text is formed against the capacity in code units; the
    // scratch holds the longest timestamp text, so a larger capacity changes
    // nothing.
    char text[DateTimeText::MAX_TEXT_SIZE];
    const int64_t scratch = std::min<int64_t>(Capacity(*length) / width, sizeof(text));
    *length = width * TimestampText(timestamp, precision, text, scratch, written, listener);
    if (0 != written)
    {
        WriteUnits(text, written, buffer, encoding);
    }
}

namespace {

// GuidToWholeText's UTF-16 target with room for the text and its zero unit:
// the text and its terminator widened in place (out of line, so that the
// narrow road keeps no text on the stack).
[[gnu::noinline]] void WriteWideGuidText(const TDWGuid& guid, void* buffer)
{
    char text[TDWGuid::TEXT_LENGTH + 1];
    guid.ToCharArray(text, true);
    Utf8WideTranscoder::WidenToUtf16(text, TDWGuid::TEXT_LENGTH + 1, buffer);
}

} // namespace

bool ConversionUtilities::GuidToWholeText(const TDWGuid& guid, void* buffer, int64_t byteLength,
                                          EncodingType encoding, int64_t& length)
{
    const int64_t width = (ENC_UTF8 == encoding)       ? 1
                          : (ENC_UTF16_LE == encoding) ? 2
                                                       : EncodingRegistry::GetCodeUnitWidth(encoding);
    if (Capacity(byteLength) < width * static_cast<int64_t>(TDWGuid::TEXT_LENGTH + 1))
    {
        return false;
    }
    if (1 == width)
    {
        // One-byte units are the text itself: it is written in place.
        if (nullptr != buffer)
        {
            guid.ToCharArray(static_cast<char*>(buffer), true);
        }
        length = static_cast<int64_t>(TDWGuid::TEXT_LENGTH);
        return true;
    }
    if ((ENC_UTF16_LE != encoding) || (nullptr == buffer))
    {
        return false;
    }
    WriteWideGuidText(guid, buffer);
    length = static_cast<int64_t>(2 * TDWGuid::TEXT_LENGTH);
    return true;
}

void ConversionUtilities::GuidToWChar(const TDWGuid& guid, void* buffer, int64_t* length,
                                      EncodingType encoding, IConversionListener& listener)
{
    if (GuidToWholeText(guid, buffer, *length, encoding, *length))
    {
        return;
    }
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    if (Capacity(*length) < width * static_cast<int64_t>(TDWGuid::TEXT_LENGTH + 1))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    char text[TDWGuid::TEXT_LENGTH + 1];
    guid.ToCharArray(text, true);
    WriteWholeText(text, TDWGuid::TEXT_LENGTH, buffer, length, encoding, listener);
}

void ConversionUtilities::CopyBinaryData(const void* bytes, int64_t sourceLength, void* buffer,
                                         int64_t* length, IConversionListener& listener)
{
    // The magnitude of the most negative length does not exist: it counts as 0.
    const int64_t count = (sourceLength >= 0)                                     ? sourceLength
                          : (std::numeric_limits<int64_t>::min() == sourceLength) ? 0
                                                                                  : -sourceLength;
    const int64_t capacity = Capacity(*length);
    *length = count;
    if ((capacity < count) || (sourceLength < 0))
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
    if ((nullptr != buffer) && (0 < count) && (0 < capacity))
    {
        std::memcpy(buffer, bytes, static_cast<size_t>(std::min(capacity, count)));
    }
}

void ConversionUtilities::CopyTerminatedText(const void* text, int64_t byteLength, void* buffer,
                                             int64_t* length, int64_t capacity, int32_t unitWidth,
                                             IConversionListener& listener)
{
    const int64_t textLength = std::max<int64_t>(byteLength, 0);
    *length = textLength;
    if (nullptr == buffer)
    {
        return;
    }
    char* target = static_cast<char*>(buffer);
    capacity = Capacity(capacity);
    if (capacity - unitWidth < textLength)
    {
        CopyCutText(text, target, capacity, unitWidth, listener);
        return;
    }
    if (0 < textLength)
    {
        std::memcpy(target, text, static_cast<size_t>(textLength));
    }
    WriteTerminator(target + textLength, unitWidth);
}

int64_t ConversionUtilities::CopyValueImage(const void* image, int64_t size, int64_t capacity, void* target,
                                            IConversionListener& listener)
{
    if (capacity < size)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return capacity < 0 ? 0 : capacity;
    }
    if (nullptr != target)
    {
        std::memcpy(target, image, static_cast<size_t>(size));
    }
    return size;
}

} // namespace Support
} // namespace Orvel
