#include "CassandraODBC/DataEngine/CassandraValueConverter.h"

#include <arpa/inet.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/DecimalDigits.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

using Support::NumberConverter;
using Support::orvel_wstring;
using Support::SqlData;

namespace {

constexpr int64_t MILLISECONDS_PER_DAY = 86400000;
constexpr int64_t NANOSECONDS_PER_DAY = 86400000000000;
constexpr int64_t DATE_EPOCH_DAY = int64_t(1) << 31;
// Bytes of the longest varint a number record holds: a magnitude below
// 2^240 and a byte that only carries its sign.
constexpr size_t MAX_VARINT_BYTES = 31;
constexpr int32_t MAX_DECIMAL_SCALE = Support::TDWExactNumericType::MAX_SCALED_EXPONENT;

[[noreturn]] void ThrowRetrieveFailed(int64_t sqlType, const char16_t* reason)
{
    ThrowCassandraError(u"CORetrieveFailed",
                        {NumberConverter::ConvertInt64ToWString(sqlType), orvel_wstring(reason)});
}

[[noreturn]] void ThrowUnsupportedType(int64_t valueType)
{
    ThrowCassandraError(u"COUnsupportedType", {NumberConverter::ConvertInt64ToWString(valueType)});
}

// True when the getter gave a value; false for a null or empty value;
// raises for a value of another type or a bad form.
bool Fetched(CassError result, int16_t sqlType)
{
    if (CASS_OK == result)
    {
        return true;
    }
    if (CASS_ERROR_LIB_NULL_VALUE == result)
    {
        return false;
    }
    ThrowRetrieveFailed(sqlType, (CASS_ERROR_LIB_INVALID_VALUE_TYPE == result)
                                     ? u"The value does not have the column's type"
                                     : u"The value is malformed");
}

template <typename T> void Store(void* record, const T& value)
{
    std::memcpy(record, &value, sizeof(T));
}

bool IsTextType(int32_t valueType)
{
    return (CASS_VALUE_TYPE_ASCII == valueType) || (CASS_VALUE_TYPE_TEXT == valueType) ||
           (CASS_VALUE_TYPE_VARCHAR == valueType);
}

bool IsCharacterSqlType(int16_t sqlType)
{
    switch (sqlType)
    {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

// Characters of UTF-8 text: bytes that do not continue a sequence.
size_t CountCharacters(const std::string& text, size_t from = 0)
{
    size_t count = 0;
    for (size_t i = from; i < text.size(); ++i)
    {
        count += (0x80 != (static_cast<unsigned char>(text[i]) & 0xC0)) ? 1 : 0;
    }
    return count;
}

// The byte length of the first count characters.
size_t PrefixBytes(const std::string& text, size_t count)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (0x80 != (static_cast<unsigned char>(text[i]) & 0xC0))
        {
            if (characters == count)
            {
                return i;
            }
            ++characters;
        }
    }
    return text.size();
}

// A null element or field, or an empty value of a type that has no empty
// form, shows as null.
const char* const NULL_TEXT = "null";

bool IsNullValue(const CassValue* value)
{
    return (nullptr == value) || cass_value_is_null(value);
}

// Appends the text of a value whose getter failed with a null (empty) value,
// or raises for a mismatch.
bool AppendIfFetched(CassError result, int32_t valueType, std::string& text)
{
    if (CASS_OK == result)
    {
        return true;
    }
    if (CASS_ERROR_LIB_NULL_VALUE == result)
    {
        text += NULL_TEXT;
        return false;
    }
    if (CASS_ERROR_LIB_INVALID_VALUE_TYPE == result)
    {
        ThrowUnsupportedType(valueType);
    }
    ThrowRetrieveFailed(SQL_WVARCHAR, u"The value is malformed");
}

// A number read by the getter and written by the formatter.
template <typename T, typename Getter, typename Formatter>
void AppendNumber(Getter getter, const CassValue* value, int32_t valueType, std::string& text,
                  Formatter formatter)
{
    T number = 0;
    if (AppendIfFetched(getter(value, &number), valueType, text))
    {
        text += formatter(number);
    }
}

// An integer read by the getter, its digits written in place: collections
// of numbers show many of them per cell.
template <typename T, typename Getter>
void AppendInteger(Getter getter, const CassValue* value, int32_t valueType, std::string& text)
{
    T number = 0;
    if (AppendIfFetched(getter(value, &number), valueType, text))
    {
        char digits[24];
        text.append(digits, std::to_chars(digits, digits + sizeof(digits), number).ptr);
    }
}

// A big-endian integer of a value's bytes.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "big-endian values are byte-swapped into host order");

// One load and a byte swap per value.
template <typename T> T ReadBigEndian(const uint8_t* bytes)
{
    typedef std::make_unsigned_t<T> Unsigned;
    Unsigned number;
    std::memcpy(&number, bytes, sizeof(number));
    if constexpr (8 == sizeof(Unsigned))
    {
        number = __builtin_bswap64(number);
    }
    else if constexpr (4 == sizeof(Unsigned))
    {
        number = __builtin_bswap32(number);
    }
    else if constexpr (2 == sizeof(Unsigned))
    {
        number = __builtin_bswap16(number);
    }
    return static_cast<T>(number);
}

// The most elements WriteShortIntegerList writes, the most characters of
// one element's text (", ", a sign and 20 digits), and the longest text
// (with room for the three bytes the digit writer may write past it).
constexpr uint32_t SHORT_LIST_COUNT = 8;
constexpr size_t MOST_ELEMENT_TEXT = 23;
constexpr size_t SHORT_LIST_TEXT = 2 + SHORT_LIST_COUNT * MOST_ELEMENT_TEXT;

// The text of the usual list or set of integers (1 to SHORT_LIST_COUNT
// elements, every one of the type's width, and the whole text, the close
// bracket too, short of the limit), written at out (room for
// SHORT_LIST_TEXT characters) without the checks for a cut, a long text or
// a null element; returns its end. Null for any other value, with anything
// written at out.
template <typename T>
inline __attribute__((always_inline)) char* WriteShortIntegerList(const uint8_t* bytes, size_t size,
                                                                  size_t maximum, char open, char close,
                                                                  char* out)
{
    if (size < 4)
    {
        return nullptr;
    }
    // A negative count reads as a large one.
    const uint32_t count = static_cast<uint32_t>(ReadBigEndian<int32_t>(bytes));
    if ((0 == count) || (SHORT_LIST_COUNT < count) || (4 + count * (4 + sizeof(T)) != size) ||
        (2 + count * MOST_ELEMENT_TEXT >= maximum))
    {
        return nullptr;
    }
    // The element length as the bytes hold it.
    const uint32_t width = __builtin_bswap32(static_cast<uint32_t>(sizeof(T)));
    typedef std::conditional_t<(sizeof(T) <= 4), uint32_t, uint64_t> Magnitude;
    *out++ = open;
    const uint8_t* const end = bytes + size;
    for (const uint8_t* element = bytes + 4;;)
    {
        if (0 != std::memcmp(element, &width, 4))
        {
            return nullptr;
        }
        const T number = ReadBigEndian<T>(element + 4);
        // The magnitude in unsigned arithmetic: the smallest value needs no case.
        Magnitude magnitude = static_cast<Magnitude>(number);
        if (number < 0)
        {
            *out++ = '-';
            magnitude = 0 - magnitude;
        }
        if constexpr (4 == sizeof(Magnitude))
        {
            out = Support::DecimalDigits::WriteUInt32InGroups(magnitude, out);
        }
        else
        {
            out = NumberConverter::WriteDigits(magnitude, out);
        }
        element += 4 + sizeof(T);
        if (end == element)
        {
            break;
        }
        std::memcpy(out, ", ", 2);
        out += 2;
    }
    *out++ = close;
    return out;
}

// WriteShortIntegerList's text appended, characters counting those before
// the close bracket; false, with nothing written, for any other value.
template <typename T>
bool AppendShortIntegerList(const uint8_t* bytes, size_t size, size_t maximum, char open, char close,
                            size_t& characters, std::string& text)
{
    char run[SHORT_LIST_TEXT];
    const char* const end = WriteShortIntegerList<T>(bytes, size, maximum, open, close, run);
    if (nullptr == end)
    {
        return false;
    }
    characters = static_cast<size_t>(end - run) - 1;
    text.append(run, static_cast<size_t>(end - run));
    return true;
}

// The text of a list or set of integers straight from the value's bytes
// ([count], then [length][big-endian bytes] per element), as the element
// iterator's path writes them, without the iterator: the open bracket, the
// elements while fewer than maximum characters are written, the close
// bracket; characters counts those before the close bracket.
// False, with the text as it was, for what only the iterator path decides:
// a malformed value or an element of another width.
template <typename T>
bool AppendRawIntegerElements(const uint8_t* bytes, size_t size, size_t maximum, char open, char close,
                              size_t& characters, std::string& text)
{
    if (AppendShortIntegerList<T>(bytes, size, maximum, open, close, characters, text))
    {
        return true;
    }
    if ((0 != size) && (size < 4))
    {
        return false;
    }
    const int64_t count = (0 == size) ? 0 : ReadBigEndian<int32_t>(bytes);
    // Every element takes at least its length: a count the bytes cannot
    // hold makes the value malformed, however little of it is shown.
    if ((count < 0) || ((0 != count) && (static_cast<uint64_t>(count) * 4 > size - 4)))
    {
        return false;
    }
    const size_t start = text.size();
    // The text gathers on the stack and reaches the string in runs (one for
    // a short value).
    char run[256];
    run[0] = open;
    size_t used = 1;
    characters = 1;
    size_t offset = 4;
    for (int64_t i = 0; (i < count) && (characters < maximum); ++i)
    {
        if (size - offset < 4)
        {
            text.resize(start);
            return false;
        }
        const int32_t length = ReadBigEndian<int32_t>(bytes + offset);
        offset += 4;
        // Room for ", ", a sign, 20 digits and the close bracket.
        if (used > sizeof(run) - 32)
        {
            text.append(run, used);
            used = 0;
        }
        const size_t before = used;
        if (0 != i)
        {
            run[used++] = ',';
            run[used++] = ' ';
        }
        if (length <= 0)
        {
            // A null or empty element.
            std::memcpy(run + used, NULL_TEXT, 4);
            used += 4;
        }
        else if ((static_cast<size_t>(length) != sizeof(T)) || (size - offset < sizeof(T)))
        {
            text.resize(start);
            return false;
        }
        else
        {
            const T number = ReadBigEndian<T>(bytes + offset);
            // The magnitude in unsigned arithmetic: the smallest value needs no case.
            const uint64_t magnitude =
                (number < 0) ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
            run[used] = '-';
            used += (number < 0) ? 1 : 0;
            used = static_cast<size_t>(NumberConverter::WriteDigits(magnitude, run + used) - run);
            offset += sizeof(T);
        }
        characters += used - before;
    }
    run[used++] = close;
    text.append(run, used);
    return true;
}

// AppendRawIntegerElements for the elements of a list or set of any integer
// type; false for other elements.
bool AppendRawIntegers(int32_t elementType, const uint8_t* bytes, size_t size, size_t maximum, char open,
                       char close, size_t& characters, std::string& text)
{
    switch (elementType)
    {
    case CASS_VALUE_TYPE_INT:
        return AppendRawIntegerElements<cass_int32_t>(bytes, size, maximum, open, close, characters, text);
    case CASS_VALUE_TYPE_BIGINT:
    case CASS_VALUE_TYPE_COUNTER:
        return AppendRawIntegerElements<cass_int64_t>(bytes, size, maximum, open, close, characters, text);
    case CASS_VALUE_TYPE_SMALL_INT:
        return AppendRawIntegerElements<cass_int16_t>(bytes, size, maximum, open, close, characters, text);
    case CASS_VALUE_TYPE_TINY_INT:
        return AppendRawIntegerElements<cass_int8_t>(bytes, size, maximum, open, close, characters, text);
    default:
        return false;
    }
}

bool IsIntegerType(int32_t valueType)
{
    return (CASS_VALUE_TYPE_INT == valueType) || (CASS_VALUE_TYPE_BIGINT == valueType) ||
           (CASS_VALUE_TYPE_COUNTER == valueType) || (CASS_VALUE_TYPE_SMALL_INT == valueType) ||
           (CASS_VALUE_TYPE_TINY_INT == valueType);
}

void AppendHex(const uint8_t* bytes, size_t count, std::string& text)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i)
    {
        text.push_back(DIGITS[bytes[i] >> 4]);
        text.push_back(DIGITS[bytes[i] & 0x0F]);
    }
}

