/*
 * Turns a constant of a SQL condition into the CQL text a column is compared with, or refuses it.
 * FromLiteral and FromParameter bring a parsed literal or a bound parameter's bytes to the same
 * pair, a kind and a plain text; Format then reads that text again for the column's CQL type and
 * writes the CQL constant. False means that the comparison stays with the engine and that the
 * output must not be used, even if something was written to it. The helpers refuse values that
 * Cassandra would reject or compare differently from the engine.
 */
#include "CassandraODBC/DataEngine/Passdown/COConditionValue.h"

#include <arpa/inet.h>
#include <sqlext.h>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "cassandra.h"
#include "CassandraODBC/CassandraClient.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/ErrorException.h"
#include "Support/StringUtilities.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

constexpr uint32_t NANOSECONDS_PER_MILLISECOND = 1000000;

bool ParseExact(const std::string& text, Support::TDWExactNumericType& number)
{
    number.Parse(text.data(), text.size(), false);
    return 0 == number.IsInvalid;
}

bool ParseDouble(const std::string& text, double& number)
{
    const char* end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, number);
    // The whole text must be consumed, so trailing characters fail, and a number too large for a
    // double fails through the error code. from_chars also accepts inf and nan, which the last
    // test turns away.
    return (std::errc() == parsed.ec) && (end == parsed.ptr) && std::isfinite(number);
}

// Without a format to_chars writes the shortest text that reads back as the same double, 24
// characters at the longest, so the buffer suffices. No terminating NUL is written; the end comes
// from the returned pointer.
std::string DoubleText(double number)
{
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), number);
    return std::string(buffer, written.ptr);
}

// Decimal text of an integer within the column type's range; false for a
// fraction or a value out of range (Cassandra refuses such a constant).
bool IntegerText(const Support::TDWExactNumericType& number, int64_t low, int64_t high, std::string& text)
{
    bool isOutOfRange = false;
    // A fraction is refused rather than rounded: 1.5 equals no integer, and cutting it to 1 would
    // select wrong rows.
    if (number.HasFraction())
    {
        return false;
    }
    // Two range checks are needed: the flag reports a number beyond 64 bits, the bounds one beyond
    // the column. 300 fits int64_t but not a tinyint, whose high is 127.
    const int64_t value = number.GetInt64(&isOutOfRange);
    if (isOutOfRange || (value < low) || (value > high))
    {
        return false;
    }
    text = std::to_string(value);
    return true;
}

// The timestamp in UTC with milliseconds; false for one Cassandra cannot hold
// exactly (digits below the millisecond, a year before 1).
bool TimestampText(const Support::TDWTimestamp& timestamp, std::string& text)
{
    if (!timestamp.IsValid() || (timestamp.Year < 1) || (0 != timestamp.Fraction % NANOSECONDS_PER_MILLISECOND))
    {
        return false;
    }
    char milliseconds[16];
    // Three digits with leading zeros: a Fraction of 5000000 nanoseconds is 5 milliseconds and
    // becomes .005, where a bare 5 would mean half a second.
    std::snprintf(milliseconds, sizeof(milliseconds), ".%03u", timestamp.Fraction / NANOSECONDS_PER_MILLISECOND);
    text = "'" + timestamp.ToString(0) + milliseconds + "+0000'";
    return true;
}

bool ParseTimestamp(const std::string& text, Support::TDWTimestamp& timestamp)
{
    timestamp.Parse(text.data(), text.size(), false);
    return timestamp.IsValid();
}

