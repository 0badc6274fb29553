// Every cell of the block converters' table held against the row converter
// of the same pair: a corpus of values per SQL type, run through the block
// converter (both layouts, column- and row-wise binding, no target) and
// through the row converter on the same value and buffer length. Element
// bytes, length slots and the result a row path would report agree, apart
// from the differences the block path makes on purpose (listed in
// ExpectedDifference).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::Support;

namespace {

// Target buffers are filled with this byte before a conversion, so a byte that still holds it
// counts as untouched.
constexpr unsigned char FILL = 0x5A;
// FILL repeated over eight bytes, for the length slots.
constexpr int64_t FILL_SLOT = 0x5A5A5A5A5A5A5A5A;
// Bytes compared past an element: a write beyond the capacity shows there.
constexpr int64_t GUARD = 48;

// Copies the object's memory as it stands, in the host's byte order and with any padding. That is
// the form in which the converters receive a fixed-length value.
template <typename T> std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Code units in the host's byte order. On a little-endian host that is the ENC_UTF16_LE which the
// wide source types declare.
std::string Utf16(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// An interval record: its 32-bit fields, most significant first, then the
// sign byte and three zero bytes.
std::string Interval(std::initializer_list<uint32_t> fields, bool isNegative)
{
    // Interval({1, 11}, true) gives 4 + 4 + 1 + 3 = 12 bytes. RescaleExpectedFraction counts back
    // from the end of this layout to find the fraction and the sign.
    std::string record;
    for (uint32_t field : fields)
    {
        record += Bytes(field);
    }
    record += std::string(1, isNegative ? '\1' : '\0');
    record += std::string(3, '\0');
    return record;
}

// The texts every character row converts: numbers of each kind, words,
// dates, times, timestamps, intervals, a GUID, blanks, bad and long text.
const std::vector<std::string>& Texts()
{
    // Failure messages name a value by its index in this list, so texts added at the end leave the
    // known indexes alone. 1e400 exceeds the range of a double, 2020-02-30 is not a calendar day,
    // and the last two bytes of caf\xc3\xa9 are one character in UTF-8 but two in Latin-1.
    static const std::vector<std::string> texts = {
        "",
        "   ",
        "  42  ",
        "-1.5",
        "0.5",
        "1",
        "300",
        "1e400",
        "-1e400",
        "inf",
        "-INFINITY",
        "NaN",
        "abc",
        "2020-02-29",
        "{d '2020-02-30'}",
        "2020-02-29 10:00:00.123456789",
        "12:34:56.5",
        "5",
        "-123",
        "1 12:30:45.5",
        "-1 12",
        "12:30",
        "2-11",
        "01234567-89ab-cdef-0123-456789abcdef",
        "caf\xc3\xa9",
        std::string(90, 'x'),
    };
    return texts;
}

std::vector<std::string> WideTexts()
{
    std::vector<std::string> texts;
    for (const std::string& text : Texts())
    {
        // Widens byte by byte without decoding UTF-8, so the two bytes of the accented letter
        // become two separate code units. Real non-ASCII text is added after the loop.
        std::u16string wide(text.begin(), text.end());
        texts.push_back(Utf16(wide));
    }
    texts.push_back(Utf16(u"\u4e2d\u6587"));
    texts.push_back(Utf16(u"\xff11\xff12"));  // full-width digits
    texts.push_back(Utf16(u"a\U0001F600b")); // a surrogate pair
    return texts;
}

std::vector<std::string> Numerics()
{
    std::vector<std::string> values;
    // 38 nines fill the largest precision that is tried for a C NUMERIC. 12345678901234567890 lies
    // above the signed 64-bit maximum but below the unsigned one, so the two BIGINT targets differ
    // on it.
    for (const char16_t* text : {u"0", u"-12345.678", u"99999999999999999999999999999999999999", u"0.000001",
                                 u"123", u"-0.5", u"1e-30", u"12345678901234567890"})
    {
        values.push_back(Bytes(TDWExactNumericType(orvel_wstring(text))));
    }
    return values;
}

template <typename T> std::vector<std::string> Limits(std::initializer_list<T> extra)
{
    // For an unsigned type the minimum is 0, so that value appears twice in the corpus.
    std::vector<std::string> values = {Bytes(std::numeric_limits<T>::min()), Bytes(std::numeric_limits<T>::max()),
                                       Bytes(T(0)), Bytes(T(1))};
    for (T value : extra)
    {
        values.push_back(Bytes(value));
    }
    return values;
}

template <typename T> std::vector<std::string> Floating()
{
    // 1e-40 is below the smallest normal float and becomes a subnormal there, while a double holds
    // it normally. 12345678901 needs more than 32 bits, and NaN and the infinities have no integer
    // form.
    const T values[] = {T(0),
                        T(-1.5),
                        T(123456.7),
                        T(1e-40),
                        T(-0.000123),
                        T(99.5),
                        T(12345678901.0),
                        std::numeric_limits<T>::max(),
                        std::numeric_limits<T>::lowest(),
                        std::numeric_limits<T>::quiet_NaN(),
                        std::numeric_limits<T>::infinity(),
                        -std::numeric_limits<T>::infinity()};
    std::vector<std::string> out;
    for (T value : values)
    {
        out.push_back(Bytes(value));
    }
    return out;
}

std::vector<std::string> Dates()
{
    std::vector<std::string> out;
    // The last two entries are not calendar days: 2023 is no leap year, and month 13 does not
    // exist. They show that both paths treat bad records alike.
    const int16_t fields[][3] = {{2024, 2, 29}, {1, 1, 1}, {9999, 12, 31}, {-44, 3, 15}, {2023, 2, 29}, {0, 13, 1}};
    for (const auto& f : fields)
    {
        TDWDate date;
        date.Year = f[0];
        date.Month = static_cast<uint16_t>(f[1]);
        date.Day = static_cast<uint16_t>(f[2]);
        out.push_back(Bytes(date));
    }
    return out;
}

std::vector<std::string> Times()
{
    std::vector<std::string> out;
    // The last entry has hour 25, outside the day. The fractions use up to nine digits, and the
    // source types run this list with precision 0 as well as 9.
    const uint32_t fields[][4] = {{0, 0, 0, 0}, {23, 59, 58, 123456789}, {12, 30, 0, 500000000}, {25, 0, 0, 0}};
    for (const auto& f : fields)
    {
        TDWTime time;
        time.Hour = static_cast<uint16_t>(f[0]);
        time.Minute = static_cast<uint16_t>(f[1]);
        time.Second = static_cast<uint16_t>(f[2]);
        time.Fraction = f[3];
        out.push_back(Bytes(time));
    }
    return out;
}

std::vector<std::string> Timestamps()
{
    std::vector<std::string> out;
    // Includes a second before 1970, the smallest non-zero fraction, a negative year and 30
    // February.
    const int32_t fields[][7] = {{2024, 2, 29, 13, 45, 6, 123456789}, {1969, 12, 31, 23, 59, 59, 0},
                                 {1, 1, 1, 0, 0, 0, 1},                {9999, 12, 31, 23, 59, 59, 999999999},
                                 {-5, 6, 7, 8, 9, 10, 120000000},      {2023, 2, 30, 0, 0, 0, 0}};
    for (const auto& f : fields)
    {
        TDWTimestamp timestamp;
        timestamp.Year = static_cast<int16_t>(f[0]);
        timestamp.Month = static_cast<uint16_t>(f[1]);
        timestamp.Day = static_cast<uint16_t>(f[2]);
        timestamp.Hour = static_cast<uint16_t>(f[3]);
        timestamp.Minute = static_cast<uint16_t>(f[4]);
        timestamp.Second = static_cast<uint16_t>(f[5]);
        timestamp.Fraction = static_cast<uint32_t>(f[6]);
        out.push_back(Bytes(timestamp));
    }
    return out;
}

// Interval values by field count; the last field of a type with seconds is
// its fraction, kept below 10^precision by the caller's precision 6.
std::vector<std::string> Intervals(int fields, bool hasFraction)
{
    std::vector<std::string> out;
    // Six digits, so it stays below 10^6 and is valid for a seconds precision of 6 as well as 9.
    const uint32_t fraction = hasFraction ? 123456 : 0;
    switch (fields)
    {
    case 1:
        for (uint32_t v : {0u, 5u, 99u, 100u, 12345u, 999999999u})
        {
            out.push_back(Interval({v}, false));
            // Adds the negative form of the value. For 0 the flag stays false, so no negative zero
            // interval enters the corpus.
            out.push_back(Interval({v}, 0 != v));
        }
        break;
    case 2:
        out.push_back(Interval({0, 0}, false));
        // Without a fraction the second field is 11, which is in range for months, hours and
        // minutes alike, so the three two-field types can share these records.
        out.push_back(Interval({1, hasFraction ? fraction : 11}, true));
        out.push_back(Interval({999999999, hasFraction ? 999999u : 11u}, false));
        out.push_back(Interval({123, hasFraction ? 5u : 1u}, false));
        break;
    case 3:
        out.push_back(Interval({0, 0, 0}, false));
        out.push_back(Interval({1, 2, hasFraction ? fraction : 3}, true));
        out.push_back(Interval({999999999, 23, hasFraction ? 999999u : 59u}, false));
        break;
    case 4:
        // Four fields are used by hour to second alone, so the fraction goes in without asking
        // hasFraction.
        out.push_back(Interval({0, 0, 0, 0}, false));
        out.push_back(Interval({1, 2, 3, fraction}, true));
        out.push_back(Interval({999999999, 59, 59, 999999}, false));
        break;
    default:
        // Five fields belong to day to second: day, hour, minute, second and fraction. The last
        // record of this case has a single fractional unit, which is lost once the fraction is cut
        // to fewer digits.
        out.push_back(Interval({0, 0, 0, 0, 0}, false));
        out.push_back(Interval({1, 2, 3, 4, fraction}, true));
        out.push_back(Interval({999999999, 23, 59, 59, 999999}, false));
        out.push_back(Interval({12, 0, 0, 0, 1}, false));
        break;
    }
    return out;
}

std::vector<std::string> Binaries()
{
    // Covers an empty value, a short one with bytes above 0x7F, and 40 bytes for targets that are
    // too small.
    return {std::string(), std::string("\x01\xab\xff", 3), std::string(40, '\x7f')};
}

std::vector<std::string> Guids()
{
    // The second GUID is default-constructed and therefore not marked valid.
    return {Bytes(TDWGuid(orvel_wstring(u"01234567-89ab-cdef-0123-456789abcdef"))), Bytes(TDWGuid())};
}

// One SQL type of the table: its ODBC code, signedness, how its description
// is adjusted and its corpus.
struct SourceType
{
    int16_t m_sqlType;
    bool m_isUnsigned;
    EncodingType m_encoding; // ENC_UNSET keeps the default
    int16_t m_precision;     // -1 keeps the default
    // Each string holds the exact bytes of one value, and its size is the length handed to both
    // converters.
    std::vector<std::string> m_values;
};

std::vector<SourceType> SourceTypes()
{
    // Each list is built once and copied into the three character types that share it. UTF-8 and
    // Latin-1 columns get the same bytes, so text transfers are tried with equal and with
    // differing encodings.
    const std::vector<std::string> texts = Texts();
    const std::vector<std::string> wide = WideTexts();
    std::vector<SourceType> types = {
        {SQL_CHAR, false, ENC_UTF8, -1, texts},
        {SQL_VARCHAR, false, ENC_UTF8, -1, texts},
        {SQL_LONGVARCHAR, false, ENC_LATIN1, -1, texts},
        {SQL_WCHAR, false, ENC_UTF16_LE, -1, wide},
        {SQL_WVARCHAR, false, ENC_UTF16_LE, -1, wide},
        {SQL_WLONGVARCHAR, false, ENC_UTF16_LE, -1, wide},
        {SQL_BIT, false, ENC_UNSET, -1, {Bytes<uint8_t>(0), Bytes<uint8_t>(1), Bytes<uint8_t>(2)}},
        {SQL_NUMERIC, false, ENC_UNSET, -1, Numerics()},
        {SQL_DECIMAL, false, ENC_UNSET, -1, Numerics()},
        {SQL_TINYINT, false, ENC_UNSET, -1, Limits<int8_t>({-1, 42})},
        {SQL_TINYINT, true, ENC_UNSET, -1, Limits<uint8_t>({42})},
        {SQL_SMALLINT, false, ENC_UNSET, -1, Limits<int16_t>({-1, 300})},
        {SQL_SMALLINT, true, ENC_UNSET, -1, Limits<uint16_t>({300})},
        {SQL_INTEGER, false, ENC_UNSET, -1, Limits<int32_t>({-1, 70000, 123})},
        {SQL_INTEGER, true, ENC_UNSET, -1, Limits<uint32_t>({70000, 123})},
        {SQL_BIGINT, false, ENC_UNSET, -1, Limits<int64_t>({-1, 1234567890123LL, 5000000000LL})},
        {SQL_BIGINT, true, ENC_UNSET, -1, Limits<uint64_t>({1234567890123ULL})},
        {SQL_REAL, false, ENC_UNSET, -1, Floating<float>()},
        {SQL_FLOAT, false, ENC_UNSET, -1, Floating<double>()},
        {SQL_DOUBLE, false, ENC_UNSET, -1, Floating<double>()},
        {SQL_BINARY, false, ENC_UNSET, -1, Binaries()},
        {SQL_VARBINARY, false, ENC_UNSET, -1, Binaries()},
        {SQL_LONGVARBINARY, false, ENC_UNSET, -1, Binaries()},
        {SQL_TYPE_DATE, false, ENC_UNSET, -1, Dates()},
        {SQL_TYPE_TIME, false, ENC_UNSET, 0, Times()},
        {SQL_TYPE_TIME, false, ENC_UNSET, 9, Times()},
        {SQL_TYPE_TIMESTAMP, false, ENC_UNSET, 0, Timestamps()},
        {SQL_TYPE_TIMESTAMP, false, ENC_UNSET, 3, Timestamps()},
        {SQL_TYPE_TIMESTAMP, false, ENC_UNSET, 9, Timestamps()},
        {SQL_INTERVAL_YEAR, false, ENC_UNSET, -1, Intervals(1, false)},
        {SQL_INTERVAL_MONTH, false, ENC_UNSET, -1, Intervals(1, false)},
        {SQL_INTERVAL_DAY, false, ENC_UNSET, -1, Intervals(1, false)},
        {SQL_INTERVAL_HOUR, false, ENC_UNSET, -1, Intervals(1, false)},
        {SQL_INTERVAL_MINUTE, false, ENC_UNSET, -1, Intervals(1, false)},
        {SQL_INTERVAL_SECOND, false, ENC_UNSET, 6, Intervals(2, true)},
        {SQL_INTERVAL_SECOND, false, ENC_UNSET, 9, Intervals(2, true)},
        {SQL_INTERVAL_YEAR_TO_MONTH, false, ENC_UNSET, -1, Intervals(2, false)},
        {SQL_INTERVAL_DAY_TO_HOUR, false, ENC_UNSET, -1, Intervals(2, false)},
        {SQL_INTERVAL_DAY_TO_MINUTE, false, ENC_UNSET, -1, Intervals(3, false)},
        {SQL_INTERVAL_DAY_TO_SECOND, false, ENC_UNSET, 6, Intervals(5, true)},
        {SQL_INTERVAL_DAY_TO_SECOND, false, ENC_UNSET, 9, Intervals(5, true)},
        {SQL_INTERVAL_HOUR_TO_MINUTE, false, ENC_UNSET, -1, Intervals(2, false)},
        {SQL_INTERVAL_HOUR_TO_SECOND, false, ENC_UNSET, 6, Intervals(4, true)},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false, ENC_UNSET, 6, Intervals(3, true)},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false, ENC_UNSET, 9, Intervals(3, true)},
        {SQL_GUID, false, ENC_UNSET, -1, Guids()},
    };
    return types;
}

