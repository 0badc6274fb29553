#include "DSI/DSITypeUtilities.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <sqlext.h>

#include "DSI/DSITextServices.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

constexpr uint64_t MAX_PIECE = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

// Sets the holder's length and copies the bytes, never more than the holder
// holds after SetLength (a fixed-length holder ignores it).
void WriteBytes(SqlData* data, const void* bytes, uint32_t count)
{
    data->SetLength(count);
    const uint32_t room = std::min(count, data->GetLength());
    if (0 != room)
    {
        std::memcpy(data->GetBuffer(), bytes, room);
    }
}

// Bytes of the value left after offset; 0 when the offset is at or past the end.
uint32_t Remaining(uint64_t length, int64_t offset)
{
    const uint64_t start = (offset < 0) ? 0 : static_cast<uint64_t>(offset);
    return (start >= length) ? 0 : static_cast<uint32_t>(length - start);
}

bool HasLimit(int64_t maxSize)
{
    return maxSize >= 0;
}

// Multi-byte sets of one-byte units other than UTF-8: their character
// boundaries do not show in the bytes, so a caller could not tell a cut
// character; their pieces come whole from a transcoder.
bool HasHiddenBoundaries(EncodingType encoding)
{
    return (ENC_UTF8 != encoding) && (1 == EncodingRegistry::GetCodeUnitWidth(encoding)) &&
           (EncodingRegistry::GetMaxCodeUnitsPerChar(encoding) > 1);
}

// The bytes of a piece of at most limit bytes from start, shortened so that
// it ends on a code unit of the whole value.
uint64_t AlignedPiece(uint64_t start, uint64_t limit, uint64_t width)
{
    const uint64_t misalignment = (start + limit) % width;
    return (limit >= misalignment) ? limit - misalignment : 0;
}

// A piece through a transcoder that converts the whole text from its start,
// skipping the offset bytes already delivered. With cutsCharacters the piece
// is the byte range of the converted text that was asked for, ending on a
// code unit but possibly inside a character; otherwise it holds whole
// characters only.
bool TranscodePiece(const void* text, uint32_t byteLength, EncodingType source, EncodingType target,
                    SqlData* data, int64_t offset, int64_t maxSize, bool cutsCharacters)
{
    const uint64_t start = (offset < 0) ? 0 : static_cast<uint64_t>(offset);
    const uint64_t maxConverted = EncodingRegistry::GetMaxConvertedLength(byteLength, source, target);
    uint64_t piece = (start >= maxConverted) ? 0 : maxConverted - start;
    if (HasLimit(maxSize))
    {
        const uint64_t width = static_cast<uint64_t>(EncodingRegistry::GetCodeUnitWidth(target));
        piece = std::min(piece, AlignedPiece(start, static_cast<uint64_t>(maxSize), width));
    }
    piece = std::min(piece, MAX_PIECE);

    AutoPtr<EncodingConverter> transcoder = DSITextServices::CreateTranscoder(source, target, false);
    transcoder->SetSource(text, byteLength);

    std::vector<char> work(static_cast<size_t>(std::max<uint64_t>(piece, 1)));
    const int64_t charRoom = std::min<int64_t>(8, EncodingRegistry::GetMaxBytesPerChar(target));
    uint64_t kept = 0;
    // Converted bytes beyond the piece, taken from the transcoder with a
    // character cut by one of its edges.
    bool isCutShort = false;
    if (start > 0)
    {
        // Skip what was delivered. The room of each step never exceeds what
        // is left to skip, so no byte of the new piece is converted and lost.
        std::vector<char> skipBuffer(
            static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(32768, piece), start)));
        uint64_t skip = start;
        while ((skip > 0) && transcoder->HasMoreInput())
        {
            transcoder->SetTarget(skipBuffer.data(),
                                  static_cast<int64_t>(std::min<uint64_t>(skipBuffer.size(), skip)));
            const int32_t produced = transcoder->Convert(true);
            if (produced > 0)
            {
                skip -= static_cast<uint64_t>(produced);
                continue;
            }
            // The next character straddles the offset: keep its bytes beyond it.
            char scratch[8];
            transcoder->SetTarget(scratch, charRoom);
            const int32_t straddling = transcoder->Convert(true);
            if ((straddling > 0) && (static_cast<uint64_t>(straddling) > skip))
            {
                const uint64_t beyond = static_cast<uint64_t>(straddling) - skip;
                kept = std::min<uint64_t>(beyond, piece);
                isCutShort = (beyond > kept);
                std::memcpy(work.data(), scratch + skip, static_cast<size_t>(kept));
            }
            break;
        }
    }
    uint64_t filled = kept;
    if (piece > filled)
    {
        transcoder->SetTarget(work.data() + filled, static_cast<int64_t>(piece - filled));
        filled += static_cast<uint64_t>(std::max(0, transcoder->Convert(true)));
    }
    if (cutsCharacters && (piece > filled) && transcoder->HasMoreInput())
    {
        // The next character does not fit whole: its first bytes end the piece.
        char scratch[8];
        transcoder->SetTarget(scratch, charRoom);
        const uint64_t next = static_cast<uint64_t>(std::max(0, transcoder->Convert(true)));
        const uint64_t head = std::min(next, piece - filled);
        std::memcpy(work.data() + filled, scratch, static_cast<size_t>(head));
        filled += head;
        isCutShort = (next > head);
    }
    WriteBytes(data, work.data(), static_cast<uint32_t>(filled));
    return isCutShort || transcoder->HasMoreInput();
}

} // namespace