// Bytes of a varint less the leading sign bytes that the next byte's sign
// makes redundant.
size_t SignificantVarintBytes(const uint8_t* bytes, size_t count)
{
    if (0 == count)
    {
        return 0;
    }
    const uint8_t signByte = (0 != (bytes[0] & 0x80)) ? 0xFF : 0x00;
    size_t start = 0;
    while ((start + 1 < count) && (bytes[start] == signByte) &&
           ((bytes[start + 1] & 0x80) == (signByte & 0x80)))
    {
        ++start;
    }
    return count - start;
}

// Whether a number record holds the varint: a magnitude below 2^240 (every
// 72-digit integer), whose two's complement may take a 31st byte for its
// sign alone (0x00, or 0xFF above -2^240, which is 0xFF and thirty zeros).
bool FitsExactRecord(const uint8_t* bytes, size_t count)
{
    const size_t significant = SignificantVarintBytes(bytes, count);
    if (significant < MAX_VARINT_BYTES)
    {
        return true;
    }
    const uint8_t* const first = bytes + (count - significant);
    return (MAX_VARINT_BYTES == significant) &&
           ((0x00 == first[0]) ||
            ((0xFF == first[0]) && std::any_of(first + 1, first + significant, [](uint8_t b) { return 0 != b; })));
}

// unscaled × 10^-scale, the varint's digits counted in base 10^9 limbs.
Support::TDWLongNumber LongNumberOf(const uint8_t* bytes, size_t count, int32_t scale)
{
    Support::TDWLongNumber number;
    std::vector<uint8_t> magnitude(bytes, bytes + count);
    number.m_isNegative = (0 != count) && (0 != (bytes[0] & 0x80));
    if (number.m_isNegative)
    {
        unsigned carry = 1;
        for (size_t i = magnitude.size(); i-- > 0;)
        {
            const unsigned sum = static_cast<uint8_t>(~magnitude[i]) + carry;
            magnitude[i] = static_cast<uint8_t>(sum);
            carry = sum >> 8;
        }
    }
    // Base 10^9 limbs, least significant first.
    std::vector<uint32_t> limbs;
    for (uint8_t byte : magnitude)
    {
        uint64_t carry = byte;
        for (uint32_t& limb : limbs)
        {
            const uint64_t value = static_cast<uint64_t>(limb) * 256 + carry;
            limb = static_cast<uint32_t>(value % 1000000000u);
            carry = value / 1000000000u;
        }
        if (0 != carry)
        {
            limbs.push_back(static_cast<uint32_t>(carry));
        }
    }
    std::string& digits = number.m_digits;
    digits = limbs.empty() ? "0" : std::to_string(limbs.back());
    for (size_t i = limbs.size() > 1 ? limbs.size() - 1 : 0; i-- > 0;)
    {
        const std::string limb = std::to_string(limbs[i]);
        digits.append(9 - limb.size(), '0').append(limb);
    }
    number.m_exponent = -static_cast<int64_t>(scale);
    return number;
}

// A Cassandra number that no exact numeric record holds.
[[noreturn]] void ThrowNumberOverflow(const uint8_t* varint, size_t count, int32_t scale)
{
    throw LongNumberError(LongNumberOf(varint, count, scale));
}

// Text never computes with the number: one no record holds is written whole,
// as it reads alone, with the zero before a point the others show.
void AppendExactNumeric(const uint8_t* bytes, size_t count, int32_t scale, std::string& text)
{
    if ((scale < -MAX_DECIMAL_SCALE) || (scale > MAX_DECIMAL_SCALE) || !FitsExactRecord(bytes, count))
    {
        const Support::TDWLongNumber number = LongNumberOf(bytes, count, scale);
        std::string whole = Support::ConversionUtilities::LongNumberText(number);
        const size_t point = number.m_isNegative ? 1 : 0;
        if ((point < whole.size()) && ('.' == whole[point]))
        {
            whole.insert(point, 1, '0');
        }
        text += whole;
        return;
    }
    Support::TDWExactNumericType number = CassandraValueConverter::VarintToExactNumeric(bytes, count);
    number.Exponent = static_cast<int16_t>(-scale);
    std::string digits;
    number.ToString(digits, true);
    text += digits;
}

// The text of a scalar of the value type (the caller has it already);
// quoted says whether text types are put in quotes.
void AppendScalarText(const CassValue* value, int32_t valueType, bool quoted, std::string& text)
{
    switch (valueType)
    {
    case CASS_VALUE_TYPE_ASCII:
    case CASS_VALUE_TYPE_TEXT:
    case CASS_VALUE_TYPE_VARCHAR:
    {
        const char* bytes = nullptr;
        size_t length = 0;
        if (AppendIfFetched(cass_value_get_string(value, &bytes, &length), valueType, text))
        {
            text += quoted ? "'" : "";
            text.append(bytes, length);
            text += quoted ? "'" : "";
        }
        return;
    }
    case CASS_VALUE_TYPE_BIGINT:
    case CASS_VALUE_TYPE_COUNTER:
        AppendInteger<cass_int64_t>(cass_value_get_int64, value, valueType, text);
        return;
    case CASS_VALUE_TYPE_INT:
        AppendInteger<cass_int32_t>(cass_value_get_int32, value, valueType, text);
        return;
    case CASS_VALUE_TYPE_SMALL_INT:
        AppendInteger<cass_int16_t>(cass_value_get_int16, value, valueType, text);
        return;
    case CASS_VALUE_TYPE_TINY_INT:
        AppendInteger<cass_int8_t>(cass_value_get_int8, value, valueType, text);
        return;
    case CASS_VALUE_TYPE_BLOB:
    {
        const cass_byte_t* bytes = nullptr;
        size_t length = 0;
        if (AppendIfFetched(cass_value_get_bytes(value, &bytes, &length), valueType, text))
        {
            AppendHex(bytes, length, text);
        }
        return;
    }
    case CASS_VALUE_TYPE_BOOLEAN:
    {
        cass_bool_t flag = cass_false;
        if (AppendIfFetched(cass_value_get_bool(value, &flag), valueType, text))
        {
            text += flag ? "true" : "false";
        }
        return;
    }
    case CASS_VALUE_TYPE_DECIMAL:
    {
        const cass_byte_t* bytes = nullptr;
        size_t length = 0;
        cass_int32_t scale = 0;
        if (AppendIfFetched(cass_value_get_decimal(value, &bytes, &length, &scale), valueType, text))
        {
            AppendExactNumeric(bytes, length, scale, text);
        }
        return;
    }
    case CASS_VALUE_TYPE_VARINT:
    {
        const cass_byte_t* bytes = nullptr;
        size_t length = 0;
        if (AppendIfFetched(cass_value_get_bytes(value, &bytes, &length), valueType, text))
        {
            if (0 == length)
            {
                text += NULL_TEXT;
                return;
            }
            AppendExactNumeric(bytes, length, 0, text);
        }
        return;
    }
    case CASS_VALUE_TYPE_DOUBLE:
        AppendNumber<cass_double_t>(cass_value_get_double, value, valueType, text,
                                    NumberConverter::ConvertDoubleToString);
        return;
    case CASS_VALUE_TYPE_FLOAT:
        AppendNumber<cass_float_t>(cass_value_get_float, value, valueType, text,
                                   NumberConverter::ConvertFloatToString);
        return;
    case CASS_VALUE_TYPE_TIMESTAMP:
    {
        cass_int64_t milliseconds = 0;
        if (AppendIfFetched(cass_value_get_int64(value, &milliseconds), valueType, text))
        {
            Support::TDWTimestamp timestamp;
            if (!CassandraValueConverter::MillisecondsToTimestamp(milliseconds, timestamp))
            {
                ThrowRetrieveFailed(SQL_TYPE_TIMESTAMP, u"The timestamp is out of range");
            }
            text += timestamp.ToString(9);
        }
        return;
    }
    case CASS_VALUE_TYPE_DATE:
    {
        cass_uint32_t days = 0;
        if (AppendIfFetched(cass_value_get_uint32(value, &days), valueType, text))
        {
            Support::TDWDate date;
            if (!CassandraValueConverter::DaysToDate(static_cast<int64_t>(days) - DATE_EPOCH_DAY, date))
            {
                ThrowRetrieveFailed(SQL_TYPE_DATE, u"The date is out of range");
            }
            text += date.ToString();
        }
        return;
    }
    case CASS_VALUE_TYPE_TIME:
    {
        cass_int64_t nanoseconds = 0;
        if (AppendIfFetched(cass_value_get_int64(value, &nanoseconds), valueType, text))
        {
            Support::TDWTime time;
            if (!CassandraValueConverter::NanosecondsToTime(nanoseconds, time))
            {
                ThrowRetrieveFailed(SQL_TYPE_TIME, u"The time is out of range");
            }
            text += time.ToString(9);
        }
        return;
    }
    case CASS_VALUE_TYPE_UUID:
    case CASS_VALUE_TYPE_TIMEUUID:
    {
        CassUuid uuid;
        if (AppendIfFetched(cass_value_get_uuid(value, &uuid), valueType, text))
        {
            text += CassandraValueConverter::UuidToGuid(uuid).ToString();
        }
        return;
    }
    case CASS_VALUE_TYPE_INET:
    {
        CassInet inet;
        if (AppendIfFetched(cass_value_get_inet(value, &inet), valueType, text))
        {
            text += CassandraValueConverter::InetToText(inet);
        }
        return;
    }
    case CASS_VALUE_TYPE_CUSTOM:
    {
        cass_int32_t months = 0;
        cass_int32_t days = 0;
        cass_int64_t nanoseconds = 0;
        if (AppendIfFetched(cass_value_get_duration(value, &months, &days, &nanoseconds), valueType, text))
        {
            text += CassandraValueConverter::DurationToText(months, days, nanoseconds);
        }
        return;
    }
    default:
        ThrowUnsupportedType(valueType);
    }
}

