/*
 * Delivers one data value to an application buffer in as many pieces as the buffer's size demands.
 * PieceDataRetriever owns the source and picks a piece converter from the C type and the column's
 * metadata: a plain copy, a transcoding, a typed conversion or a number's text held whole. Each
 * ConvertNextPiece call writes to m_target, which must have been set before, remembers its
 * position in m_offset and returns whether more is left. RetrieveBound turns that answer into a
 * truncation warning. A NULL travels back through DeliverNull to the retriever, which stores the
 * indicator or raises.
 */
#include "ODBC/ValueChunks.h"

#include <algorithm>
#include <cstring>
#include <sqlext.h>

#include "DSI/DSIDriverSingleton.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/SqlDataSource.h"
#include "Support/CopyEncodingConverter.h"
#include "Support/EncodingConverterFactory.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeConverters.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

// m_columnSource is null when the source is not a result column; derived constructors test it
// before they set m_wholeFirst. m_moreData starts true, since nothing has been delivered yet.
PieceConverter::PieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType, bool needsReset,
                               bool reportTotals)
    : m_owner(owner), m_source(source), m_columnSource(dynamic_cast<ResultColumnSource*>(&source)),
      m_target(nullptr), m_cType(cType), m_offset(0), m_moreData(true), m_needsReset(needsReset),
      m_reportTotals(reportTotals)
{}

void PieceConverter::DeliverNull(int64_t* indicator)
{
    // Whether a value is NULL shows at its first read. A NULL after some of its bytes were taken
    // contradicts them, so it is an internal error.
    if (0 != m_offset)
    {
        throw ODBCInternalException(u"InvalidSrcData");
    }
    m_moreData = false;
    if (nullptr != m_target)
    {
        m_target->IsNull = true;
    }
    m_owner.DeliverNullIndicator(indicator);
}

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

SameEncodingPieceConverter::SameEncodingPieceConverter(PieceDataRetriever& owner, DataSource& source,
                                                       int16_t cType, EncodingType encoding, int32_t width,
                                                       bool reportTotals)
    : PieceConverter(owner, source, cType, false, reportTotals), m_encoding(encoding), m_width(width)
{}

int64_t SameEncodingPieceConverter::RemainingLength(int64_t offset)
{
    // A size of -1 asks for everything from the offset on; only the length is used.
    return m_source.GetData(offset, -1)->GetLength();
}

