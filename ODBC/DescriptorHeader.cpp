/*
 * Stores and returns the header fields of a descriptor, switching on the field identifier.
 * SetField and GetField are not symmetrical: numbers are set through a pointer to them, while for
 * the pointer fields the argument is itself the value, yet GetField copies both out to the address
 * given. No lock is taken here, so callers have to provide the locking.
 */
#include "ODBC/DescriptorHeader.h"

#include <cstring>

#include <sqlext.h>

#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The type is deduced from the member passed in, so changing a member's declared type also changes
// how many bytes callers receive and the length reported.
template <typename T> void WriteValue(void* value, int32_t* length, T field)
{
    DescriptorFieldInfo::WriteNumber(value, length, field);
}

} // namespace

void DescriptorHeader::SetField(int16_t fieldId, const void* value)
{
    switch (fieldId)
    {
    case SQL_DESC_ARRAY_SIZE:
    {
        uint64_t arraySize = 0;
        std::memcpy(&arraySize, value, sizeof(arraySize));
        // Checked before the assignment, so a refused size leaves the previous one in place.
        CheckArraySize(arraySize);
        m_arraySize = arraySize;
        return;
    }
    case SQL_DESC_BIND_TYPE:
        std::memcpy(&m_bindType, value, sizeof(m_bindType));
        return;
    case SQL_DESC_COUNT:
        std::memcpy(&m_count, value, sizeof(m_count));
        return;
    case SQL_DESC_ARRAY_STATUS_PTR:
        // The address is stored and not read, so null is accepted here, unlike in the number cases
        // above, which copy from it.
        m_arrayStatusPtr = const_cast<void*>(value);
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        m_bindOffsetPtr = const_cast<void*>(value);
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        m_rowsProcessedPtr = const_cast<void*>(value);
        return;
    case SQL_DESC_ALLOC_TYPE:
        // The allocation type can be read through GetField but not replaced.
        throw ODBCInternalException(orvel_wstring(u"CannotSetDescAllocType"));
    default:
        throw ODBCInternalException(orvel_wstring(u"InvalidDescFieldIdent"));
    }
}

void DescriptorHeader::CheckArraySize(uint64_t arraySize)
{
    // 2147483647 passes and 2147483648 is refused. A -1 stored in the 64-bit value arrives as
    // 18446744073709551615 and is refused too.
    if (arraySize > static_cast<uint64_t>(INT32_MAX))
    {
        throw Support::ErrorException(Support::DIAG_HY024, Support::COMPONENT_ID_ODBC,
                                      Support::orvel_wstring(u"InvalidAttrVal"));
    }
}

void DescriptorHeader::GetField(int16_t fieldId, void* value, int32_t* length) const
{
    switch (fieldId)
    {
    case SQL_DESC_ARRAY_SIZE:
        WriteValue(value, length, m_arraySize);
        return;
    case SQL_DESC_BIND_TYPE:
        WriteValue(value, length, m_bindType);
        return;
    case SQL_DESC_ARRAY_STATUS_PTR:
        WriteValue(value, length, m_arrayStatusPtr);
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        WriteValue(value, length, m_bindOffsetPtr);
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        WriteValue(value, length, m_rowsProcessedPtr);
        return;
    case SQL_DESC_COUNT:
        WriteValue(value, length, m_count);
        return;
    case SQL_DESC_ALLOC_TYPE:
        WriteValue(value, length, m_allocType);
        return;
    default:
        throw ODBCInternalException(orvel_wstring(u"InvalidDescFieldIdent"));
    }
}

} // namespace ODBC
} // namespace Orvel
