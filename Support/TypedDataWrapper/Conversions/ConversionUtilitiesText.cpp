/*
 * Turns character text into integers, floating values, bits, exact numerics, GUIDs, dates, times
 * and timestamps, and also copies text between encodings and packs a time into bytes. The
 * narrow-text routines work on a TextView over the caller's bytes: they trim blanks, take off an
 * escape or recognise an infinity word where the type allows one, parse, and then store the value,
 * post a result to the listener, or do both. The wide-text routines pass through RunOnNarrowText
 * and call the narrow routine from a callback, so one set of rules serves both. Source text is
 * taken by length and need not be terminated.
 */
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Support/EncodingConverter.h"
#include "Support/EncodingConverterFactory.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

// What a word means is left to the caller: the floating conversion stores it as a value, while the
// integer and bit conversions report it as out of range.
enum class Keyword
{
    None,
    Infinity,
    NegativeInfinity,
    NotANumber
};

// A view of the text being parsed; trimming moves its ends.
struct TextView
{
    // Borrowed from the caller and not terminated, so reads must stay within m_length.
    const char* m_text;
    uint64_t m_length;

    bool IsEmpty() const noexcept { return 0 == m_length; }
    // First and Last read without a check; on an empty view they would reach outside the text, so
    // test IsEmpty first.
    char First() const noexcept { return m_text[0]; }
    char Last() const noexcept { return m_text[m_length - 1]; }

    void SkipLeadingBlanks() noexcept
    {
        while ((0 != m_length) && (' ' == *m_text))
        {
            ++m_text;
            --m_length;
        }
    }

    // Trailing blanks; with nulToo, also NUL bytes (left by fixed-width buffers).
    void DropTrailingBlanks(bool nulToo = false) noexcept
    {
        // With nulToo, blanks and NUL bytes may come mixed in any order: "12", a blank, a NUL and
        // another blank shrink to "12".
        while ((0 != m_length) && ((' ' == Last()) || (nulToo && ('\0' == Last()))))
        {
            --m_length;
        }
    }

    bool StartsWith(const char* prefix) const noexcept
    {
        const size_t n = std::strlen(prefix);
        return (m_length >= n) && (0 == std::memcmp(m_text, prefix, n));
    }

    bool EndsWith(const char* suffix) const noexcept
    {
        const size_t n = std::strlen(suffix);
        // The length test comes first because m_length - n is unsigned and would wrap for a text
        // shorter than the suffix.
        return (m_length >= n) && (0 == std::memcmp(m_text + m_length - n, suffix, n));
    }

    // The text between an escape's opening and its closing "'}"; false when
    // the text is not that escape or is shorter than minimumLength.
    bool Unescape(const char* opening, uint64_t minimumLength) noexcept
    {
        // The view is changed only on success, so callers can try one opening after another on the
        // same text. The minimum length also protects the subtraction below: "{d '}" has 5
        // characters and meets both the opening and the closing test by sharing its quote, yet 4 +
        // 2 would be taken off. Callers that pass 0 must check the length themselves.
        if ((m_length < minimumLength) || !StartsWith(opening) || !EndsWith("'}"))
        {
            return false;
        }
        const size_t n = std::strlen(opening);
        m_text += n;
        // For "{d '2024-01-31'}" n is 4, so 16 - 6 leaves the 10 characters of the date.
        m_length -= n + 2;
        return true;
    }

    // Works on a copy, so the original view keeps its blanks.
    TextView Trimmed() const noexcept
    {
        TextView trimmed = *this;
        trimmed.SkipLeadingBlanks();
        trimmed.DropTrailingBlanks();
        return trimmed;
    }
};

