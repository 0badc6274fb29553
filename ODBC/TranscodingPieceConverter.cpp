/*
 * Transcodes a text value straight into the application's buffer, one piece per ConvertNextPiece
 * call. The loop there alternates between draining the encoding converter and feeding it another
 * chunk through ReadChunk, until the target is full or the source ends and the converter is
 * flushed. m_offset counts source bytes read, not bytes delivered, because converted input may
 * still wait in the converter between calls. When a piece is cut and totals are wanted,
 * CountRemaining converts the rest into scratch memory just to learn its length.
 */
#include "ODBC/TranscodingPieceConverter.h"

#include "ODBC/ODBCInternalException.h"
#include "ODBC/SqlDataSource.h"
#include "Support/EncodingConverterFactory.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

TranscodingPieceConverter::TranscodingPieceConverter(PieceDataRetriever& owner, DataSource& source,
                                                     int16_t cType, EncodingType sourceEncoding,
                                                     EncodingType targetEncoding, int64_t chunkSize,
                                                     int64_t countLimit, bool reportTotals)
    : PieceConverter(owner, source, cType, true, reportTotals),
      m_converter(EncodingConverterFactory().Create(sourceEncoding, targetEncoding, true)),
      m_targetWidth(EncodingRegistry::GetCodeUnitWidth(targetEncoding)),
      m_chunkSize((0 < chunkSize) ? chunkSize : 1), m_countLimit(countLimit)
{}

// A count of -1 is valid: Convert(false) gives it when the input ran out before the target was
// full. Anything lower is refused.
int32_t TranscodingPieceConverter::CheckedCount(int32_t count)
{
    if (count < -1)
    {
        throw ODBCInternalException(u"InvalidConvResult");
    }
    return count;
}

TranscodingPieceConverter::ChunkRead TranscodingPieceConverter::ReadChunk(int64_t* indicator)
{
    if (!m_source.HasDataLeft())
    {
        return CHUNK_END;
    }
    const SqlData* chunk = m_source.GetData(m_offset, m_chunkSize);
    if (chunk->IsNull())
    {
        DeliverNull(indicator);
        return CHUNK_NULL;
    }
    // An empty chunk of a value that claims more would never end.
    if (0 == chunk->GetLength())
    {
        return CHUNK_END;
    }
    // Moves by the bytes received, which may be fewer than m_chunkSize.
    m_offset += chunk->GetLength();
    m_converter->SetSource(chunk->GetBuffer(), chunk->GetLength());
    return CHUNK_READ;
}

bool TranscodingPieceConverter::ConvertNextPiece(int64_t* length, int64_t* indicator)
{
    char* at = static_cast<char*>(m_target->GetTargetAddress());
    const int64_t capacity = TargetCapacity(*m_target);
    if (capacity < m_targetWidth)
    {
        // No room even for the terminator: nothing is written, the value is
        // only checked for NULL and measured.
        const SqlData* probe = m_source.GetData(m_offset, 0);
        if (probe->IsNull())
        {
            DeliverNull(indicator);
            return false;
        }
        m_target->IsNull = false;
        // A request for zero bytes still settles whether the value is NULL and whether data is
        // left, without moving the offset.
        m_moreData = m_source.HasDataLeft() || m_converter->HasMoreInput();
        StoreApplicationLength(indicator, 0);
        const int64_t total = !m_moreData ? 0 : (m_reportTotals ? CountRemaining(0) : LENGTH_NO_TOTAL);
        m_target->OutputLength = total;
        StoreApplicationLength(length, total);
        return m_moreData;
    }
    m_converter->SetTarget(at, capacity);
    m_target->IsNull = false;
    for (;;)
    {
        // Input left over from the last piece goes out before a new chunk is read, which keeps the
        // text in order.
        if (m_converter->HasMoreInput())
        {
            const int32_t count = CheckedCount(m_converter->Convert(false));
            if (-1 == count)
            {
                continue;
            }
            // The target is full.
            StoreApplicationLength(indicator, 0);
            // Worked out before CountRemaining runs, because counting uses up both the source and
            // the converter's waiting input.
            m_moreData = m_source.HasDataLeft() || m_converter->HasMoreInput();
            const int64_t reported =
                !m_moreData ? count : (m_reportTotals ? CountRemaining(count) : LENGTH_NO_TOTAL);
            m_target->OutputLength = reported;
            StoreApplicationLength(length, reported);
            return m_moreData;
        }
        const ChunkRead read = ReadChunk(indicator);
        if (CHUNK_NULL == read)
        {
            return false;
        }
        if (CHUNK_END == read)
        {
            break;
        }
    }
    StoreApplicationLength(indicator, 0);
    // The count covers all that was written to this target, earlier chunks included, as the target
    // was set only once before the loop.
    const int32_t count = CheckedCount(m_converter->Convert(true));
    m_moreData = m_converter->HasMoreInput();
    const int64_t reported = !m_moreData ? count : (m_reportTotals ? CountRemaining(count) : LENGTH_NO_TOTAL);
    m_target->OutputLength = reported;
    StoreApplicationLength(length, reported);
    return m_moreData;
}

int64_t TranscodingPieceConverter::FlushInto(char* scratch, int64_t scratchLength)
{
    // The current target keeps what the steps before wrote into it.
    int64_t produced = CheckedCount(m_converter->Convert(true));
    while (m_converter->HasMoreInput())
    {
        m_converter->SetTarget(scratch, scratchLength);
        produced += CheckedCount(m_converter->Convert(true));
    }
    return produced;
}

int64_t TranscodingPieceConverter::CountRemaining(int64_t produced)
{
    char scratch[1024];
    int64_t total = produced;
    // A separate read position keeps m_offset unchanged while the rest is counted.
    int64_t readOffset = m_offset;
    int64_t read = 0;
    m_converter->SetTarget(scratch, sizeof(scratch));
    for (;;)
    {
        const int32_t count = m_converter->HasMoreInput() ? CheckedCount(m_converter->Convert(false)) : -1;
        if (0 <= count)
        {
            total += count;
            m_converter->SetTarget(scratch, sizeof(scratch));
            continue;
        }
        // Tested before the limit, so a value that ends exactly at m_countLimit bytes still gets
        // its length.
        if (!m_source.HasDataLeft())
        {
            return total + FlushInto(scratch, sizeof(scratch));
        }
        if (m_countLimit <= read)
        {
            return LENGTH_NO_TOTAL;
        }
        // With chunks of 1000 and a limit of 2500 the reads ask for 1000, 1000 and 500 bytes; if
        // data is left after that, the length is reported as unknown.
        const SqlData* chunk = m_source.GetData(readOffset, std::min(m_chunkSize, m_countLimit - read));
        if (chunk->IsNull())
        {
            throw ODBCInternalException(u"InvalidSrcData");
        }
        if (0 == chunk->GetLength())
        {
            return total + FlushInto(scratch, sizeof(scratch));
        }
        readOffset += chunk->GetLength();
        read += chunk->GetLength();
        m_converter->SetSource(chunk->GetBuffer(), chunk->GetLength());
    }
}

} // namespace ODBC
} // namespace Orvel