bool SameEncodingPieceConverter::ConvertNextPiece(int64_t* length, int64_t* indicator)
{
    char* at = static_cast<char*>(m_target->GetTargetAddress());
    // With a capacity of 11 and a width of 2, room is 9 - 1 = 8 bytes; the terminator takes the
    // next two and the last byte is left alone.
    const int64_t capacity = TargetCapacity(*m_target);
    // Whole code units that leave room for the terminator.
    const int64_t room = (capacity < m_width) ? 0 : (capacity - m_width) - (capacity - m_width) % m_width;
    // Kept because m_offset moves on before the length to report is worked out.
    const int64_t start = m_offset;
    const SqlData* chunk = m_source.GetData(m_offset, room);
    if (chunk->IsNull())
    {
        DeliverNull(indicator);
        return false;
    }
    m_target->IsNull = false;
    const int64_t chunkLength = chunk->GetLength();
    // The source may hand back more than was asked for. Only room bytes are taken, and the surplus
    // counts as data left.
    int64_t count = std::min(chunkLength, room);
    m_moreData = m_source.HasDataLeft() || (room < chunkLength);
    if (m_moreData && m_reportTotals)
    {
        // A bound value is cut once and for good: it ends on a whole
        // character. A SQLGetData piece fills the buffer, splitting a
        // character where it must, so that the pieces join to the value.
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
    // Advances by the bytes delivered, not those read, so a character held back from a bound
    // value's end is not counted as delivered.
    m_offset += count;
    StoreApplicationLength(indicator, 0);
    if (!m_moreData)
    {
        m_target->OutputLength = count;
        StoreApplicationLength(length, count);
        return false;
    }
    // The bytes left of a value in the target's own encoding are known: its
    // length is counted once, at its first piece, not read again for each.
    if ((0 == start) || (m_valueLength < 0))
    {
        m_valueLength = m_offset + RemainingLength(m_offset);
    }
    // The length reported includes the current piece. A 10-byte value cut into pieces of 4 is
    // measured as 4 + 6 = 10 at the first piece; the second starts at 4 and reports 6, and the
    // last returns earlier with its own 2.
    const int64_t total = m_valueLength - start;
    m_target->OutputLength = total;
    StoreApplicationLength(length, total);
    return true;
}

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

// The chunk size is raised to at least 1, because a read of zero bytes would look like the end of
// the value to ReadChunk.
TranscodingPieceConverter::TranscodingPieceConverter(PieceDataRetriever& owner, DataSource& source,
                                                     int16_t cType, EncodingType sourceEncoding,
                                                     EncodingType targetEncoding, int64_t chunkSize,
                                                     int64_t countLimit, bool reportTotals)
    : PieceConverter(owner, source, cType, true, reportTotals),
      m_converter(EncodingConverterFactory().Create(sourceEncoding, targetEncoding, true)),
      m_targetWidth(EncodingRegistry::GetCodeUnitWidth(targetEncoding)),
      m_targetEncoding(targetEncoding),
      m_isUtf8ToWide(Utf8WideTranscoder::Serves(sourceEncoding, targetEncoding)),
      m_chunkSize((0 < chunkSize) ? chunkSize : 1), m_countLimit(countLimit)
{
    // Matches the mode in which ConvertNextPiece tries to copy a whole UTF-8 value at once: no
    // totals wanted, and here also a result column as source.
    if (m_isUtf8ToWide && !reportTotals && (nullptr != m_columnSource))
    {
        m_wholeFirst = WIDE_TEXT_WHOLE_FIRST;
    }
}

// Tries to serve the first piece from a single chunk. When done comes back true the return value
// is final. When it is false the chunk has already been handed to m_converter and m_offset has
// moved past it, so ConvertSplittingPiece has to follow and must not read that chunk again.
bool TranscodingPieceConverter::CopyHeldValue(bool isPeeked, int64_t* length, int64_t* indicator, bool& done)
{
    done = false;
    const SqlData* chunk = m_source.GetData(m_offset, m_chunkSize);
    if (chunk->IsNull())
    {
        DeliverNull(indicator);
        done = true;
        return false;
    }
    const int64_t count = chunk->GetLength();
    const char* bytes = static_cast<const char*>(chunk->GetBuffer());
    // An empty chunk ends the value, as ReadChunk takes it.
    const bool isWhole = (0 == count) || !m_source.HasDataLeft();
    Utf8WideTranscoder::Outcome outcome;
    // A peeked value has already been through Copy without success, so it is not tried twice. A
    // truncated copy is not kept either: the offset has not moved, and the converter starts again
    // from the value's first byte.
    if (isPeeked || !isWhole ||
        !Utf8WideTranscoder::Copy(bytes, count, m_target->GetTargetAddress(), TargetCapacity(*m_target),
                                  m_targetEncoding, outcome) ||
        outcome.Truncated)
    {
        // The converter takes the chunk, as ReadChunk would have given it.
        m_isConverterClear = false;
        // An empty chunk gives the converter nothing; FillCarry then meets the end of the value
        // through ReadChunk.
        if (0 < count)
        {
            m_offset += count;
            m_converter->SetSource(bytes, count);
        }
        return false;
    }
    done = true;
    return DeliverWholeCopy(count, outcome, length, indicator);
}

// Books a value that Copy has already written in full to the target. count is in source bytes and
// moves the offset, while the outcome's Written is the target's side and becomes the reported
// length.
bool TranscodingPieceConverter::DeliverWholeCopy(int64_t count,
                                                 const Support::Utf8WideTranscoder::Outcome& outcome,
                                                 int64_t* length, int64_t* indicator)
{
    const int64_t produced = static_cast<int64_t>(outcome.Written);
    m_offset += count;
    // An empty value leaves m_offset at 0, so this flag is what keeps a later call from treating
    // it as a first piece again.
    m_converted = true;
    m_moreData = false;
    m_target->IsNull = false;
    StoreApplicationLength(indicator, 0);
    m_target->OutputLength = produced;
    StoreApplicationLength(length, produced);
    return false;
}

// Lets -1 through, the converter's sign that the input ended with room left in the target; callers
// that loop read the next chunk on it.
int32_t TranscodingPieceConverter::CheckedCount(int32_t count)
{
    if (count < -1)
    {
        throw ODBCInternalException(u"InvalidConvResult");
    }
    return count;
}

// Called only when the converter has no input waiting, so SetSource does not replace unread bytes.
// CHUNK_NULL means that DeliverNull has already run and the caller just has to stop.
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
    m_offset += chunk->GetLength();
    m_converter->SetSource(chunk->GetBuffer(), chunk->GetLength());
    return CHUNK_READ;
}