// Leaves out SQL_C_TINYINT, SQL_C_SHORT and SQL_C_LONG, which state no signedness. The coverage
// check at the end of the test exempts their ids, so a change here has to be matched there.
const int16_t C_TYPES[] = {
    SQL_C_CHAR,
    SQL_C_BIT,
    SQL_C_WCHAR,
    SQL_C_BINARY,
    SQL_C_NUMERIC,
    SQL_C_STINYINT,
    SQL_C_UTINYINT,
    SQL_C_SBIGINT,
    SQL_C_UBIGINT,
    SQL_C_SSHORT,
    SQL_C_USHORT,
    SQL_C_SLONG,
    SQL_C_ULONG,
    SQL_C_FLOAT,
    SQL_C_DOUBLE,
    SQL_C_TYPE_DATE,
    SQL_C_TYPE_TIME,
    SQL_C_TYPE_TIMESTAMP,
    SQL_C_INTERVAL_YEAR,
    SQL_C_INTERVAL_MONTH,
    SQL_C_INTERVAL_DAY,
    SQL_C_INTERVAL_HOUR,
    SQL_C_INTERVAL_MINUTE,
    SQL_C_INTERVAL_SECOND,
    SQL_C_INTERVAL_YEAR_TO_MONTH,
    SQL_C_INTERVAL_DAY_TO_HOUR,
    SQL_C_INTERVAL_DAY_TO_MINUTE,
    SQL_C_INTERVAL_DAY_TO_SECOND,
    SQL_C_INTERVAL_HOUR_TO_MINUTE,
    SQL_C_INTERVAL_HOUR_TO_SECOND,
    SQL_C_INTERVAL_MINUTE_TO_SECOND,
    SQL_C_GUID,
};

