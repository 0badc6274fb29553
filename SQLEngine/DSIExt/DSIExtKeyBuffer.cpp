/*
 * Chooses the buffer that holds one key value of an index seek and provides the copy step for
 * values of fixed width. The factory first separates custom, character and binary types, whose
 * length varies, and then maps each remaining SQL type to a buffer built around the C++ type of
 * its value. That C++ type fixes the width a key segment must have, so a change in the mapping
 * also changes which segments are accepted.
 */
#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"

#include <cstring>

#include <sqlext.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtAttachedKeyBuffer.h"
#include "SQLEngine/DSIExt/DSIExtFixedLengthKeyBuffer.h"
#include "SQLEngine/DSIExt/DSIExtVarLengthKeyBuffer.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtKeyBuffer.cpp";

// Returns the base pointer type for every T, which lets the signed and unsigned choices below
// stand in one conditional expression.
template <typename T> AutoPtr<DSIExtKeyBuffer> Fixed()
{
    return AutoPtr<DSIExtKeyBuffer>(new DSIExtFixedLengthKeyBuffer<T>());
}

// The embedding buffer of a fixed-length type; null for a type that is not
// one.
AutoPtr<DSIExtKeyBuffer> MakeFixedLengthBuffer(int16_t sqlType, bool isUnsigned)
{
    // Signedness matters for the integer types only. An unsigned SQL_SMALLINT, for example, is
    // held as unsigned short int, while SQL_BIT is an unsigned char whatever the flag says.
    switch (sqlType)
    {
    case SQL_TINYINT:
        return isUnsigned ? Fixed<unsigned char>() : Fixed<signed char>();
    case SQL_BIT:
        return Fixed<unsigned char>();
    case SQL_SMALLINT:
        return isUnsigned ? Fixed<unsigned short int>() : Fixed<short int>();
    case SQL_INTEGER:
        return isUnsigned ? Fixed<unsigned int>() : Fixed<int>();
    case SQL_BIGINT:
        return isUnsigned ? Fixed<uint64_t>() : Fixed<int64_t>();
    case SQL_REAL:
        return Fixed<float>();
    // In ODBC SQL_FLOAT is double precision, so it goes with SQL_DOUBLE and not with SQL_REAL.
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Fixed<double>();
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return Fixed<TDWExactNumericType>();
    // Dates, times and timestamps each have an ODBC 2 and an ODBC 3 code; both codes lead to the
    // same value type.
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return Fixed<TDWDate>();
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return Fixed<TDWTime>();
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return Fixed<TDWTimestamp>();
    case SQL_GUID:
        return Fixed<TDWGuid>();
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_MINUTE:
        return Fixed<TDWSingleFieldInterval>();
    case SQL_INTERVAL_SECOND:
        return Fixed<TDWSecondInterval>();
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return Fixed<TDWYearMonthInterval>();
    case SQL_INTERVAL_DAY_TO_HOUR:
        return Fixed<TDWDayHourInterval>();
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return Fixed<TDWDayMinuteInterval>();
    case SQL_INTERVAL_DAY_TO_SECOND:
        return Fixed<TDWDaySecondInterval>();
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return Fixed<TDWHourMinuteInterval>();
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return Fixed<TDWHourSecondInterval>();
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return Fixed<TDWMinuteSecondInterval>();
    default:
        return AutoPtr<DSIExtKeyBuffer>();
    }
}

} // namespace

AutoPtr<DSIExtKeyBuffer> DSIExtKeyBuffer::MakeNewKeyBuffer(SqlTypeMetadata* columnType, bool copy)
{
    if (nullptr == columnType)
    {
        throw SEInvalidArgumentException("MakeNewKeyBuffer", SOURCE_UNIT, __LINE__);
    }
    const int16_t sqlType = columnType->GetSqlType();
    // The custom code is tested before the SQL type is mapped: a custom type based on SQL_INTEGER
    // gets a variable-length buffer, not an embedded int.
    if ((0 != columnType->m_customTypeCode) ||
        SqlDataTypeUtilities::GetInstance()->IsCharacterOrBinary(sqlType))
    {
        return copy ? AutoPtr<DSIExtKeyBuffer>(new DSIExtVarLengthKeyBuffer())
                    : AutoPtr<DSIExtKeyBuffer>(new DSIExtAttachedKeyBuffer());
    }
    AutoPtr<DSIExtKeyBuffer> buffer = MakeFixedLengthBuffer(sqlType, columnType->m_isUnsigned);
    // A null buffer means the switch did not know the type. It becomes an error here, so callers
    // never receive null.
    if (buffer.IsNull())
    {
        throw SupportException(SupportError::SQLTypeNotSupported,
                               {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                                NumberConverter::ConvertInt16ToWString(sqlType)});
    }
    return buffer;
}

const void* DSIExtKeyBuffer::CopyFixedLengthValue(const DSIExtKeySegment& segment, void* storage,
                                                  uint32_t width)
{
    // Tested before the length, so a NULL is accepted whatever length the segment states.
    if (nullptr == segment.m_data)
    {
        return nullptr;
    }
    // Any mismatch is refused before a byte is read: with a width of 4, segments of 2 and of 8
    // bytes both throw, and the storage keeps its old value.
    if (segment.m_length != width)
    {
        throw SEInvalidArgumentException("SetData", SOURCE_UNIT, __LINE__);
    }
    // The value may be this buffer's own.
    std::memmove(storage, segment.m_data, width);
    return storage;
}

} // namespace SQLEngine
} // namespace Orvel