// Cuts text that reached the limit to limit - 3 characters and "...".
void CutToLimit(size_t limit, std::string& text)
{
    if (CountCharacters(text) < limit)
    {
        return;
    }
    if (limit < 3)
    {
        text = std::string("...").substr(0, limit);
        return;
    }
    text.resize(PrefixBytes(text, limit - 3));
    text += "...";
}

void AppendElementText(const CassValue* value, size_t maximum, std::string& text)
{
    if (IsNullValue(value))
    {
        text += NULL_TEXT;
        return;
    }
    const int32_t valueType = cass_value_type(value);
    std::string part;
    switch (valueType)
    {
    case CASS_VALUE_TYPE_LIST:
    case CASS_VALUE_TYPE_MAP:
    case CASS_VALUE_TYPE_SET:
        CassandraValueConverter::CollectionText(value, maximum, part);
        break;
    case CASS_VALUE_TYPE_UDT:
    case CASS_VALUE_TYPE_TUPLE:
        CassandraValueConverter::UserTypeText(value, maximum, part);
        break;
    default:
        AppendScalarText(value, valueType, true, text);
        return;
    }
    text += part;
}

// ---- Writing ----------------------------------------------------------------

// Where a value goes: a statement parameter, or the next collection element.
struct BindTarget
{
    CassStatement* m_statement;
    size_t m_index;
    CassCollection* m_collection;
};

[[noreturn]] void ThrowConvertFailed(int64_t sqlType, const char16_t* reason)
{
    ThrowCassandraError(u"COConvertFailed",
                        {NumberConverter::ConvertInt64ToWString(sqlType), orvel_wstring(reason)});
}

void CheckBound(CassError result)
{
    if (CASS_OK != result)
    {
        ThrowClientLibraryError(u"COBindFailed", static_cast<int32_t>(result),
                                "The client library refused the value");
    }
}

// Calls the statement's binder or the collection's appender with the value;
// the library's answer is checked either way. With neither, the value was
// only to be read.
template <typename Bind, typename Append, typename... Values>
void Put(const BindTarget& target, Bind bind, Append append, Values... values)
{
    if ((nullptr == target.m_statement) && (nullptr == target.m_collection))
    {
        return;
    }
    CheckBound((nullptr != target.m_statement) ? bind(target.m_statement, target.m_index, values...)
                                               : append(target.m_collection, values...));
}

template <typename T> T Record(const SqlData& value)
{
    T record;
    std::memcpy(&record, value.GetBuffer(), sizeof(T));
    return record;
}

// The fields as text whatever they hold: the record's own ToString refuses
// years of more than four digits, and a refused value must still be named.
std::string DateText(int32_t year, uint32_t month, uint32_t day)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%s%04d-%02u-%02u", (year < 0) ? "-" : "", (year < 0) ? -year : year,
                  month, day);
    return text;
}

std::string TimestampText(const Support::TDWTimestamp& timestamp)
{
    char time[48];
    std::snprintf(time, sizeof(time), " %02u:%02u:%02u.%09u", static_cast<uint32_t>(timestamp.Hour),
                  static_cast<uint32_t>(timestamp.Minute), static_cast<uint32_t>(timestamp.Second),
                  static_cast<uint32_t>(timestamp.Fraction));
    return DateText(timestamp.Year, timestamp.Month, timestamp.Day) + time;
}

// Cassandra's date: an unsigned 32-bit day count with 1970-01-01 at 2^31.
cass_uint32_t DateToCassandraDays(const Support::TDWDate& date)
{
    int64_t days = 0;
    if (!CassandraValueConverter::DateToDays(date, days) || (days < -DATE_EPOCH_DAY) ||
        (days >= DATE_EPOCH_DAY))
    {
        ThrowCassandraError(u"CODateConversionError",
                            {orvel_wstring::FromAscii(DateText(date.Year, date.Month, date.Day))});
    }
    return static_cast<cass_uint32_t>(days + DATE_EPOCH_DAY);
}

// The bytes of a character value as UTF-8: where they stand, or (text of
// another encoding) in converted.
const char* Utf8Bytes(const SqlData& value, std::string& converted, size_t& size)
{
    const Support::EncodingType encoding = value.GetMetadata()->m_encoding;
    size = 0;
    if (0 == value.GetLength())
    {
        return "";
    }
    if ((Support::ENC_UTF8 == encoding) || (Support::ENC_US_ASCII == encoding) || (Support::ENC_UNSET == encoding))
    {
        size = value.GetLength();
        return static_cast<const char*>(value.GetBuffer());
    }
    converted = orvel_wstring(value.GetBuffer(),
                              orvel_wstring::CheckedLength(value.GetLength(), "BindValue"), encoding)
                    .ToUtf8String();
    size = converted.size();
    return converted.data();
}

// The text of a character value as well-formed UTF-8: Cassandra refuses
// anything else, and so does the driver before sending it.
void BindText(const SqlData& value, int16_t sqlType, const BindTarget& target)
{
    std::string converted;
    size_t size = 0;
    const char* text = Utf8Bytes(value, converted, size);
    Support::Utf8WideTranscoder::Outcome measured;
    if (!Support::Utf8WideTranscoder::Copy(text, static_cast<int64_t>(size), nullptr, 0,
                                           Support::ENC_UTF16_LE, measured))
    {
        ThrowConvertFailed(sqlType, u"The text is not well-formed UTF-8");
    }
    switch (value.GetMetadata()->m_customTypeCode)
    {
    case CUSTOM_TYPE_UUID:
    case CUSTOM_TYPE_TIMEUUID:
    {
        const Support::TDWGuid guid(text, size, true);
        Put(target, cass_statement_bind_uuid, cass_collection_append_uuid,
            CassandraValueConverter::GuidToUuid(guid));
        return;
    }
    case CUSTOM_TYPE_INET:
        Put(target, cass_statement_bind_inet, cass_collection_append_inet,
            CassandraValueConverter::TextToInet(std::string(text, size)));
        return;
    default:
        Put(target, cass_statement_bind_string_n, cass_collection_append_string_n, text, size);
        return;
    }
}

// Empties the shared text buffer after use and lets go of its memory once
// it has grown large.
class TextScratch
{
public:
    explicit TextScratch(std::string& text) : m_text(text) { m_text.clear(); }
    ~TextScratch()
    {
        constexpr size_t KEPT_CAPACITY = 4096;
        if (m_text.capacity() > KEPT_CAPACITY)
        {
            std::string().swap(m_text);
        }
    }

    TextScratch(const TextScratch&) = delete;
    TextScratch& operator=(const TextScratch&) = delete;

private:
    std::string& m_text;
};

// The checks of the client's typed getters, made on a value's bytes: false
// for an empty value (NULL); raises for a value of another type or size.
bool HasFixedForm(bool isOfType, size_t size, size_t expected, int16_t sqlType)
{
    if (!isOfType)
    {
        ThrowRetrieveFailed(sqlType, u"The value does not have the column's type");
    }
    if (0 == size)
    {
        return false;
    }
    if (size != expected)
    {
        ThrowRetrieveFailed(sqlType, u"The value is malformed");
    }
    return true;
}

// A varint of at most eight bytes, sign-extended (none is 0).
int64_t SmallVarint(const uint8_t* bytes, size_t count)
{
    // The usual widths in one load.
    switch (count)
    {
    case 4:
        return ReadBigEndian<int32_t>(bytes);
    case 8:
        return ReadBigEndian<int64_t>(bytes);
    case 2:
        return ReadBigEndian<int16_t>(bytes);
    case 1:
        return static_cast<int8_t>(bytes[0]);
    default:
        break;
    }
    uint64_t word = ((count > 0) && (0 != (bytes[0] & 0x80))) ? ~uint64_t(0) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        word = (word << 8) | bytes[i];
    }
    return static_cast<int64_t>(word);
}

bool IsInt64Type(int32_t valueType)
{
    return (CASS_VALUE_TYPE_BIGINT == valueType) || (CASS_VALUE_TYPE_COUNTER == valueType) ||
           (CASS_VALUE_TYPE_TIMESTAMP == valueType) || (CASS_VALUE_TYPE_TIME == valueType);
}

template <int32_t CQL_TYPE> bool IsOfType(int32_t valueType)
{
    return CQL_TYPE == valueType;
}

// The record readers of the SQL types that have value records. Read takes
// the CQL type and the bytes of a non-null value, writes the record and
// answers false for NULL; it raises as the row path always has.

// Integers, and floating-point numbers as their IEEE bits: the record holds
// the value's big-endian bytes in host order.
template <int16_t SQL_TYPE, typename Bits, bool (*ACCEPTS)(int32_t)> struct BitsReader
{
    static constexpr size_t SIZE = sizeof(Bits);
    static bool Read(int32_t valueType, const uint8_t* bytes, size_t size, void* record)
    {
        if (!HasFixedForm(ACCEPTS(valueType), size, SIZE, SQL_TYPE))
        {
            return false;
        }
        Store(record, ReadBigEndian<Bits>(bytes));
        return true;
    }
};

