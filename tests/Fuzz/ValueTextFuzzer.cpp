// Feeds the text parsers of the value types, and the conversions of
// character parameters that an application binds, text it chooses. The first
// byte picks the parser, the second its parameters (precisions, the target
// SQL type), the rest is the text.
//
// Properties: a parse either succeeds or raises the library's own error;
// every value that parses and is valid formats to a text that parses back to
// the same value (exact numerics, dates, times, timestamps, GUIDs, the
// thirteen interval types, 64-bit integers); a character parameter converts
// to any SQL type or gives a conversion result, never anything else.
#include <sqlext.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/Fuzz/FuzzSupport.h"

using namespace Orvel;
using namespace Orvel::Support;

namespace {

const char* const TARGET = "value-text";

// Compares the raw bytes of the two objects, padding included, so a Record must hold its whole
// value inline, and equal values must have equal padding.
template <typename Record> bool SameBytes(const Record& left, const Record& right)
{
    return 0 == std::memcmp(&left, &right, sizeof(Record));
}

// A text that Parse refuses leaves by exception to the entry function, so only a parsed value gets
// to the round trip. The second parse reads the library's own output, and a refusal there ends the
// input in the same way.
void ExactNumeric(const std::string& text)
{
    TDWExactNumericType value;
    value.Parse(text.data(), text.size(), true);
    std::string formatted;
    value.ToString(formatted, true);
    TDWExactNumericType again;
    again.Parse(formatted.data(), formatted.size(), true);
    Fuzz::Check(2 == TDWExactNumericType::Compare(value, again), TARGET, "exact numeric round trip");
}

void Date(const std::string& text)
{
    TDWDate value;
    value.Parse(text.data(), text.size());
    // Parse can return without raising and still leave an invalid value, which is not required to
    // survive a round trip.
    if (!value.IsValid())
    {
        return;
    }
    const std::string formatted = value.ToString();
    TDWDate again;
    again.Parse(formatted.data(), formatted.size());
    Fuzz::Check(SameBytes(value, again), TARGET, "date round trip");
}

void Time(const std::string& text)
{
    TDWTime value;
    value.Parse(text.data(), text.size());
    if (!value.IsValid())
    {
        return;
    }
    // Nine fractional digits keep the fraction down to nanoseconds; a digit lost here would make
    // the bytes differ after the second parse.
    const std::string formatted = value.ToString(9);
    TDWTime again;
    again.Parse(formatted.data(), formatted.size());
    Fuzz::Check(SameBytes(value, again), TARGET, "time round trip");
}

void Timestamp(const std::string& text)
{
    TDWTimestamp value;
    value.Parse(text.data(), text.size(), true);
    if (!value.IsValid())
    {
        return;
    }
    const std::string formatted = value.ToString(9);
    TDWTimestamp again;
    again.Parse(formatted.data(), formatted.size(), true);
    Fuzz::Check(SameBytes(value, again), TARGET, "timestamp round trip");
}

void Guid(const std::string& text)
{
    TDWGuid value;
    value.Parse(text.data(), text.size(), true);
    const std::string formatted = value.ToString();
    TDWGuid again;
    again.Parse(formatted.data(), formatted.size(), true);
    Fuzz::Check(SameBytes(value, again), TARGET, "GUID round trip");
}

// Intervals with a leading precision only.
template <typename Interval> void WholeInterval(const std::string& text, int64_t leading)
{
    Interval value;
    value.Parse(text.data(), text.size(), leading);
    const std::string formatted = value.ToString();
    Interval again;
    // The leading precision must be the one of the first parse, or the two values could differ for
    // a reason other than the formatting.
    again.Parse(formatted.data(), formatted.size(), leading);
    Fuzz::Check(SameBytes(value, again), TARGET, "interval round trip");
}

// Intervals with seconds: a fractional precision too.
template <typename Interval> void SecondInterval(const std::string& text, int64_t leading, int16_t fraction)
{
    Interval value;
    value.Parse(text.data(), text.size(), leading, fraction);
    // The same fractional precision serves both parses and the formatting, so the text carries as
    // many digits as the first parse was told to keep. It is 0 to 9 here, so the cast cannot
    // change it.
    const std::string formatted = value.ToString(static_cast<uint16_t>(fraction));
    Interval again;
    again.Parse(formatted.data(), formatted.size(), leading, fraction);
    Fuzz::Check(SameBytes(value, again), TARGET, "interval round trip");
}

// The signed round trip comes first: a text that is no 64-bit integer raises there and never gets
// to the unsigned and 32-bit conversions below, whose results are dropped because only their way
// of failing matters.
void Integers(const std::string& text)
{
    const int64_t value = NumberConverter::ParseInt64(text.data(), text.size());
    const std::string formatted = NumberConverter::ConvertInt64ToString(value);
    Fuzz::Check(value == NumberConverter::ParseInt64(formatted.data(), formatted.size()), TARGET,
                "integer round trip");
    // Caught here and not in the entry function, because a negative number that passed as signed
    // may be refused as unsigned, and the 32-bit conversion must still run.
    try
    {
        (void)NumberConverter::ParseUInt64(text.data(), text.size(), true);
    }
    catch (const ErrorException&)
    {}
    (void)NumberConverter::ConvertStringToInt32(text, false);
}

// The SQL types a character parameter may be bound to.
const int16_t SQL_TARGETS[] = {
    SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_BINARY, SQL_VARBINARY, SQL_BIT, SQL_TINYINT, SQL_SMALLINT,
    SQL_INTEGER, SQL_BIGINT, SQL_REAL, SQL_FLOAT, SQL_DOUBLE, SQL_NUMERIC, SQL_DECIMAL, SQL_TYPE_DATE,
    SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP, SQL_GUID, SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, SQL_INTERVAL_DAY,
    SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_YEAR_TO_MONTH,
    SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND,
    SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND};

// Builds a target of the chosen SQL type and a source that describes the text as an application's
// buffer, then converts one into the other. No value is checked: the finding would be a crash, a
// sanitizer report or an exception that is not an ErrorException.
void CharacterParameter(const std::string& text, uint8_t parameters, bool wide)
{
    // Made on the first call and kept for the whole run; the static pointer keeps it reachable, so
    // a leak checker does not report it.
    static SqlConverterFactory* s_factory = new SqlConverterFactory();
    // The table has 32 entries, so the low five bits pick the type and the top three are free to
    // pick the sizes below. For example, 0xAD gives index 13, SQL_NUMERIC, with 5 in the top bits,
    // and its highest bit also makes it unsigned. Another table length would mix the two choices
    // and change what saved inputs test.
    const int16_t sqlType = SQL_TARGETS[parameters % (sizeof(SQL_TARGETS) / sizeof(SQL_TARGETS[0]))];
    const bool isUnsigned = 0 != (parameters & 0x80);
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
    // Runs from 1 to 36 in steps of 5; a top value of 5 gives precision 26 and, below, scale 5.
    // The scale never exceeds the precision.
    const int16_t precision = static_cast<int16_t>((parameters >> 5) * 5 + 1);
    if ((SQL_NUMERIC == sqlType) || (SQL_DECIMAL == sqlType))
    {
        metadata->m_precision = precision;
        metadata->m_scale = static_cast<int16_t>((parameters >> 5) % (precision + 1));
    }
    else if (metadata->m_isInterval || (SQL_TYPE_TIME == sqlType) || (SQL_TYPE_TIMESTAMP == sqlType))
    {
        // Both precisions get the same value, 2 to 9.
        metadata->m_precision = static_cast<int16_t>((parameters >> 5) + 2);
        metadata->m_lengthOrIntervalPrecision = (parameters >> 5) + 2;
    }
    else if (metadata->IsCharacterOrWide() || metadata->m_isBinary)
    {
        // Doubles with each step of the top bits, from 8 up to 1024, so that short targets also
        // meet texts that do not fit.
        metadata->m_lengthOrIntervalPrecision = 8 << (parameters >> 5);
    }
    AutoPtr<SqlData> target = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
    CDataWrapper source(wide ? SQL_C_WCHAR : SQL_C_CHAR);
    // The application's buffer, of exactly the parameter's length.
    std::vector<char> buffer;
    if (wide)
    {
        const std::u16string units = orvel_wstring::FromUtf8(text).ToStdWString();
        // Lengths are in bytes, two for each UTF-16 unit. No terminator is added, so a converter
        // that reads past the stated length leaves the allocation, which an address sanitizer can
        // report.
        buffer.resize(units.size() * 2);
        if (!units.empty())
        {
            std::memcpy(buffer.data(), units.data(), buffer.size());
        }
    }
    else
    {
        buffer.assign(text.begin(), text.end());
    }
    // An empty text is passed as a null pointer with length 0 while HasBuffer stays true, so the
    // converters meet that combination too.
    source.Data = buffer.empty() ? nullptr : buffer.data();
    source.BufferLength = static_cast<int64_t>(buffer.size());
    source.DataOffset = 0;
    source.HasBuffer = true;
    AutoPtr<ICToSqlConverter> converter = s_factory->CreateCToSqlConverter(source, *target, nullptr);
    // No converter for this pair of types is an accepted outcome, not a broken property.
    if (converter.IsNull())
    {
        return;
    }
    // The result is held only so that it is released; success and a reported conversion problem
    // are equally acceptable.
    AutoPtr<ConversionResult> result(converter->ConvertFromC(source, *target));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both selector bytes must be there. An input of exactly two bytes goes on and tests the empty
    // text.
    if (size < 2)
    {
        return 0;
    }
    const uint8_t parser = data[0];
    const uint8_t parameters = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    // The low four bits give a leading precision of 1 to 16, the high four a fraction of 0 to 9.
    // For example, 0xC7 gives leading 8 and fraction 12 % 10 = 2. CharacterParameter splits the
    // same byte in its own way.
    const int64_t leading = 1 + (parameters & 0x0F);
    const int16_t fraction = static_cast<int16_t>((parameters >> 4) % 10);
    // Only the library's own error is an ordinary refusal; another exception escapes to the
    // fuzzer. A broken property cannot be swallowed here, because Fail aborts instead of throwing.
    try
    {
        // Values 16 to 21 fall to the default, so narrow character parameters get six of the 22
        // slots and each other case one. Changing the divisor or the case numbers changes which
        // parser a saved input reaches.
        switch (parser % 22)
        {
        case 0: ExactNumeric(text); break;
        case 1: Date(text); break;
        case 2: Time(text); break;
        case 3: Timestamp(text); break;
        case 4: Guid(text); break;
        case 5: WholeInterval<TDWYearMonthInterval>(text, leading); break;
        case 6: WholeInterval<TDWDayHourInterval>(text, leading); break;
        case 7: WholeInterval<TDWDayMinuteInterval>(text, leading); break;
        case 8: SecondInterval<TDWDaySecondInterval>(text, leading, fraction); break;
        case 9: WholeInterval<TDWHourMinuteInterval>(text, leading); break;
        case 10: SecondInterval<TDWHourSecondInterval>(text, leading, fraction); break;
        case 11: SecondInterval<TDWMinuteSecondInterval>(text, leading, fraction); break;
        case 12: SecondInterval<TDWSecondInterval>(text, leading, fraction); break;
        case 13: WholeInterval<TDWSingleFieldInterval>(text, leading); break;
        case 14: Integers(text); break;
        case 15: CharacterParameter(text, parameters, true); break;
        default: CharacterParameter(text, parameters, false); break;
        }
    }
    catch (const ErrorException&)
    {}
    return 0;
}
