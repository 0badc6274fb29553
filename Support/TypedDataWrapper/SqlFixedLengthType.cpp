/*
 * Keeps one fixed-size value in a buffer inside the object, with its layout chosen once by the
 * metadata's type id. The constructor asks GetRecordSize for the length, rejects ids that have
 * none, zero-fills the buffer and then builds the matching record in place. Readers and writers
 * work on the raw bytes through GetBuffer. An exact numeric may also carry a long number beside
 * the buffer: AcceptLongNumbers must come first, then SetLongNumber stores the number and marks
 * the record.
 */
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"

#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "Support/InvalidOperationException.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {

namespace {

// Passed with the line number when AttachBuffer raises its exception.
const char* const SOURCE_UNIT = "TypedDataWrapper/SqlData";

// Starts a record of type T at its default value in zero-filled storage (the
// padding of records exposed as bytes must not carry old memory).
template <typename T> void Construct(unsigned char* storage)
{
    // These limits repeat the size and alignment of m_value. A record that outgrows them stops the
    // build instead of writing past the buffer.
    static_assert(sizeof(T) <= 40, "record fits the holder");
    static_assert(alignof(T) <= 8, "record alignment fits the holder");
    static_assert(std::is_trivially_destructible<T>::value, "the holder never ends a record's life");
    // Placement new allocates nothing: the record lives in the holder's own bytes.
    new (storage) T();
}

} // namespace

// This switch decides which ids the holder supports. A new record type needs a case here and,
// unless all zeros is its right start value, another in the constructor.
uint32_t SqlFixedLengthType::GetRecordSize(int32_t tdwType)
{
    switch (tdwType)
    {
    case TDW_SQL_BIT:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        return 1;
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
        return 2;
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
    case TDW_SQL_REAL:
        return 4;
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
    // FLOAT takes 8 bytes like DOUBLE; REAL is the 4-byte type.
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return 8;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return sizeof(TDWExactNumericType);
    case TDW_SQL_TYPE_DATE:
        return sizeof(TDWDate);
    case TDW_SQL_TYPE_TIME:
        return sizeof(TDWTime);
    case TDW_SQL_TYPE_TIMESTAMP:
        return sizeof(TDWTimestamp);
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        return sizeof(TDWSingleFieldInterval);
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return sizeof(TDWDayHourInterval);
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return sizeof(TDWHourMinuteInterval);
    case TDW_SQL_INTERVAL_SECOND:
        return sizeof(TDWSecondInterval);
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return sizeof(TDWYearMonthInterval);
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return sizeof(TDWDayMinuteInterval);
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return sizeof(TDWMinuteSecondInterval);
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return sizeof(TDWHourSecondInterval);
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return sizeof(TDWDaySecondInterval);
    case TDW_SQL_GUID:
        return sizeof(TDWGuid);
    // Character and binary ids end here, as does any id outside the SQL types.
    default:
        return 0;
    }
}

// The metadata must not be null, as its type id is read at once. The base starts with length 0
// until the record size is known.
SqlFixedLengthType::SqlFixedLengthType(SqlTypeMetadata* metadata) : SqlData(metadata, 0)
{
    const int32_t tdwType = metadata->GetTDWType();
    m_length = GetRecordSize(tdwType);
    // A size of 0 means there is no record for the id; the exception carries the id as text.
    if (0 == m_length)
    {
        std::vector<orvel_wstring> parameters;
        parameters.push_back(NumberConverter::ConvertInt32ToWString(tdwType));
        throw SupportException(SupportError::SQLTDWTypeNotSupported, parameters);
    }

    // Numbers start at zero; records start at their default values.
    std::memset(m_value, 0, sizeof(m_value));
    switch (tdwType)
    {
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        Construct<TDWExactNumericType>(m_value);
        break;
    case TDW_SQL_TYPE_DATE:
        Construct<TDWDate>(m_value);
        break;
    case TDW_SQL_TYPE_TIME:
        Construct<TDWTime>(m_value);
        break;
    case TDW_SQL_TYPE_TIMESTAMP:
        Construct<TDWTimestamp>(m_value);
        break;
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        Construct<TDWSingleFieldInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        Construct<TDWDayHourInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        Construct<TDWHourMinuteInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_SECOND:
        Construct<TDWSecondInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        Construct<TDWYearMonthInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        Construct<TDWDayMinuteInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        Construct<TDWMinuteSecondInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        Construct<TDWHourSecondInterval>(m_value);
        break;
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        Construct<TDWDaySecondInterval>(m_value);
        break;
    case TDW_SQL_GUID:
        Construct<TDWGuid>(m_value);
        break;
    // Bits, integers and floating-point numbers need no constructor, since the zero bytes already
    // read as 0.
    default:
        break;
    }
}

// The records are trivially destructible: nothing to end.
SqlFixedLengthType::~SqlFixedLengthType() = default;

void SqlFixedLengthType::SetLength(uint32_t) {}

void SqlFixedLengthType::AcceptLongNumbers()
{
    const int32_t type = m_metadata->GetTDWType();
    // For other types the flag stays false, so the call does no harm and SetLongNumber goes on
    // refusing.
    m_acceptsLongNumbers = (TDW_SQL_NUMERIC == type) || (TDW_SQL_DECIMAL == type);
}

// Returns false and leaves the value alone unless AcceptLongNumbers has enabled long numbers.
// Nothing in this class clears m_longNumber afterwards, so a non-null GetLongNumber alone does not
// show that the current value is a long one; the mark in the record does.
bool SqlFixedLengthType::SetLongNumber(const TDWLongNumber& number)
{
    if (!m_acceptsLongNumbers)
    {
        return false;
    }
    if (!m_longNumber)
    {
        // Allocated before the record is touched, so if memory runs out the old value is still in
        // place.
        m_longNumber = std::make_unique<TDWLongNumber>();
    }
    *m_longNumber = number;
    TDWExactNumericType marked;
    marked.IsInvalid = TDWExactNumericType::LONG_NUMBER;
    // Replaces the whole record with a default one that carries only the mark; the digits are in
    // m_longNumber.
    std::memcpy(m_value, &marked, sizeof(marked));
    return true;
}

// The value always lives in m_value, so there is no pointer that could be redirected to a caller's
// buffer.
void SqlFixedLengthType::AttachBuffer(void*, uint32_t)
{
    RaiseInvalidOperation("AttachBuffer", SOURCE_UNIT, __LINE__);
}

} // namespace Support
} // namespace Orvel
