#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

#include <algorithm>
#include <cstring>

#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

constexpr uint16_t FRACTION_DIGITS = 9;
constexpr uint32_t POWERS_OF_TEN[FRACTION_DIGITS + 1] = {1,      10,      100,      1000,      10000,
                                                         100000, 1000000, 10000000, 100000000, 1000000000};

// Whether every field fits its place in the text: four year digits, two for
// each other field, nine for the fraction. The writers would refuse anything
// wider by raising.
bool FitsTextPlaces(const TDWTimestamp& timestamp) noexcept
{
    const int32_t year = timestamp.Year;
    return (-9999 <= year) && (year <= 9999) && (timestamp.Month <= 99) && (timestamp.Day <= 99) &&
           (timestamp.Hour <= 99) && (timestamp.Minute <= 99) && (timestamp.Second <= 99) &&
           (timestamp.Fraction <= 999999999);
}

// Characters up to the seconds: a "-" more for a negative year.
int64_t WholeTextLength(const TDWTimestamp& timestamp) noexcept
{
    return (timestamp.Year < 0) ? 20 : 19;
}

// How a timestamp text is laid into a character target.
struct TimestampTextLayout
{
    EncodingType Encoding; // of the code units written
    int64_t Width;         // bytes per code unit
    int64_t Digits;        // fraction digits the full text shows
    int64_t Length;        // characters of the full text
};

TimestampTextLayout LayOut(const TDWTimestamp& timestamp, int64_t digits, const SqlData& target, bool wide)
{
    TimestampTextLayout layout;
    layout.Encoding = wide ? target.GetMetadata()->m_encoding : ENC_UTF8;
    layout.Width = EncodingRegistry::GetCodeUnitWidth(layout.Encoding);
    layout.Digits = digits;
    layout.Length = WholeTextLength(timestamp) + ((0 < digits) ? digits + 1 : 0);
    return layout;
}

// Asks for the text and its terminator; returns the characters the target
// falls short of them (0 when it holds them all).
int64_t AskForRoom(SqlData& target, const TimestampTextLayout& layout)
{
    target.SetLength(static_cast<uint32_t>((layout.Length + 1) * layout.Width));
    const int64_t held = static_cast<int64_t>(target.GetLength()) / layout.Width;
    return std::max<int64_t>(layout.Length + 1 - held, 0);
}

// Writes the text with digits fraction digits (no point when there are none)
// and a terminator unit; returns its length in characters, terminator left out.
int64_t WriteText(const TDWTimestamp& timestamp, int64_t digits, SqlData& target,
                  const TimestampTextLayout& layout)
{
    // The fields are checked and the room is there: the writers post nothing
    // that matters here.
    ConversionResultCollector ignored;
    int64_t length = static_cast<int64_t>(target.GetLength());
    if (1 == layout.Width && ENC_UTF8 == layout.Encoding)
    {
        ConversionUtilities::TimestampToChar(timestamp, static_cast<int16_t>(digits),
                                             static_cast<char*>(target.GetBuffer()), &length, ignored);
        return length;
    }
    ConversionUtilities::TimestampToWChar(timestamp, static_cast<int16_t>(digits), target.GetBuffer(),
                                          &length, layout.Encoding, ignored);
    return length / layout.Width;
}

bool DropsNonZeroDigits(uint32_t fraction, int64_t keptDigits) noexcept
{
    return 0 != fraction % POWERS_OF_TEN[FRACTION_DIGITS - keptDigits];
}

void TimestampToSqlText(const TDWTimestamp& timestamp, int16_t precision, SqlData& target, bool wide,
                        IConversionListener& listener)
{
    if (!FitsTextPlaces(timestamp))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return;
    }
    const int64_t p = std::clamp<int64_t>(precision, 0, FRACTION_DIGITS);
    const bool showFraction =
        (0 < p) && ((0 != timestamp.Fraction) || ConversionTextSettings::ShowTimestampFraction());
    const TimestampTextLayout layout = LayOut(timestamp, showFraction ? p : 0, target, wide);
    target.SetTag(layout.Length * layout.Width);
    const int64_t shortfall = AskForRoom(target, layout);
    if (shortfall > layout.Digits)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    const int64_t digits = layout.Digits - shortfall;
    if (DropsNonZeroDigits(timestamp.Fraction, digits))
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_INFO_UNSPECIFIED));
    }
    const int64_t written = WriteText(timestamp, digits, target, layout);
    // The terminator stays out of the length.
    target.SetLength(static_cast<uint32_t>(written * layout.Width));
}

void CTimestampToSqlText(const TDWTimestamp& timestamp, int64_t digitsToGive, SqlData& target, bool wide,
                         IConversionListener& listener)
{
    if (!timestamp.IsValid())
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return;
    }
    const bool showFraction = (0 != timestamp.Fraction) || ConversionTextSettings::ShowTimestampFraction();
    const TimestampTextLayout layout = LayOut(timestamp, showFraction ? FRACTION_DIGITS : 0, target, wide);
    target.SetTag(layout.Length * layout.Width);
    const int64_t shortfall = AskForRoom(target, layout);
    if ((0 < shortfall) && ((shortfall > layout.Digits) || (shortfall > digitsToGive)))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    const int64_t digits = layout.Digits - shortfall;
    if (DropsNonZeroDigits(timestamp.Fraction, digits))
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
    const int64_t written = WriteText(timestamp, digits, target, layout);
    // Parameter text keeps its terminator counted.
    target.SetLength(static_cast<uint32_t>((written + 1) * layout.Width));
}

} // namespace

void ConversionUtilities::StoreRecord(SqlData& target, const void* record, uint32_t size)
{
    std::memcpy(target.GetBuffer(), record, size);
    target.SetTag(size);
}

void ConversionUtilities::StoreBinaryImage(SqlData& target, const void* image, uint32_t size)
{
    target.SetTag(size);
    target.SetLength(size);
    const uint32_t room = std::min(size, target.GetLength());
    if (0 < room)
    {
        std::memcpy(target.GetBuffer(), image, room);
    }
}

void ConversionUtilities::TimestampToSqlChar(const TDWTimestamp& timestamp, int16_t precision,
                                             SqlData& target, IConversionListener& listener)
{
    TimestampToSqlText(timestamp, precision, target, false, listener);
}

void ConversionUtilities::TimestampToSqlWChar(const TDWTimestamp& timestamp, int16_t precision,
                                              SqlData& target, IConversionListener& listener)
{
    TimestampToSqlText(timestamp, precision, target, true, listener);
}

void ConversionUtilities::CTimestampToSqlChar(const TDWTimestamp& timestamp, int16_t cPrecision,
                                              SqlData& target, IConversionListener& listener)
{
    CTimestampToSqlText(timestamp, cPrecision, target, false, listener);
}

void ConversionUtilities::CTimestampToSqlWChar(const TDWTimestamp& timestamp, SqlData& target,
                                               IConversionListener& listener)
{
    CTimestampToSqlText(timestamp, FRACTION_DIGITS, target, true, listener);
}

} // namespace Support
} // namespace Orvel