// Plain arithmetic in place of toupper: the locale has no say, and negative char values, which
// toupper does not accept, pass through unchanged.
char AsciiUpper(char c) noexcept
{
    return (('a' <= c) && (c <= 'z')) ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the text is a prefix of word (given in upper case), ignoring ASCII case.
bool IsPrefixOfIgnoringCase(const TextView& text, const char* word) noexcept
{
    // A longer text cannot be a prefix, and the test also keeps word[i] in the loop within the
    // word.
    if (text.m_length > std::strlen(word))
    {
        return false;
    }
    for (uint64_t i = 0; i < text.m_length; ++i)
    {
        if (AsciiUpper(text.m_text[i]) != word[i])
        {
            return false;
        }
    }
    return true;
}

// The infinity words: a prefix of "INFINITY" of at least three characters,
// of "-INFINITY" of at least four, or "NaN"; ASCII case only, whatever the locale.
Keyword MatchKeyword(const TextView& text) noexcept
{
    // The minimum lengths are needed because a shorter text, even an empty one, would also count
    // as a prefix. "inf" and "InFiN" match; "in" and "infinite" do not. Blanks are not skipped
    // here, so a text with blanks left on matches nothing.
    if ((text.m_length >= 3) && IsPrefixOfIgnoringCase(text, "INFINITY"))
    {
        return Keyword::Infinity;
    }
    if ((text.m_length >= 4) && IsPrefixOfIgnoringCase(text, "-INFINITY"))
    {
        return Keyword::NegativeInfinity;
    }
    if ((3 == text.m_length) && IsPrefixOfIgnoringCase(text, "NAN"))
    {
        return Keyword::NotANumber;
    }
    return Keyword::None;
}

// Names the end of the range that was passed. NaN lies on neither side, so callers use
// CONV_INFO_UNSPECIFIED for it instead.
int32_t SignInfo(bool negative) noexcept
{
    return negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

int32_t FractionInfo(bool negative) noexcept
{
    return negative ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
}

// Blank text, or an escape that is not the expected one: an error in casts,
// an unspecified out-of-range value for application buffers.
// Blank text, or a brace that opens no escape, is no date or time value.
void PostBlankDateTime(IConversionListener& listener)
{
    listener.PostResult(ConversionResult::GetInvalidCharValForCast());
}

// Reads date and time fields over 1900-01-01 00:00:00.0 without raising; a
// failed parse leaves a value that is not valid.
TDWTimestamp ParseDateTime(const TextView& text)
{
    TDWTimestamp value;
    // The false keeps the parse from raising, so callers must look at IsValid() before using any
    // field.
    value.Parse(text.m_text, static_cast<size_t>(text.m_length), false);
    return value;
}

// Tells whether cutting the value down to a date would lose something; exact midnight loses
// nothing.
bool HasTimeOfDay(const TDWTimestamp& value) noexcept
{
    return (0 != value.Hour) || (0 != value.Minute) || (0 != value.Second) || (0 != value.Fraction);
}

// Drops the fraction digits that the precision cannot hold: f digits were
// typed after the last "."; the part below 10^(9 - p) nanoseconds goes.
void CutTypedFraction(const TextView& text, bool strict, int16_t fractionalPrecision, uint32_t& fraction,
                 IConversionListener& listener)
{
    // Stays 0 when there is no ".", and then the precision test below returns at once. The scan
    // runs from the end, so the view must already be free of trailing blanks and of an escape's
    // closing, which would be counted as digits.
    uint64_t typed = 0;
    for (uint64_t i = text.m_length; i > 0; --i)
    {
        if ('.' == text.m_text[i - 1])
        {
            typed = text.m_length - i;
            break;
        }
    }
    // Clamped to 0..9, as the fraction is held in nanoseconds and has no tenth digit.
    const int32_t precision =
        (fractionalPrecision < 0) ? 0 : ((fractionalPrecision > 9) ? 9 : fractionalPrecision);
    if (static_cast<uint64_t>(precision) >= typed)
    {
        return;
    }
    // With precision 3 the loop runs six times and unit becomes 1000000, so a fraction of
    // 123456789 splits into 456789 dropped and 123000000 kept. With precision 0 unit is
    // 1000000000, which still fits 32 bits.
    uint32_t unit = 1;
    for (int32_t i = precision; i < 9; ++i)
    {
        unit *= 10;
    }
    const uint32_t dropped = fraction % unit;
    // Surplus digits that are all zero lose nothing and go unreported: ".5000" at precision 1
    // passes silently.
    if (0 == dropped)
    {
        return;
    }
    // Under strict the fraction stays uncut and the loss is posted as an error. Callers get no
    // return value from here and go on to store, so the listener is what tells them apart.
    if (strict)
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return;
    }
    listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NON_NEGATIVE));
    fraction -= dropped;
}

// Maps a type to the getter that narrows to it, which lets one integer template serve all widths.
// The primary template has no body, so a type without a specialisation does not link.
template <typename T> T Narrow(const TDWExactNumericType& number, bool* outOfRange);
template <> int8_t Narrow<int8_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetInt8(o);
}
template <> uint8_t Narrow<uint8_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetUInt8(o);
}
template <> int16_t Narrow<int16_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetInt16(o);
}
template <> uint16_t Narrow<uint16_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetUInt16(o);
}
template <> int32_t Narrow<int32_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetInt32(o);
}
template <> uint32_t Narrow<uint32_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetUInt32(o);
}
template <> int64_t Narrow<int64_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetInt64(o);
}
template <> uint64_t Narrow<uint64_t>(const TDWExactNumericType& n, bool* o)
{
    return n.GetUInt64(o);
}

// Parses trimmed integer text into an exact number; false after posting.
bool ParseIntegerText(const char* text, uint64_t length, TDWExactNumericType& number,
                      IConversionListener& listener)
{
    // Nothing is written to number until the text has passed the blank and word tests, so after an
    // early false it still holds what the caller put there.
    const TextView trimmed = TextView{text, length}.Trimmed();
    if (trimmed.IsEmpty())
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return false;
    }
    // The words are caught before the parse so that they are reported as out of range, with the
    // side they lie on, and not as malformed text.
    switch (MatchKeyword(trimmed))
    {
    case Keyword::Infinity:
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
        return false;
    case Keyword::NegativeInfinity:
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
        return false;
    case Keyword::NotANumber:
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return false;
    case Keyword::None:
        break;
    }
    number.Parse(trimmed.m_text, static_cast<size_t>(trimmed.m_length), false);
    // The parse does not raise; this flag is how it reports failure, and number must not be used
    // while it is set.
    if (0 != number.IsInvalid)
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return false;
    }
    return true;
}

