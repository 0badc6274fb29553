#include "CassandraODBC/DataEngine/CassandraValueConverter.h"

#include <arpa/inet.h>
#include <sqlext.h>

#include <cstring>
#include <limits>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/NumberConverter.h"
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
constexpr size_t MAX_VARINT_BYTES = 30;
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

// True when the getter gave a value; false (the output marked NULL) for a
// null or empty value; raises for a value of another type or a bad form.
bool Fetched(CassError result, int16_t sqlType, SqlData* output)
{
    if (CASS_OK == result)
    {
        output->SetNull(false);
        return true;
    }
    if (CASS_ERROR_LIB_NULL_VALUE == result)
    {
        output->SetNull(true);
        return false;
    }
    ThrowRetrieveFailed(sqlType, (CASS_ERROR_LIB_INVALID_VALUE_TYPE == result)
                                     ? u"The value does not have the column's type"
                                     : u"The value is malformed");
}

template <typename T> void Store(SqlData* output, const T& value)
{
    std::memcpy(output->GetBuffer(), &value, sizeof(T));
}

// A fixed-length value read by the getter into the output's record.
template <typename T, typename Getter>
bool ReadFixed(Getter getter, const CassValue* value, int16_t sqlType, SqlData* output)
{
    T number = 0;
    if (Fetched(getter(value, &number), sqlType, output))
    {
        Store(output, number);
    }
    return false;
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

void AppendHex(const uint8_t* bytes, size_t count, std::string& text)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i)
    {
        text.push_back(DIGITS[bytes[i] >> 4]);
        text.push_back(DIGITS[bytes[i] & 0x0F]);
    }
}

void AppendExactNumeric(const uint8_t* bytes, size_t count, int32_t scale, std::string& text)
{
    Support::TDWExactNumericType number = CassandraValueConverter::VarintToExactNumeric(bytes, count);
    if ((scale < -MAX_DECIMAL_SCALE) || (scale > MAX_DECIMAL_SCALE))
    {
        ThrowCassandraError(u"CONumberOverflow", {});
    }
    number.Exponent = static_cast<int16_t>(-scale);
    std::string digits;
    number.ToString(digits, true);
    text += digits;
}

// The text of a scalar; quoted says whether text types are put in quotes.
void AppendScalarText(const CassValue* value, bool quoted, std::string& text)
{
    const int32_t valueType = cass_value_type(value);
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
        AppendNumber<cass_int64_t>(cass_value_get_int64, value, valueType, text,
                                   NumberConverter::ConvertInt64ToString);
        return;
    case CASS_VALUE_TYPE_INT:
        AppendNumber<cass_int32_t>(cass_value_get_int32, value, valueType, text,
                                   NumberConverter::ConvertInt32ToString);
        return;
    case CASS_VALUE_TYPE_SMALL_INT:
        AppendNumber<cass_int16_t>(cass_value_get_int16, value, valueType, text,
                                   NumberConverter::ConvertInt32ToString);
        return;
    case CASS_VALUE_TYPE_TINY_INT:
        AppendNumber<cass_int8_t>(cass_value_get_int8, value, valueType, text,
                                  NumberConverter::ConvertInt32ToString);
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
    std::string part;
    const int32_t valueType = cass_value_type(value);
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
        AppendScalarText(value, true, part);
        break;
    }
    text += part;
}

} // namespace