template <int16_t SQL_TYPE> struct DateReader
{
    static constexpr size_t SIZE = sizeof(Support::TDWDate);
    static bool Read(int32_t valueType, const uint8_t* bytes, size_t size, void* record)
    {
        if (!HasFixedForm(CASS_VALUE_TYPE_DATE == valueType, size, 4, SQL_TYPE))
        {
            return false;
        }
        Support::TDWDate date;
        const int64_t days = int64_t(ReadBigEndian<uint32_t>(bytes)) - DATE_EPOCH_DAY;
        if (!CassandraValueConverter::DaysToDate(days, date))
        {
            ThrowRetrieveFailed(SQL_TYPE, u"The date is out of range");
        }
        Store(record, date);
        return true;
    }
};

// Times and timestamps: 64-bit counts of a clock, read as such only from
// a value of the form's CQL type.
struct TimeForm
{
    typedef Support::TDWTime Record;
    static constexpr int32_t CQL_TYPE = CASS_VALUE_TYPE_TIME;
    static constexpr const char16_t* OUT_OF_RANGE = u"The time is out of range";
    static bool Convert(int64_t nanoseconds, Record& time)
    {
        return CassandraValueConverter::NanosecondsToTime(nanoseconds, time);
    }
};

// The day the last timestamp fell on and its date, in one word that every
// thread reads and writes whole (relaxed: any day it holds is a true pair):
// the day number in the low 32 bits, then the year, the month and the day.
// Timestamps of neighbouring rows mostly fall on one day: its date is kept
// rather than worked out again.
constexpr uint64_t PackDay(int32_t days, int16_t year, uint16_t month, uint16_t day)
{
    return uint64_t(uint32_t(days)) | (uint64_t(uint16_t(year)) << 32) | (uint64_t(month & 0xFF) << 48) |
           (uint64_t(day & 0xFF) << 56);
}
// Day 0 is 1970-01-01: the word holds a true pair from the start, so no day
// number, however far out of range, can match a placeholder.
std::atomic<uint64_t> s_lastDay{PackDay(0, 1970, 1, 1)};

// MillisecondsToTimestamp's work, inlined into the block path's column loop:
// the fields then go into the record from registers, where a record built
// out of line in narrow stores and copied whole would wait for them.
inline bool ComposeTimestamp(int64_t milliseconds, Support::TDWTimestamp& timestamp)
{
    int64_t days = milliseconds / MILLISECONDS_PER_DAY;
    int64_t rest = milliseconds % MILLISECONDS_PER_DAY;
    if (rest < 0)
    {
        --days;
        rest += MILLISECONDS_PER_DAY;
    }
    uint64_t last = s_lastDay.load(std::memory_order_relaxed);
    if (days != int64_t(int32_t(uint32_t(last))))
    {
        Support::TDWDate date;
        if (!CassandraValueConverter::DaysToDate(days, date))
        {
            return false;
        }
        // Every date of the record has a day number of 32 bits.
        last = PackDay(static_cast<int32_t>(days), date.Year, date.Month, date.Day);
        s_lastDay.store(last, std::memory_order_relaxed);
    }
    // The time of day in 32 bits, each field from the last quotient: three
    // divisions by constants.
    const uint32_t milliseconds32 = static_cast<uint32_t>(rest);
    const uint32_t seconds = milliseconds32 / 1000;
    const uint32_t minutes = seconds / 60;
    const uint32_t hours = minutes / 60;
    timestamp.Year = static_cast<int16_t>(uint16_t(last >> 32));
    timestamp.Month = static_cast<uint16_t>((last >> 48) & 0xFF);
    timestamp.Day = static_cast<uint16_t>(last >> 56);
    timestamp.Hour = static_cast<uint16_t>(hours);
    timestamp.Minute = static_cast<uint16_t>(minutes - hours * 60);
    timestamp.Second = static_cast<uint16_t>(seconds - minutes * 60);
    timestamp.Fraction = (milliseconds32 - seconds * 1000) * 1000000u;
    return true;
}

struct TimestampForm
{
    typedef Support::TDWTimestamp Record;
    static constexpr int32_t CQL_TYPE = CASS_VALUE_TYPE_TIMESTAMP;
    static constexpr const char16_t* OUT_OF_RANGE = u"The timestamp is out of range";
    static bool Convert(int64_t milliseconds, Record& timestamp)
    {
        return ComposeTimestamp(milliseconds, timestamp);
    }
};

template <int16_t SQL_TYPE, typename Form> struct ClockReader
{
    static constexpr size_t SIZE = sizeof(typename Form::Record);
    static bool Read(int32_t valueType, const uint8_t* bytes, size_t size, void* record)
    {
        if (!HasFixedForm(IsInt64Type(valueType), size, 8, SQL_TYPE))
        {
            return false;
        }
        typename Form::Record clock;
        if ((Form::CQL_TYPE != valueType) || !Form::Convert(ReadBigEndian<int64_t>(bytes), clock))
        {
            ThrowRetrieveFailed(SQL_TYPE, Form::OUT_OF_RANGE);
        }
        Store(record, clock);
        return true;
    }
};

struct GuidReader
{
    static constexpr size_t SIZE = sizeof(Support::TDWGuid);
    static bool Read(int32_t valueType, const uint8_t* bytes, size_t size, void* record)
    {
        const bool isUuid = (CASS_VALUE_TYPE_UUID == valueType) || (CASS_VALUE_TYPE_TIMEUUID == valueType);
        if (!HasFixedForm(isUuid, size, 16, SQL_GUID))
        {
            return false;
        }
        // As UuidToGuid lays the uuid's network-order bytes out.
        Support::TDWGuid guid;
        guid.Data1 = ReadBigEndian<uint32_t>(bytes);
        guid.Data2 = ReadBigEndian<uint16_t>(bytes + 4);
        guid.Data3 = ReadBigEndian<uint16_t>(bytes + 6);
        std::memcpy(guid.Data4, bytes + 8, sizeof(guid.Data4));
        guid.IsValid = true;
        Store(record, guid);
        return true;
    }
};

struct BitReader
{
    static constexpr size_t SIZE = 1;
    static bool Read(int32_t valueType, const uint8_t* bytes, size_t size, void* record)
    {
        if (!HasFixedForm(CASS_VALUE_TYPE_BOOLEAN == valueType, size, 1, SQL_BIT))
        {
            return false;
        }
        Store(record, static_cast<uint8_t>((0 != bytes[0]) ? 1 : 0));
        return true;
    }
};

struct NumericReader
{
    static constexpr size_t SIZE = sizeof(Support::TDWExactNumericType);
    static bool Read(int32_t valueType, const uint8_t* bytes, size_t size, void* record)
    {
        if (CASS_VALUE_TYPE_VARINT != valueType)
        {
            ThrowRetrieveFailed(SQL_NUMERIC, u"The value does not have the column's type");
        }
        if (0 == size)
        {
            return false;
        }
        Store(record, CassandraValueConverter::VarintToExactNumeric(bytes, size));
        return true;
    }
};

// [int scale][varint unscaled value]
struct DecimalReader
{
    static constexpr size_t SIZE = sizeof(Support::TDWExactNumericType);
    static bool Read(int32_t valueType, const uint8_t* bytes, size_t size, void* record)
    {
        // Any length from the scale's four bytes on.
        if (!HasFixedForm(CASS_VALUE_TYPE_DECIMAL == valueType, size, std::max<size_t>(size, 4), SQL_DECIMAL))
        {
            return false;
        }
        const int32_t scale = ReadBigEndian<int32_t>(bytes);
        // Most unscaled values fit 64 bits: their record is written in place.
        if ((size - 4 <= sizeof(int64_t)) && (scale >= -MAX_DECIMAL_SCALE) && (scale <= MAX_DECIMAL_SCALE))
        {
            Support::TDWExactNumericType::StoreInt64(record, SmallVarint(bytes + 4, size - 4),
                                                     static_cast<int16_t>(-scale));
            return true;
        }
        if ((scale < -MAX_DECIMAL_SCALE) || (scale > MAX_DECIMAL_SCALE) || !FitsExactRecord(bytes + 4, size - 4))
        {
            ThrowNumberOverflow(bytes + 4, size - 4, scale);
        }
        Support::TDWExactNumericType number =
            CassandraValueConverter::VarintToExactNumeric(bytes + 4, size - 4);
        number.Exponent = static_cast<int16_t>(-scale);
        Store(record, number);
        return true;
    }
};

// One column's values, all of its CQL type, into consecutive records: the
// loop of the block path, with the reader inlined.
template <typename Reader>
void ReadColumnOf(int32_t valueType, const uint8_t* const* values, const int32_t* sizes, size_t rows,
                  unsigned char* records, int64_t* lengths, CassandraValueConverter::RecordFailures& failures)
{
    for (size_t row = 0; row < rows; ++row, records += Reader::SIZE)
    {
        lengths[row] = Support::BULK_NULL_LENGTH;
        if (sizes[row] < 0)
        {
            continue;
        }
        try
        {
            if (Reader::Read(valueType, values[row], static_cast<size_t>(sizes[row]), records))
            {
                lengths[row] = static_cast<int64_t>(Reader::SIZE);
            }
        }
        catch (const Support::ErrorException& error)
        {
            failures.emplace_back(row, error);
        }
    }
}

// CellPlan::m_peekCell of the reader: PeekCellRecord without the hop to
// the reader.
template <typename Reader> bool PeekCellOf(const void* cell, void* buffer, const void*& record, int64_t& size)
{
    CassValueType valueType = CASS_VALUE_TYPE_UNKNOWN;
    const cass_byte_t* bytes = nullptr;
    cass_int32_t cellSize = -1;
    cass_cell_bytes(cell, 0, &valueType, &bytes, &cellSize);
    bool isValue = false;
    if (0 <= cellSize)
    {
        try
        {
            isValue = Reader::Read(valueType, bytes, static_cast<size_t>(cellSize), buffer);
        }
        catch (const Support::ErrorException&)
        {
            return false;
        }
    }
    size = isValue ? static_cast<int64_t>(Reader::SIZE) : -1;
    record = isValue ? buffer : nullptr;
    return true;
}

