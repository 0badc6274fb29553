/*
 * Copies text chunk by chunk into targets of limited room while keeping characters whole. CopyStep
 * first finishes a character held from the previous chunk, then copies what fits, and last moves
 * an unfinished tail into m_held. The m_sourceDone, m_targetFull and m_pending flags record why a
 * step stopped and whether text is still waiting. The terminated variant runs the same step with
 * one code unit of room set aside.
 */
#include "Support/CopyEncodingConverter.h"

#include <cstring>

#include <unicode/utf16.h>

#include "Support/EncodingRegistry.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

CopyEncodingConverter::CopyEncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding,
                                             bool nulTerminate)
    : EncodingConverter(sourceEncoding, targetEncoding, nulTerminate), m_held(), m_heldCount(0)
{}

void CopyEncodingConverter::ClearPending()
{
    EncodingConverter::ClearPending();
    // Held bytes left here would be written in front of the next text converted.
    m_heldCount = 0;
}

bool CopyEncodingConverter::CanCopy(EncodingType encoding)
{
    // Relies on the enumerators from ENC_UTF8 to ENC_UTF32_BE being adjacent; one added between
    // them would be accepted too.
    if ((ENC_UTF8 <= encoding) && (encoding <= ENC_UTF32_BE))
    {
        return true;
    }
    return EncodingRegistry::IsValid(encoding) && (1 == EncodingRegistry::GetMaxCodeUnitsPerChar(encoding));
}

void CopyEncodingConverter::ConvertStep(bool flush)
{
    CopyStep(GetTargetRoom(), flush);
}

void CopyEncodingConverter::ConvertStepTerminated(bool flush)
{
    const int64_t room = GetTargetRoom();
    // Not even the terminator fits, so nothing is written and the step reports a full target with
    // text pending.
    if (room < m_targetWidth)
    {
        m_targetFull = true;
        m_pending = true;
        return;
    }
    CopyStep(room - m_targetWidth, flush);
    // CopyStep has moved m_targetPosition past the text. Neither the position nor m_written
    // advances here, so the terminator is not counted as text.
    std::memset(m_targetPosition, 0, m_targetWidth);
}

// Called only when room is below the bytes available, so the first byte left out can be read. For
// UTF-32 and single-byte sets the rounding to whole units is enough: room 10 with four-byte units
// gives 8.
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
        // With room 4 over 61 62 E2 82 AC, next[4] is a continuation byte, lead walks back to 2
        // and the cut becomes 2. A cut already on a boundary leaves lead equal to cut.
        if ((lead < cut) && (0xC0 == (next[lead] & 0xC0)))
        {
            cut = lead;
        }
    }
    else if (((ENC_UTF16_LE == m_sourceEncoding) || (ENC_UTF16_BE == m_sourceEncoding)) && (2 <= cut))
    {
        const bool bigEndian = ENC_UTF16_BE == m_sourceEncoding;
        auto unitAt = [&](int64_t offset) -> UChar {
            return bigEndian ? static_cast<UChar>((next[offset] << 8) | next[offset + 1])
                             : static_cast<UChar>(next[offset] | (next[offset + 1] << 8));
        };
        // Only a real pair moves the cut; a lead surrogate without its trail is copied as it
        // stands. The length test keeps the second read inside the chunk.
        if (U16_IS_LEAD(unitAt(cut - 2)) && (cut + 2 <= GetSourceAvailable()) && U16_IS_TRAIL(unitAt(cut)))
        {
            cut -= 2;
        }
    }
    return cut;
}

namespace {

bool IsUtf16(EncodingType encoding)
{
    return (ENC_UTF16_LE == encoding) || (ENC_UTF16_BE == encoding);
}

bool IsUtf32(EncodingType encoding)
{
    return (ENC_UTF32_LE == encoding) || (ENC_UTF32_BE == encoding);
}

UChar Utf16UnitAt(const unsigned char* bytes, EncodingType encoding)
{
    return (ENC_UTF16_BE == encoding) ? static_cast<UChar>((bytes[0] << 8) | bytes[1])
                                      : static_cast<UChar>(bytes[0] | (bytes[1] << 8));
}

// Bytes of the UTF-8 sequence a lead byte starts; 1 for anything else.
int64_t Utf8SequenceLength(unsigned char lead)
{
    return (0xC0 == (lead & 0xE0)) ? 2 : ((0xE0 == (lead & 0xF0)) ? 3 : ((0xF0 == (lead & 0xF8)) ? 4 : 1));
}

} // namespace

bool CopyEncodingConverter::IsHeldComplete() const
{
    if (ENC_UTF8 == m_sourceEncoding)
    {
        // A first byte that is no lead byte has length 1, so invalid text counts as complete at
        // once and does not wait for more.
        return m_heldCount >= Utf8SequenceLength(m_held[0]);
    }
    if (IsUtf16(m_sourceEncoding))
    {
        // One unit is enough unless it is a lead surrogate, which needs all 4 bytes.
        return (4 <= m_heldCount) ||
               ((2 <= m_heldCount) && !U16_IS_LEAD(Utf16UnitAt(m_held, m_sourceEncoding)));
    }
    return !IsUtf32(m_sourceEncoding) || (4 <= m_heldCount);
}

