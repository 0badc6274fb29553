/*
 * Cuts trailing blanks and tabs off encoded text, choosing the cheapest way the encoding allows.
 * Create first asks for a stripper that scans backwards over the caller's bytes and falls back to
 * one that decodes, trims and encodes again through a converter. Scanning strippers keep no state
 * and only shorten the length, while the transcoding one reuses its text and buffer members
 * between calls, so each result must be used before the next Strip.
 */
#include "Support/PadStripper.h"

#include <limits>
#include <string>
#include <vector>

#include "Support/EncodingRegistry.h"
#include "Support/IcuStringConverter.h"
#include "Support/InvalidOperationException.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

namespace {

// The kinds that scan the caller's bytes; empty for every other encoding.
AutoPtr<PadStripper> CreateScanningStripper(EncodingType encoding)
{
    if (EncodingRegistry::IsByteOrientedEncoding(encoding))
    {
        return AutoPtr<PadStripper>(new BytePadStripper());
    }
    switch (encoding)
    {
    case ENC_UTF16_LE:
        return AutoPtr<PadStripper>(new Utf16LePadStripper());
    case ENC_UTF16_BE:
        return AutoPtr<PadStripper>(new Utf16BePadStripper());
    case ENC_UTF32_LE:
        return AutoPtr<PadStripper>(new Utf32LePadStripper());
    case ENC_UTF32_BE:
        return AutoPtr<PadStripper>(new Utf32BePadStripper());
    default:
        // The empty pointer is the signal on which both Create overloads switch to transcoding.
        return AutoPtr<PadStripper>();
    }
}

} // namespace

AutoPtr<PadStripper> PadStripper::Create(EncodingType encoding, IStringConverter& converter)
{
    AutoPtr<PadStripper> stripper = CreateScanningStripper(encoding);
    if (stripper.IsNull())
    {
        stripper.Reset(new TranscodingPadStripper(encoding, converter));
    }
    return stripper;
}

AutoPtr<PadStripper> PadStripper::Create(EncodingType encoding)
{
    AutoPtr<PadStripper> stripper = CreateScanningStripper(encoding);
    if (stripper.IsNull())
    {
        // Looked up only after scanning has been ruled out, so byte-oriented, UTF-16 and UTF-32
        // callers work before a converter is registered.
        IStringConverter* converter = orvel_wstring::GetPlatformConverter();
        if (nullptr == converter)
        {
            throw InvalidOperationException(
                orvel_wstring(u"InvalidOperation"),
                MakeSourcePositionParameters("PadStripper::Create", "PadStripper.cpp", __LINE__));
        }
        stripper.Reset(new TranscodingPadStripper(encoding, *converter));
    }
    return stripper;
}

PadStripper::Result BytePadStripper::Strip(const void* data, uint32_t byteLength)
{
    if (nullptr == data)
    {
        return Result{nullptr, 0};
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The length is tested before the byte is read, so empty or all-pad input stops at 0. The
    // bytes 41 20 09 with length 3 give length 1.
    while ((0 < byteLength) && ((0x20 == bytes[byteLength - 1]) || (0x09 == bytes[byteLength - 1])))
    {
        --byteLength;
    }
    return Result{data, byteLength};
}

template <uint32_t UnitWidth, bool BigEndian>
PadStripper::Result UnitPadStripper<UnitWidth, BigEndian>::Strip(const void* data, uint32_t byteLength)
{
    if (nullptr == data)
    {
        return Result{nullptr, 0};
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Integer division drops an incomplete last unit. For UTF-16LE, the five bytes 41 00 20 00 20
    // count as 2 units; the second is a blank, the first is not, and the result is 2 bytes.
    uint32_t units = byteLength / UnitWidth;
    while (0 < units)
    {
        const unsigned char* unit = bytes + (units - 1) * UnitWidth;
        uint32_t value = 0;
        for (uint32_t i = 0; i < UnitWidth; ++i)
        {
            // Picks bytes from most to least significant in either order, so 20 00 in
            // little-endian and 00 20 in big-endian both become 0x0020. Whole units are compared
            // because a lone 0x20 byte may belong to another character, such as U+2041. Reading
            // bytewise also puts no alignment demand on the data.
            const uint32_t byte = unit[BigEndian ? i : UnitWidth - 1 - i];
            value = (value << 8) | byte;
        }
        if ((0x20 != value) && (0x09 != value))
        {
            break;
        }
        --units;
    }
    return Result{data, units * UnitWidth};
}

// The template's body is defined only in this file, so other files link against these four
// instantiations. A further width or byte order needs its own line here.
template class UnitPadStripper<2, false>;
template class UnitPadStripper<2, true>;
template class UnitPadStripper<4, false>;
template class UnitPadStripper<4, true>;

TranscodingPadStripper::TranscodingPadStripper(EncodingType encoding, IStringConverter& converter)
    : m_converter(converter), m_encoding(encoding)
{}

PadStripper::Result TranscodingPadStripper::Strip(const void* data, uint32_t byteLength)
{
    if (nullptr == data)
    {
        return Result{nullptr, 0};
    }
    if (0 == byteLength)
    {
        return Result{data, 0};
    }
    // The converter takes a signed 32-bit length, and anything above 2147483647 would not fit the
    // cast below.
    if (byteLength > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    {
        throw ProductException(orvel_wstring(u"ICUConvErrNotRecog"));
    }
    m_converter.ToWString(data, static_cast<int32_t>(byteLength), m_encoding, m_text);
    m_text.TrimRight();

    // The encoded length of the trimmed text is measured first: it can exceed
    // the input's (a substituted malformed byte, a different shift sequence).
    const int32_t needed = m_converter.GetByteLength(m_text, m_encoding);
    // Nothing is left after trimming, so the result carries the caller's pointer with length 0 and
    // the buffer is not touched.
    if (0 == needed)
    {
        return Result{data, 0};
    }
    // The buffer only grows, so repeated calls with similar lengths avoid reallocation. Its length
    // may therefore exceed the current result, which is why the byte count is returned separately.
    if (m_buffer.GetLength() < static_cast<uint64_t>(needed))
    {
        m_buffer.Resize(static_cast<uint64_t>(needed));
    }
    bool truncated = false;
    const int32_t written = m_converter.ToBuffer(m_text, m_buffer.Get(), needed, m_encoding, truncated);
    // A cut or overlong encoding is refused, since a shortened text could wrongly compare equal to
    // another value. Writing fewer bytes than measured is accepted, and that smaller count is what
    // gets returned.
    if (truncated || (written > needed))
    {
        throw ProductException(orvel_wstring(u"ICUConvErrNotRecog"));
    }
    return Result{m_buffer.Get(), static_cast<uint32_t>(written)};
}

} // namespace Support
} // namespace Orvel
