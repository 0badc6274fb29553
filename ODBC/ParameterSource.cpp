/*
 * Presents one parameter descriptor record to the data store through getters and setters. Getters
 * read the record or its metadata directly, and some reject values outside the set ODBC defines.
 * Setters first call CheckWritable, which a derived class implements and which throws when writing
 * isn't allowed, and then change either the metadata or a descriptor field. The calls wrapped in
 * AsCallback turn an ErrorException into a CallbackException.
 */
#include "ODBC/ParameterSource.h"

#include <cstdint>

#include <sqlext.h>

#include "DSI/CallbackException.h"
#include "ODBC/ImplParamDescRecord.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// What a callback raises leaves as a callback failure.
template <typename Body> auto AsCallback(const Body& body) -> decltype(body())
{
    // The result type follows the body, so the same wrapper serves bodies that return nothing.
    // Exceptions of other kinds pass through untouched.
    try
    {
        return body();
    }
    catch (const DSI::CallbackException&)
    {
        // Handled ahead of ErrorException so that an exception already in callback form leaves
        // unchanged.
        throw;
    }
    catch (const ErrorException& exception)
    {
        throw DSI::CallbackException::From(exception);
    }
}

[[noreturn]] void RaiseNotRecognised()
{
    throw DSI::CallbackException(orvel_wstring(u"DescFieldNotRecg"));
}

} // namespace

// The changed state is fixed at construction; IsMetadataChanged keeps giving this answer even if
// the record changes afterwards.
ParameterSource::ParameterSource(ImplParamDescRecord& record, bool takeChangedFlag)
    : m_record(record), m_isMetadataChanged(takeChangedFlag ? record.TakeChangedFlag() : record.IsChanged())
{}

ParameterSource::~ParameterSource() {}

// Reads the same metadata value as GetLength, narrowed to 32 bits; SetColumnSize and SetLength
// likewise write one shared value.
uint32_t ParameterSource::GetColumnSize()
{
    return static_cast<uint32_t>(m_record.GetMetadata().m_lengthOrIntervalPrecision);
}

uint32_t ParameterSource::GetLength()
{
    return static_cast<uint32_t>(m_record.GetMetadata().m_lengthOrIntervalPrecision);
}

const orvel_wstring& ParameterSource::GetName()
{
    return m_record.GetName();
}

int32_t ParameterSource::GetNumPrecRadix()
{
    return m_record.GetMetadata().m_numPrecRadix;
}

// Accepts input, input/output and output. SQL_RETURN_VALUE is not accepted here, which fits
// SetParameterType storing it as output.
int ParameterSource::GetParameterType()
{
    const int16_t parameterType = m_record.GetParameterType();
    if ((SQL_PARAM_INPUT != parameterType) && (SQL_PARAM_INPUT_OUTPUT != parameterType) &&
        (SQL_PARAM_OUTPUT != parameterType))
    {
        throw DSI::CallbackException(orvel_wstring(u"InvalidParameterType"));
    }
    return parameterType;
}

uint16_t ParameterSource::GetPrecision()
{
    return static_cast<uint16_t>(m_record.GetMetadata().m_precision);
}

uint16_t ParameterSource::GetScale()
{
    return static_cast<uint16_t>(m_record.GetMetadata().m_scale);
}

uint32_t ParameterSource::GetEncoding()
{
    return static_cast<uint32_t>(m_record.GetMetadata().m_encoding);
}

int16_t ParameterSource::GetSqlType()
{
    return m_record.GetMetadata().m_sqlType;
}

int ParameterSource::GetNullable()
{
    const int16_t nullable = m_record.GetNullable();
    if ((SQL_NO_NULLS != nullable) && (SQL_NULLABLE != nullable) && (SQL_NULLABLE_UNKNOWN != nullable))
    {
        RaiseNotRecognised();
    }
    return nullable;
}

bool ParameterSource::IsUnsigned()
{
    return m_record.GetMetadata().m_isUnsigned;
}

uint16_t ParameterSource::GetParameterNumber()
{
    return static_cast<uint16_t>(m_record.GetRecordNumber());
}

// The record holds an integer, not a bool, so anything other than SQL_FALSE or SQL_TRUE raises an
// error instead of counting as true.
bool ParameterSource::IsCaseSensitive()
{
    const int32_t caseSensitive = m_record.GetCaseSensitive();
    if ((SQL_FALSE != caseSensitive) && (SQL_TRUE != caseSensitive))
    {
        RaiseNotRecognised();
    }
    return SQL_TRUE == caseSensitive;
}

bool ParameterSource::IsUnnamed()
{
    const int16_t unnamed = m_record.GetUnnamed();
    if ((SQL_NAMED != unnamed) && (SQL_UNNAMED != unnamed))
    {
        RaiseNotRecognised();
    }
    return SQL_UNNAMED == unnamed;
}

// SetField receives an address plus a type code, so the variable behind the address must have
// exactly the width announced.
void ParameterSource::WriteRecordField(int16_t fieldId, int32_t value)
{
    AsCallback([&] {
        // Of the fields written here, this one goes as a 32-bit integer and the others as 16-bit.
        // Another 32-bit field would need to join this branch, or its value would be cut to 16
        // bits.
        if (SQL_DESC_CASE_SENSITIVE == fieldId)
        {
            m_record.SetField(fieldId, &value, SQL_IS_INTEGER);
            return;
        }
        int16_t narrow = static_cast<int16_t>(value);
        m_record.SetField(fieldId, &narrow, SQL_IS_SMALLINT);
    });
}