// The shared body of the CharToInt and CharToUInt members. The steps run in a fixed order: parse,
// check the range, store, and then report a lost fraction. For int8_t, "300" is posted as above
// the maximum and "-300" as below the minimum.
template <typename T>
void CharToInteger(const char* text, uint64_t length, bool fractionIsError, T* target,
                   IConversionListener& listener)
{
    TDWExactNumericType number;
    if (!ParseIntegerText(text, length, number, listener))
    {
        return;
    }
    bool outOfRange = false;
    const T value = Narrow<T>(number, &outOfRange);
    // Returning here leaves the target as it was, so a value that does not fit is never stored.
    if (outOfRange)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(SignInfo(number.IsNegative())));
        return;
    }
    if (nullptr != target)
    {
        *target = value;
    }
    // Checked after the store, so the narrowed value is in place whether the lost fraction is
    // posted as an error or as a truncation that carries the sign.
    if (number.HasFraction())
    {
        listener.PostResult(fractionIsError
                                ? ConversionResult::GetStrRightTruncErr()
                                : ConversionResult::GetFractionalTrunc(FractionInfo(number.IsNegative())));
    }
}

// Adds the length output and the narrowing step to CharToInteger. A fraction is not treated as an
// error on this path.
template <typename T>
void WCharToInteger(const void* text, uint64_t byteLength, T* target, int64_t& lengthOut,
                    EncodingType encoding, IConversionListener& listener)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        // Set before the parse, so the size of T is reported even when the text is then refused.
        lengthOut = sizeof(T);
        T scratch = 0;
        CharToInteger<T>(narrow, length, false, (nullptr != target) ? target : &scratch, listener);
    });
}

// Decimal text copied into a terminated scratch (the source need not be
// terminated and may hold old bytes past its length); short texts stay on the stack.
class TerminatedText
{
public:
    explicit TerminatedText(const TextView& text)
    {
        // Strictly less, to leave a byte for the terminator: 127 characters stay inline, 128 go to
        // the heap string.
        if (text.m_length < sizeof(m_inline))
        {
            std::memcpy(m_inline, text.m_text, static_cast<size_t>(text.m_length));
            m_inline[text.m_length] = '\0';
            m_text = m_inline;
        }
        else
        {
            m_heap.assign(text.m_text, static_cast<size_t>(text.m_length));
            m_text = m_heap.c_str();
        }
    }

    const char* Get() const noexcept { return m_text; }

private:
    char m_inline[128];
    std::string m_heap;
    // Points into this very object, at m_inline or at the buffer of m_heap, so an instance is
    // meant to be used in place and not copied.
    const char* m_text;
};

// Writes the value by memcpy since the target is untyped and may be unaligned. No more than
// targetLength bytes are written, and never more than the size of the type.
void StoreFloating(double value, void* target, uint64_t targetLength, bool isDouble)
{
    if (nullptr == target)
    {
        return;
    }
    if (isDouble)
    {
        std::memcpy(target, &value, static_cast<size_t>(std::min<uint64_t>(targetLength, sizeof(value))));
    }
    else
    {
        // Finite values were checked against FLT_MAX by the caller, and infinities and NaN survive
        // the cast.
        const float single = static_cast<float>(value);
        std::memcpy(target, &single, static_cast<size_t>(std::min<uint64_t>(targetLength, sizeof(single))));
    }
}

// The size changes how many rounds the length count in CopyCharData takes, not its result.
constexpr size_t COPY_SCRATCH_SIZE = 1024;

} // namespace

// Accepts a bare date, a date escape or a timestamp escape. Any time of day is not stored, but its
// loss is reported.
void ConversionUtilities::CharToDate(const char* text, uint64_t length, bool strict, int16_t* year,
                                     uint16_t* month, uint16_t* day, IConversionListener& listener)
{
    TextView value = TextView{text, length}.Trimmed();
    if (value.IsEmpty())
    {
        PostBlankDateTime(listener);
        return;
    }
    // Only a brace at the very first character opens an escape.
    if ('{' == text[0])
    {
        // The minimums are the shortest full escapes: "{d '2024-01-31'}" has 16 characters and
        // "{ts '2024-01-31 10:20:30'}" has 26. The second is tried on an unchanged view when the
        // first fails.
        if (!value.Unescape("{d '", 16) && !value.Unescape("{ts '", 26))
        {
            PostBlankDateTime(listener);
            return;
        }
    }
    const TDWTimestamp parsed = ParseDateTime(value);
    // The year must be followed by "-": a time alone takes today's date and is not a date.
    const uint64_t afterYear = ((!value.IsEmpty() && ('-' == value.First())) ? 5 : 4);
    // In "2024-01-31" the "-" stands at index 4; a leading minus sign, as in "-0044-03-15", moves
    // it to index 5. In "10:20:30" index 4 holds a digit, so the text is refused. The length is
    // tested first so that the index stays inside the view.
    if (!parsed.IsValid() || (value.m_length <= afterYear) || ('-' != value.m_text[afterYear]))
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // The null test on year covers all three outputs: a caller that passes year must pass month
    // and day too.
    if (nullptr != year)
    {
        *year = parsed.Year;
        *month = parsed.Month;
        *day = parsed.Day;
    }
    // The date has been stored by now, so "2024-01-31 10:00:00" gives the date together with an
    // overflow error under strict, or a truncation warning otherwise.
    if (HasTimeOfDay(parsed))
    {
        listener.PostResult(strict ? ConversionResult::GetDatetimeFieldOverflow()
                                   : ConversionResult::GetFractionalTrunc(CONV_FRACTION_NON_NEGATIVE));
    }
}