bool CassandraValueConverter::ReadValue(int32_t cqlType, const CassValue* value, int16_t sqlType,
                                        SqlData* output, int64_t offset, int64_t maximum)
{
    if (IsNullValue(value))
    {
        output->SetNull(true);
        return false;
    }
    if (IsCharacterSqlType(sqlType))
    {
        std::string text;
        const int64_t length = output->GetMetadata()->m_lengthOrIntervalPrecision;
        const size_t limit = (length > 0) ? static_cast<size_t>(length) : std::numeric_limits<size_t>::max();
        if (CASS_VALUE_TYPE_UDT == cqlType || CASS_VALUE_TYPE_TUPLE == cqlType)
        {
            UserTypeText(value, limit, text);
        }
        else if ((CASS_VALUE_TYPE_LIST <= cqlType) && (cqlType <= CASS_VALUE_TYPE_SET))
        {
            CollectionText(value, limit, text);
        }
        else
        {
            // Empty text is a value; an empty value of another type is NULL.
            if (!IsTextType(cass_value_type(value)))
            {
                const cass_byte_t* bytes = nullptr;
                size_t size = 0;
                if ((CASS_OK == cass_value_get_bytes(value, &bytes, &size)) && (0 == size))
                {
                    output->SetNull(true);
                    return false;
                }
            }
            ScalarText(value, limit, text);
        }
        return DSI::DSITypeUtilities::OutputWCharData(text.data(), static_cast<uint32_t>(text.size()),
                                                      Support::ENC_UTF8, output, offset, maximum);
    }
    switch (sqlType)
    {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
    {
        const cass_byte_t* bytes = nullptr;
        size_t size = 0;
        if (!Fetched(cass_value_get_bytes(value, &bytes, &size), sqlType, output))
        {
            return false;
        }
        if (size > std::numeric_limits<uint32_t>::max())
        {
            ThrowRetrieveFailed(sqlType, u"The value is too long");
        }
        return DSI::DSITypeUtilities::OutputBinaryData(bytes, static_cast<uint32_t>(size), output, offset,
                                                       maximum);
    }
    case SQL_NUMERIC:
    {
        if (CASS_VALUE_TYPE_VARINT != cass_value_type(value))
        {
            ThrowRetrieveFailed(sqlType, u"The value does not have the column's type");
        }
        const cass_byte_t* bytes = nullptr;
        size_t size = 0;
        if (!Fetched(cass_value_get_bytes(value, &bytes, &size), sqlType, output))
        {
            return false;
        }
        if (0 == size)
        {
            output->SetNull(true);
            return false;
        }
        Store(output, VarintToExactNumeric(bytes, size));
        return false;
    }
    case SQL_DECIMAL:
    {
        const cass_byte_t* bytes = nullptr;
        size_t size = 0;
        cass_int32_t scale = 0;
        if (!Fetched(cass_value_get_decimal(value, &bytes, &size, &scale), sqlType, output))
        {
            return false;
        }
        Support::TDWExactNumericType number = VarintToExactNumeric(bytes, size);
        if ((scale < -MAX_DECIMAL_SCALE) || (scale > MAX_DECIMAL_SCALE))
        {
            ThrowCassandraError(u"CONumberOverflow", {});
        }
        number.Exponent = static_cast<int16_t>(-scale);
        Store(output, number);
        return false;
    }
    case SQL_INTEGER:
        return ReadFixed<cass_int32_t>(cass_value_get_int32, value, sqlType, output);
    case SQL_SMALLINT:
        return ReadFixed<cass_int16_t>(cass_value_get_int16, value, sqlType, output);
    case SQL_TINYINT:
        return ReadFixed<cass_int8_t>(cass_value_get_int8, value, sqlType, output);
    case SQL_BIGINT:
        return ReadFixed<cass_int64_t>(cass_value_get_int64, value, sqlType, output);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ReadFixed<cass_double_t>(cass_value_get_double, value, sqlType, output);
    case SQL_REAL:
        return ReadFixed<cass_float_t>(cass_value_get_float, value, sqlType, output);
    case SQL_DATE:
    case SQL_TYPE_DATE:
    {
        cass_uint32_t days = 0;
        if (Fetched(cass_value_get_uint32(value, &days), sqlType, output))
        {
            Support::TDWDate date;
            if (!DaysToDate(static_cast<int64_t>(days) - DATE_EPOCH_DAY, date))
            {
                ThrowRetrieveFailed(sqlType, u"The date is out of range");
            }
            Store(output, date);
        }
        return false;
    }
    case SQL_TIME:
    case SQL_TYPE_TIME:
    {
        cass_int64_t nanoseconds = 0;
        if (Fetched(cass_value_get_int64(value, &nanoseconds), sqlType, output))
        {
            Support::TDWTime time;
            if ((CASS_VALUE_TYPE_TIME != cass_value_type(value)) || !NanosecondsToTime(nanoseconds, time))
            {
                ThrowRetrieveFailed(sqlType, u"The time is out of range");
            }
            Store(output, time);
        }
        return false;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    {
        cass_int64_t milliseconds = 0;
        if (Fetched(cass_value_get_int64(value, &milliseconds), sqlType, output))
        {
            Support::TDWTimestamp timestamp;
            if ((CASS_VALUE_TYPE_TIMESTAMP != cass_value_type(value)) ||
                !MillisecondsToTimestamp(milliseconds, timestamp))
            {
                ThrowRetrieveFailed(sqlType, u"The timestamp is out of range");
            }
            Store(output, timestamp);
        }
        return false;
    }
    case SQL_GUID:
    {
        CassUuid uuid;
        if (Fetched(cass_value_get_uuid(value, &uuid), sqlType, output))
        {
            Store(output, UuidToGuid(uuid));
        }
        return false;
    }
    case SQL_BIT:
    {
        cass_bool_t flag = cass_false;
        if (Fetched(cass_value_get_bool(value, &flag), sqlType, output))
        {
            Store(output, static_cast<uint8_t>(flag ? 1 : 0));
        }
        return false;
    }
    default:
        ThrowRetrieveFailed(sqlType, u"Unmatched SQL type");
    }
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
        Store(output, static_cast<int32_t>(context.m_elementIndex));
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
        cell = cass_row_get_column(row, position);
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
        AppendScalarText(value, false, text);
        return;
    }
    AppendElementText(value, maximum, text);
}

