#include "ODBC/DescriptorHeader.h"

#include <cstring>

#include <sqlext.h>

#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/ODBCInternalException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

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
        std::memcpy(&m_arraySize, value, sizeof(m_arraySize));
        return;
    case SQL_DESC_BIND_TYPE:
        std::memcpy(&m_bindType, value, sizeof(m_bindType));
        return;
    case SQL_DESC_COUNT:
        std::memcpy(&m_count, value, sizeof(m_count));
        return;
    case SQL_DESC_ARRAY_STATUS_PTR:
        m_arrayStatusPtr = const_cast<void*>(value);
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        m_bindOffsetPtr = const_cast<void*>(value);
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        m_rowsProcessedPtr = const_cast<void*>(value);
        return;
    case SQL_DESC_ALLOC_TYPE:
        throw ODBCInternalException(orvel_wstring(u"CannotSetDescAllocType"));
    default:
        throw ODBCInternalException(orvel_wstring(u"InvalidDescFieldIdent"));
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