// Accepts a bare time, a time escape or a timestamp, whose date part is then dropped without a
// report.
void ConversionUtilities::CharToTime(const char* text, uint64_t length, bool strict,
                                     int16_t fractionalPrecision, uint16_t* hour, uint16_t* minute,
                                     uint16_t* second, uint32_t* fraction, IConversionListener& listener)
{
    TextView value = TextView{text, length}.Trimmed();
    if (value.IsEmpty())
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // Looks at the first character after trimming, so blanks in front of the brace are allowed
    // here, whereas CharToDate and CharToTimestamp test the untrimmed text.
    if ('{' == value.First())
    {
        // The shortest time escape is "{t '10:20:30'}", 14 characters long.
        if (!value.Unescape("{t '", 14) && !value.Unescape("{ts '", 26))
        {
            listener.PostResult(ConversionResult::GetInvalidCharValForCast());
            return;
        }
    }
    TDWTimestamp parsed = ParseDateTime(value);
    // A date alone parses as midnight; without a ":" it is not a time.
    const bool hasColon = nullptr != std::memchr(value.m_text, ':', static_cast<size_t>(value.m_length));
    // The missing colon counts against the text only together with an hour, minute and second of
    // 0, which is what a lone date leaves behind.
    if (!parsed.IsValid() ||
        (!hasColon && (0 == parsed.Hour) && (0 == parsed.Minute) && (0 == parsed.Second)))
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // Cuts parsed.Fraction in place, so it has to run before the fraction is stored below.
    CutTypedFraction(value, strict, fractionalPrecision, parsed.Fraction, listener);
    // One null test guards hour, minute and second as a group; the fraction has its own, so a
    // caller may leave it out and still take the rest.
    if (nullptr != hour)
    {
        *hour = parsed.Hour;
        *minute = parsed.Minute;
        *second = parsed.Second;
    }
    if (nullptr != fraction)
    {
        *fraction = parsed.Fraction;
    }
}

// Unlike the date and time routines, this one passes 0 as Unescape's minimum and makes the length
// test itself. 26 characters is the length of "{ts '2024-01-31 10:20:30'}", and anything that long
// leaves enough text for the opening and closing to be taken off.
void ConversionUtilities::CharToTimestamp(const char* text, uint64_t length, bool strict,
                                          int16_t fractionalPrecision, TDWTimestamp* target,
                                          IConversionListener& listener)
{
    TextView value = TextView{text, length}.Trimmed();
    if (value.IsEmpty())
    {
        PostBlankDateTime(listener);
        return;
    }
    // A shorter braced text cannot be an escape; the parser refuses it.
    if (('{' == text[0]) && (value.m_length > 25) && !value.Unescape("{ts '", 0))
    {
        PostBlankDateTime(listener);
        return;
    }
    TDWTimestamp parsed = ParseDateTime(value);
    if (!parsed.IsValid())
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // A fraction of 0 has nothing to cut, so the scan for typed digits is skipped.
    if (0 != parsed.Fraction)
    {
        CutTypedFraction(value, strict, fractionalPrecision, parsed.Fraction, listener);
    }
    // Reached even after CutTypedFraction has posted, so a cut or uncut timestamp is stored along
    // with the report.
    if (nullptr != target)
    {
        *target = parsed;
    }
}

// Accepts what the GUID parser takes, or the same inside a "{guid '" escape.
void ConversionUtilities::CharToGuid(const char* text, uint64_t length, CGuidStruct* target,
                                     int64_t& lengthOut, IConversionListener& listener)
{
    // A brace alone does not make an escape, as a GUID may itself be written in braces, 38
    // characters long. From 45 characters on, 7 for the opening, 36 for the GUID and 2 for the
    // closing, a text that starts with a brace must be the escape.
    TextView value = TextView{text, length}.Trimmed();
    // Text that is not a GUID is an invalid value for the cast.
    if (value.IsEmpty() || (('{' == value.First()) && (value.m_length > 44) && !value.Unescape("{guid '", 0)))
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    const TDWGuid guid(value.m_text, static_cast<size_t>(value.m_length), false);
    if (!guid.IsValid)
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
    }
    else if (nullptr != target)
    {
        // Copied member by member because TDWGuid carries more than the GUID's own data, such as
        // IsValid.
        target->Data1 = guid.Data1;
        target->Data2 = guid.Data2;
        target->Data3 = guid.Data3;
        std::memcpy(target->Data4, guid.Data4, sizeof(target->Data4));
    }
    // Set after a GUID that fails to parse as well as after a good one; the early return above
    // leaves lengthOut unchanged.
    lengthOut = sizeof(CGuidStruct);
}

