#include "Support/IcuEncodingConverter.h"

#include <algorithm>
#include <cstring>

#include <unicode/utf16.h>

#include "Support/IcuStringConverter.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

namespace {

[[noreturn]] void Raise(const char16_t* key)
{
    throw ProductException(orvel_wstring(key));
}

// Stands in for a missing source chunk, so ICU always gets valid pointers.
const char EMPTY_SOURCE[1] = {0};

} // namespace

IcuEncodingConverter::IcuEncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding,
                                           bool nulTerminate)
    : EncodingConverter(sourceEncoding, targetEncoding, nulTerminate), m_sourceConverter(nullptr),
      m_targetConverter(nullptr), m_pivot(new UChar[PIVOT_CAPACITY]), m_pivotRead(m_pivot.get()),
      m_pivotEnd(m_pivot.get()), m_carriedCount(0), m_isPivotTarget(ENC_UTF16_LE == targetEncoding),
      m_isUtf8Source(ENC_UTF8 == sourceEncoding), m_isDecoderClear(true), m_encoderHoldsLead(false),
      m_sourceFlushed(false), m_flushed(false)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pivot is UTF-16LE only on little-endian hosts");
    m_sourceConverter = IcuStringConverter::OpenConverter(sourceEncoding);
    try
    {
        m_targetConverter = IcuStringConverter::OpenConverter(targetEncoding);
    }
    catch (...)
    {
        ucnv_close(m_sourceConverter);
        throw;
    }
}

IcuEncodingConverter::~IcuEncodingConverter()
{
    ucnv_close(m_sourceConverter);
    ucnv_close(m_targetConverter);
}

void IcuEncodingConverter::SetSource(const void* data, int64_t length)
{
    EncodingConverter::SetSource(data, length);
    m_sourceFlushed = false;
    m_flushed = false;
}

void IcuEncodingConverter::ClearPending()
{
    EncodingConverter::ClearPending();
    m_carriedCount = 0;
    m_pivotRead = m_pivot.get();
    m_pivotEnd = m_pivot.get();
    ucnv_reset(m_sourceConverter);
    ucnv_reset(m_targetConverter);
    m_isDecoderClear = true;
    m_encoderHoldsLead = false;
    m_sourceFlushed = false;
    m_flushed = false;
}

void IcuEncodingConverter::ConvertStep(bool flush)
{
    Step(flush, false);
}

void IcuEncodingConverter::ConvertStepTerminated(bool flush)
{
    Step(flush, true);
}

void IcuEncodingConverter::Step(bool flush, bool terminate)
{
    const int64_t terminator = terminate ? m_targetWidth : 0;
    if (GetTargetRoom() < terminator)
    {
        m_targetFull = true;
        m_pending = true;
        return;
    }
    char* const limit = m_targetPosition + (GetTargetRoom() - terminator);

    bool complete = false;
    if ((0 == m_carriedCount) || Emit(m_carried, m_carriedCount, limit))
    {
        m_carriedCount = 0;
        while (true)
        {
            if (m_pivotRead < m_pivotEnd)
            {
                if (!DrainPivot(limit))
                {
                    break;
                }
            }
            else if (!m_sourceDone)
            {
                FillPivot(false);
            }
            else if (!flush)
            {
                complete = true;
                break;
            }
            else if (!m_sourceFlushed)
            {
                FillPivot(true);
            }
            else if (!m_flushed)
            {
                // The closing sequence of a stateful encoding (nothing for others).
                char bytes[CHARACTER_BYTES];
                char* position = bytes;
                const UChar* none = m_pivotEnd;
                UErrorCode status = U_ZERO_ERROR;
                ucnv_fromUnicode(m_targetConverter, &position, bytes + CHARACTER_BYTES, &none, none, nullptr,
                                 true, &status);
                if (U_FAILURE(status))
                {
                    Raise(U_BUFFER_OVERFLOW_ERROR == status ? u"InvalidNumCodePtInBuffer"
                                                            : u"ICUConvErrNotRecog");
                }
                m_flushed = true;
                if (!Emit(bytes, static_cast<int32_t>(position - bytes), limit))
                {
                    break;
                }
            }
            else
            {
                complete = true;
                break;
            }
        }
    }

    if (complete)
    {
        m_pending = false;
        m_targetFull = (m_targetPosition == limit);
    }
    else
    {
        m_pending = true;
        m_targetFull = true;
    }
    if (terminate)
    {
        std::memset(m_targetPosition, 0, static_cast<size_t>(terminator));
    }
}