// Variants of a C type's description that change what a converter does:
// interval leading and seconds precisions, numeric precision and scale,
// timestamp precision.
struct TargetShape
{
    // For an interval target this is the precision of the leading field.
    int64_t m_length;
    int16_t m_precision;
    int16_t m_scale;
};

std::vector<TargetShape> ShapesOf(const SqlCTypeMetadata& target)
{
    // The defaults the factory gave, used as the first shape for each target type.
    const TargetShape asMade = {target.m_length, target.m_precision, target.m_scale};
    if (target.m_cType == SQL_C_NUMERIC)
    {
        // Precision 10 with scale 2 leaves 8 digits before the point, so 12345678901234567890 does
        // not fit. A scale of -2 counts in hundreds: five digits then reach 9999900, and 12345.678
        // loses its last two integer digits.
        return {asMade, {0, 10, 2}, {0, 38, 0}, {0, 5, -2}, {0, 3, 0}};
    }
    // Works as a range test because ODBC numbers the interval codes without gaps, from 101 to 113.
    if ((SQL_C_INTERVAL_YEAR <= target.m_cType) && (target.m_cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND))
    {
        // A leading precision of 3 admits 999 but not 12345, and one of 9 admits the largest
        // leading field in the corpus.
        return {asMade, {9, 9, 0}, {0, 0, 0}, {3, 3, 0}};
    }
    if (target.m_cType == SQL_C_TYPE_TIMESTAMP)
    {
        return {asMade, {0, 3, 0}, {0, 0, 0}};
    }
    return {asMade};
}