struct RecordReaders
{
    size_t m_size;
    bool (*m_one)(int32_t valueType, const uint8_t* bytes, size_t size, void* record);
    bool (*m_peek)(const void* cell, void* buffer, const void*& record, int64_t& size);
    void (*m_column)(int32_t valueType, const uint8_t* const* values, const int32_t* sizes, size_t rows,
                     unsigned char* records, int64_t* lengths, CassandraValueConverter::RecordFailures& failures);
};

template <typename Reader> RecordReaders ReadersOf()
{
    static_assert(Reader::SIZE <= CassandraValueConverter::MAX_RECORD_SIZE, "a record outgrows the largest");
    return {Reader::SIZE, &Reader::Read, &PeekCellOf<Reader>, &ReadColumnOf<Reader>};
}

RecordReaders RecordReadersOf(int16_t sqlType)
{
    switch (sqlType)
    {
    case SQL_INTEGER:
        return ReadersOf<BitsReader<SQL_INTEGER, uint32_t, IsOfType<CASS_VALUE_TYPE_INT>>>();
    case SQL_SMALLINT:
        return ReadersOf<BitsReader<SQL_SMALLINT, uint16_t, IsOfType<CASS_VALUE_TYPE_SMALL_INT>>>();
    case SQL_TINYINT:
        return ReadersOf<BitsReader<SQL_TINYINT, uint8_t, IsOfType<CASS_VALUE_TYPE_TINY_INT>>>();
    case SQL_BIGINT:
        return ReadersOf<BitsReader<SQL_BIGINT, uint64_t, IsInt64Type>>();
    case SQL_FLOAT:
        return ReadersOf<BitsReader<SQL_FLOAT, uint64_t, IsOfType<CASS_VALUE_TYPE_DOUBLE>>>();
    case SQL_DOUBLE:
        return ReadersOf<BitsReader<SQL_DOUBLE, uint64_t, IsOfType<CASS_VALUE_TYPE_DOUBLE>>>();
    case SQL_REAL:
        return ReadersOf<BitsReader<SQL_REAL, uint32_t, IsOfType<CASS_VALUE_TYPE_FLOAT>>>();
    case SQL_DATE:
        return ReadersOf<DateReader<SQL_DATE>>();
    case SQL_TYPE_DATE:
        return ReadersOf<DateReader<SQL_TYPE_DATE>>();
    case SQL_TIME:
        return ReadersOf<ClockReader<SQL_TIME, TimeForm>>();
    case SQL_TYPE_TIME:
        return ReadersOf<ClockReader<SQL_TYPE_TIME, TimeForm>>();
    case SQL_TIMESTAMP:
        return ReadersOf<ClockReader<SQL_TIMESTAMP, TimestampForm>>();
    case SQL_TYPE_TIMESTAMP:
        return ReadersOf<ClockReader<SQL_TYPE_TIMESTAMP, TimestampForm>>();
    case SQL_GUID:
        return ReadersOf<GuidReader>();
    case SQL_BIT:
        return ReadersOf<BitReader>();
    case SQL_NUMERIC:
        return ReadersOf<NumericReader>();
    case SQL_DECIMAL:
        return ReadersOf<DecimalReader>();
    default:
        return {0, nullptr, nullptr, nullptr};
    }
}

} // namespace

LongNumberError::LongNumberError(Support::TDWLongNumber number)
    : Support::ErrorException(
          Support::DIAG_22003, COMPONENT_ID_CASSANDRA, orvel_wstring(u"CONumberOverflow"),
          {orvel_wstring::FromUtf8(Support::ConversionUtilities::LongNumberText(number))}),
      m_number(std::move(number))
{}

bool CassandraValueConverter::IsByteSqlType(int16_t sqlType)
{
    return IsCharacterSqlType(sqlType) || (SQL_BINARY == sqlType) || (SQL_VARBINARY == sqlType) ||
           (SQL_LONGVARBINARY == sqlType);
}

bool CassandraValueConverter::IsOwnBytes(int32_t cqlType, int16_t sqlType)
{
    return IsByteSqlType(sqlType) && (!IsCharacterSqlType(sqlType) || IsTextType(cqlType));
}

bool CassandraValueConverter::ReadBytes(int32_t cqlType, const CassValue* value, int16_t sqlType,
                                        const void*& bytes, size_t& size, std::string& scratch)
{
    if (IsNullValue(value))
    {
        return false;
    }
    if (!IsCharacterSqlType(sqlType))
    {
        const cass_byte_t* data = nullptr;
        if (!Fetched(cass_value_get_bytes(value, &data, &size), sqlType))
        {
            return false;
        }
        if (size > std::numeric_limits<uint32_t>::max())
        {
            ThrowRetrieveFailed(sqlType, u"The value is too long");
        }
        bytes = data;
        return true;
    }
    // Text goes out as the client library holds it, without a copy.
    if (IsTextType(cass_value_type(value)))
    {
        const char* text = nullptr;
        if ((CASS_OK == cass_value_get_string(value, &text, &size)) &&
            (size <= std::numeric_limits<uint32_t>::max()))
        {
            // A null pointer would read as NULL: empty text is a value.
            bytes = (nullptr != text) ? text : "";
            return true;
        }
    }
    if (CASS_VALUE_TYPE_UDT == cqlType || CASS_VALUE_TYPE_TUPLE == cqlType)
    {
        UserTypeText(value, WHOLE_TEXT, scratch);
    }
    else if ((CASS_VALUE_TYPE_LIST <= cqlType) && (cqlType <= CASS_VALUE_TYPE_SET))
    {
        CollectionText(value, WHOLE_TEXT, scratch);
    }
    else
    {
        // Empty text is a value; an empty value of another type is NULL.
        if (!IsTextType(cass_value_type(value)))
        {
            const cass_byte_t* data = nullptr;
            size_t count = 0;
            if ((CASS_OK == cass_value_get_bytes(value, &data, &count)) && (0 == count))
            {
                return false;
            }
        }
        ScalarText(value, WHOLE_TEXT, scratch);
    }
    bytes = scratch.data();
    size = scratch.size();
    return true;
}

bool CassandraValueConverter::ReadRecord(const CassValue* value, int16_t sqlType, void* record)
{
    if (nullptr == value)
    {
        return false;
    }
    const RecordReaders readers = RecordReadersOf(sqlType);
    if (nullptr == readers.m_one)
    {
        ThrowRetrieveFailed(sqlType, u"Unmatched SQL type");
    }
    const cass_byte_t* bytes = nullptr;
    size_t size = 0;
    if (CASS_OK != cass_value_get_bytes(value, &bytes, &size))
    {
        return false;
    }
    return readers.m_one(cass_value_type(value), bytes, size, record);
}

size_t CassandraValueConverter::RecordSize(int16_t sqlType)
{
    return RecordReadersOf(sqlType).m_size;
}

void CassandraValueConverter::ReadRecords(int32_t valueType, const uint8_t* const* values, const int32_t* sizes,
                                          size_t rows, int16_t sqlType, unsigned char* records, int64_t* lengths,
                                          RecordFailures& failures)
{
    const RecordReaders readers = RecordReadersOf(sqlType);
    if (nullptr == readers.m_column)
    {
        ThrowRetrieveFailed(sqlType, u"Unmatched SQL type");
    }
    readers.m_column(valueType, values, sizes, rows, records, lengths, failures);
}

bool CassandraValueConverter::ReadValue(int32_t cqlType, const CassValue* value, int16_t sqlType,
                                        SqlData* output, int64_t offset, int64_t maximum)
{
    if (!IsByteSqlType(sqlType))
    {
        output->SetNull(!ReadRecord(value, sqlType, output->GetBuffer()));
        return false;
    }
    // Reused from cell to cell: the text of most cells then needs no
    // allocation. A rare huge value does not keep its memory.
    thread_local std::string s_text;
    TextScratch scratch(s_text);
    const void* bytes = nullptr;
    size_t size = 0;
    if (!ReadBytes(cqlType, value, sqlType, bytes, size, s_text))
    {
        output->SetNull(true);
        return false;
    }
    output->SetNull(false);
    if (IsCharacterSqlType(sqlType))
    {
        return DSI::DSITypeUtilities::OutputWCharData(bytes, static_cast<uint32_t>(size), Support::ENC_UTF8,
                                                      output, offset, maximum);
    }
    return DSI::DSITypeUtilities::OutputBinaryData(bytes, static_cast<uint32_t>(size), output, offset, maximum);
}

namespace {

// ReadBytes' text of a list or set of integers (a value of valueType, not
// NULL), appended to text from the value's bytes without its getters'
// calls; false for a value those bytes cannot give (ReadValue's road reads
// it).
bool GivenCollectionText(const CassValue* value, int32_t valueType, const uint8_t* bytes, int32_t size,
                         std::string& text)
{
    return CassandraValueConverter::IntegerCollectionText(valueType, cass_value_primary_sub_type(value),
                                                          bytes, static_cast<size_t>(size),
                                                          CassandraValueConverter::WHOLE_TEXT, text) &&
           (text.size() <= std::numeric_limits<uint32_t>::max());
}

// ReadValue over a value whose type and bytes the client gave with it (size
// < 0: NULL; no value: NULL as well), with the same results: records read
// from the bytes, text and binary handed over as they are, a list or set of
// integers written as text from its bytes; any other value for a character
// type takes ReadValue's road.
bool ReadGivenValue(const CassValue* value, int32_t valueType, const uint8_t* bytes, int32_t size,
                    const CassandraValueConverter::CellPlan& plan, SqlData* output, int64_t offset,
                    int64_t maximum)
{
    typedef CassandraValueConverter::CellPlan CellPlan;
    if (CellPlan::RECORD == plan.m_form)
    {
        if (nullptr == value)
        {
            output->SetNull(true);
            return false;
        }
        if (nullptr == plan.m_readRecord)
        {
            ThrowRetrieveFailed(plan.m_sqlType, u"Unmatched SQL type");
        }
        output->SetNull(
            !((0 <= size) && plan.m_readRecord(valueType, bytes, static_cast<size_t>(size), output->GetBuffer())));
        return false;
    }
    if ((nullptr == value) || (size < 0))
    {
        output->SetNull(true);
        return false;
    }
    if (CellPlan::BINARY == plan.m_form)
    {
        output->SetNull(false);
        return DSI::DSITypeUtilities::OutputBinaryData(bytes, static_cast<uint32_t>(size), output, offset,
                                                       maximum);
    }
    if (IsTextType(valueType))
    {
        output->SetNull(false);
        return DSI::DSITypeUtilities::OutputWCharData(bytes, static_cast<uint32_t>(size), Support::ENC_UTF8,
                                                      output, offset, maximum);
    }
    if ((CASS_VALUE_TYPE_LIST == valueType) || (CASS_VALUE_TYPE_SET == valueType))
    {
        thread_local std::string s_text;
        TextScratch scratch(s_text);
        if (GivenCollectionText(value, valueType, bytes, size,
                                s_text))
        {
            output->SetNull(false);
            return DSI::DSITypeUtilities::OutputWCharData(s_text.data(), static_cast<uint32_t>(s_text.size()),
                                                          Support::ENC_UTF8, output, offset, maximum);
        }
    }
    return CassandraValueConverter::ReadValue(valueType, value, plan.m_sqlType, output, offset, maximum);
}

} // namespace

