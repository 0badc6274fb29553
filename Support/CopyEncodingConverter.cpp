#include "Support/CopyEncodingConverter.h"

#include <cstring>

#include <unicode/utf16.h>

#include "Support/EncodingRegistry.h"
#include "Support/ProductException.h"

namespace Orvel
{
namespace Support
{

CopyEncodingConverter::CopyEncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding,
                                             bool nulTerminate)
    : EncodingConverter(sourceEncoding, targetEncoding, nulTerminate)
{
}

bool CopyEncodingConverter::CanCopy(EncodingType encoding)
{
    if ((ENC_UTF8 <= encoding) && (encoding <= ENC_UTF32_BE))
    {
        return true;
    }
    return EncodingRegistry::IsValid(encoding) && (1 == EncodingRegistry::GetMaxCodeUnitsPerChar(encoding));
}

void CopyEncodingConverter::ConvertStep(bool)
{
    CopyStep(GetTargetRoom());
}

void CopyEncodingConverter::ConvertStepTerminated(bool)
{
    const int64_t room = GetTargetRoom();
    if (room < m_targetWidth)
    {
        m_targetFull = true;
        m_pending = true;
        return;
    }
    CopyStep(room - m_targetWidth);
    std::memset(m_targetPosition, 0, m_targetWidth);
}

int64_t CopyEncodingConverter::WholeCharacterCut(int64_t room) const
{
    const unsigned char* next = reinterpret_cast<const unsigned char*>(m_sourcePosition);
    // Whole code units of the target (which has the source's width).
    int64_t cut = room - room % m_targetWidth;
    if (ENC_UTF8 == m_sourceEncoding)
    {
        // Back off over continuation bytes to the lead byte of the cut
        // sequence; a run of more than three (invalid text) is cut as it is.
        int64_t lead = cut;
        while ((0 < lead) && (cut - lead < 3) && (0x80 == (next[lead] & 0xC0)))
        {
            --lead;
        }
        if ((lead < cut) && (0xC0 == (next[lead] & 0xC0)))
        {
            cut = lead;
        }
    }
    else if (((ENC_UTF16_LE == m_sourceEncoding) || (ENC_UTF16_BE == m_sourceEncoding)) && (2 <= cut))
    {
        const bool bigEndian = ENC_UTF16_BE == m_sourceEncoding;
        auto unitAt = [&](int64_t offset) -> UChar
        {
            return bigEndian ? static_cast<UChar>((next[offset] << 8) | next[offset + 1])
                             : static_cast<UChar>(next[offset] | (next[offset + 1] << 8));
        };
        if (U16_IS_LEAD(unitAt(cut - 2)) && (cut + 2 <= GetSourceAvailable()) && U16_IS_TRAIL(unitAt(cut)))
        {
            cut -= 2;
        }
    }
    return cut;
}

void CopyEncodingConverter::CopyStep(int64_t room)
{
    const int64_t available = GetSourceAvailable();
    if ((room < 0) || (available < 0))
    {
        throw ProductException(orvel_wstring(u"InvalidBuffPos"));
    }
    int64_t count = 0;
    if (room < available)
    {
        count = WholeCharacterCut(room);
        m_sourceDone = false;
        m_targetFull = true;
        m_pending = true;
    }
    else
    {
        count = available;
        m_pending = false;
        m_sourceDone = true;
        m_targetFull = (available == room);
    }
    if (0 < count)
    {
        std::memcpy(m_targetPosition, m_sourcePosition, static_cast<size_t>(count));
    }
    m_targetPosition += count;
    m_sourcePosition += count;
    m_written += static_cast<int32_t>(count);
}

} // namespace Support
} // namespace Orvel