AutoPtr<SqlTypeMetadata> MakeSource(const SourceType& type)
{
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(type.m_sqlType, type.m_isUnsigned, 0);
    if (ENC_UNSET != type.m_encoding)
    {
        metadata->m_encoding = type.m_encoding;
    }
    // 0 is a precision worth testing, for times without a fraction, so the value for "keep the
    // default" is negative.
    if (0 <= type.m_precision)
    {
        metadata->m_precision = type.m_precision;
    }
    // Interval values up to the largest leading field the records hold.
    if ((SQL_INTERVAL_YEAR <= type.m_sqlType) && (type.m_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND))
    {
        metadata->m_lengthOrIntervalPrecision = 9;
    }
    return metadata;
}

// Takes the shape from a probe of the same C type and the octet length from the caller, so a
// single shape can be tried against buffers of several sizes.
AutoPtr<SqlCTypeMetadata> MakeTarget(int16_t cType, const TargetShape& shape, int64_t octetLength)
{
    AutoPtr<SqlCTypeMetadata> metadata = SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(cType);
    metadata->m_length = shape.m_length;
    metadata->m_precision = shape.m_precision;
    metadata->m_scale = shape.m_scale;
    metadata->m_octetLength = octetLength;
    return metadata;
}

// What one value gives: the element's bytes (with the guard after it), the
// slot and the result a row path would report (the last one posted).
struct Outcome
{
    std::string m_bytes;
    int64_t m_slot = 0;
    // -1 in these three fields stands for no posted result.
    int32_t m_code = -1;
    int32_t m_overflowInfo = -1;
    int32_t m_fractionInfo = -1;
};

void Record(Outcome& outcome, const ConversionResult* result)
{
    // With no result the fields stay at -1, so two paths that both reported nothing compare as
    // equal.
    if (nullptr != result)
    {
        outcome.m_code = result->ConversionResultCode;
        outcome.m_overflowInfo = result->OverflowInfo;
        outcome.m_fractionInfo = result->FractionalTruncationInfo;
    }
}

Outcome ConvertByRow(ISqlToCConverter& converter, SqlTypeMetadata& sourceType, const std::string& value,
                     int16_t cType, int64_t elementLength, bool hasTarget)
{
    // A new holder is made for each call, so nothing remains from an earlier value.
    AutoPtr<SqlData> source = SqlDataFactory::GetInstance()->MakeNewSqlData(&sourceType);
    source->SetNull(false);
    // The length has to be set before GetBuffer is called, since growing may replace the buffer.
    // For fixed-length types the call has no effect, and the corpus strings already have the
    // record's size.
    source->SetLength(static_cast<uint32_t>(value.size()));
    if (!value.empty())
    {
        std::memcpy(source->GetBuffer(), value.data(), value.size());
    }
    CDataWrapper target(cType);
    // The buffer is longer than the length told to the converter by GUARD bytes. A write past
    // elementLength therefore lands in known filler and shows up in the comparison instead of
    // corrupting memory.
    std::string buffer(static_cast<size_t>(elementLength + GUARD), static_cast<char>(FILL));
    target.Data = hasTarget ? &buffer[0] : nullptr;
    target.BufferLength = elementLength;
    target.HasBuffer = hasTarget;
    // The AutoPtr takes over the returned result, which may be null when there is nothing to
    // report.
    AutoPtr<ConversionResult> result(converter.Convert(*source, target));
    Outcome outcome;
    outcome.m_bytes = buffer;
    // The row path reports its length in the wrapper, and this is what the block path's length
    // slot is held against.
    outcome.m_slot = target.OutputLength;
    Record(outcome, result.Get());
    return outcome;
}

// Files each posted result under the row that the counter names, keeping
// the last per row as the row path's collector does.
class RowListener : public IBulkConversionListener
{
public:
    explicit RowListener(size_t rows) : m_results(rows) {}

    void PostResult(const ConversionResult& result) override
    {
        // The row comes from the counter and not from an argument, so the counter must be right
        // before a result is posted. A counter beyond the vector makes at() throw, and the test
        // turns that into a failure for the value at hand.
        m_results.at(static_cast<size_t>(m_counter)).PostResult(result);
    }
    // Returns a reference, so a converter can move the counter on in place as it goes through the
    // rows.
    uint64_t& GetRowCounter() override { return m_counter; }
    void SetRowCounter(const uint64_t& rowCounter) override { m_counter = rowCounter; }

    uint64_t m_counter = 0;
    std::vector<ConversionResultCollector> m_results;
};

