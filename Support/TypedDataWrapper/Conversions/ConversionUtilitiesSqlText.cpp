/*
 * Writes ASCII text into SQL character targets and readies source text for reading as narrow
 * characters. The two public writers differ only in the encoding they hand to AsciiTextToSqlData,
 * and they return true when the text could not be stored, posting nothing themselves. The two
 * readers work the other way round: they return true on success and post a result to the listener
 * before returning false.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "Support/AutoByteArray.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

bool ConversionUtilities::AsciiTextToSqlChar(const char* text, uint32_t count, SqlData& target,
                                             bool terminate)
{
    // Any encoding of one-byte units takes ASCII byte for byte.
    return AsciiTextToSqlData(text, count, target, ENC_UTF8, terminate);
}

bool ConversionUtilities::AsciiTextToSqlWChar(const char* text, uint32_t count, SqlData& target,
                                              bool terminate)
{
    // The code unit width follows the target's own encoding, so the same text may take more bytes
    // here than in a narrow target.
    return AsciiTextToSqlData(text, count, target, target.GetMetadata()->m_encoding, terminate);
}

bool ConversionUtilities::AsciiTextToSqlData(const char* text, uint32_t count, SqlData& target,
                                             EncodingType encoding, bool terminate)
{
    const uint64_t width = static_cast<uint64_t>(EncodingRegistry::GetCodeUnitWidth(encoding));
    // The product is formed in 64 bits: 3000000000 characters of two bytes give 6000000000 instead
    // of wrapping.
    const uint64_t textBytes = count * width;
    // The writer ends the text with a zero unit; the SQL road leaves it
    // outside the length.
    const uint64_t bytes = textBytes + width;
    // Set before any check can fail, so the tag gives the full text size without terminator even
    // when the text does not fit.
    target.SetTag(static_cast<int64_t>(textBytes));
    // A holder's length is 32 bits wide.
    if (bytes > std::numeric_limits<uint32_t>::max())
    {
        return true;
    }
    target.SetLength(static_cast<uint32_t>(bytes));
    void* buffer = target.GetBuffer();
    // The length is read back because the target may grant less than was asked; the write goes
    // ahead only if text and terminator both fit.
    int64_t room = target.GetLength();
    if ((static_cast<uint64_t>(room) < bytes) || (nullptr == buffer) ||
        WriteTextInEncoding(text, count, buffer, room, encoding))
    {
        return true;
    }
    if (!terminate)
    {
        // With two-byte units, "abc" asks for 8 bytes and ends with a length of 6; the zero unit
        // stays in the buffer behind the text.
        target.SetLength(static_cast<uint32_t>(textBytes));
    }
    return false;
}

bool ConversionUtilities::GetCSourceText(const CDataWrapper& source, const void*& bytes, int64_t& length,
                                         IConversionListener& listener)
{
    bytes = GetCSourceAddress(source);
    length = source.BufferLength;
    // A null address with length 0 passes as empty text; a null address with a positive length, or
    // any negative length, is refused.
    if ((length < 0) || ((nullptr == bytes) && (0 < length)))
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return false;
    }
    return true;
}

bool ConversionUtilities::GetNarrowText(const void* bytes, int64_t length, bool wide, EncodingType encoding,
                                        AutoByteArray& storage, const char*& text, uint64_t& count,
                                        IConversionListener& listener)
{
    if (!wide)
    {
        // No copy is made: text points into the source bytes, which must outlive it, and storage
        // is left alone. A negative length counts as empty instead of wrapping to a huge unsigned
        // count.
        text = static_cast<const char*>(bytes);
        count = static_cast<uint64_t>(std::max<int64_t>(length, 0));
        return true;
    }
    // The caller owns storage, and text points into it, so it must live as long as the text is
    // used.
    storage = TranscodeToNarrowText(bytes, length, encoding);
    if (nullptr == storage.Get())
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return false;
    }
    text = reinterpret_cast<const char*>(storage.Get());
    // The narrowed text ends with a NUL that is not part of it.
    count = storage.GetLength() - 1;
    return true;
}

} // namespace Support
} // namespace Orvel
