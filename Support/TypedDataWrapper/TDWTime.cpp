/*
 * Converts an SQL TIME value to and from text, leaving the character work to DateTimeText and
 * turning its result codes into exceptions. Reading the text and checking ranges are separate
 * steps: the text constructor does both, while Set and Parse stop after reading, so a caller of
 * those two has to ask IsValid itself.
 */
#include "Support/TypedDataWrapper/TDWTime.h"

#include <cstddef>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/DateTimeText.h"

namespace Orvel {
namespace Support {

// Four 16-bit fields fill bytes 0 to 7, so Fraction follows without hidden padding, whose bytes
// would be undefined.
static_assert(offsetof(TDWTime, Fraction) == 8, "TDWTime layout: fraction after two filler bytes");

TDWTime::TDWTime(const orvel_wstring& text) : TDWTime()
{
    const std::string narrow = text.ToAsciiString();
    Parse(narrow.data(), narrow.size());
    if (!IsValid())
    {
        throw SupportException(SupportError::InvalidTimeValue, {text});
    }
}

void TDWTime::Set(const orvel_wstring& text)
{
    const std::string utf8 = text.ToUtf8String();
    Parse(utf8.data(), utf8.size());
}

void TDWTime::Parse(const char* text, size_t length)
{
    if (nullptr == text)
    {
        throw SupportException(SupportError::InvalidTimeFormat, {orvel_wstring()});
    }
    switch (DateTimeText::ParseTime(text, length, Hour, Minute, Second, Fraction))
    {
    case DateTimeText::TimeParseResult::Ok:
        return;
    case DateTimeText::TimeParseResult::BadFormat:
        throw SupportException(SupportError::InvalidTimeFormat, {DateTimeText::ToParameter(text, length)});
    case DateTimeText::TimeParseResult::BadValue:
        // Leaves the switch for the throw below.
        break;
    }
    throw SupportException(SupportError::InvalidTimeValue, {DateTimeText::ToParameter(text, length)});
}

std::string TDWTime::ToString(uint16_t precision) const
{
    char buffer[DateTimeText::MAX_TEXT_SIZE];
    char* end = DateTimeText::WriteTime(buffer, Hour, Minute, Second, Fraction, precision, true);
    return std::string(buffer, end);
}

bool TDWTime::IsValid() const noexcept
{
    // The fields are unsigned, so upper bounds are enough: 23:59:61 passes, 24:00:00 does not.
    return (Hour <= 23) && (Minute <= 59) && (Second <= 61) && (Fraction <= 999999999);
}

} // namespace Support
} // namespace Orvel