namespace {

// SQL types from -160 to 159 (every type a column reads as) are planned once.
constexpr int32_t FIRST_PLANNED_TYPE = -160;
constexpr int32_t PLANNED_TYPE_COUNT = 320;

} // namespace

CassandraValueConverter::CellPlan CassandraValueConverter::PlanCell(int16_t sqlType)
{
    // A cell read row after row, through a table's scan, asks again each time.
    static const std::array<CellPlan, PLANNED_TYPE_COUNT> s_plans = [] {
        std::array<CellPlan, PLANNED_TYPE_COUNT> plans;
        for (int32_t i = 0; i < PLANNED_TYPE_COUNT; ++i)
        {
            plans[i] = MakeCellPlan(static_cast<int16_t>(FIRST_PLANNED_TYPE + i));
        }
        return plans;
    }();
    const int32_t index = static_cast<int32_t>(sqlType) - FIRST_PLANNED_TYPE;
    return ((index >= 0) && (index < PLANNED_TYPE_COUNT)) ? s_plans[index] : MakeCellPlan(sqlType);
}

CassandraValueConverter::CellPlan CassandraValueConverter::MakeCellPlan(int16_t sqlType)
{
    CellPlan plan;
    plan.m_sqlType = sqlType;
    if (IsCharacterSqlType(sqlType))
    {
        plan.m_form = CellPlan::CHARACTER;
    }
    else if (IsByteSqlType(sqlType))
    {
        plan.m_form = CellPlan::BINARY;
    }
    else
    {
        const RecordReaders readers = RecordReadersOf(sqlType);
        plan.m_readRecord = readers.m_one;
        plan.m_peekCell = readers.m_peek;
        plan.m_recordSize = static_cast<uint8_t>(readers.m_size);
    }
    return plan;
}

bool CassandraValueConverter::ReadGivenCell(const CassRow* row, const CassValue* cell, int32_t valueType,
                                            const uint8_t* bytes, int32_t size, const CellPlan& plan,
                                            SqlData* output, int64_t offset, int64_t maximum)
{
    if (nullptr == row)
    {
        ThrowRetrieveFailed(plan.m_sqlType, u"There is no current row");
    }
    return ReadGivenValue(cell, valueType, bytes, size, plan, output, offset, maximum);
}

// Kept apart so that the text and binary cells' road stays short.
__attribute__((noinline)) bool CassandraValueConverter::PeekCollectionText(const CassValue* cell, int32_t valueType,
                                                                           const uint8_t* cellBytes, int32_t cellSize,
                                                                           std::string& text, const void*& bytes,
                                                                           int64_t& size)
{
    if ((CASS_VALUE_TYPE_LIST != valueType) && (CASS_VALUE_TYPE_SET != valueType))
    {
        return false;
    }
    // The usual value, a short list or set of int, is written straight into
    // text, which is kept as long as the longest such text: no copy and
    // nothing to cut.
    if (CASS_VALUE_TYPE_INT == cass_value_primary_sub_type(cell))
    {
        if (SHORT_LIST_TEXT != text.size())
        {
            // Rare: the first such text, or one after another text.
            {
                TextScratch scratch(text);
            }
            text.resize(SHORT_LIST_TEXT);
        }
        // A set's braces are its list's brackets moved by one step.
        const char brace = (CASS_VALUE_TYPE_SET == valueType) ? '{' - '[' : 0;
        static_assert('}' - ']' == '{' - '[', "the braces and the brackets lie alike");
        char* const first = &text[0];
        const char* const end = WriteShortIntegerList<cass_int32_t>(
            cellBytes, static_cast<size_t>(cellSize), WHOLE_TEXT, '[' + brace, ']' + brace, first);
        if (nullptr != end)
        {
            bytes = first;
            size = end - first;
            return true;
        }
    }
    {
        // The text lives until the next cell; a rare huge one is not kept.
        TextScratch scratch(text);
    }
    if (!GivenCollectionText(cell, valueType, cellBytes, cellSize, text))
    {
        text.clear();
        return false;
    }
    bytes = text.data();
    size = static_cast<int64_t>(text.size());
    return true;
}

bool CassandraValueConverter::PeekRowCell(const CassRow* row, size_t position, const CellPlan& plan,
                                          const Support::SqlTypeMetadata& metadata, std::string& text,
                                          const void*& bytes, int64_t& size)
{
    if ((nullptr == row) || !IsPeekable(plan, metadata))
    {
        return false;
    }
    CassValueType valueType = CASS_VALUE_TYPE_UNKNOWN;
    const cass_byte_t* cellBytes = nullptr;
    cass_int32_t cellSize = -1;
    const CassValue* cell = cass_row_get_column_bytes(row, position, &valueType, &cellBytes, &cellSize);
    return PeekGivenCell(cell, valueType, cellBytes, cellSize, plan, text, bytes, size);
}

bool CassandraValueConverter::ReadCell(size_t selectPosition, size_t columnNumber, SqlData* output,
                                       int64_t offset, int64_t maximum, CQLQueryContext& context)
{
    const CassandraColumnRecord* record = nullptr;
    if ((nullptr != context.m_columnRecords) && (columnNumber < context.m_columnRecords->size()))
    {
        record = (*context.m_columnRecords)[columnNumber];
    }
    const int16_t sqlType =
        (nullptr != record) ? static_cast<int16_t>(record->m_sqlType) : output->GetMetadata()->GetSqlType();
    const CassRow* row =
        context.m_rowIterator.IsNull() ? nullptr : cass_iterator_get_row(context.m_rowIterator.Get());
    if (nullptr == row)
    {
        ThrowRetrieveFailed(sqlType, u"There is no current row");
    }
    const CassValue* cell = nullptr;
    if (context.m_isCollection && (nullptr != record) && (COLUMN_KIND_LIST_INDEX == record->m_kind))
    {
        output->SetNull(false);
        Store(output->GetBuffer(), static_cast<int32_t>(context.m_elementIndex));
        return false;
    }
    if (context.m_isCollection && (nullptr != record) && (COLUMN_KIND_ELEMENT == record->m_kind))
    {
        CassIterator* elements = context.m_elementIterator.Get();
        if ((nullptr == elements) || !context.m_isInCollection)
        {
            ThrowRetrieveFailed(sqlType, u"There is no current element");
        }
        const bool isMap = (nullptr != context.m_tableRecord) &&
                           (CASS_VALUE_TYPE_MAP == context.m_tableRecord->GetCollectionKind());
        if (!isMap)
        {
            cell = cass_iterator_get_value(elements);
        }
        else if (columnNumber + 1 == context.m_columnRecords->size())
        {
            cell = cass_iterator_get_map_value(elements);
        }
        else
        {
            cell = cass_iterator_get_map_key(elements);
        }
    }
    else
    {
        size_t position = selectPosition;
        if (context.m_isCollection && (context.m_cqlColumnCount > 0) &&
            (selectPosition >= static_cast<size_t>(context.m_cqlColumnCount)))
        {
            position = static_cast<size_t>(context.m_cqlColumnCount - 1);
        }
        return ReadRowCell(row, position, PlanCell(sqlType), output, offset, maximum);
    }
    return ReadValue(IsNullValue(cell) ? CASS_VALUE_TYPE_UNKNOWN : cass_value_type(cell), cell, sqlType,
                     output, offset, maximum);
}

void CassandraValueConverter::ElementText(const CassValue* value, size_t maximum, std::string& text)
{
    text.clear();
    AppendElementText(value, maximum, text);
}

void CassandraValueConverter::ScalarText(const CassValue* value, size_t maximum, std::string& text)
{
    text.clear();
    const int32_t valueType = IsNullValue(value) ? CASS_VALUE_TYPE_UNKNOWN : cass_value_type(value);
    if (IsTextType(valueType))
    {
        AppendScalarText(value, valueType, false, text);
        return;
    }
    AppendElementText(value, maximum, text);
}

bool CassandraValueConverter::IsIntegerCollection(const CassValue* value)
{
    const int32_t valueType = cass_value_type(value);
    return ((CASS_VALUE_TYPE_LIST == valueType) || (CASS_VALUE_TYPE_SET == valueType)) &&
           IsIntegerType(cass_value_primary_sub_type(value));
}

bool CassandraValueConverter::IntegerCollectionText(int32_t collectionType, int32_t elementType,
                                                    const uint8_t* bytes, size_t size, size_t maximum,
                                                    std::string& text)
{
    const size_t start = text.size();
    const bool isList = (CASS_VALUE_TYPE_LIST == collectionType);
    size_t characters = 0;
    if (!AppendRawIntegers(elementType, bytes, size, maximum, isList ? '[' : '{', isList ? ']' : '}', characters,
                           text))
    {
        return false;
    }
    if (characters + 1 >= maximum)
    {
        // Rare: the cut is made on a copy of this value's text alone.
        std::string own(text, start);
        CutToLimit(maximum, own);
        text.replace(start, std::string::npos, own);
    }
    return true;
}