void ConversionUtilities::CharToBit(const char* text, uint64_t length, uint8_t* target,
                                    IConversionListener& listener)
{
    const TextView value = TextView{text, length}.Trimmed();
    // Blank text is no number; the infinities and NaN are numbers beyond a bit.
    if (value.IsEmpty())
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    if (Keyword::None != MatchKeyword(value))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    // A short cut for the two plain bit texts. Other spellings, such as "1.0" or "01", take the
    // full numeric parse below.
    if ((1 == value.m_length) && (('0' == value.First()) || ('1' == value.First())))
    {
        if (nullptr != target)
        {
            *target = static_cast<uint8_t>(value.First() - '0');
        }
        return;
    }
    TDWExactNumericType number;
    number.Parse(value.m_text, static_cast<size_t>(value.m_length), false);
    if (0 != number.IsInvalid)
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // Values other than a plain 0 or 1 are judged there, so this routine has no range or fraction
    // rule of its own.
    ExactNumericToBit(number, target, listener);
}

// Returns true when a number was read; on false the reason has already been posted. digitCount is
// written on success alone.
bool ConversionUtilities::CharToExactNumeric(const char* text, uint64_t length, TDWExactNumericType* out,
                                             int16_t* digitCount, IConversionListener& listener)
{
    TextView value{text, length};
    value.SkipLeadingBlanks();
    // The NUL bytes must go here, since ParseIntegerText trims blanks only and would hand them to
    // the parser.
    value.DropTrailingBlanks(true);
    TDWExactNumericType scratch;
    // The parse needs an object to write to even if the caller wants just the check or the digit
    // count. With out given, it is written directly, so after a failure its content is not to be
    // used.
    TDWExactNumericType& number = (nullptr != out) ? *out : scratch;
    if (!ParseIntegerText(value.m_text, value.m_length, number, listener))
    {
        return false;
    }
    // Counts the digits as typed, leading and trailing zeros included, and stops at an exponent:
    // "-012.50" gives 5 and "1.5e3" gives 2.
    int16_t digits = 0;
    for (uint64_t i = 0; i < value.m_length; ++i)
    {
        const char c = value.m_text[i];
        if (('0' <= c) && (c <= '9'))
        {
            ++digits;
        }
        else if (('+' != c) && ('-' != c) && ('.' != c))
        {
            break;
        }
    }
    if (nullptr != digitCount)
    {
        *digitCount = digits;
    }
    return true;
}

// Reads a number too long for TDWExactNumericType as a digit string and a power of ten. True means
// that the text is a well-formed nonzero number that the ordinary record refuses; false posts
// nothing, so the caller can go on with the ordinary conversion and its reports.
bool ConversionUtilities::CharToLongNumber(const char* text, uint64_t length, TDWLongNumber& number)
{
    // Shorter text has no more digits than a record holds.
    if (length <= static_cast<uint64_t>(TDWExactNumericType::MAX_PARSE_DIGITS))
    {
        return false;
    }
    const TextView value = TextView{text, length}.Trimmed();
    const char* const end = value.m_text + value.m_length;
    const char* cursor = value.m_text;
    // Cleared before the text is checked, so a call that gets this far changes number even if it
    // returns false.
    number = TDWLongNumber();
    if ((cursor != end) && (('-' == *cursor) || ('+' == *cursor)))
    {
        // The increment steps over either sign, while the comparison looks at the character before
        // it.
        number.m_isNegative = ('-' == *cursor++);
    }
    bool isPoint = false;
    bool isAnyDigit = false;
    int64_t fractionDigits = 0;
    for (; cursor != end; ++cursor)
    {
        // One point is allowed. A second one fails the digit test below, ends the loop and leaves
        // cursor short of the end, which refuses the text.
        if (('.' == *cursor) && !isPoint)
        {
            isPoint = true;
            continue;
        }
        if ((*cursor < '0') || (*cursor > '9'))
        {
            break;
        }
        isAnyDigit = true;
        fractionDigits += isPoint ? 1 : 0;
        // Leading zeros are not kept, but those after the point have already been counted as
        // fraction digits. That keeps the scale right: "0.0012" becomes the digits "12" with 4
        // fraction digits, hence 12 times 10^-4.
        if (!number.m_digits.empty() || ('0' != *cursor))
        {
            number.m_digits += *cursor;
        }
    }
    int64_t exponent = 0;
    if ((cursor != end) && (('e' == *cursor) || ('E' == *cursor)))
    {
        ++cursor;
        const bool isNegative = (cursor != end) && ('-' == *cursor);
        cursor += ((cursor != end) && (('-' == *cursor) || ('+' == *cursor))) ? 1 : 0;
        const char* const digits = cursor;
        for (; (cursor != end) && (*cursor >= '0') && (*cursor <= '9'); ++cursor)
        {
            // Capped at each step, not at the end, so even an endless row of exponent digits
            // cannot overflow the 64-bit value.
            exponent = std::min<int64_t>(exponent * 10 + (*cursor - '0'), INT32_MAX);
        }
        // An "e" must be followed by at least one digit; "1e" and "1e+" are no numbers.
        isAnyDigit = isAnyDigit && (cursor != digits);
        exponent = isNegative ? -exponent : exponent;
    }
    // The digits stay empty for a zero, however long it is written, so zero is left to the
    // ordinary record as well.
    if (!isAnyDigit || (cursor != end) || number.m_digits.empty())
    {
        return false;
    }
    // Each digit after the point lowers the power of ten by one: "12.5e3" has the digits "125" and
    // the exponent 3 - 1 = 2, which is 12500.
    number.m_exponent = exponent - fractionDigits;
    TDWExactNumericType record;
    // A long text may still fit the record. This last parse returns false for such text, so the
    // long form is used just where the record cannot take the value.
    record.Parse(value.m_text, static_cast<size_t>(value.m_length), false);
    return 0 != record.IsInvalid;
}