// Both layouts with both bindings, and lengths only.
enum class Binding
{
    ColumnWiseStrided,
    RowWiseIndirect,
    NoTargetStrided,
    RowWiseStrided,
    ColumnWiseIndirect,
    // Ends the test's loop over the bindings. A new binding belongs before it, and at the end if
    // the numbers in failure messages are to keep their meaning.
    Count
};

bool IsIndirect(Binding binding)
{
    return (Binding::RowWiseIndirect == binding) || (Binding::ColumnWiseIndirect == binding);
}

bool IsRowWise(Binding binding)
{
    return (Binding::RowWiseIndirect == binding) || (Binding::RowWiseStrided == binding);
}

// Rows [value, NULL, value] through the block converter; the outcomes of
// rows 0 and 2, and whether the NULL row was left as it should be.
struct BlockRun
{
    // Two entries for rows 0 and 2 of the block. Both hold the same value, so a converter that
    // loses its place after the NULL row shows a difference in the second.
    Outcome m_rows[2];
    bool m_nullRowClean = true;
};

BlockRun ConvertByBlock(SqlToCBulkConverter& converter, const std::string& value, int64_t elementLength,
                        Binding binding)
{
    constexpr size_t ROWS = 3;
    const int64_t valueLength = static_cast<int64_t>(value.size());
    // Strided rows: value slots of the value's size at an odd stride.
    const int64_t valueStride = valueLength + 3;
    // The three extra bytes per row keep the stride above zero for an empty value and put later
    // rows at odd places: 8-byte values start at 0, 11 and 22. The NULL row's slot keeps the 0x77
    // filler, so reading it as a value would give nonsense.
    std::string values(static_cast<size_t>(valueStride * ROWS), '\x77');
    // The stride covers two entries, so the lengths in use are at indexes 0, 2 and 4. The -1
    // entries in between are there to be stepped over.
    const int64_t lengths[ROWS * 2] = {valueLength, -1, BULK_NULL_LENGTH, -1, valueLength, -1};
    std::memcpy(&values[0], value.data(), value.size());
    std::memcpy(&values[static_cast<size_t>(2 * valueStride)], value.data(), value.size());
    const BulkValuePair pairs[ROWS] = {{value.data(), valueLength}, {nullptr, BULK_NULL_LENGTH},
                                       {value.data(), valueLength}};
    BulkDataBlock block;
    block.m_rowCount = ROWS;
    if (IsIndirect(binding))
    {
        block.m_layout = BULK_LAYOUT_INDIRECT;
        block.m_values = pairs;
    }
    else
    {
        block.m_layout = BULK_LAYOUT_STRIDED;
        block.m_values = values.data();
        block.m_valueStride = valueStride;
        block.m_lengths = lengths;
        block.m_lengthStride = 2 * sizeof(int64_t);
    }
    // Row-wise records hold the element, its guard and a length slot;
    // column-wise elements follow each other, the guard after the last.
    const int64_t stride = IsRowWise(binding) ? elementLength + GUARD + 8 : elementLength;
    // The extra GUARD + 8 bytes at the end give the last column-wise element its guard too.
    std::string buffer(static_cast<size_t>(stride * ROWS + GUARD + 8), static_cast<char>(FILL));
    // As with the source lengths, every other slot is a gap that must keep its filler.
    int64_t slots[ROWS * 2];
    std::fill(std::begin(slots), std::end(slots), FILL_SLOT);
    RowListener listener(ROWS + 1);
    // Without a target the converter still gets the element length and the slots, because it is
    // expected to report lengths even when it writes no data.
    void* target = (Binding::NoTargetStrided == binding) ? nullptr : &buffer[0];
    const uint64_t converted =
        converter.Convert(block, target, elementLength, stride, slots, 2 * sizeof(int64_t), &listener);
    // The NULL row counts as converted, so the full number of rows is expected.
    EXPECT_EQ(ROWS, converted);
    BlockRun run;
    for (int i = 0; i < 2; ++i)
    {
        const size_t row = (0 == i) ? 0 : 2;
        Outcome& outcome = run.m_rows[i];
        outcome.m_slot = slots[row * 2];
        AutoPtr<ConversionResult> result(listener.m_results[row].TakeResult());
        Record(outcome, result.Get());
        // Row 0's element only (row 1 follows it column-wise); row 2 with its guard.
        const int64_t span = ((0 == row) && !IsRowWise(binding) && (Binding::NoTargetStrided != binding))
                                 ? elementLength
                                 : elementLength + GUARD;
        // When no target was passed this is plain filler, and ExpectSame is told not to compare
        // it.
        outcome.m_bytes = buffer.substr(static_cast<size_t>(row * stride), static_cast<size_t>(span));
    }
    // slots[2] belongs to row 1. A NULL must set its slot to the NULL length and must not post a
    // result.
    run.m_nullRowClean = (BULK_NULL_LENGTH == slots[2]) && !listener.m_results[1].HasResult();
    for (int64_t slot : {slots[1], slots[3], slots[5]})
    {
        run.m_nullRowClean = run.m_nullRowClean && (FILL_SLOT == slot);
    }
    if (Binding::NoTargetStrided == binding)
    {
        // The buffer was not handed over in this case, so the whole of it must still be filler.
        run.m_nullRowClean = run.m_nullRowClean && (std::string::npos == buffer.find_first_not_of(FILL));
    }
    else if (IsRowWise(binding))
    {
        // Takes the whole record of row 1, with its guard and the 8 bytes after it: a NULL row
        // must leave its target bytes alone. For column-wise bindings just the slots and the
        // result are checked.
        const std::string nullRow = buffer.substr(static_cast<size_t>(stride), static_cast<size_t>(stride));
        run.m_nullRowClean = run.m_nullRowClean && (std::string::npos == nullRow.find_first_not_of(FILL));
    }
    return run;
}