void CassandraValueConverter::CollectionText(const CassValue* value, size_t maximum, std::string& text)
{
    const int32_t valueType = cass_value_type(value);
    const bool isMap = (CASS_VALUE_TYPE_MAP == valueType);
    if (!isMap && (CASS_VALUE_TYPE_LIST != valueType) && (CASS_VALUE_TYPE_SET != valueType))
    {
        ThrowUnsupportedType(valueType);
    }
    const cass_byte_t* bytes = nullptr;
    size_t size = 0;
    text.clear();
    if (!isMap && (CASS_OK == cass_value_get_bytes(value, &bytes, &size)) &&
        IntegerCollectionText(valueType, cass_value_primary_sub_type(value), bytes, size, maximum, text))
    {
        return;
    }
    text.assign(1, (CASS_VALUE_TYPE_LIST == valueType) ? '[' : '{');
    // Counted as the text grows: a long collection is walked once.
    size_t characters = 1;
    IteratorHolder elements(isMap ? cass_iterator_from_map(value) : cass_iterator_from_collection(value));
    bool isFirst = true;
    while (!elements.IsNull() && (characters < maximum) && cass_iterator_next(elements.Get()))
    {
        const size_t start = text.size();
        text += isFirst ? "" : ", ";
        isFirst = false;
        if (isMap)
        {
            AppendElementText(cass_iterator_get_map_key(elements.Get()), maximum, text);
            text += " : ";
            AppendElementText(cass_iterator_get_map_value(elements.Get()), maximum, text);
        }
        else
        {
            AppendElementText(cass_iterator_get_value(elements.Get()), maximum, text);
        }
        characters += CountCharacters(text, start);
    }
    text.push_back((CASS_VALUE_TYPE_LIST == valueType) ? ']' : '}');
    // The count already made tells whether the text can have reached the limit.
    if (characters + 1 >= maximum)
    {
        CutToLimit(maximum, text);
    }
}

void CassandraValueConverter::UserTypeText(const CassValue* value, size_t maximum, std::string& text)
{
    // A tuple's fields have no names: (a, b).
    const bool isTuple = (CASS_VALUE_TYPE_TUPLE == cass_value_type(value));
    text = isTuple ? "(" : "{";
    IteratorHolder fields(cass_iterator_fields_from_user_type(value));
    bool isFirst = true;
    while (!fields.IsNull() && cass_iterator_next(fields.Get()))
    {
        text += isFirst ? "" : ", ";
        isFirst = false;
        const CassValue* field = cass_iterator_get_user_type_field_value(fields.Get());
        if (!isTuple)
        {
            const char* name = nullptr;
            size_t length = 0;
            if ((CASS_OK == cass_iterator_get_user_type_field_name(fields.Get(), &name, &length)) &&
                (nullptr != name))
            {
                text.append(name, length);
            }
            text += ": ";
            if (!IsNullValue(field))
            {
                AppendElementText(field, maximum, text);
            }
        }
        else
        {
            AppendElementText(field, maximum, text);
        }
    }
    text += isTuple ? ")" : "}";
}

void CassandraValueConverter::CheckText(const SqlData* value)
{
    if ((nullptr != value) && !value->IsNull() && IsCharacterSqlType(value->GetMetadata()->GetSqlType()))
    {
        BindText(*value, value->GetMetadata()->GetSqlType(), {nullptr, 0, nullptr});
    }
}

bool CassandraValueConverter::MeasureKeyValue(int32_t valueType, const SqlData& value, size_t& bytes)
{
    const int16_t sqlType = value.GetMetadata()->GetSqlType();
    if (SQL_GUID == sqlType)
    {
        bytes = 16;
        // A timeuuid holds only version 1.
        return (CASS_VALUE_TYPE_TIMEUUID != valueType) || (1 == (Record<Support::TDWGuid>(value).Data3 >> 12));
    }
    if ((SQL_TYPE_TIMESTAMP == sqlType) || (SQL_TIMESTAMP == sqlType))
    {
        // Milliseconds: a timestamp that would be bound as another one (a
        // digit below the millisecond, a leap second) equals no key.
        const Support::TDWTimestamp timestamp = Record<Support::TDWTimestamp>(value);
        int64_t milliseconds = 0;
        bytes = 8;
        return (0 == timestamp.Fraction % 1000000) && (timestamp.Second < 60) &&
               TimestampToMilliseconds(timestamp, milliseconds);
    }
    if (!IsCharacterSqlType(sqlType) || !IsTextType(valueType))
    {
        bytes = value.GetLength();
        return true;
    }
    std::string converted;
    const char* text = Utf8Bytes(value, converted, bytes);
    return (CASS_VALUE_TYPE_ASCII != valueType) ||
           std::all_of(text, text + bytes, [](char byte) { return 0 == (byte & 0x80); });
}

