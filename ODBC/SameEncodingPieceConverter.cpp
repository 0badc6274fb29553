/*
 * Hands text to the application as unchanged bytes, cut into pieces that fit its buffer.
 * Successive calls of ConvertNextPiece continue through m_offset, which advances by the bytes
 * copied, and a true return tells that more of the value remains.
 */
#include "ODBC/SameEncodingPieceConverter.h"

#include <algorithm>
#include <cstring>

#include "ODBC/SqlDataSource.h"
#include "Support/CopyEncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

SameEncodingPieceConverter::SameEncodingPieceConverter(PieceDataRetriever& owner, DataSource& source,
                                                       int16_t cType, EncodingType encoding, int32_t width,
                                                       bool reportTotals)
    : PieceConverter(owner, source, cType, false, reportTotals), m_encoding(encoding), m_width(width)
{}

int64_t SameEncodingPieceConverter::RemainingLength(int64_t offset)
{
    return m_source.GetData(offset, -1)->GetLength();
}

bool SameEncodingPieceConverter::ConvertNextPiece(int64_t* length, int64_t* indicator)
{
    char* at = static_cast<char*>(m_target->GetTargetAddress());
    const int64_t capacity = TargetCapacity(*m_target);
    // Whole code units that leave room for the terminator.
    const int64_t room = (capacity < m_width) ? 0 : (capacity - m_width) - (capacity - m_width) % m_width;
    // A capacity of 11 and a width of 2 make room 9 - 1 = 8 bytes. A capacity below one code unit
    // makes it 0, and then not even the terminator is written.
    const SqlData* chunk = m_source.GetData(m_offset, room);
    if (chunk->IsNull())
    {
        DeliverNull(indicator);
        return false;
    }
    m_target->IsNull = false;
    const int64_t chunkLength = chunk->GetLength();
    int64_t count = std::min(chunkLength, room);
    m_moreData = m_source.HasDataLeft() || (room < chunkLength);
    if (m_moreData)
    {
        // Bytes of a split character are left for the next call, which reads them again from
        // m_offset. At the end of the value nothing is trimmed, as no later piece could complete
        // the tail.
        count -= CopyEncodingConverter::IncompleteTailLength(chunk->GetBuffer(), count, m_encoding);
    }
    if (m_width <= capacity)
    {
        if (0 < count)
        {
            std::memcpy(at, chunk->GetBuffer(), static_cast<size_t>(count));
        }
        std::memset(at + count, 0, static_cast<size_t>(m_width));
    }
    m_offset += count;
    StoreApplicationLength(indicator, 0);
    if (!m_moreData)
    {
        m_target->OutputLength = count;
        StoreApplicationLength(length, count);
        return false;
    }
    // The total includes this piece: 8 bytes copied with 12 left report 20. RemainingLength reads
    // the source again, so chunk must not be used after it.
    const int64_t total = m_reportTotals ? count + RemainingLength(m_offset) : LENGTH_NO_TOTAL;
    m_target->OutputLength = total;
    StoreApplicationLength(length, total);
    return true;
}

} // namespace ODBC
} // namespace Orvel