uint32_t DSITypeUtilities::GetWholeCharacterPrefix(const unsigned char* start, uint32_t piece, uint32_t available,
                                                   EncodingType encoding)
{
    // Only UTF-8 and UTF-16 can be cut inside a character by a code-unit
    // boundary.
    if (ENC_UTF8 == encoding)
    {
        // Back off while the byte after the cut continues a sequence.
        while ((piece > 0) && (piece < available) && (0x80 == (start[piece] & 0xC0)))
        {
            --piece;
        }
    }
    else if ((ENC_UTF16_LE == encoding) || (ENC_UTF16_BE == encoding))
    {
        if ((piece >= 2) && (piece < available))
        {
            const unsigned char high = (ENC_UTF16_LE == encoding) ? start[piece - 1] : start[piece - 2];
            if (0xD8 == (high & 0xFC))
            {
                piece -= 2; // a lead surrogate without its trail
            }
        }
    }
    return piece;
}

bool DSITypeUtilities::OutputBinaryData(const void* bytes, uint32_t length, SqlData* data, int64_t offset,
                                        int64_t maxSize)
{
    if (nullptr == bytes)
    {
        data->SetNull(true);
        return false;
    }
    const uint32_t remaining = Remaining(length, offset);
    const unsigned char* from = static_cast<const unsigned char*>(bytes) + (length - remaining);
    if (HasLimit(maxSize) && (remaining > static_cast<uint64_t>(maxSize)))
    {
        WriteBytes(data, from, static_cast<uint32_t>(maxSize));
        return true;
    }
    WriteBytes(data, from, remaining);
    return false;
}

bool DSITypeUtilities::OutputStdStringData(const std::string& value, SqlData* data, int64_t offset,
                                           int64_t maxSize)
{
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(value.size(), UINT32_MAX));
    return OutputBinaryData(value.data(), length, data, offset, maxSize);
}

bool DSITypeUtilities::OutputCharData(const char* value, int32_t length, SqlData* data, int64_t offset,
                                      int64_t maxSize)
{
    return OutputBinaryData(value, (length < 0) ? 0 : static_cast<uint32_t>(length), data, offset, maxSize);
}