bool ParseDate(const std::string& text, Support::TDWDate& date)
{
    // A failed parse is an ordinary refusal here, so the exception is turned into false and does
    // not end the query.
    try
    {
        date.Parse(text.data(), text.size());
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
    return date.IsValid() && (date.Year >= 1);
}

bool ParseTime(const std::string& text, Support::TDWTime& time)
{
    try
    {
        time.Parse(text.data(), text.size());
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
    return time.IsValid();
}

// The canonical lower-case form; a timeuuid column takes only time-based
// (version 1) uuids.
bool UuidText(const std::string& source, bool isTimeUuid, std::string& text)
{
    Support::TDWGuid guid(source.data(), source.size(), false);
    if (!guid.IsValid)
    {
        return false;
    }
    text = guid.ToString();
    Support::StringUtilities::ToLower(text);
    // In the form of 8, 4, 4, 4 and 12 digits, index 14 is the first digit of the third group, the
    // version. The text is already filled in when a timeuuid column refuses it.
    return !isTimeUuid || ('1' == text[14]);
}

bool IsAscii(const std::string& text)
{
    for (char c : text)
    {
        if (0 != (static_cast<unsigned char>(c) & 0x80))
        {
            return false;
        }
    }
    return true;
}

// An address in the text the driver shows for it (inet_ntop's). Cassandra
// compares addresses and the engine their text: the two agree only on that
// form. An IPv4-mapped IPv6 text is left out, Cassandra reads it as IPv4.
bool IsCanonicalInetAddress(const std::string& text)
{
    // Sixteen bytes hold either family; an IPv4 address uses the first four.
    unsigned char address[16];
    char canonical[INET6_ADDRSTRLEN] = {};
    const bool isV6 = std::string::npos != text.find(':');
    const int family = isV6 ? AF_INET6 : AF_INET;
    // The order matters: canonical is filled by inet_ntop only after inet_pton has succeeded, and
    // only then compared. 2001:DB8::1 comes back as 2001:db8::1 and is refused. Comparing the
    // whole string also refuses a text with a NUL, at which c_str() would have ended.
    return (1 == inet_pton(family, text.c_str(), address)) &&
           (nullptr != inet_ntop(family, address, canonical, sizeof(canonical))) && (text == canonical) &&
           !(isV6 && (std::string::npos != text.find('.')));
}

bool IsIntegerColumn(int32_t cqlType, int64_t& low, int64_t& high)
{
    // The bounds are written even when the answer is false. The 64-bit range also serves varint,
    // which can hold more: a constant beyond it is left to the engine.
    low = INT64_MIN;
    high = INT64_MAX;
    switch (cqlType)
    {
    case CASS_VALUE_TYPE_TINY_INT:
        low = INT8_MIN;
        high = INT8_MAX;
        return true;
    case CASS_VALUE_TYPE_SMALL_INT:
        low = INT16_MIN;
        high = INT16_MAX;
        return true;
    case CASS_VALUE_TYPE_INT:
        low = INT32_MIN;
        high = INT32_MAX;
        return true;
    case CASS_VALUE_TYPE_BIGINT:
    case CASS_VALUE_TYPE_COUNTER:
    case CASS_VALUE_TYPE_VARINT:
        return true;
    default:
        return false;
    }
}

bool IsFloatingOrDecimalColumn(int32_t cqlType)
{
    return (CASS_VALUE_TYPE_FLOAT == cqlType) || (CASS_VALUE_TYPE_DOUBLE == cqlType) ||
           (CASS_VALUE_TYPE_DECIMAL == cqlType);
}

bool IsTextColumn(int32_t cqlType)
{
    return (CASS_VALUE_TYPE_TEXT == cqlType) || (CASS_VALUE_TYPE_VARCHAR == cqlType) ||
           (CASS_VALUE_TYPE_ASCII == cqlType) || (CASS_VALUE_TYPE_INET == cqlType);
}

// A number against a numeric column.
bool FormatNumber(const COConditionValue& value, int32_t cqlType, std::string& text)
{
    int64_t low = 0;
    int64_t high = 0;
    if (IsIntegerColumn(cqlType, low, high))
    {
        Support::TDWExactNumericType number;
        // Only exact numbers reach an integer column; an approximate one such as 5E0 is declined
        // even when whole.
        return (COConditionValue::EXACT == value.m_kind) && ParseExact(value.m_text, number) &&
               IntegerText(number, low, high, text);
    }
    if (!IsFloatingOrDecimalColumn(cqlType))
    {
        return false;
    }
    if (COConditionValue::EXACT == value.m_kind)
    {
        Support::TDWExactNumericType number;
        if (!ParseExact(value.m_text, number))
        {
            return false;
        }
        number.ToString(text, true);
        return true;
    }
    // A decimal equals a floating value by its exact value when whole, by
    // its nearest floating value otherwise; Cassandra would read the text
    // as a decimal of its own (1e+23 is not the double 1e23, 0.1 misses
    // 0.10000000000000001): the engine compares.
    double number = 0;
    if ((CASS_VALUE_TYPE_DECIMAL == cqlType) || !ParseDouble(value.m_text, number))
    {
        return false;
    }
    // The number is printed again from the parsed double, so 1.50E0 goes out as 1.5.
    text = DoubleText(number);
    return true;
}

// Declared ahead because FormatText calls it before its definition.
std::string HexText(const unsigned char* bytes, uint32_t length);

// Text against a column of any type that reads it.
bool FormatText(const std::string& source, int32_t cqlType, std::string& text)
{
    switch (cqlType)
    {
    case CASS_VALUE_TYPE_UUID:
    case CASS_VALUE_TYPE_TIMEUUID:
        return UuidText(source, CASS_VALUE_TYPE_TIMEUUID == cqlType, text);
    case CASS_VALUE_TYPE_TIMESTAMP:
    {
        Support::TDWTimestamp timestamp;
        // Text takes the same path as a timestamp constant, so digits below the millisecond are
        // refused here too.
        return ParseTimestamp(source, timestamp) && TimestampText(timestamp, text);
    }
    case CASS_VALUE_TYPE_DATE:
    {
        Support::TDWDate date;
        if (!ParseDate(source, date))
        {
            return false;
        }
        text = "'" + date.ToString() + "'";
        return true;
    }
    case CASS_VALUE_TYPE_TIME:
    {
        Support::TDWTime time;
        if (!ParseTime(source, time))
        {
            return false;
        }
        // Nine fraction digits keep the nanoseconds, the precision of Cassandra's time type.
        text = "'" + time.ToString(9) + "'";
        return true;
    }
    case CASS_VALUE_TYPE_ASCII:
        if (!IsAscii(source))
        {
            return false;
        }
        break;
    case CASS_VALUE_TYPE_INET:
        if (!IsCanonicalInetAddress(source))
        {
            return false;
        }
        break;
    default:
        // Text and varchar pass. Numbers, booleans and blobs are refused: their comparison with
        // text needs a conversion that stays with the engine.
        if (!IsTextColumn(cqlType))
        {
            return false;
        }
        break;
    }
    if (std::string::npos != source.find('\0'))
    {
        // A CQL string literal cannot hold a NUL: text goes as the bytes of a
        // blob; an ascii or inet value with one stays with the engine.
        if (CASS_VALUE_TYPE_ASCII == cqlType || CASS_VALUE_TYPE_INET == cqlType)
        {
            return false;
        }
        // The three bytes a, NUL, b become blobAsText(0x610062).
        text = "blobAsText(0x" +
               HexText(reinterpret_cast<const unsigned char*>(source.data()), static_cast<uint32_t>(source.size())) +
               ")";
        return true;
    }
    text = CassandraClient::QuoteTextLiteral(source);
    return true;
}

std::string HexText(const unsigned char* bytes, uint32_t length)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * length);
    for (uint32_t i = 0; i < length; ++i)
    {
        text.push_back(DIGITS[bytes[i] >> 4]);
        text.push_back(DIGITS[bytes[i] & 0x0F]);
    }
    return text;
}