// Converts ahead until m_carry holds more than room bytes or the value is finished. The extra byte
// is what tells a cut piece from the last one: with a room of 8 the loop goes on at 8 held bytes
// and stops at 9 or more. Returns false only for NULL.
bool TranscodingPieceConverter::FillCarry(int64_t room, int64_t* indicator)
{
    char scratch[4096];
    // Set anew at each call, as the scratch of an earlier call no longer exists. The loop ends
    // after an append or the final flush, so no converted bytes are left behind in it.
    m_converter->SetTarget(scratch, sizeof(scratch));
    while (!m_converted && (static_cast<int64_t>(m_carry.size()) <= room))
    {
        if (m_converter->HasMoreInput())
        {
            const int32_t count = CheckedCount(m_converter->Convert(false));
            // On -1 the converted bytes stay in the scratch, not yet counted, and the same target
            // is kept so that a later count covers them. Setting the target again here would lose
            // them.
            if (-1 != count)
            {
                // The scratch is full.
                m_carry.append(scratch, static_cast<size_t>(count));
                m_converter->SetTarget(scratch, sizeof(scratch));
            }
            continue;
        }
        const ChunkRead read = ReadChunk(indicator);
        if (CHUNK_NULL == read)
        {
            return false;
        }
        if (CHUNK_END == read)
        {
            // Flushed until the converter holds nothing more.
            m_carry.append(scratch, static_cast<size_t>(CheckedCount(m_converter->Convert(true))));
            while (m_converter->HasMoreInput())
            {
                m_converter->SetTarget(scratch, sizeof(scratch));
                m_carry.append(scratch, static_cast<size_t>(CheckedCount(m_converter->Convert(true))));
            }
            // Ends the loop, and tells ConvertSplittingPiece that the bytes in m_carry are all
            // that is left of the value.
            m_converted = true;
        }
    }
    return true;
}

// Cuts the piece out of m_carry by code units, not by characters, so a character made of several
// units may be divided between two pieces; joined together, the pieces still give the whole text.
bool TranscodingPieceConverter::ConvertSplittingPiece(int64_t* length, int64_t* indicator)
{
    char* at = static_cast<char*>(m_target->GetTargetAddress());
    const int64_t capacity = TargetCapacity(*m_target);
    // Whole code units that leave room for the terminator.
    const int64_t room =
        (capacity < m_targetWidth) ? 0 : (capacity - m_targetWidth) - (capacity - m_targetWidth) % m_targetWidth;
    m_isConverterClear = false;
    if (!FillCarry(room, indicator))
    {
        return false;
    }
    m_target->IsNull = false;
    const int64_t count = std::min(room, static_cast<int64_t>(m_carry.size()));
    // Without space for a terminator nothing is written and room is 0. FillCarry has then still
    // converted at least one byte of a value that is not empty, so more data is reported.
    if (m_targetWidth <= capacity)
    {
        std::memcpy(at, m_carry.data(), static_cast<size_t>(count));
        std::memset(at + count, 0, static_cast<size_t>(m_targetWidth));
    }
    // Erased before the length is worked out, which adds what remains. With a room of 8 and 20
    // bytes held of a finished value, 8 go out, 12 stay and 8 + 12 = 20 is reported. If conversion
    // is not finished, the length is LENGTH_NO_TOTAL.
    m_carry.erase(0, static_cast<size_t>(count));
    m_moreData = !m_carry.empty() || !m_converted;
    // The rest is known once the whole value is converted.
    const int64_t reported =
        !m_moreData ? count : (m_converted ? count + static_cast<int64_t>(m_carry.size()) : LENGTH_NO_TOTAL);
    StoreApplicationLength(indicator, 0);
    m_target->OutputLength = reported;
    StoreApplicationLength(length, reported);
    return m_moreData;
}