bool DSITypeUtilities::OutputWCharData(const void* text, uint32_t byteLength, EncodingType sourceEncoding,
                                       SqlData* data, int64_t offset, int64_t maxSize)
{
    if (nullptr == text)
    {
        data->SetNull(true);
        return false;
    }
    data->SetNull(false);
    if (0 == byteLength)
    {
        // Empty text is empty in every encoding; a transcoder that never ran
        // would still claim more input.
        WriteBytes(data, text, 0);
        return false;
    }
    const EncodingType target = data->GetMetadata()->m_encoding;

    if ((sourceEncoding == target) || (ENC_UNSET == target))
    {
        const uint32_t remaining = Remaining(byteLength, offset);
        if (!HasLimit(maxSize) || (remaining <= static_cast<uint64_t>(maxSize)))
        {
            WriteBytes(data, static_cast<const unsigned char*>(text) + (byteLength - remaining), remaining);
            return false;
        }
        if (HasHiddenBoundaries(sourceEncoding))
        {
            return TranscodePiece(text, byteLength, sourceEncoding, sourceEncoding, data, offset, maxSize,
                                  false);
        }
        // End the piece on a code-unit boundary of the whole value. A piece
        // may end inside a character: the caller asked for a byte range and
        // decides itself where whole characters matter.
        const uint64_t width = static_cast<uint64_t>(EncodingRegistry::GetCodeUnitWidth(sourceEncoding));
        const uint64_t start = static_cast<uint64_t>(std::max<int64_t>(offset, 0));
        const uint32_t piece =
            static_cast<uint32_t>(AlignedPiece(start, static_cast<uint64_t>(maxSize), width));
        const unsigned char* from = static_cast<const unsigned char*>(text) + (byteLength - remaining);
        WriteBytes(data, from, piece);
        return true;
    }

    if ((ENC_UTF16_LE == sourceEncoding) && (offset <= 0) &&
        (!HasLimit(maxSize) || (static_cast<uint64_t>(maxSize) >=
                                EncodingRegistry::GetMaxConvertedLength(byteLength, sourceEncoding, target))))
    {
        // The whole value surely fits: convert it in one go.
        IStringConverter& converter = DSITextServices::GetStringConverter();
        const UChar* units = static_cast<const UChar*>(text);
        const int32_t count = static_cast<int32_t>(byteLength / 2);
        const int32_t bytes = converter.GetByteLength(units, count, target);
        data->SetLength(static_cast<uint32_t>(std::max(bytes, 0)));
        bool truncated = false;
        converter.ToBuffer(units, count, data->GetBuffer(), static_cast<int32_t>(data->GetLength()), target,
                           truncated);
        return false;
    }
    return TranscodePiece(text, byteLength, sourceEncoding, target, data, offset, maxSize, true);
}

bool DSITypeUtilities::OutputWStringData(const orvel_wstring& value, SqlData* data, int64_t offset,
                                         int64_t maxSize)
{
    if (value.IsNull())
    {
        data->SetNull(true);
        return false;
    }
    const uint32_t byteLength = 2 * static_cast<uint32_t>(value.GetLength());
    const char16_t* units = value.GetConstBuffer();
    static const char16_t s_empty = 0;
    return OutputWCharData((nullptr == units) ? &s_empty : units, byteLength, ENC_UTF16_LE, data, offset,
                           maxSize);
}

bool DSITypeUtilities::OutputStringData(const orvel_wstring& value, SqlData* data, int64_t offset,
                                        int64_t maxSize)
{
    return OutputWStringData(value, data, offset, maxSize);
}

uint64_t DSITypeUtilities::GetTransferOctetLength(const SqlTypeMetadata& metadata, uint64_t size)
{
    if (!metadata.IsCharacterOrWide())
    {
        return size;
    }
    EncodingType encoding = orvel_wstring::GetDriverManagerEncoding();
    try
    {
        const TDWType cType = TypeConversionInfo::GetInstance().GetDefaultCType(metadata.GetTDWType());
        if (SQL_C_CHAR == TypeConversionInfo::GetOdbcTypeCode(cType))
        {
            encoding = orvel_wstring::GetAnsiEncoding();
        }
    }
    catch (const ErrorException&)
    {
        // A type without a default C type is delivered as wide text.
    }
    const uint64_t width = static_cast<uint64_t>(EncodingRegistry::GetMaxBytesPerChar(encoding));
    return (size > UINT64_MAX / width) ? UINT64_MAX : size * width;
}

void DSITypeUtilities::BinaryToHexChars(const unsigned char* bytes, uint32_t length, char* output)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    for (uint32_t index = 0; index < length; ++index)
    {
        output[2 * index] = DIGITS[bytes[index] >> 4];
        output[2 * index + 1] = DIGITS[bytes[index] & 0x0F];
    }
}

} // namespace DSI
} // namespace Orvel