template <typename T>
bool ReadFixed(const void* data, uint32_t length, T& value)
{
    // The length must match exactly: a shorter buffer would be read past its end, and a longer one
    // holds some other type. The copy through memcpy makes no demand on the alignment of data.
    if (sizeof(T) != length)
    {
        return false;
    }
    std::memcpy(&value, data, sizeof(T));
    return true;
}

template <typename T>
bool IntegerParameter(const void* data, uint32_t length, COConditionValue& value)
{
    T number = 0;
    if (!ReadFixed(data, length, number))
    {
        return false;
    }
    value.m_kind = COConditionValue::EXACT;
    // to_string promotes the 8-bit types to int, so an int8_t of -5 gives the text -5 and not a
    // character.
    value.m_text = std::to_string(number);
    return true;
}

} // namespace

// Takes the sign apart from the literal, since a minus before a constant is passed as isNegated.
// The value is already partly written when false is returned, so the caller must not use it then.
bool COConditionValue::FromLiteral(const SQLEngine::AELiteral& literal, bool isNegated, COConditionValue& value)
{
    value.m_text = literal.GetLiteralValue().ToUtf8String();
    // Tested before the literal type, so that a bit value becomes BIT however it was written. A
    // negated bit is refused.
    if (SQL_BIT == literal.GetSqlType())
    {
        value.m_kind = BIT;
        return !isNegated;
    }
    switch (literal.GetLiteralType())
    {
    case SQLEngine::PS_LT_APPROXNUM:
        value.m_kind = APPROXIMATE;
        break;
    case SQLEngine::PS_LT_DECIMAL:
    case SQLEngine::PS_LT_USINT:
        value.m_kind = EXACT;
        break;
    case SQLEngine::PS_LT_CHARSTR:
        value.m_kind = TEXT;
        break;
    case SQLEngine::PS_LT_DATE:
        value.m_kind = DATE;
        break;
    case SQLEngine::PS_LT_TIME:
        value.m_kind = TIME;
        break;
    case SQLEngine::PS_LT_TIMESTAMP:
        value.m_kind = TIMESTAMP;
        break;
    case SQLEngine::PS_LT_GUID:
        value.m_kind = GUID;
        break;
    case SQLEngine::PS_LT_BINARY:
        // 0x and the digits: the digits.
        value.m_kind = BINARY;
        // 0x1F is kept as 1F, the same form FromParameter makes from bytes; Format puts the prefix
        // back.
        value.m_text.erase(0, 2);
        break;
    default:
        value.m_kind = NONE;
        return false;
    }
    if (isNegated)
    {
        // A minus has a meaning only for numbers; before a text, date or binary constant it is
        // refused.
        if ((EXACT != value.m_kind) && (APPROXIMATE != value.m_kind))
        {
            return false;
        }
        value.m_text = "-" + value.m_text;
    }
    return true;
}

