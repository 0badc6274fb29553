/*
 * Drives chunked text conversion as a small state machine and leaves the byte work to the
 * ConvertStep methods of a derived class. A caller sets a source chunk and a target, calls
 * Convert, and then replaces whichever of the two has run out: the target once it is full, the
 * chunk after a result of -1. The flags carry the state between calls. Neither setter touches
 * m_pending, so a character that missed one target still goes into the next.
 */
#include "Support/EncodingConverter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/IcuStringConverter.h"
#include "Support/ProductException.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

// Named in the parameters of an "InvalidArgument" error.
const char* const SOURCE_UNIT = "EncodingConverter.cpp";

} // namespace

EncodingConverter::EncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding,
                                     bool nulTerminate)
    : m_sourceEncoding(sourceEncoding), m_targetEncoding(targetEncoding), m_nulTerminate(nulTerminate),
      m_sourceDone(true), m_targetFull(false), m_pending(false), m_sourceStart(nullptr),
      m_sourcePosition(nullptr), m_sourceLength(0), m_targetStart(nullptr), m_targetPosition(nullptr),
      m_targetLength(0), m_written(0),
      m_targetWidth(static_cast<uint8_t>(EncodingRegistry::GetCodeUnitWidth(targetEncoding))),
      m_targetMaxBytesPerChar(static_cast<uint8_t>(EncodingRegistry::GetMaxBytesPerChar(targetEncoding)))
{}

// A null pointer is accepted with length 0. Even an empty chunk clears m_sourceDone, so the next
// Convert runs a step if its target is not full.
void EncodingConverter::SetSource(const void* data, int64_t length)
{
    if (orvel_wstring::NUL_TERMINATED == length)
    {
        length = IcuStringConverter::MeasureNulTerminated(data, m_sourceEncoding);
    }
    if ((length < 0) || ((nullptr == data) && (0 < length)))
    {
        throw ProductException(orvel_wstring(u"InvalidBuffPos"));
    }
    m_sourceStart = static_cast<const char*>(data);
    m_sourcePosition = m_sourceStart;
    m_sourceLength = length;
    m_sourceDone = false;
}

// Returns the caller's length, or 0 for a null buffer, even where m_targetLength is capped:
// 3000000000 comes back unchanged while at most 2147483647 bytes are used.
int64_t EncodingConverter::SetTarget(void* buffer, int64_t length)
{
    if (length < 0)
    {
        throw ErrorException(
            DIAG_HY090, COMPONENT_ID_SUPPORT, orvel_wstring(u"InvalidArgument"),
            MakeSourcePositionParameters("EncodingConverter::SetTarget", SOURCE_UNIT, __LINE__));
    }
    if (nullptr == buffer)
    {
        length = 0;
    }
    m_targetStart = static_cast<char*>(buffer);
    m_targetPosition = m_targetStart;
    // The count of written bytes is 32-bit: a larger buffer is used up to that.
    m_targetLength = std::min<int64_t>(length, std::numeric_limits<int32_t>::max());
    m_written = 0;
    m_targetFull = false;
    return length;
}

bool EncodingConverter::HasEncodings(EncodingType source, EncodingType target) const
{
    return (source == m_sourceEncoding) && (target == m_targetEncoding);
}

int32_t EncodingConverter::Convert(bool last)
{
    // A full target stays full until SetTarget, so repeated calls only report the same count.
    if (m_targetFull)
    {
        return m_written;
    }
    if (!m_sourceDone || m_pending || (last && NeedsFlush()))
    {
        if (m_nulTerminate)
        {
            ConvertStepTerminated(last);
        }
        else
        {
            ConvertStep(last);
        }
    }
    else if (m_nulTerminate && (m_targetPosition == m_targetStart) && (m_targetWidth <= m_targetLength))
    {
        // Nothing was left to convert into this fresh target: it still ends
        // with a terminator.
        std::memset(m_targetPosition, 0, m_targetWidth);
    }
    // -1 asks for the next chunk: the target still has room and the value has not ended.
    if (!m_targetFull && !last)
    {
        return -1;
    }
    return m_written;
}

bool EncodingConverter::HasMoreInput() const
{
    return !m_sourceDone || m_pending;
}

// Abandons the rest of a value but leaves the target as it is. Afterwards Convert runs a step only
// for a closing flush, until SetSource is called again.
void EncodingConverter::ClearPending()
{
    m_pending = false;
    m_sourceDone = true;
    m_sourceStart = nullptr;
    m_sourcePosition = nullptr;
    m_sourceLength = 0;
}

} // namespace Support
} // namespace Orvel