void CassandraValueConverter::CollectionText(const CassValue* value, size_t maximum, std::string& text)
{
    const int32_t valueType = cass_value_type(value);
    const bool isMap = (CASS_VALUE_TYPE_MAP == valueType);
    if (!isMap && (CASS_VALUE_TYPE_LIST != valueType) && (CASS_VALUE_TYPE_SET != valueType))
    {
        ThrowUnsupportedType(valueType);
    }
    text = (CASS_VALUE_TYPE_LIST == valueType) ? "[" : "{";
    IteratorHolder elements(isMap ? cass_iterator_from_map(value) : cass_iterator_from_collection(value));
    bool isFirst = true;
    // Counted as the text grows: a long collection is walked once.
    size_t characters = 1;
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
    text += (CASS_VALUE_TYPE_LIST == valueType) ? "]" : "}";
    CutToLimit(maximum, text);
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
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<uint8_t>(uuid.time_and_version >> (56 - 8 * i));
        bytes[8 + i] = static_cast<uint8_t>(uuid.clock_seq_and_node >> (56 - 8 * i));
    }
    Support::TDWGuid guid;
    guid.Data1 = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                 (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    guid.IsValid = true;
    return guid;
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
    const uint8_t signByte = isNegative ? 0xFF : 0x00;
    // Sign bytes whose next byte carries the same sign add nothing.
    size_t start = 0;
    while ((start + 1 < count) && (bytes[start] == signByte) &&
           ((bytes[start + 1] & 0x80) == (signByte & 0x80)))
    {
        ++start;
    }
    if (count - start > MAX_VARINT_BYTES)
    {
        ThrowCassandraError(u"CONumberOverflow", {});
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
    int64_t days = milliseconds / MILLISECONDS_PER_DAY;
    int64_t rest = milliseconds % MILLISECONDS_PER_DAY;
    if (rest < 0)
    {
        --days;
        rest += MILLISECONDS_PER_DAY;
    }
    Support::TDWDate date;
    if (!DaysToDate(days, date))
    {
        return false;
    }
    timestamp.Year = date.Year;
    timestamp.Month = date.Month;
    timestamp.Day = date.Day;
    timestamp.Hour = static_cast<uint16_t>(rest / 3600000);
    timestamp.Minute = static_cast<uint16_t>(rest / 60000 % 60);
    timestamp.Second = static_cast<uint16_t>(rest / 1000 % 60);
    timestamp.Fraction = static_cast<uint32_t>(rest % 1000) * 1000000u;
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

} // namespace CassandraODBC
} // namespace Orvel