void IcuEncodingConverter::FillPivot(bool flush)
{
    m_pivotRead = m_pivot.get();
    m_pivotEnd = m_pivot.get();
    const char* position = (nullptr == m_sourcePosition) ? EMPTY_SOURCE : m_sourcePosition;
    const char* end = (nullptr == m_sourceStart) ? EMPTY_SOURCE : m_sourceStart + m_sourceLength;
    UChar* pivotEnd = m_pivot.get();
    UChar* const pivotLimit = m_pivot.get() + PIVOT_CAPACITY - 1;
    if (m_isDecoderClear && m_isUtf8Source)
    {
        // ASCII is its own UTF-16 unit: widened without the decoder, as long
        // as the decoder holds no bytes of a character begun before.
        const char* const asciiEnd = position + std::min<ptrdiff_t>(end - position, pivotLimit - pivotEnd);
        while ((position < asciiEnd) && (0 == (static_cast<unsigned char>(*position) & 0x80)))
        {
            *pivotEnd++ = static_cast<UChar>(*position++);
        }
        if ((position == end) || (pivotEnd == pivotLimit))
        {
            if (nullptr != m_sourcePosition)
            {
                m_sourcePosition = position;
            }
            m_pivotEnd = pivotEnd;
            // On a full pivot the rest of the chunk waits; at its end the
            // decoder holds nothing, so a flush has nothing more to give.
            if (position == end)
            {
                m_sourceDone = true;
                m_sourceFlushed = m_sourceFlushed || flush;
            }
            return;
        }
    }
    m_isDecoderClear = false;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(m_sourceConverter, &pivotEnd, pivotLimit, &position, end, nullptr, flush, &status);
    if (nullptr != m_sourcePosition)
    {
        m_sourcePosition = position;
    }
    m_pivotEnd = pivotEnd;
    if (U_SUCCESS(status))
    {
        // The whole chunk was read; an incomplete sequence at its end stays in
        // the decoder until the next chunk or the flush.
        m_sourceDone = true;
        if (flush)
        {
            m_sourceFlushed = true;
        }
    }
    else if (U_BUFFER_OVERFLOW_ERROR != status)
    {
        Raise(u"ICUConvErrNotRecog");
    }
    // On overflow the pivot is full and the rest of the chunk waits.
}

bool IcuEncodingConverter::Emit(const char* bytes, int32_t count, char* limit)
{
    if (count > limit - m_targetPosition)
    {
        if (bytes != m_carried)
        {
            std::memcpy(m_carried, bytes, static_cast<size_t>(count));
        }
        m_carriedCount = count;
        return false;
    }
    if (0 < count)
    {
        std::memcpy(m_targetPosition, bytes, static_cast<size_t>(count));
    }
    m_targetPosition += count;
    m_written += count;
    return true;
}

bool IcuEncodingConverter::DrainPivot(char* limit)
{
    if (m_isPivotTarget && !m_encoderHoldsLead)
    {
        // Bulk part: the pivot's code units as they are, up to the limit,
        // never ending inside a surrogate pair; a lead unit that ends the
        // pivot (its trail still in the decoder) is left to the careful part.
        const UChar* end = m_pivotEnd;
        if ((m_pivotRead < end) && U16_IS_LEAD(end[-1]))
        {
            --end;
        }
        int64_t units = std::min<int64_t>(end - m_pivotRead, (limit - m_targetPosition) / U_SIZEOF_UCHAR);
        if ((0 < units) && U16_IS_LEAD(m_pivotRead[units - 1]))
        {
            --units;
        }
        if (0 < units)
        {
            const int64_t bytes = units * U_SIZEOF_UCHAR;
            std::memcpy(m_targetPosition, m_pivotRead, static_cast<size_t>(bytes));
            m_pivotRead += units;
            m_targetPosition += bytes;
            m_written += static_cast<int32_t>(bytes);
        }
    }
    // Bulk part: everything up to CHARACTER_BYTES before the limit in one call.
    else if (limit - m_targetPosition > CHARACTER_BYTES)
    {
        char* const safeLimit = limit - CHARACTER_BYTES;
        char* const before = m_targetPosition;
        const UChar* read = m_pivotRead;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_targetConverter, &m_targetPosition, safeLimit, &read, m_pivotEnd, nullptr, false,
                         &status);
        if (read != m_pivotRead)
        {
            // A lead that ended the pivot waits in the encoder for its trail.
            m_encoderHoldsLead = (read == m_pivotEnd) && U16_IS_LEAD(read[-1]);
        }
        m_pivotRead = const_cast<UChar*>(read);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            // ICU stopped inside a character and holds its other bytes: they
            // fit into the room kept free.
            const UChar* none = m_pivotRead;
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(m_targetConverter, &m_targetPosition, limit, &none, none, nullptr, false,
                             &status);
            if (U_FAILURE(status))
            {
                Raise(u"InvalidNumCodePtInBuffer");
            }
        }
        else if (U_FAILURE(status))
        {
            Raise(u"ICUConvErrNotRecog");
        }
        m_written += static_cast<int32_t>(m_targetPosition - before);
    }

    // Careful part: one code point at a time, so that a character that does
    // not fit is carried whole.
    while (m_pivotRead < m_pivotEnd)
    {
        int32_t units = 1;
        if (U16_IS_LEAD(m_pivotRead[0]) && (m_pivotRead + 1 < m_pivotEnd) && U16_IS_TRAIL(m_pivotRead[1]))
        {
            units = 2;
        }
        char bytes[CHARACTER_BYTES];
        char* position = bytes;
        const UChar* read = m_pivotRead;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_targetConverter, &position, bytes + CHARACTER_BYTES, &read, m_pivotRead + units,
                         nullptr, false, &status);
        if (U_FAILURE(status))
        {
            Raise(U_BUFFER_OVERFLOW_ERROR == status ? u"InvalidNumCodePtInBuffer" : u"ICUConvErrNotRecog");
        }
        m_pivotRead += units;
        // A lone lead comes here only at the end of the pivot.
        m_encoderHoldsLead = (1 == units) && U16_IS_LEAD(read[-1]);
        if (!Emit(bytes, static_cast<int32_t>(position - bytes), limit))
        {
            return false;
        }
    }
    return true;
}

} // namespace Support
} // namespace Orvel