// The length is set before the text is read and holds even if the text is refused. Parsing is left
// to CharToExactNumeric, so trailing NUL bytes are tolerated here too.
void ConversionUtilities::CharToCNumeric(const char* text, uint64_t length, int16_t digitCount,
                                         CNumericStruct* target, int64_t& lengthOut, int16_t precision,
                                         int16_t scale, IConversionListener& listener)
{
    lengthOut = sizeof(CNumericStruct);
    TDWExactNumericType number;
    // On false the error has been posted already. The typed digit count is not asked for, because
    // the parsed number's own precision is used below.
    if (!CharToExactNumeric(text, length, &number, nullptr, listener))
    {
        return;
    }
    // The declared precision, or the value's own digits when it shows more.
    ExactNumericToCNumeric(number, std::max<int32_t>(digitCount, number.GetPrecision()), target, precision, scale,
                           listener);
}

// Infinity words and NaN are values here, not errors. A number too large for the type is reported
// and not stored, and one too small for a normal value becomes 0 without a report.
void ConversionUtilities::CharToDouble(const char* text, uint64_t length, void* target, uint64_t targetLength,
                                       IConversionListener& listener, bool isDouble)
{
    TextView value{text, length};
    value.SkipLeadingBlanks();
    if (value.IsEmpty())
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // The words are matched with the trailing blanks still on.
    switch (MatchKeyword(value))
    {
    case Keyword::Infinity:
        StoreFloating(std::numeric_limits<double>::infinity(), target, targetLength, isDouble);
        return;
    case Keyword::NegativeInfinity:
        StoreFloating(-std::numeric_limits<double>::infinity(), target, targetLength, isDouble);
        return;
    case Keyword::NotANumber:
        StoreFloating(std::numeric_limits<double>::quiet_NaN(), target, targetLength, isDouble);
        return;
    case Keyword::None:
        break;
    }
    // Must happen before the number is parsed, because the check on the end pointer requires the
    // parser to consume the view to its last character.
    value.DropTrailingBlanks();
    // The view cannot be empty: the leading blanks were skipped up to a character that is not a
    // blank, and that character is still there.
    const char first = value.First();
    // The parser would also skip tabs and line ends; only spaces are blanks here.
    if (!((('0' <= first) && (first <= '9')) || ('+' == first) || ('-' == first) || ('.' == first)))
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    const TerminatedText terminated(value);
    const char* end = nullptr;
    double number = NumberConverter::ParseDouble(terminated.Get(), &end);
    // An end at the start means that nothing was read; an end before the view's length means stray
    // characters. "1.5x" stops after 3 of 4 characters and is refused, as is text with a NUL byte
    // inside.
    if ((end == terminated.Get()) || (end != terminated.Get() + value.m_length))
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // Taken from the text, so the side of an overflow does not depend on what the parser returned.
    const bool negative = '-' == first;
    const double magnitude = std::fabs(number);
    if (isDouble)
    {
        // An infinite result of the numeric parse is an overflow and is reported, unlike the
        // infinity words stored above.
        if (std::isinf(number))
        {
            listener.PostResult(ConversionResult::GetNumericValOutOfRange(SignInfo(negative)));
            return;
        }
        // DBL_MIN is the smallest normal double, so a value such as 1e-310 is stored as 0.
        if (magnitude < DBL_MIN)
        {
            number = 0.0;
        }
    }
    else
    {
        // FLT_MAX itself is a float value; only what lies beyond it is out of range.
        if (magnitude > static_cast<double>(FLT_MAX))
        {
            listener.PostResult(ConversionResult::GetNumericValOutOfRange(SignInfo(negative)));
            return;
        }
        // Checked on the double, before it is narrowed: 1e-40 lies below the smallest normal float
        // and is stored as 0.
        if (magnitude < static_cast<double>(FLT_MIN))
        {
            number = 0.0;
        }
    }
    StoreFloating(number, target, targetLength, isDouble);
}