int64_t CopyEncodingConverter::IncompleteTail() const
{
    return IncompleteTailLength(m_sourcePosition, GetSourceAvailable(), m_sourceEncoding);
}

int64_t CopyEncodingConverter::IncompleteTailLength(const void* text, int64_t length, EncodingType encoding)
{
    const unsigned char* first = static_cast<const unsigned char*>(text);
    const int64_t available = length;
    if (ENC_UTF8 == encoding)
    {
        // The lead byte of the last sequence, at most three continuation bytes back.
        int64_t lead = available - 1;
        while ((0 < lead) && (available - lead <= 3) && (0x80 == (first[lead] & 0xC0)))
        {
            --lead;
        }
        const bool isLead = (0 <= lead) && (0xC0 == (first[lead] & 0xC0));
        // Text ending in E2 82 has its lead 2 bytes from the end but needs 3, so 2 is returned.
        // Empty text leaves lead at -1 and gives 0.
        return (isLead && (available - lead < Utf8SequenceLength(first[lead]))) ? available - lead : 0;
    }
    if (IsUtf16(encoding))
    {
        // An odd last byte and a lead surrogate before it add up: 5 bytes holding one plain unit,
        // a lead surrogate and one more byte give 1 + 2 = 3.
        int64_t tail = available % 2;
        const int64_t lastUnit = available - tail - 2;
        if ((0 <= lastUnit) && U16_IS_LEAD(Utf16UnitAt(first + lastUnit, encoding)))
        {
            tail += 2;
        }
        return tail;
    }
    return IsUtf32(encoding) ? available % 4 : 0;
}

bool CopyEncodingConverter::WriteHeld(int64_t& room, bool flush)
{
    // Takes one byte at a time and stops as soon as the character is whole, which keeps
    // m_heldCount within the 4 bytes of m_held.
    while (!IsHeldComplete() && (0 < GetSourceAvailable()))
    {
        m_held[m_heldCount++] = static_cast<unsigned char>(*m_sourcePosition++);
    }
    // On the last chunk nothing can complete the character, so its bytes are written as they are.
    if (!IsHeldComplete() && !flush)
    {
        // The chunk is used up and the character still open: wait for the next.
        m_sourceDone = true;
        m_pending = true;
        return false;
    }
    // The character stays in m_held for a later step. It has already left the source, so m_pending
    // is set even when the chunk is used up.
    if (m_heldCount > room)
    {
        m_targetFull = true;
        m_pending = true;
        m_sourceDone = (0 == GetSourceAvailable());
        return false;
    }
    std::memcpy(m_targetPosition, m_held, static_cast<size_t>(m_heldCount));
    m_targetPosition += m_heldCount;
    m_written += static_cast<int32_t>(m_heldCount);
    room -= m_heldCount;
    m_heldCount = 0;
    return true;
}

void CopyEncodingConverter::CopyStep(int64_t room, bool flush)
{
    if ((room < 0) || (GetSourceAvailable() < 0))
    {
        throw ProductException(orvel_wstring(u"InvalidBuffPos"));
    }
    // WriteHeld lowers room by what it wrote, so the checks below see only the space that remains.
    if ((0 < m_heldCount) && !WriteHeld(room, flush))
    {
        return;
    }
    const int64_t available = GetSourceAvailable();
    // Before the value's last chunk ends, a character cut at the chunk's end
    // is held back whole: no target gets half of it.
    const int64_t tail = (!flush && (available <= room)) ? IncompleteTail() : 0;
    int64_t count = 0;
    if (room < available)
    {
        // May be 0 when the next character is larger than room; the step then copies nothing and
        // reports a full target.
        count = WholeCharacterCut(room);
        m_sourceDone = false;
        m_targetFull = true;
        m_pending = true;
    }
    else
    {
        count = available - tail;
        // The chunk counts as done even with a tail, and m_pending tells that the tail is still
        // unwritten.
        m_pending = (0 < tail);
        m_sourceDone = true;
        m_targetFull = (count == room);
    }
    if (0 < count)
    {
        std::memcpy(m_targetPosition, m_sourcePosition, static_cast<size_t>(count));
    }
    m_targetPosition += count;
    m_sourcePosition += count;
    m_written += static_cast<int32_t>(count);
    // The tail is at most 3 bytes and m_held is empty by now. These bytes leave the source here
    // but enter m_written only when WriteHeld writes them.
    if (0 < tail)
    {
        std::memcpy(m_held, m_sourcePosition, static_cast<size_t>(tail));
        m_heldCount = tail;
        m_sourcePosition += tail;
    }
}

} // namespace Support
} // namespace Orvel