void ParameterSource::SetCaseSensitive(bool isCaseSensitive)
{
    CheckWritable();
    WriteRecordField(SQL_DESC_CASE_SENSITIVE, isCaseSensitive ? SQL_TRUE : SQL_FALSE);
}

void ParameterSource::SetColumnSize(int32_t columnSize)
{
    CheckWritable();
    // Zero passes. Cast to uint64_t, -1 would turn into 18446744073709551615, so the sign is
    // tested before the cast.
    if (0 > columnSize)
    {
        // A negative size would become a huge length.
        throw DSI::CallbackException(
            orvel_wstring(u"DescFieldValueOutOfRange"), COMPONENT_ID_ODBC,
            {orvel_wstring(u"SQL_DESC_LENGTH"), NumberConverter::ConvertInt32ToWString(columnSize)});
    }
    AsCallback(
        [&] { m_record.GetMetadata().SetLengthOrIntervalPrecision(static_cast<uint64_t>(columnSize)); });
}

void ParameterSource::SetLength(uint32_t length)
{
    CheckWritable();
    AsCallback([&] { m_record.GetMetadata().SetLengthOrIntervalPrecision(length); });
}

void ParameterSource::SetName(const orvel_wstring& name)
{
    CheckWritable();
    m_record.SetName(name);
}

void ParameterSource::SetColumnName(const orvel_wstring& name)
{
    CheckWritable();
    m_record.SetColumnName(name);
}

void ParameterSource::SetPrecisionOfValue(bool isPrecisionOfValue)
{
    CheckWritable();
    m_record.GetMetadata().m_isPrecisionOfValue = isPrecisionOfValue;
}

void ParameterSource::SetKeepsDeclaredDigits(bool isKept)
{
    CheckWritable();
    m_record.SetKeepsDeclaredDigits(isKept);
}

void ParameterSource::SetScaleOfValue(bool isScaleOfValue)
{
    CheckWritable();
    m_record.GetMetadata().m_isScaleOfValue = isScaleOfValue;
}

// Both SQL_PARAM_OUTPUT and SQL_RETURN_VALUE end up as SQL_PARAM_OUTPUT, so GetParameterType can't
// tell them apart later. Unknown types throw before the record is touched.
void ParameterSource::SetParameterType(int parameterType)
{
    CheckWritable();
    switch (parameterType)
    {
    case SQL_PARAM_INPUT:
    case SQL_PARAM_INPUT_OUTPUT:
        break;
    case SQL_PARAM_OUTPUT:
    case SQL_RETURN_VALUE:
        // A return value travels as an output parameter.
        parameterType = SQL_PARAM_OUTPUT;
        break;
    default:
        throw DSI::CallbackException(orvel_wstring(u"InvalidParameterType"));
    }
    WriteRecordField(SQL_DESC_PARAMETER_TYPE, parameterType);
}

void ParameterSource::SetPrecision(int16_t precision)
{
    CheckWritable();
    AsCallback([&] { m_record.GetMetadata().SetPrecision(precision); });
}

void ParameterSource::SetScale(int16_t scale)
{
    CheckWritable();
    m_record.GetMetadata().SetScale(scale);
}

void ParameterSource::SetEncoding(int32_t encoding)
{
    CheckWritable();
    m_record.GetMetadata().m_encoding = static_cast<EncodingType>(encoding);
}

void ParameterSource::SetNullable(int nullable)
{
    CheckWritable();
    // Unlike an unknown parameter type, an unknown nullability is not refused but stored as
    // SQL_NULLABLE_UNKNOWN, a value GetNullable accepts.
    WriteRecordField(SQL_DESC_NULLABLE, ((SQL_NO_NULLS == nullable) || (SQL_NULLABLE == nullable))
                                            ? nullable
                                            : SQL_NULLABLE_UNKNOWN);
}

void ParameterSource::SetSqlType(int16_t sqlType)
{
    CheckWritable();
    WriteRecordField(SQL_DESC_CONCISE_TYPE, sqlType);
}

void ParameterSource::SetUnnamed(bool isUnnamed)
{
    CheckWritable();
    WriteRecordField(SQL_DESC_UNNAMED, isUnnamed ? SQL_UNNAMED : SQL_NAMED);
}

// Derives the byte length from the type: a wide character length of 10 gives 20, a character or
// binary length of 10 gives 10, and other types report the octet length stored in the metadata.
int64_t ParameterSource::GetOctetLength()
{
    const SqlTypeMetadata& metadata = m_record.GetMetadata();
    if (metadata.m_isWideCharacter)
    {
        // Saturates rather than wraps for a length beyond what doubles.
        const int64_t length = metadata.m_lengthOrIntervalPrecision;
        // The comparison is made against half the maximum because doubling first would already
        // overflow.
        return (length > INT64_MAX / 2) ? INT64_MAX : length * 2;
    }
    if (metadata.m_isCharacter || metadata.m_isBinary)
    {
        return metadata.m_lengthOrIntervalPrecision;
    }
    return metadata.m_octetLength;
}

void ParameterSource::SetUnsigned(bool isUnsigned)
{
    CheckWritable();
    // SQL_TRUE and SQL_FALSE fit in 16 bits, so the narrowing in WriteRecordField loses nothing.
    WriteRecordField(SQL_DESC_UNSIGNED, isUnsigned ? SQL_TRUE : SQL_FALSE);
}

} // namespace ODBC
} // namespace Orvel