// Converts as much text as the target holds and, if totalLength is asked for, goes on to measure
// the full converted length. A null target makes the call a pure length query, with bytesWritten 0
// and no truncation report.
void ConversionUtilities::CopyCharData(const void* source, int64_t sourceLength, EncodingType sourceEncoding,
                                       void* target, int64_t targetLength, EncodingType targetEncoding,
                                       uint64_t* bytesWritten, uint64_t* totalLength,
                                       AutoPtr<EncodingConverter>& cachedConverter, IConversionListener& listener)
{
    // A cached converter is reused if both encodings match. What the last call left pending is
    // cleared first, or it would leak into this text.
    if (!cachedConverter.IsNull() && cachedConverter->HasEncodings(sourceEncoding, targetEncoding))
    {
        cachedConverter->ClearPending();
    }
    else
    {
        // The platform's factory is preferred, with a local default when there is no platform or
        // it has none. The local factory ends with this block while the converter stays cached for
        // later calls.
        const Platform* platform = Platform::GetInstance();
        const EncodingConverterFactory defaultFactory;
        const EncodingConverterFactory* factory =
            ((nullptr != platform) && (nullptr != platform->GetTranscoderFactory()))
                ? platform->GetTranscoderFactory()
                : &defaultFactory;
        cachedConverter = factory->Create(sourceEncoding, targetEncoding, true);
    }
    EncodingConverter& converter = *cachedConverter;
    // A negative source length counts as no text.
    converter.SetSource(source, (sourceLength < 0) ? 0 : sourceLength);

    uint64_t written = 0;
    if (nullptr != target)
    {
        // A negative length is no room at all, never a capacity.
        converter.SetTarget(target, (targetLength < 0) ? 0 : targetLength);
        const int32_t converted = converter.Convert(true);
        // A negative result from the converter counts as nothing written.
        written = (converted < 0) ? 0 : static_cast<uint64_t>(converted);
        // Input left over means that the target was too small. The check must come before the
        // measuring loop below, which uses that input up.
        if (converter.HasMoreInput())
        {
            listener.PostResult(ConversionResult::GetStrRightTrunc());
        }
    }
    if (nullptr != bytesWritten)
    {
        *bytesWritten = written;
    }
    // Without a request for the total, the leftover input is not converted at all.
    if (nullptr == totalLength)
    {
        return;
    }
    // What did not fit is converted into a scratch, round after round; the
    // total adds what each round really wrote.
    uint64_t total = written;
    char scratch[COPY_SCRATCH_SIZE];
    // With a null target nothing has been converted yet, so one round is forced; otherwise the
    // loop runs just for what did not fit.
    bool firstRound = nullptr == target;
    while (firstRound || converter.HasMoreInput())
    {
        firstRound = false;
        converter.SetTarget(scratch, sizeof(scratch));
        const int32_t converted = converter.Convert(true);
        // Input that the converter cannot move past would keep HasMoreInput() true, so a round
        // without progress has to end the loop.
        if (converted <= 0)
        {
            break;
        }
        total += static_cast<uint64_t>(converted);
    }
    *totalLength = total;
}

// Packs a time into 10 bytes in the machine's byte order: hour, minute and second take two bytes
// each at 0, 2 and 4, and the fraction takes four at 6.
void ConversionUtilities::TimeToCBinary(int64_t targetLength, const TDWTime& value, void* target,
                                        int64_t& lengthOut, IConversionListener& listener)
{
    // Too little room writes nothing, and lengthOut then returns the given length, not the 10
    // bytes needed.
    if (targetLength < 10)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        lengthOut = targetLength;
        return;
    }
    if (nullptr != target)
    {
        // The members are copied one by one because the packed form has no padding; the fraction
        // at byte 6 is not aligned for a 32-bit store.
        char* bytes = static_cast<char*>(target);
        std::memcpy(bytes, &value.Hour, 2);
        std::memcpy(bytes + 2, &value.Minute, 2);
        std::memcpy(bytes + 4, &value.Second, 2);
        std::memcpy(bytes + 6, &value.Fraction, 4);
    }
    lengthOut = 10;
}

// Runs the date parse without strict, so a time of day in the text is a truncation warning and the
// date is still delivered.
void ConversionUtilities::WCharToDate(const void* text, uint64_t byteLength, EncodingType encoding,
                                      int16_t* year, uint16_t* month, uint16_t* day, int64_t& lengthOut,
                                      IConversionListener& listener)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        lengthOut = sizeof(CDateStruct);
        CharToDate(narrow, length, false, year, month, day, listener);
    });
}

// The fractional precision is fixed at 0, so "10:20:30.5" gives a fraction of 0 and a truncation
// warning.
void ConversionUtilities::WCharToTime(const void* text, uint64_t byteLength, EncodingType encoding,
                                      uint16_t* hour, uint16_t* minute, uint16_t* second, uint32_t* fraction,
                                      int64_t& lengthOut, IConversionListener& listener)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        lengthOut = sizeof(CTimeStruct);
        CharToTime(narrow, length, false, 0, hour, minute, second, fraction, listener);
    });
}

// Here the caller's fractional precision applies; digits beyond it are cut with a warning, as
// strict is off.
void ConversionUtilities::WCharToTimestamp(const void* text, uint64_t byteLength, EncodingType encoding,
                                           int16_t fractionalPrecision, TDWTimestamp* target,
                                           int64_t& lengthOut, IConversionListener& listener)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        lengthOut = sizeof(TDWTimestamp);
        CharToTimestamp(narrow, length, false, fractionalPrecision, target, listener);
    });
}

// lengthOut is left to CharToGuid, so it stays unset by this call for blank text or a wrong
// escape.
void ConversionUtilities::WCharToGuid(const void* text, uint64_t byteLength, EncodingType encoding,
                                      CGuidStruct* target, int64_t& lengthOut, IConversionListener& listener)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        CharToGuid(narrow, length, target, lengthOut, listener);
    });
}

void ConversionUtilities::WCharToBit(const void* text, uint64_t byteLength, EncodingType encoding,
                                     uint8_t* target, IConversionListener& listener)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        CharToBit(narrow, length, target, listener);
    });
}