// Works in two modes. Without totals, a first piece may be copied whole and everything else passes
// through m_carry. With totals, the converter writes straight into the target and CountRemaining
// measures what did not fit.
bool TranscodingPieceConverter::ConvertNextPiece(int64_t* length, int64_t* indicator)
{
    if (!m_reportTotals)
    {
        if (m_isUtf8ToWide && (0 == m_offset) && !m_converted && m_source.HasDataLeft())
        {
            // A whole value the source gives without a holder is copied from
            // where it lies; what the copy cannot serve is read again into
            // the holder.
            const void* peeked = nullptr;
            int64_t peekedSize = -1;
            const bool isPeeked = PeekWhole(m_chunkSize, peeked, peekedSize);
            // A successful peek with a negative size stands for NULL.
            if (isPeeked && (peekedSize < 0))
            {
                DeliverNull(indicator);
                return false;
            }
            Utf8WideTranscoder::Outcome outcome;
            if (isPeeked &&
                Utf8WideTranscoder::Copy(static_cast<const char*>(peeked), peekedSize, m_target->GetTargetAddress(),
                                         TargetCapacity(*m_target), m_targetEncoding, outcome) &&
                !outcome.Truncated)
            {
                return DeliverWholeCopy(peekedSize, outcome, length, indicator);
            }
            bool done = false;
            // If the value was not finished here, the converter now holds the first chunk and the
            // splitting path below continues from it.
            const bool more = CopyHeldValue(isPeeked, length, indicator, done);
            if (done)
            {
                return more;
            }
        }
        return ConvertSplittingPiece(length, indicator);
    }
    m_isConverterClear = false;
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
        // Read before CountRemaining, which moves the source and drains the converter.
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
        // Waiting input goes first: it comes before any chunk still to be read.
        if (m_converter->HasMoreInput())
        {
            const int32_t count = CheckedCount(m_converter->Convert(false));
            // The chunk is used up and the target still has room; the next round reads on without
            // resetting the target.
            if (-1 == count)
            {
                continue;
            }
            // The target is full.
            StoreApplicationLength(indicator, 0);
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
    // Flushes what the converter held back for a following chunk. If the flush itself does not
    // fit, HasMoreInput stays true and the piece counts as cut.
    const int32_t count = CheckedCount(m_converter->Convert(true));
    m_moreData = m_converter->HasMoreInput();
    const int64_t reported = !m_moreData ? count : (m_reportTotals ? CountRemaining(count) : LENGTH_NO_TOTAL);
    m_target->OutputLength = reported;
    StoreApplicationLength(length, reported);
    return m_moreData;
}

// The first Convert writes to whatever target the caller had set, so bytes already there are
// counted; scratch is set only for the rounds after it.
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

// Gives produced plus the converted size of the rest, or LENGTH_NO_TOTAL when the limit is reached
// with data left. It leaves m_offset alone but uses up the converter's waiting input, so it suits
// a value that will not be continued.
int64_t TranscodingPieceConverter::CountRemaining(int64_t produced)
{
    char scratch[1024];
    int64_t total = produced;
    int64_t readOffset = m_offset;
    int64_t read = 0;
    m_converter->SetTarget(scratch, sizeof(scratch));
    for (;;)
    {
        // A converter with nothing waiting is treated like one that has just run dry: both lead on
        // to the next read.
        const int32_t count = m_converter->HasMoreInput() ? CheckedCount(m_converter->Convert(false)) : -1;
        if (0 <= count)
        {
            total += count;
            m_converter->SetTarget(scratch, sizeof(scratch));
            continue;
        }
        if (!m_source.HasDataLeft())
        {
            return total + FlushInto(scratch, sizeof(scratch));
        }
        if (m_countLimit <= read)
        {
            return LENGTH_NO_TOTAL;
        }
        // Never asks beyond the limit: with 100 bytes of it left, the read is for at most 100 even
        // when chunks are larger.
        const SqlData* chunk = m_source.GetData(readOffset, std::min(m_chunkSize, m_countLimit - read));
        if (chunk->IsNull())
        {
            // Counting starts after the value was seen not to be NULL, so a NULL chunk here
            // contradicts the earlier reads.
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

namespace Orvel {
namespace ODBC {

// An m_madeForLength of -1 stands for no converter made yet; the first piece builds one for the
// buffer it meets.
ConvertingPieceConverter::ConvertingPieceConverter(PieceDataRetriever& owner, DataSource& source,
                                                   int16_t cType, HandleDiagnostics* diagnostics,
                                                   bool reportTotals)
    : PieceConverter(owner, source, cType, true, reportTotals), m_diagnostics(diagnostics),
      m_pieceTarget(cType), m_lastLength(0), m_madeForLength(-1)
{
    if (nullptr != m_columnSource)
    {
        m_wholeFirst = BYTES_WHOLE_FIRST;
    }
}

// Wraps bytes the source owns in a holder without copying them, so they must stay in place while
// the holder is used. A negative size makes a NULL holder. Callers check the size against
// UINT32_MAX first, because it is narrowed here. The holder is made once and reused.
SqlData* ConvertingPieceConverter::AttachWholeChunk(const void* bytes, int64_t size)
{
    if (m_wholeChunk.IsNull())
    {
        m_wholeChunk.Reset(new SqlVarLengthAttachedType(m_source.GetMetadata()));
    }
    m_wholeChunk->SetNull(size < 0);
    // Holders without bytes (NULL) hold nothing.
    m_wholeChunk->AttachBuffer(const_cast<void*>(bytes), (size < 0) ? 0 : static_cast<uint32_t>(size));
    return m_wholeChunk.Get();
}

// The size must not exceed the target's capacity; the caller passes that capacity to PeekWhole as
// its limit.
inline bool ConvertingPieceConverter::DeliverWholeCopy(const void* bytes, int64_t size, int64_t* length,
                                                       int64_t* indicator)
{
    // A value that fits leaves the byte copy without a warning; an empty one
    // writes nothing (the buffer may be null).
    if (0 < size)
    {
        std::memcpy(m_target->GetTargetAddress(), bytes, static_cast<size_t>(size));
    }
    m_offset += size;
    m_moreData = false;
    m_target->IsNull = false;
    m_lastLength = size;
    StoreApplicationLength(indicator, 0);
    m_target->OutputLength = size;
    StoreApplicationLength(length, size);
    return false;
}

// Bytes taken by one hex digit in the target: 1 for SQL_C_CHAR, otherwise a code unit of the
// driver manager's encoding, such as 2 for UTF-16.
int64_t ConvertingPieceConverter::HexDigitWidth() const
{
    return (SQL_C_CHAR == m_cType) ? 1 : EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding());
}

// Writes binary data as hex text, two digits for each source byte. A piece may end between the two
// digits of a byte: m_offset then still names that byte and m_midByte says that its first digit
// has gone out.
bool ConvertingPieceConverter::ConvertNextHexPiece(int64_t unit, int64_t* length, int64_t* indicator)
{
    void* at = m_target->GetTargetAddress();
    const int64_t capacity = TargetCapacity(*m_target);
    // Whole digits that leave room for the terminator, and the source bytes
    // they come from; at least one byte is read, to tell NULL and empty.
    const int64_t room = (capacity < unit) ? 0 : capacity / unit - 1;
    const int64_t skipped = m_midByte ? 1 : 0;
    // Rounds up to whole bytes. With a room of 5 digits a fresh piece reads (0 + 5 + 1) / 2 = 3
    // bytes; one that starts in mid-byte reads (1 + 5 + 1) / 2 = 3 as well.
    const int64_t pieceSize = std::max<int64_t>(1, (skipped + room + 1) / 2);
    const int64_t start = m_offset;
    const void* peeked = nullptr;
    int64_t peekedSize = -1;
    const bool whole =
        (0 == start) && !m_midByte && PeekWhole(pieceSize, peeked, peekedSize) && (peekedSize <= UINT32_MAX);
    SqlData* chunk = whole ? AttachWholeChunk(peeked, peekedSize) : m_source.GetData(start, pieceSize);
    if (chunk->IsNull())
    {
        DeliverNull(indicator);
        return false;
    }
    const bool dataLeft = m_source.HasDataLeft();
    const int64_t chunkDigits = 2 * static_cast<int64_t>(chunk->GetLength());
    int64_t written = capacity;
    ConversionResultCollector cut;
    if (SQL_C_CHAR == m_cType)
    {
        ConversionUtilities::BinaryToHexChar(chunk->GetBuffer(), chunk->GetLength(), static_cast<char*>(at),
                                             &written, cut, m_midByte);
    }
    else
    {
        ConversionUtilities::BinaryToHexWChar(chunk->GetBuffer(), chunk->GetLength(), at, &written,
                                              orvel_wstring::GetDriverManagerEncoding(), cut, m_midByte);
    }
    // A cut piece is reported by the retriever ("01004").
    const int64_t digits = std::min(room, std::max<int64_t>(0, chunkDigits - skipped));
    // Counts digits from the value's start. A first piece of 5 digits gives 5: offset 2, in
    // mid-byte. The second piece gives 2 * 2 + 1 + 5 = 10: offset 5, on a byte boundary.
    const int64_t next = 2 * start + skipped + digits;
    m_offset = next / 2;
    m_midByte = (0 != next % 2);
    m_moreData = dataLeft || (next < 2 * start + chunkDigits);
    m_target->IsNull = false;
    m_lastLength = digits * unit;
    StoreApplicationLength(indicator, 0);
    // For a 10-byte value that first piece reports 5 digits plus 2 * 8 - 1 = 15 still to come, 20
    // in all; the digit already delivered from the divided byte is the one subtracted.
    int64_t reported = m_lastLength;
    if (m_moreData)
    {
        // The digits still to come after this piece's.
        reported += (2 * m_source.GetData(m_offset, -1)->GetLength() - (m_midByte ? 1 : 0)) * unit;
    }
    m_target->OutputLength = reported;
    StoreApplicationLength(length, reported);
    return m_moreData;
}

bool ConvertingPieceConverter::ConvertNextPiece(int64_t* length, int64_t* indicator)
{
    if (m_source.GetMetadata()->m_isBinary && ((SQL_C_CHAR == m_cType) || (SQL_C_WCHAR == m_cType)))
    {
        return ConvertNextHexPiece(HexDigitWidth(), length, indicator);
    }
    void* at = m_target->GetTargetAddress();
    // m_copiesBytes was learned from the converter built for m_madeForLength, so it is not relied
    // on for another capacity.
    const int64_t capacity = TargetCapacity(*m_target);
    // A byte copy is into a binary buffer: one target byte per source byte.
    const bool copiesBytes = m_copiesBytes && (capacity == m_madeForLength);
    // Any other conversion reads the source bytes a buffer could show.
    const int64_t pieceSize = capacity;

    SqlData* chunk = nullptr;
    const void* peeked = nullptr;
    int64_t peekedSize = -1;
    // A whole value the source gives without a holder: copied straight when
    // the converter would only copy its bytes, else converted from a holder
    // attached to them.
    if ((0 == m_offset) && PeekWhole(pieceSize, peeked, peekedSize) && (peekedSize <= UINT32_MAX))
    {
        // A NULL has a negative size and skips the copy; it becomes a NULL holder and is delivered
        // by the common check below.
        if (copiesBytes && (0 <= peekedSize))
        {
            return DeliverWholeCopy(peeked, peekedSize, length, indicator);
        }
        chunk = AttachWholeChunk(peeked, peekedSize);
    }
    if (nullptr == chunk)
    {
        chunk = m_source.GetData(m_offset, pieceSize);
    }
    if (chunk->IsNull())
    {
        DeliverNull(indicator);
        return false;
    }
    // The converter writes into the application's buffer through this separate wrapper. Each piece
    // begins at the buffer's start, hence the offset of 0; the lengths are carried over to
    // m_target afterwards.
    m_pieceTarget.Data = at;
    m_pieceTarget.DataOffset = 0;
    m_pieceTarget.BufferLength = capacity;
    m_pieceTarget.HasBuffer = (nullptr != at);
    m_pieceTarget.Metadata->m_octetLength = capacity;
    if (m_converter.IsNull() || (capacity != m_madeForLength))
    {
        // Built for one buffer length, since the length is part of the target metadata it is
        // created from; pieces of equal capacity reuse it.
        m_converter =
            SqlConverterFactory::GetInstance()->CreateSqlToCConverter(*chunk, m_pieceTarget, m_diagnostics);
        m_madeForLength = capacity;
        m_copiesBytes = (nullptr != dynamic_cast<SqlToCConverter<TDW_SQL_CHAR, TDW_C_BINARY>*>(m_converter.Get()));
    }
    AutoPtr<ConversionResult> result(m_converter->Convert(*chunk, m_pieceTarget));
    // The whole chunk counts as used, whatever the converter made of it.
    m_offset += chunk->GetLength();
    m_moreData = m_source.HasDataLeft();
    m_target->IsNull = false;
    if (!m_moreData && (0 == m_offset) && !result.IsNull() &&
        (CONV_STRING_RIGHT_TRUNCATION == result->ConversionResultCode))
    {
        // An empty value is whole in any buffer, one without room for the
        // terminator included, as empty text is.
        result.Reset();
    }
    // A cut piece is reported by the retriever ("01004"); errors leave here.
    if (!result.IsNull() && (!result->IsWarning() || !m_moreData))
    {
        result->RaiseAsDiagnostic(m_diagnostics, static_cast<int16_t>(m_owner.GetNumber()), m_owner.GetRow());
    }
    m_lastLength = m_pieceTarget.OutputLength;
    StoreApplicationLength(indicator, 0);
    if (!m_moreData)
    {
        m_target->OutputLength = m_lastLength;
        StoreApplicationLength(length, m_lastLength);
        return false;
    }
    // Binary sources and the bytes of text know their remaining length.
    const bool knownRest = m_reportTotals || m_source.GetMetadata()->m_isBinary || (SQL_C_BINARY == m_cType);
    // The rest is added byte for byte: a 100-byte binary value read into 40 bytes reports 40 + 60
    // = 100.
    const int64_t reported =
        knownRest ? m_lastLength + m_source.GetData(m_offset, -1)->GetLength() : LENGTH_NO_TOTAL;
    m_target->OutputLength = reported;
    StoreApplicationLength(length, reported);
    return true;
}

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

namespace {

// Code units of the longest text of an exact number a record holds: a sign,
// its digits and as many zeros as its largest exponent (a point and the
// fraction digits of the smallest are fewer), and the terminator.
constexpr int64_t LONGEST_NUMBER_TEXT =
    1 + TDWExactNumericType::MAX_PARSE_DIGITS + TDWExactNumericType::MAX_SCALED_EXPONENT + 1;

} // namespace

HeldTextPieceConverter::HeldTextPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                                               HandleDiagnostics* diagnostics)
    : PieceConverter(owner, source, cType, true, false), m_diagnostics(diagnostics), m_heldTarget(cType),
      m_width((SQL_C_CHAR == cType)
                  ? 1
                  : EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding()))
{}

// Converts the whole number to text once, so that pieces can be cut from m_text without converting
// again.
void HeldTextPieceConverter::Hold(SqlData& value)
{
    // Starts from the largest capacity used so far, which lets the converter made for an earlier
    // long text serve again.
    int64_t capacity = std::max<int64_t>(m_madeForLength, LONGEST_NUMBER_TEXT * m_width);
    for (;;)
    {
        m_text.resize(static_cast<size_t>(capacity));
        // Taken again in each round, because resize may move the string's memory.
        m_heldTarget.Data = &m_text[0];
        m_heldTarget.DataOffset = 0;
        m_heldTarget.BufferLength = capacity;
        m_heldTarget.HasBuffer = true;
        m_heldTarget.Metadata->m_length = capacity;
        m_heldTarget.Metadata->m_octetLength = capacity;
        if (m_converter.IsNull() || (capacity != m_madeForLength))
        {
            m_converter =
                SqlConverterFactory::GetInstance()->CreateSqlToCConverter(value, m_heldTarget, m_diagnostics);
            m_madeForLength = capacity;
        }
        AutoPtr<ConversionResult> result(m_converter->Convert(value, m_heldTarget));
        const int64_t length = m_heldTarget.OutputLength;
        // Both conditions are needed: a truncation result whose text does fit would not improve in
        // a larger buffer, so it goes on to be raised instead of looping.
        if (!result.IsNull() && (length + m_width > capacity) &&
            (CONV_STRING_RIGHT_TRUNCATION == result->ConversionResultCode))
        {
            // Longer than any record's text: once more in a buffer that holds it.
            capacity = length + m_width;
            continue;
        }
        if (!result.IsNull())
        {
            // Raised while holding, not while cutting, so one value gives its diagnostic once
            // however many pieces follow. If this throws, m_isHeld is not set.
            result->RaiseAsDiagnostic(m_diagnostics, static_cast<int16_t>(m_owner.GetNumber()),
                                      m_owner.GetRow());
        }
        // Cuts the buffer down to the text itself, without the terminator, so that its size is the
        // length still to deliver.
        m_text.resize(static_cast<size_t>(std::max<int64_t>(length, 0)));
        m_isHeld = true;
        return;
    }
}

// Here m_offset counts bytes of the held text, not of the source. For the 8 bytes of "12345.67"
// and a one-byte width, a buffer of 5 receives "1234" and reports 8; the next call delivers
// "5.67", reports 4 and returns false.
bool HeldTextPieceConverter::ConvertNextPiece(int64_t* length, int64_t* indicator)
{
    if (!m_isHeld)
    {
        SqlData* value = m_source.GetData(0, -1);
        if (value->IsNull())
        {
            DeliverNull(indicator);
            return false;
        }
        Hold(*value);
    }
    const int64_t capacity = TargetCapacity(*m_target);
    // Whole code units that leave room for the terminator.
    const int64_t room = (capacity < m_width) ? 0 : (capacity - m_width) - (capacity - m_width) % m_width;
    // Taken before the offset moves, so the reported length includes the current piece.
    const int64_t remaining = static_cast<int64_t>(m_text.size()) - m_offset;
    const int64_t count = std::min(room, remaining);
    char* at = static_cast<char*>(m_target->GetTargetAddress());
    if ((nullptr != at) && (m_width <= capacity))
    {
        if (0 < count)
        {
            std::memcpy(at, m_text.data() + m_offset, static_cast<size_t>(count));
        }
        std::memset(at + count, 0, static_cast<size_t>(m_width));
    }
    m_offset += count;
    m_moreData = (count < remaining);
    m_target->IsNull = false;
    m_target->OutputLength = remaining;
    StoreApplicationLength(indicator, 0);
    StoreApplicationLength(length, remaining);
    return m_moreData;
}

} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {

namespace {

// Row -2: the row is not known when the warning is built.
constexpr int64_t ROW_NUMBER_UNKNOWN = -2;
// The data store's default for its read-chunk and counting sizes, used
// before it has started.
constexpr int64_t DEFAULT_DATA_SIZE = 65532;

int64_t SizeOrDefault(int32_t size)
{
    return (0 < size) ? size : DEFAULT_DATA_SIZE;
}

} // namespace

void RaiseNullWithoutIndicator(int64_t row, int32_t column)
{
    throw DataWarningOrError(
        ErrorException(DIAG_22002, COMPONENT_ID_ODBC, u"NullIndPtrNotSupplied", row, column), true);
}

// The truncation warning is built once for the column and used for every cut piece; its row is
// filled in only where it is known.
PieceDataRetriever::PieceDataRetriever(AutoPtr<DataSource> source, HandleDiagnostics* diagnostics,
                                       uint16_t number, bool reportTotals)
    : m_source(std::move(source)), m_diagnostics(diagnostics), m_row(0), m_number(number),
      m_truncationWarning(DIAG_01004, COMPONENT_ID_ODBC, u"StrRightTruncWarn", ROW_NUMBER_UNKNOWN, number),
      m_reportTotals(reportTotals)
{}

int16_t PieceDataRetriever::DefaultCType(const SqlTypeMetadata& metadata)
{
    const TypeConversionInfo& info = TypeConversionInfo::GetInstance();
    return TypeConversionInfo::GetOdbcTypeCode(info.GetDefaultCType(metadata.GetTDWType()));
}

// Keeps the present converter while the resolved C type is the same, because its position in the
// value lives there. Another type gets a new converter that starts at offset 0 and inherits the
// target, which is fetched before the old converter is replaced.
void PieceDataRetriever::ResolveAndChoosePieceConverter(int16_t cType)
{
    const int16_t resolved = ResolveCType(cType, *m_source->GetMetadata());
    if (m_converter.IsNull() || (m_converter->GetCType() != resolved))
    {
        CDataWrapper* target = m_converter.IsNull() ? nullptr : m_converter->GetTarget();
        m_converter = MakePieceConverter(resolved);
        m_converter->SetTarget(target);
    }
}

// The order of the tests decides. Exact numbers wanted as text are taken out first, then
// everything that is not text-to-text, so that a SQL_C_BINARY target receives text as plain bytes.
// Only character data gets to the encoding comparison.
AutoPtr<PieceConverter> PieceDataRetriever::MakePieceConverter(int16_t cType)
{
    const SqlTypeMetadata& metadata = *m_source->GetMetadata();
    if (metadata.m_isExactNumeric && ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType)))
    {
        return AutoPtr<PieceConverter>(new HeldTextPieceConverter(*this, *m_source, cType, m_diagnostics));
    }
    if ((SQL_C_BINARY == cType) || metadata.m_isBinary || !metadata.IsCharacterOrWide())
    {
        // The rest of a binary value is known without reading further: its
        // length is reported to SQLGetData as well.
        return AutoPtr<PieceConverter>(new ConvertingPieceConverter(*this, *m_source, cType, m_diagnostics,
                                                                    m_reportTotals || metadata.m_isBinary));
    }
    const EncodingType targetEncoding =
        (SQL_C_CHAR == cType) ? orvel_wstring::GetAnsiEncoding() : orvel_wstring::GetDriverManagerEncoding();
    // Equal encodings need no conversion, and the remaining length can then be told from the
    // source's bytes alone.
    if ((SQL_C_CHAR == cType || SQL_C_WCHAR == cType) && (metadata.m_encoding == targetEncoding))
    {
        const int32_t width = (SQL_C_CHAR == cType) ? 1 : EncodingRegistry::GetCodeUnitWidth(targetEncoding);
        return AutoPtr<PieceConverter>(
            new SameEncodingPieceConverter(*this, *m_source, cType, targetEncoding, width, m_reportTotals));
    }
    return AutoPtr<PieceConverter>(new TranscodingPieceConverter(
        *this, *m_source, cType, metadata.m_encoding, targetEncoding,
        SizeOrDefault(DSI::DSIDriverSingleton::GetLongDataSize()),
        SizeOrDefault(DSI::DSIDriverSingleton::GetStreamingBufferSize()), m_reportTotals));
}

void PieceDataRetriever::PostTruncationWarning()
{
    m_diagnostics->PostTruncationWarning(m_truncationWarning);
}

// A bound value is delivered in one piece, so data left over is lost to the application and is
// reported by throwing. The piece and its lengths have been stored by then.
void PieceDataRetriever::RetrieveBound(int64_t* length, int64_t* indicator, int64_t row)
{
    // Set before converting, because a NULL without an indicator or a failed conversion reports
    // this row.
    m_row = row;
    m_isBoundPiece = true;
    if (m_converter->ConvertNextPiece(length, indicator))
    {
        DataWarningOrError warning(m_truncationWarning, false);
        warning.SetRowNumber(row);
        throw warning;
    }
}

void PieceDataRetriever::DeliverNullIndicator(int64_t* indicator) const
{
    // Without an indicator the application could not tell NULL from data, so this is raised
    // instead of passed over.
    if (nullptr == indicator)
    {
        RaiseNullWithoutIndicator(m_row, m_number);
    }
    StoreApplicationLength(indicator, INDICATOR_NULL_DATA);
}

} // namespace ODBC
} // namespace Orvel