// The differences the block path makes on purpose, by cell: what the block
// path's outcome is compared with instead of the row path's.
bool HasSeconds(int32_t id)
{
    // Accepts ids of SQL and of C types, so the same test serves both ends of a conversion.
    return (TDW_SQL_INTERVAL_DAY_TO_SECOND == id) || (TDW_SQL_INTERVAL_HOUR_TO_SECOND == id) ||
           (TDW_SQL_INTERVAL_MINUTE_TO_SECOND == id) || (TDW_SQL_INTERVAL_SECOND == id) ||
           (TDW_C_INTERVAL_DAY_TO_SECOND == id) || (TDW_C_INTERVAL_HOUR_TO_SECOND == id) ||
           (TDW_C_INTERVAL_MINUTE_TO_SECOND == id) || (TDW_C_INTERVAL_SECOND == id);
}

// Seconds into seconds: the C structure's fraction counts units of the C
// type's seconds precision, not of the column's (the row path copies the
// count); digits dropped on the way are the truncation warning when nothing
// else was posted.
void RescaleExpectedFraction(const SqlTypeMetadata& source, const SqlCTypeMetadata& target,
                             const std::string& value, Outcome& expected)
{
    // Offset of the fraction in ODBC's SQL_INTERVAL_STRUCT: type and sign take 8 bytes with
    // padding, then day, hour, minute and second take 4 bytes each, 8 + 16 = 24.
    constexpr size_t FRACTION_OFFSET = 24;
    uint32_t fraction = 0;
    // The source record ends with the fraction, the sign byte and three zero bytes, so the
    // fraction starts 8 bytes before the end and the sign 4.
    std::memcpy(&fraction, value.data() + value.size() - 8, sizeof(fraction));
    const bool isNegative = (0 != value[value.size() - 4]);
    bool drops = false;
    // From precision 6 to 3, 123456 loses the digits 6, 5 and 4 and becomes 123, and drops is set.
    // Had the lost digits been zeros, as in 123000, drops would stay false and no warning would be
    // expected.
    for (int digits = source.m_precision; digits > target.m_precision; --digits)
    {
        drops = drops || (0 != fraction % 10);
        fraction /= 10;
    }
    // From precision 6 to 9, 123456 becomes 123456000. The corpus stays at or below 999999, so the
    // product fits in 32 bits.
    for (int digits = source.m_precision; digits < target.m_precision; ++digits)
    {
        fraction *= 10;
    }
    // Changes the fraction only where the row path wrote a structure. A first byte that is still
    // filler means nothing was written, and a written structure cannot start with it, since
    // interval type codes run from 1 to 13.
    if (expected.m_bytes.size() >= FRACTION_OFFSET + 4 && (expected.m_bytes[0] != static_cast<char>(FILL)))
    {
        std::memcpy(&expected.m_bytes[FRACTION_OFFSET], &fraction, sizeof(fraction));
    }
    // A result that the row path already posted takes precedence over the warning for lost digits.
    if (drops && (-1 == expected.m_code))
    {
        expected.m_code = CONV_FRACTIONAL_TRUNCATION;
        expected.m_overflowInfo = 2;
        expected.m_fractionInfo = isNegative ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
    }
}