void ConversionUtilities::WCharToCNumeric(const void* text, uint64_t byteLength, EncodingType encoding,
                                          int16_t digitCount, CNumericStruct* target, int64_t& lengthOut,
                                          int16_t precision, int16_t scale, IConversionListener& listener)
{
    // Set outside the callback, so the length is in place before the text is narrowed;
    // CharToCNumeric sets the same value again.
    lengthOut = sizeof(CNumericStruct);
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        CharToCNumeric(narrow, length, digitCount, target, lengthOut, precision, scale, listener);
    });
}

// Reports no length of its own; targetLength serves as the upper limit on the bytes stored.
void ConversionUtilities::WCharToDouble(const void* text, uint64_t byteLength, EncodingType encoding,
                                        void* target, uint64_t targetLength, IConversionListener& listener,
                                        bool isDouble)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        CharToDouble(narrow, length, target, targetLength, listener, isDouble);
    });
}

// ---- Text to integers ------------------------------------------------------

void ConversionUtilities::CharToInt8(const char* text, uint64_t length, bool fractionIsError, int8_t* target,
                                     IConversionListener& listener)
{
    // The template type is deduced from the target pointer, so the pointer's type is what selects
    // the range that is checked.
    CharToInteger(text, length, fractionIsError, target, listener);
}

void ConversionUtilities::CharToUInt8(const char* text, uint64_t length, bool fractionIsError,
                                      uint8_t* target, IConversionListener& listener)
{
    CharToInteger(text, length, fractionIsError, target, listener);
}

void ConversionUtilities::CharToInt16(const char* text, uint64_t length, bool fractionIsError,
                                      int16_t* target, IConversionListener& listener)
{
    CharToInteger(text, length, fractionIsError, target, listener);
}

void ConversionUtilities::CharToUInt16(const char* text, uint64_t length, bool fractionIsError,
                                       uint16_t* target, IConversionListener& listener)
{
    CharToInteger(text, length, fractionIsError, target, listener);
}

void ConversionUtilities::CharToInt32(const char* text, uint64_t length, bool fractionIsError,
                                      int32_t* target, IConversionListener& listener)
{
    CharToInteger(text, length, fractionIsError, target, listener);
}

void ConversionUtilities::CharToUInt32(const char* text, uint64_t length, bool fractionIsError,
                                       uint32_t* target, IConversionListener& listener)
{
    CharToInteger(text, length, fractionIsError, target, listener);
}

// Also serves the SQL interval conversion, which uses the out-of-range result for infinity and NaN
// words to recognise them. A change to how words are reported here changes that conversion too.
void ConversionUtilities::CharToInt64(const char* text, uint64_t length, bool fractionIsError,
                                      int64_t* target, IConversionListener& listener)
{
    CharToInteger(text, length, fractionIsError, target, listener);
}

void ConversionUtilities::CharToUInt64(const char* text, uint64_t length, bool fractionIsError,
                                       uint64_t* target, IConversionListener& listener)
{
    // The text reaches the unsigned getter through the exact number and never passes a signed
    // 64-bit value, which could not hold the upper half of the range.
    CharToInteger(text, length, fractionIsError, target, listener);
}

void ConversionUtilities::WCharToInt8(const void* text, uint64_t byteLength, int8_t* target,
                                      int64_t& lengthOut, EncodingType encoding,
                                      IConversionListener& listener)
{
    // As in the narrow form, the target type selects the width. There is no fractionIsError
    // parameter, because the wide path reports a lost fraction as a truncation in each width.
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

void ConversionUtilities::WCharToUInt8(const void* text, uint64_t byteLength, uint8_t* target,
                                       int64_t& lengthOut, EncodingType encoding,
                                       IConversionListener& listener)
{
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

void ConversionUtilities::WCharToInt16(const void* text, uint64_t byteLength, int16_t* target,
                                       int64_t& lengthOut, EncodingType encoding,
                                       IConversionListener& listener)
{
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

void ConversionUtilities::WCharToUInt16(const void* text, uint64_t byteLength, uint16_t* target,
                                        int64_t& lengthOut, EncodingType encoding,
                                        IConversionListener& listener)
{
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

void ConversionUtilities::WCharToInt32(const void* text, uint64_t byteLength, int32_t* target,
                                       int64_t& lengthOut, EncodingType encoding,
                                       IConversionListener& listener)
{
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

void ConversionUtilities::WCharToUInt32(const void* text, uint64_t byteLength, uint32_t* target,
                                        int64_t& lengthOut, EncodingType encoding,
                                        IConversionListener& listener)
{
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

void ConversionUtilities::WCharToInt64(const void* text, uint64_t byteLength, int64_t* target,
                                       int64_t& lengthOut, EncodingType encoding,
                                       IConversionListener& listener)
{
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

void ConversionUtilities::WCharToUInt64(const void* text, uint64_t byteLength, uint64_t* target,
                                        int64_t& lengthOut, EncodingType encoding,
                                        IConversionListener& listener)
{
    // A null target is allowed: the text is still parsed and checked, and lengthOut still set to
    // 8, with the value going to a scratch.
    WCharToInteger(text, byteLength, target, lengthOut, encoding, listener);
}

} // namespace Support
} // namespace Orvel