void CassandraValueConverter::BindValue(const SqlData* value, CQLQueryContext* context, size_t index,
                                        CassCollection* collection)
{
    const BindTarget target = {(nullptr != context) ? context->m_statement.Get() : nullptr, index,
                               (nullptr != context) ? nullptr : collection};
    if ((nullptr == target.m_statement) && (nullptr == target.m_collection))
    {
        // No statement to bind to (none bound yet) and no collection.
        CheckBound(CASS_ERROR_LIB_BAD_PARAMS);
    }
    if ((nullptr == value) || value->IsNull())
    {
        if (nullptr == target.m_statement)
        {
            ThrowConvertFailed((nullptr != value) ? value->GetMetadata()->GetSqlType() : 0,
                               u"A collection element cannot be NULL");
        }
        CheckBound(cass_statement_bind_null(target.m_statement, index));
        return;
    }
    const int16_t sqlType = value->GetMetadata()->GetSqlType();
    if (IsCharacterSqlType(sqlType))
    {
        BindText(*value, sqlType, target);
        return;
    }
    switch (sqlType)
    {
    case SQL_NUMERIC:
    {
        const std::vector<uint8_t> varint =
            ExactNumericToVarint(Record<Support::TDWExactNumericType>(*value), false);
        Put(target, cass_statement_bind_bytes, cass_collection_append_bytes, varint.data(), varint.size());
        return;
    }
    case SQL_DECIMAL:
    {
        const Support::TDWExactNumericType number = Record<Support::TDWExactNumericType>(*value);
        const std::vector<uint8_t> varint = ExactNumericToVarint(number, true);
        Put(target, cass_statement_bind_decimal, cass_collection_append_decimal, varint.data(), varint.size(),
            static_cast<cass_int32_t>(-static_cast<int32_t>(number.Exponent)));
        return;
    }
    case SQL_INTEGER:
        Put(target, cass_statement_bind_int32, cass_collection_append_int32, Record<cass_int32_t>(*value));
        return;
    case SQL_SMALLINT:
        Put(target, cass_statement_bind_int16, cass_collection_append_int16, Record<cass_int16_t>(*value));
        return;
    case SQL_TINYINT:
        Put(target, cass_statement_bind_int8, cass_collection_append_int8, Record<cass_int8_t>(*value));
        return;
    case SQL_BIGINT:
        Put(target, cass_statement_bind_int64, cass_collection_append_int64, Record<cass_int64_t>(*value));
        return;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        Put(target, cass_statement_bind_double, cass_collection_append_double, Record<cass_double_t>(*value));
        return;
    case SQL_REAL:
        Put(target, cass_statement_bind_float, cass_collection_append_float, Record<cass_float_t>(*value));
        return;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        Put(target, cass_statement_bind_uint32, cass_collection_append_uint32,
            DateToCassandraDays(Record<Support::TDWDate>(*value)));
        return;
    case SQL_TIME:
    case SQL_TYPE_TIME:
    {
        int64_t nanoseconds = 0;
        if (!TimeToNanoseconds(Record<Support::TDWTime>(*value), nanoseconds))
        {
            ThrowConvertFailed(sqlType, u"The time is not a time of day");
        }
        Put(target, cass_statement_bind_int64, cass_collection_append_int64,
            static_cast<cass_int64_t>(nanoseconds));
        return;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    {
        const Support::TDWTimestamp timestamp = Record<Support::TDWTimestamp>(*value);
        int64_t milliseconds = 0;
        if (!TimestampToMilliseconds(timestamp, milliseconds))
        {
            ThrowCassandraError(u"COTimestampConversionError",
                                {orvel_wstring::FromAscii(TimestampText(timestamp))});
        }
        Put(target, cass_statement_bind_int64, cass_collection_append_int64,
            static_cast<cass_int64_t>(milliseconds));
        return;
    }
    case SQL_GUID:
        Put(target, cass_statement_bind_uuid, cass_collection_append_uuid,
            GuidToUuid(Record<Support::TDWGuid>(*value)));
        return;
    case SQL_BIT:
        Put(target, cass_statement_bind_bool, cass_collection_append_bool,
            (1 == Record<uint8_t>(*value)) ? cass_true : cass_false);
        return;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        Put(target, cass_statement_bind_bytes, cass_collection_append_bytes,
            static_cast<const cass_byte_t*>(value->GetBuffer()), static_cast<size_t>(value->GetLength()));
        return;
    default:
        ThrowConvertFailed(sqlType, u"Unmatched SQL type");
    }
}

CassInet CassandraValueConverter::TextToInet(const std::string& text)
{
    // The longest IPv6 text with an embedded IPv4 address is 45 characters;
    // an embedded NUL would end the parsed text early.
    cass_uint8_t address[CASS_INET_V6_LENGTH] = {};
    const bool isV6 = (std::string::npos != text.find(':'));
    if ((text.size() <= 65) && (std::string::npos == text.find('\0')) &&
        (1 == inet_pton(isV6 ? AF_INET6 : AF_INET, text.c_str(), address)))
    {
        return isV6 ? cass_inet_init_v6(address) : cass_inet_init_v4(address);
    }
    ThrowCassandraError(Support::DIAG_22018, u"COInvalidInetText", {orvel_wstring::FromUtf8(text)});
}

std::string CassandraValueConverter::InetToText(const CassInet& inet)
{
    char buffer[INET6_ADDRSTRLEN] = {};
    const int family = (CASS_INET_V4_LENGTH == inet.address_length)   ? AF_INET
                       : (CASS_INET_V6_LENGTH == inet.address_length) ? AF_INET6
                                                                      : AF_UNSPEC;
    if (AF_UNSPEC == family)
    {
        ThrowRetrieveFailed(16, u"Unrecognized format");
    }
    if (nullptr == inet_ntop(family, inet.address, buffer, sizeof(buffer)))
    {
        ThrowRetrieveFailed(16, u"The address cannot be formatted");
    }
    return std::string(buffer);
}

Support::TDWGuid CassandraValueConverter::UuidToGuid(const CassUuid& uuid)
{
    // The uuid's sixteen bytes in network order: the first word gives the
    // three leading fields, the second word the last eight bytes.
    Support::TDWGuid guid;
    guid.Data1 = static_cast<uint32_t>(uuid.time_and_version >> 32);
    guid.Data2 = static_cast<uint16_t>(uuid.time_and_version >> 16);
    guid.Data3 = static_cast<uint16_t>(uuid.time_and_version);
    for (int i = 0; i < 8; ++i)
    {
        guid.Data4[i] = static_cast<uint8_t>(uuid.clock_seq_and_node >> (56 - 8 * i));
    }
    guid.IsValid = true;
    return guid;
}

CassUuid CassandraValueConverter::GuidToUuid(const Support::TDWGuid& guid)
{
    CassUuid uuid;
    uuid.time_and_version =
        (static_cast<uint64_t>(guid.Data1) << 32) | (static_cast<uint64_t>(guid.Data2) << 16) | guid.Data3;
    uuid.clock_seq_and_node = 0;
    for (int i = 0; i < 8; ++i)
    {
        uuid.clock_seq_and_node = (uuid.clock_seq_and_node << 8) | guid.Data4[i];
    }
    return uuid;
}

std::string CassandraValueConverter::DurationToText(int32_t months, int32_t days, int64_t nanoseconds)
{
    if ((0 == months) && (0 == days) && (0 == nanoseconds))
    {
        return "0s";
    }
    std::string text = ((months < 0) || (days < 0) || (nanoseconds < 0)) ? "-" : "";
    // Magnitudes in unsigned arithmetic: the most negative values negate too.
    const uint64_t allMonths =
        (months < 0) ? (0 - static_cast<uint64_t>(months)) : static_cast<uint64_t>(months);
    const uint64_t allDays = (days < 0) ? (0 - static_cast<uint64_t>(days)) : static_cast<uint64_t>(days);
    uint64_t rest =
        (nanoseconds < 0) ? (0 - static_cast<uint64_t>(nanoseconds)) : static_cast<uint64_t>(nanoseconds);
    auto append = [&text](uint64_t count, const char* unit) {
        if (0 != count)
        {
            text += NumberConverter::ConvertUInt64ToString(count) + unit;
        }
    };
    append(allMonths / 12, "y");
    append(allMonths % 12, "mo");
    append(allDays, "d");
    static const struct
    {
        uint64_t m_nanoseconds;
        const char* m_unit;
    } UNITS[] = {{3600000000000u, "h"}, {60000000000u, "m"}, {1000000000u, "s"},
                 {1000000u, "ms"},      {1000u, "us"},       {1u, "ns"}};
    for (const auto& unit : UNITS)
    {
        append(rest / unit.m_nanoseconds, unit.m_unit);
        rest %= unit.m_nanoseconds;
    }
    return text;
}

Support::TDWExactNumericType CassandraValueConverter::VarintToExactNumeric(const uint8_t* bytes, size_t count)
{
    Support::TDWExactNumericType number;
    if (0 == count)
    {
        return number;
    }
    const bool isNegative = (0 != (bytes[0] & 0x80));
    // Sign bytes whose next byte carries the same sign add nothing; up to
    // eight bytes need no stripping, the sign extension below absorbs them.
    size_t start = 0;
    if (count > sizeof(uint64_t))
    {
        if (!FitsExactRecord(bytes, count))
        {
            ThrowNumberOverflow(bytes, count, 0);
        }
        start = count - SignificantVarintBytes(bytes, count);
    }
    // Most values fit 64 bits: sign-extend them into one word and let the
    // record take it whole.
    if (count - start <= sizeof(uint64_t))
    {
        return Support::TDWExactNumericType(SmallVarint(bytes + start, count - start));
    }
    // The magnitude, byte by byte: the two's complement of a negative value
    // is taken on the fly (invert, then add one at the end).
    for (size_t i = start; i < count; ++i)
    {
        number.ShiftLeft(8);
        number.AddSmall(static_cast<uint8_t>(isNegative ? ~bytes[i] : bytes[i]));
    }
    if (isNegative)
    {
        number.AddSmall(1);
        number.Negate();
    }
    return number;
}

std::vector<uint8_t> CassandraValueConverter::ExactNumericToVarint(const Support::TDWExactNumericType& value,
                                                                   bool isFractionAllowed)
{
    const int16_t sqlType = isFractionAllowed ? SQL_DECIMAL : SQL_NUMERIC;
    // The record may come from an application's buffer: its shape is checked
    // before a word is read.
    const uint16_t count = value.WordCount;
    if ((0 != value.IsInvalid) || (count < Support::TDWExactNumericType::MIN_WORD_COUNT) ||
        (count > Support::TDWExactNumericType::MAX_WORD_COUNT) ||
        ((0x0000 != value.Words[count - 1]) && (0xFFFF != value.Words[count - 1])))
    {
        ThrowConvertFailed(sqlType, u"The number is not a valid exact numeric value");
    }
    Support::TDWExactNumericType number = value;
    if (!isFractionAllowed && (0 != number.Exponent))
    {
        if (number.HasFraction())
        {
            ThrowCassandraError(u"CONumericTruncationError", {});
        }
        number.SetScale(0);
        if (0 != number.IsInvalid)
        {
            ThrowConvertFailed(sqlType, u"The number has too many digits");
        }
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(2u * number.WordCount);
    for (uint16_t i = number.WordCount; i > 0; --i)
    {
        bytes.push_back(static_cast<uint8_t>(number.Words[i - 1] >> 8));
        bytes.push_back(static_cast<uint8_t>(number.Words[i - 1]));
    }
    // The shortest form: a leading byte that only repeats the sign of the
    // next one goes. Cassandra hashes a key's bytes, so 5 must always be 05.
    size_t start = 0;
    while ((start + 1 < bytes.size()) && (((0x00 == bytes[start]) && (0 == (bytes[start + 1] & 0x80))) ||
                                          ((0xFF == bytes[start]) && (0 != (bytes[start + 1] & 0x80)))))
    {
        ++start;
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
    return bytes;
}

bool CassandraValueConverter::DaysToDate(int64_t days, Support::TDWDate& date)
{
    // Civil date from a day count (proleptic Gregorian, year 0 = 1 BCE).
    const int64_t z = days + 719468;
    const int64_t era = ((z >= 0) ? z : (z - 146096)) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = (mp < 10) ? (mp + 3) : (mp - 9);
    int64_t year = yearOfEra + era * 400 + ((month <= 2) ? 1 : 0);
    // The record has no year 0: 1 BCE is its year -1.
    if (year <= 0)
    {
        year -= 1;
    }
    if ((year < Support::TDWDate::MIN_YEAR) || (year > Support::TDWDate::MAX_YEAR) ||
        !Support::TDWDate::IsValid(static_cast<int16_t>(year), static_cast<uint16_t>(month),
                                   static_cast<uint16_t>(day)))
    {
        return false;
    }
    date.Year = static_cast<int16_t>(year);
    date.Month = static_cast<uint16_t>(month);
    date.Day = static_cast<uint16_t>(day);
    return true;
}

bool CassandraValueConverter::MillisecondsToTimestamp(int64_t milliseconds, Support::TDWTimestamp& timestamp)
{
    return ComposeTimestamp(milliseconds, timestamp);
}

bool CassandraValueConverter::DateToDays(const Support::TDWDate& date, int64_t& days)
{
    if (!date.IsValid())
    {
        return false;
    }
    // Day count of a proleptic Gregorian date, the inverse of DaysToDate:
    // the record's year -1 (1 BCE) is year 0 here.
    const int64_t month = date.Month;
    const int64_t year = ((date.Year < 0) ? date.Year + 1 : date.Year) - ((month <= 2) ? 1 : 0);
    const int64_t era = ((year >= 0) ? year : (year - 399)) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * ((month > 2) ? (month - 3) : (month + 9)) + 2) / 5 + date.Day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t count = era * 146097 + dayOfEra - 719468;
    // The record's leap rule for years before the common era is not the
    // proleptic one (its -4 is a leap year, 4 BCE is not): a date that would
    // not read back as itself is refused rather than moved to another day.
    Support::TDWDate back;
    if (!DaysToDate(count, back) || (back.Year != date.Year) || (back.Month != date.Month) ||
        (back.Day != date.Day))
    {
        return false;
    }
    days = count;
    return true;
}

bool CassandraValueConverter::TimestampToMilliseconds(const Support::TDWTimestamp& timestamp,
                                                      int64_t& milliseconds)
{
    int64_t days = 0;
    if (!timestamp.IsValid() ||
        !DateToDays(Support::TDWDate(timestamp.Year, timestamp.Month, timestamp.Day), days))
    {
        return false;
    }
    // A leap second (60, 61) runs into the next minute, as Cassandra's own
    // text parser would have it.
    milliseconds = ((days * 24 + timestamp.Hour) * 3600 + timestamp.Minute * 60 + timestamp.Second) * 1000 +
                   timestamp.Fraction / 1000000;
    return true;
}

bool CassandraValueConverter::TimeToNanoseconds(const Support::TDWTime& time, int64_t& nanoseconds)
{
    if (!time.IsValid())
    {
        return false;
    }
    const int64_t count =
        (static_cast<int64_t>(time.Hour) * 3600 + time.Minute * 60 + time.Second) * 1000000000 +
        time.Fraction;
    if (count >= NANOSECONDS_PER_DAY)
    {
        return false;
    }
    nanoseconds = count;
    return true;
}

bool CassandraValueConverter::NanosecondsToTime(int64_t nanoseconds, Support::TDWTime& time)
{
    if ((nanoseconds < 0) || (nanoseconds >= NANOSECONDS_PER_DAY))
    {
        return false;
    }
    const int64_t seconds = nanoseconds / 1000000000;
    time = Support::TDWTime();
    time.Hour = static_cast<uint16_t>(seconds / 3600);
    time.Minute = static_cast<uint16_t>(seconds / 60 % 60);
    time.Second = static_cast<uint16_t>(seconds % 60);
    time.Fraction = static_cast<uint32_t>(nanoseconds % 1000000000);
    return true;
}

Support::AutoPtr<Support::SqlData> CassandraValueConverter::CopyValue(const Support::SqlData& value)
{
    Support::AutoPtr<Support::SqlData> copy = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(value.GetMetadata());
    copy->SetNull(value.IsNull());
    copy->SetTag(value.GetTag());
    if (!value.IsNull())
    {
        copy->SetLength(value.GetLength());
        const uint32_t length = std::min(value.GetLength(), copy->GetLength());
        if (0 != length)
        {
            std::memcpy(copy->GetBuffer(), value.GetBuffer(), length);
        }
    }
    return copy;
}

} // namespace CassandraODBC
} // namespace Orvel