// Edits expected in place, so the caller passes a copy for each row it compares. A deliberate
// difference between the two paths has to be entered here, or the comparison will fail on it.
void ApplyExpectedDifference(int32_t sourceId, int32_t targetId, int64_t elementLength, bool hasTarget,
                             const Outcome& block, Outcome& expected)
{
    // The range tests rely on the order of the type ids: an id inserted into one of these runs
    // would silently join the group.
    const bool isNarrowText = (TDW_SQL_CHAR <= sourceId) && (sourceId <= TDW_SQL_LONGVARCHAR);
    const bool isWideText = (TDW_SQL_WCHAR <= sourceId) && (sourceId <= TDW_SQL_WLONGVARCHAR);
    const bool isNumericRow = (TDW_SQL_BIT == sourceId) || ((TDW_SQL_NUMERIC <= sourceId) && (sourceId <= TDW_SQL_DOUBLE));
    const bool isMultiFieldInterval =
        (TDW_C_INTERVAL_DAY_TO_HOUR == targetId) || (TDW_C_INTERVAL_DAY_TO_MINUTE == targetId) ||
        (TDW_C_INTERVAL_DAY_TO_SECOND == targetId) || (TDW_C_INTERVAL_HOUR_TO_MINUTE == targetId) ||
        (TDW_C_INTERVAL_HOUR_TO_SECOND == targetId) || (TDW_C_INTERVAL_MINUTE_TO_SECOND == targetId) ||
        (TDW_C_INTERVAL_YEAR_TO_MONTH == targetId);
    // A numeric value into a multi-field interval writes nothing; the slot
    // keeps the target length argument.
    if (isNumericRow && isMultiFieldInterval)
    {
        expected.m_slot = elementLength;
    }
    // Text parsed into a floating value leaves the slot at the argument.
    if ((isNarrowText || isWideText) && ((TDW_C_FLOAT == targetId) || (TDW_C_DOUBLE == targetId)))
    {
        expected.m_slot = elementLength;
    }
    // An interval into a C interval of its group writes the whole structure
    // and leaves the slot as the frame wrote it.
    const bool isSqlInterval = (TDW_SQL_INTERVAL_DAY <= sourceId) && (sourceId <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
    const bool isCInterval = (TDW_C_INTERVAL_DAY <= targetId) && (targetId <= TDW_C_INTERVAL_YEAR_TO_MONTH);
    if (isSqlInterval && isCInterval)
    {
        expected.m_slot = elementLength;
    }
    // Seconds refused as beyond a C NUMERIC's precision leave the slot too,
    // and the element untouched (the row path writes precision, scale, sign
    // and a zero magnitude).
    if ((TDW_SQL_INTERVAL_SECOND == sourceId) && (TDW_C_NUMERIC == targetId) &&
        (CONV_NUMERIC_VALUE_OUT_OF_RANGE == expected.m_code))
    {
        expected.m_slot = elementLength;
        // Puts filler over the bytes but keeps their number, so the guard is still compared.
        expected.m_bytes.assign(expected.m_bytes.size(), static_cast<char>(FILL));
    }
    (void)hasTarget;
    (void)block;
}

// The cells whose capacity is Convert's target length argument rather than
// the length stored from the target description: text written from exact,
// floating and date-time values, text parsed into floating values, and text
// transcoded between two encodings.
bool UsesTargetLengthArgument(int32_t sourceId, int32_t targetId, EncodingType sourceEncoding,
                              EncodingType targetEncoding)
{
    const bool isText = (TDW_SQL_CHAR <= sourceId) && (sourceId <= TDW_SQL_WLONGVARCHAR);
    const bool toText = (TDW_C_CHAR == targetId) || (TDW_C_WCHAR == targetId);
    if (isText)
    {
        // Text copied between equal encodings is bounded by the length stored from the
        // description, so it is not listed here. Once the encodings differ, the argument decides.
        return (toText && (sourceEncoding != targetEncoding)) || (TDW_C_FLOAT == targetId) ||
               (TDW_C_DOUBLE == targetId);
    }
    switch (sourceId)
    {
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
    case TDW_SQL_REAL:
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
    case TDW_SQL_TYPE_DATE:
    case TDW_SQL_TYPE_TIME:
    case TDW_SQL_TYPE_TIMESTAMP:
        // A double written as text goes by the argument, for example, whereas an integer written
        // as text reaches the default case and goes by the stored length.
        return toText;
    default:
        return false;
    }
}

std::string Describe(const SqlTypeMetadata& source, const SqlCTypeMetadata& target, const TargetShape& shape,
                     int64_t length, size_t valueIndex, int binding)
{
    // Identifies one case completely: the value number is the index into the source type's corpus,
    // and the binding number follows the order of Binding.
    return "SQL id " + std::to_string(source.GetTDWType()) + " precision " + std::to_string(source.m_precision) +
           " -> C id " + std::to_string(target.GetTDWType()) + " (length " + std::to_string(shape.m_length) +
           ", precision " + std::to_string(shape.m_precision) + ", scale " + std::to_string(shape.m_scale) +
           "), element length " + std::to_string(length) + ", value " + std::to_string(valueIndex) +
           ", binding " + std::to_string(binding);
}

void ExpectSame(const Outcome& expected, const Outcome& actual, bool compareBytes, const std::string& where)
{
    EXPECT_EQ(expected.m_slot, actual.m_slot) << where;
    EXPECT_EQ(expected.m_code, actual.m_code) << where;
    EXPECT_EQ(expected.m_overflowInfo, actual.m_overflowInfo) << where;
    EXPECT_EQ(expected.m_fractionInfo, actual.m_fractionInfo) << where;
    // Slots and results are compared for each binding, but bytes have no meaning when there was no
    // target.
    if (compareBytes)
    {
        // The expected bytes include the guard, while the block's first column-wise row has the
        // element alone, so the expected side is cut to the length at hand.
        EXPECT_EQ(expected.m_bytes.substr(0, actual.m_bytes.size()), actual.m_bytes) << where;
    }
}

TEST(SqlToCBulkConverterOracleTest, EveryCellConvertsAsTheRowConverterDoes)
{
    SqlToCBulkConverterFactory factory(nullptr);
    SqlConverterFactory* rowFactory = SqlConverterFactory::GetInstance();
    // A flat square table indexed by SQL id times width plus C id. It is filled along the way and
    // read by the coverage check at the end.
    std::vector<bool> reached(BULK_TABLE_WIDTH * BULK_TABLE_WIDTH, false);
    int failures = 0;
    for (const SourceType& type : SourceTypes())
    {
        AutoPtr<SqlTypeMetadata> source = MakeSource(type);
        const int32_t sourceId = source->GetTDWType();
        for (int16_t cType : C_TYPES)
        {
            // Made for its type id and default shape; the conversions below use targets of their
            // own.
            AutoPtr<SqlCTypeMetadata> probe = SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(cType);
            const int32_t targetId = probe->GetTDWType();
            if (!SqlToCBulkConverterFactory::HasCell(sourceId, targetId))
            {
                // HasCell and CreateConverter must agree: a pair without a cell gives a null
                // converter instead of raising.
                EXPECT_TRUE(factory.CreateConverter(*source, *probe).IsNull()) << sourceId << " -> " << targetId;
                continue;
            }
            reached[sourceId * BULK_TABLE_WIDTH + targetId] = true;
            for (const TargetShape& shape : ShapesOf(*probe))
            {
                // The try block is the body of this loop, so an exception costs the rest of one
                // value's cases and the loop goes on with the next value.
                for (size_t valueIndex = 0; valueIndex < type.m_values.size(); ++valueIndex)
                try
                {
                    const std::string& value = type.m_values[valueIndex];
                    // The length the value needs, learnt from the row path with room to spare.
                    AutoPtr<SqlCTypeMetadata> roomy = MakeTarget(cType, shape, 400);
                    AutoPtr<ISqlToCConverter> roomyRow = rowFactory->GetSqlToCCreator(sourceId, targetId)(*source, *roomy);
                    ASSERT_FALSE(roomyRow.IsNull());
                    // The slot after a conversion into 400 bytes tells how many bytes the value
                    // takes without its terminator.
                    const int64_t needed = ConvertByRow(*roomyRow, *source, value, cType, 400, true).m_slot;
                    const int64_t terminator = (TDW_C_CHAR == targetId) ? 1 : (TDW_C_WCHAR == targetId) ? 2 : 0;
                    // A negative slot counts as 0 here.
                    const int64_t exact = std::max<int64_t>(needed, 0) + terminator;
                    // Goes around the edge where truncation starts. The text abc into SQL_C_CHAR
                    // needs 3 bytes and a terminator, so exact is 4 and the lengths are 0, 1, 3, 4
                    // and 200. When exact is 0, exact - 1 is negative and is skipped.
                    for (int64_t octetLength : {int64_t{0}, int64_t{1}, exact - 1, exact, int64_t{200}})
                    {
                        if (octetLength < 0)
                        {
                            continue;
                        }
                        AutoPtr<SqlCTypeMetadata> target = MakeTarget(cType, shape, octetLength);
                        // Both converters get the length that the description itself reports, so
                        // any difference that shows up comes from the conversion and not from the
                        // input.
                        const int64_t elementLength = target->GetEffectiveOctetLength();
                        AutoPtr<ISqlToCConverter> row = rowFactory->GetSqlToCCreator(sourceId, targetId)(*source, *target);
                        AutoPtr<SqlToCBulkConverter> block = factory.CreateConverter(*source, *target);
                        ASSERT_FALSE(block.IsNull()) << sourceId << " -> " << targetId;
                        for (int binding = 0; binding < static_cast<int>(Binding::Count); ++binding)
                        {
                            const bool hasTarget = (static_cast<int>(Binding::NoTargetStrided) != binding);
                            // Converted anew for each binding, because the row path too has to be
                            // run without a target when the block path is.
                            Outcome expected = ConvertByRow(*row, *source, value, cType, elementLength, hasTarget);
                            const BlockRun run =
                                ConvertByBlock(*block, value, elementLength, static_cast<Binding>(binding));
                            const std::string where =
                                Describe(*source, *target, shape, elementLength, valueIndex, binding);
                            EXPECT_TRUE(run.m_nullRowClean) << where;
                            for (const Outcome& actual : run.m_rows)
                            {
                                // A copy for each row, since the adjustments below change the
                                // outcome they are given.
                                Outcome adjusted = expected;
                                ApplyExpectedDifference(sourceId, targetId, elementLength, hasTarget, actual,
                                                        adjusted);
                                if (HasSeconds(sourceId) && HasSeconds(targetId))
                                {
                                    RescaleExpectedFraction(*source, *target, value, adjusted);
                                }
                                ExpectSame(adjusted, actual, hasTarget, where);
                            }
                            if (::testing::Test::HasFailure() && (++failures > 40))
                            {
                                // Keeps a broad breakage from flooding the log. FAIL leaves the
                                // test at once, so the coverage check at the end is not made
                                // either.
                                FAIL() << "stopping after 40 failing cases";
                            }
                        }
                        // A description that promises 16 bytes more than the
                        // bound element: the class's own capacity rule decides.
                        if ((TDW_C_CHAR == targetId) || (TDW_C_WCHAR == targetId) || (TDW_C_BINARY == targetId))
                        {
                            // With an octet length of 4 this description promises 20 bytes while
                            // the bound element has 4. The extra 16 stay within the 48 guard
                            // bytes, so a converter that goes by the description writes into the
                            // guard, where the comparison sees it.
                            AutoPtr<SqlCTypeMetadata> longer = MakeTarget(cType, shape, octetLength + 16);
                            AutoPtr<SqlToCBulkConverter> longerBlock = factory.CreateConverter(*source, *longer);
                            const bool usesArgument = UsesTargetLengthArgument(sourceId, targetId,
                                                                               source->m_encoding, longer->m_encoding);
                            AutoPtr<ISqlToCConverter> longerRow =
                                rowFactory->GetSqlToCCreator(sourceId, targetId)(*source, *longer);
                            // The expected outcome comes from the row converter given the capacity
                            // that the class obeys: the element length if it goes by the argument,
                            // or the 16 bytes more if it goes by the description.
                            const Outcome expected =
                                usesArgument ? ConvertByRow(*row, *source, value, cType, elementLength, true)
                                             : ConvertByRow(*longerRow, *source, value, cType, octetLength + 16, true);
                            // Row-wise binding gives each row its own guard, so writing beyond the
                            // element cannot reach the next row.
                            const BlockRun run =
                                ConvertByBlock(*longerBlock, value, elementLength, Binding::RowWiseIndirect);
                            const std::string where = Describe(*source, *longer, shape, elementLength, valueIndex, 3);
                            for (const Outcome& actual : run.m_rows)
                            {
                                Outcome adjusted = expected;
                                ApplyExpectedDifference(sourceId, targetId, elementLength, true, actual, adjusted);
                                ExpectSame(adjusted, actual, true, where);
                            }
                        }
                    }
                }
                catch (const ErrorException& error)
                {
                    // The message key says which error was raised. It is recorded as a failure of
                    // this value, and the remaining values still run.
                    ADD_FAILURE() << "SQL id " << sourceId << " -> C id " << targetId << ", value " << valueIndex
                                  << ": " << error.GetMessageKey().ToUtf8String();
                }
                catch (const std::exception& error)
                {
                    ADD_FAILURE() << "SQL id " << sourceId << " -> C id " << targetId << ", value " << valueIndex
                                  << ": " << error.what();
                }
                catch (...)
                {
                    ADD_FAILURE() << "SQL id " << sourceId << " -> C id " << targetId << ", value " << valueIndex
                                  << ": an exception";
                }
            }
        }
    }
    // Every filled cell that a C type code can name was reached.
    int filled = 0;
    int unreached = 0;
    // Goes through the whole table instead of the lists above, so a cell added without a matching
    // source or target type in this test is noticed.
    for (int32_t sqlId = 0; sqlId < BULK_TABLE_WIDTH; ++sqlId)
    {
        for (int32_t cId = 0; cId < BULK_TABLE_WIDTH; ++cId)
        {
            if (!SqlToCBulkConverterFactory::HasCell(sqlId, cId))
            {
                continue;
            }
            ++filled;
            // These C ids belong to the codes without signedness that C_TYPES leaves out. Their
            // cells count towards the total but need not be reached.
            const bool unreachable = (TDW_C_TINYINT == cId) || (TDW_C_SHORT == cId) || (TDW_C_LONG == cId);
            if (!reached[sqlId * BULK_TABLE_WIDTH + cId] && !unreachable)
            {
                ++unreached;
                ADD_FAILURE() << "cell " << sqlId << " -> " << cId << " not reached";
            }
        }
    }
    // Pins the number of filled cells, so adding or removing a conversion has to be matched by a
    // change to this number.
    EXPECT_EQ(832, filled);
    EXPECT_EQ(0, unreached);
}

} // namespace