bool COConditionValue::FromParameter(const Support::SqlTypeMetadata& type, const void* data, uint32_t length,
                                     COConditionValue& value)
{
    // Cleared first because the object may hold an earlier value. The failing paths below return
    // before setting a kind, so they leave NONE, which Format refuses.
    value.m_kind = NONE;
    value.m_text.clear();
    if (type.IsCharacterOrWide())
    {
        value.m_kind = TEXT;
        // An empty parameter gives an empty string without its data pointer being read.
        value.m_text = (0 == length) ? std::string()
                                     : Support::orvel_wstring(data, static_cast<int32_t>(length), type.m_encoding)
                                           .ToUtf8String();
        return true;
    }
    if (type.m_isBinary)
    {
        value.m_kind = BINARY;
        value.m_text = HexText(static_cast<const unsigned char*>(data), length);
        return true;
    }
    const bool isUnsigned = type.m_isUnsigned;
    switch (type.GetSqlType())
    {
    case SQL_BIT:
    {
        unsigned char bit = 0;
        if (!ReadFixed(data, length, bit))
        {
            return false;
        }
        value.m_kind = BIT;
        // Only the byte 1 is true; Format later tests for this same text.
        value.m_text = (1 == bit) ? "1" : "0";
        return true;
    }
    case SQL_TINYINT:
        // The sign decides the value: the byte 0xFF is 255 when unsigned and -1 when signed. 255
        // is then refused for a tinyint column in IntegerText, as it exceeds 127.
        return isUnsigned ? IntegerParameter<uint8_t>(data, length, value)
                          : IntegerParameter<int8_t>(data, length, value);
    case SQL_SMALLINT:
        return isUnsigned ? IntegerParameter<uint16_t>(data, length, value)
                          : IntegerParameter<int16_t>(data, length, value);
    case SQL_INTEGER:
        return isUnsigned ? IntegerParameter<uint32_t>(data, length, value)
                          : IntegerParameter<int32_t>(data, length, value);
    case SQL_BIGINT:
        return isUnsigned ? IntegerParameter<uint64_t>(data, length, value)
                          : IntegerParameter<int64_t>(data, length, value);
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    {
        Support::TDWExactNumericType number;
        // The parameter is the engine's own number record, copied whole; a record marked invalid
        // is refused before its text is made.
        if (!ReadFixed(data, length, number) || (0 != number.IsInvalid))
        {
            return false;
        }
        value.m_kind = EXACT;
        number.ToString(value.m_text, true);
        return true;
    }
    case SQL_REAL:
    {
        float number = 0;
        if (!ReadFixed(data, length, number) || !std::isfinite(number))
        {
            return false;
        }
        value.m_kind = APPROXIMATE;
        char buffer[32];
        // The float overload gives the shortest text for a float: 0.1f becomes 0.1, where widening
        // it to double first would give 0.10000000149011612.
        value.m_text.assign(buffer, std::to_chars(buffer, buffer + sizeof(buffer), number).ptr);
        return true;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    {
        double number = 0;
        // NaN and the infinities are refused, as ParseDouble refuses them for literals.
        if (!ReadFixed(data, length, number) || !std::isfinite(number))
        {
            return false;
        }
        value.m_kind = APPROXIMATE;
        value.m_text = DoubleText(number);
        return true;
    }
    case SQL_DATE:
    case SQL_TYPE_DATE:
    {
        Support::TDWDate date;
        if (!ReadFixed(data, length, date) || !date.IsValid() || (date.Year < 1))
        {
            return false;
        }
        value.m_kind = DATE;
        value.m_text = date.ToString();
        return true;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    {
        Support::TDWTimestamp timestamp;
        if (!ReadFixed(data, length, timestamp) || !timestamp.IsValid() || (timestamp.Year < 1))
        {
            return false;
        }
        value.m_kind = TIMESTAMP;
        // All nine digits are kept so that TimestampText can still see a part below the
        // millisecond and refuse it. Cutting it here would make the constant equal to a different
        // moment.
        value.m_text = timestamp.ToString(9);
        return true;
    }
    case SQL_GUID:
    {
        // The engine holds a GUID parameter as its whole record (SQLGUID's
        // 16 bytes, then the validity flag and filler).
        Support::TDWGuid guid;
        if (!ReadFixed(data, length, guid))
        {
            return false;
        }
        value.m_kind = GUID;
        value.m_text = guid.ToString();
        return true;
    }
    default:
        // TIME and intervals stay with the engine.
        return false;
    }
}

bool COConditionValue::Format(int32_t cqlType, std::string& text) const
{
    switch (m_kind)
    {
    case BIT:
        // A bit is passed on only to a boolean column; against a number column it stays with the
        // engine.
        if (CASS_VALUE_TYPE_BOOLEAN != cqlType)
        {
            return false;
        }
        text = ("1" == m_text) ? "true" : "false";
        return true;
    case TEXT:
        return FormatText(m_text, cqlType, text);
    case EXACT:
    case APPROXIMATE:
        return FormatNumber(*this, cqlType, text);
    case DATE:
    {
        Support::TDWDate date;
        // Parsed again because a literal's text was taken over unchecked by FromLiteral.
        if (!ParseDate(m_text, date))
        {
            return false;
        }
        if (CASS_VALUE_TYPE_DATE == cqlType)
        {
            text = "'" + date.ToString() + "'";
            return true;
        }
        if (CASS_VALUE_TYPE_TIMESTAMP == cqlType)
        {
            // A date against a timestamp column means its midnight, written in UTC like the
            // constants of TimestampText.
            text = "'" + date.ToString() + " 00:00:00.000+0000'";
            return true;
        }
        return false;
    }
    case TIMESTAMP:
    {
        Support::TDWTimestamp timestamp;
        // A timestamp goes to a timestamp column only; a date column would lose its time of day.
        return (CASS_VALUE_TYPE_TIMESTAMP == cqlType) && ParseTimestamp(m_text, timestamp) &&
               TimestampText(timestamp, text);
    }
    case TIME:
        return (CASS_VALUE_TYPE_TIME == cqlType) && FormatText(m_text, cqlType, text);
    case GUID:
        // The column type is checked first because FormatText would also accept the value as plain
        // text for a text column.
        return ((CASS_VALUE_TYPE_UUID == cqlType) || (CASS_VALUE_TYPE_TIMEUUID == cqlType)) &&
               FormatText(m_text, cqlType, text);
    case BINARY:
        if (CASS_VALUE_TYPE_BLOB != cqlType)
        {
            return false;
        }
        text = "0x" + m_text;
        return true;
    default:
        return false;
    }
}

// Gives the size the value takes as a key part: UTF-8 bytes for text, decoded bytes for a blob, so
// the digits 0A1B count as 2. Other combinations return 1, which is a nominal figure and not their
// real size; only an empty text or blob gives 0.
size_t COConditionValue::KeyBytes(int32_t cqlType) const
{
    if ((TEXT == m_kind) && ((CASS_VALUE_TYPE_TEXT == cqlType) || (CASS_VALUE_TYPE_VARCHAR == cqlType) ||
                             (CASS_VALUE_TYPE_ASCII == cqlType)))
    {
        return m_text.size();
    }
    // Two hexadecimal digits a byte.
    return ((BINARY == m_kind) && (CASS_VALUE_TYPE_BLOB == cqlType)) ? m_text.size() / 2 : 1;
}

} // namespace CassandraODBC
} // namespace Orvel
