/*
 * Feeds values to the converters by byte offset, from a result column or an output parameter. The
 * column source refills one holder made in its constructor; the parameter source answers the value
 * itself where it can and otherwise copies the requested range into a reused slice.
 */
#include "ODBC/SqlDataSource.h"

#include <algorithm>
#include <cstring>

#include "DSI/IResult.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

ResultColumnSource::ResultColumnSource(DSI::IResult* result, SqlTypeMetadata* metadata, uint16_t columnIndex)
    : m_result(result), m_data(SqlDataFactory::GetInstance()->MakeNewSqlData(metadata)),
      m_columnIndex(columnIndex)
{
    // The value only goes into the application's buffers: a number too long
    // for its record still converts from its digits.
    m_data->AcceptLongNumbers();
}

void ResultColumnSource::SetSqlData(SqlData*)
{
    throw ODBCInternalException(u"InvalidSrcData");
}

SqlDataSource::SqlDataSource(SqlData* data, uint16_t parameterNumber)
    : m_data(data), m_parameterNumber(parameterNumber)
{}

SqlData* SqlDataSource::GetData(int64_t offset, int64_t maxBytes)
{
    const int64_t length = m_data->GetLength();
    const int64_t start = std::min(std::max<int64_t>(offset, 0), length);
    const int64_t count = (maxBytes < 0) ? length - start : std::min(maxBytes, length - start);
    // With a length of 10, offset 4 and maxBytes 4 give 4 bytes and data left, as 8 < 10; an
    // offset of 12 is clamped to 10 and gives none.
    m_dataLeft = start + count < length;
    if (m_data->IsNull() || ((0 == start) && (count == length)))
    {
        return m_data;
    }
    if (m_slice.IsNull())
    {
        m_slice = SqlDataFactory::GetInstance()->MakeNewSqlData(m_data->GetMetadata());
    }
    // The same holder serves later slices, so the contents of a returned slice last until the next
    // one is made.
    m_slice->SetNull(false);
    m_slice->SetLength(static_cast<uint32_t>(count));
    if (0 < count)
    {
        std::memcpy(m_slice->GetBuffer(), static_cast<const char*>(m_data->GetBuffer()) + start,
                    static_cast<size_t>(count));
    }
    return m_slice.Get();
}

} // namespace ODBC
} // namespace Orvel
