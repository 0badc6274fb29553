/*
 * Converts between orvel_wstring and raw buffers in one encoding fixed at construction. ToBuffer
 * and GetLength encode through an ICU converter that carries state from call to call, so both hold
 * m_lock around it; UTF-16 LE text bypasses converter and lock. ToWString and AnsiToWString only
 * settle the byte count and pass the bytes to m_stringConverter. The widths cached at construction
 * translate between code units and bytes.
 */
#include "Support/DriverManagerStringConverter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <unicode/utf16.h>

#include "Support/CriticalSectionLock.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/IcuStringConverter.h"
#include "Support/InvalidArgumentException.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

namespace {

// Named in the parameters of an "InvalidArgument" error.
const char* const SOURCE_UNIT = "DriverManagerStringConverter.cpp";

[[noreturn]] void Raise(const char16_t* key)
{
    throw ProductException(orvel_wstring(key));
}

[[noreturn]] void RaiseInvalidArgument(DiagState state, const char* method, int line)
{
    if (DIAG_HY000 == state)
    {
        // The qualifier is needed: unqualified, the name would find this function itself and not
        // the namespace's own.
        Support::RaiseInvalidArgument(method, SOURCE_UNIT, line);
    }
    throw ErrorException(state, COMPONENT_ID_SUPPORT, orvel_wstring(u"InvalidArgument"),
                         MakeSourcePositionParameters(method, SOURCE_UNIT, line));
}

// Takes 64 bits so that callers can multiply first and check afterwards: 1073741824 units of 2
// bytes give 2147483648, one past the limit, and raise. Zero passes.
int32_t CheckedLength(int64_t length, const char* method, int line)
{
    if ((length < 0) || (length > std::numeric_limits<int32_t>::max()))
    {
        RaiseInvalidArgument(DIAG_HY000, method, line);
    }
    return static_cast<int32_t>(length);
}

} // namespace

DriverManagerStringConverter::DriverManagerStringConverter(EncodingType encoding,
                                                           IStringConverter& stringConverter)
    : m_encoding(encoding),
      m_codeUnitWidth(static_cast<uint8_t>(EncodingRegistry::GetCodeUnitWidth(encoding))),
      m_maxCodeUnitsPerChar(static_cast<uint8_t>(EncodingRegistry::GetMaxCodeUnitsPerChar(encoding))),
      m_maxBytesPerChar(static_cast<uint8_t>(EncodingRegistry::GetMaxBytesPerChar(encoding))),
      m_stringConverter(stringConverter), m_converter(IcuStringConverter::OpenConverter(encoding))
{}

DriverManagerStringConverter::~DriverManagerStringConverter()
{
    ucnv_close(m_converter);
}

// Returns the length written, without the terminator, not the length the source needs; GetLength
// gives that one.
int32_t DriverManagerStringConverter::ToBuffer(const orvel_wstring& source, void* target,
                                               int32_t targetLength, bool lengthInBytes, bool& truncated)
{
    const int64_t width = m_codeUnitWidth;
    // Tested before the general range check so that this value is reported with its own state,
    // HY090.
    if (orvel_wstring::NUL_TERMINATED == targetLength)
    {
        RaiseInvalidArgument(DIAG_HY090, "DriverManagerStringConverter::ToBuffer", __LINE__);
    }
    if (targetLength < 0)
    {
        Raise(u"ICUConvErrNotRecog");
    }
    // Even an empty or null source counts as truncated here, because its terminator has no place
    // to go.
    if ((0 == targetLength) || (nullptr == target))
    {
        truncated = true;
        return 0;
    }

    // Capacity in bytes, in whole code units: an odd byte count of a UTF-16
    // buffer never receives half a unit.
    int64_t capacity = lengthInBytes ? targetLength : targetLength * width;
    // A UTF-16 buffer of 7 bytes counts as 6: two units of text and the terminator.
    capacity -= capacity % width;
    const int64_t sourceUnits = source.GetLength();
    // The worst case for the whole source and a terminator is enough: 3 source units at up to 4
    // bytes make 16, even if the caller states 1000.
    capacity = std::min<int64_t>(capacity, (sourceUnits + 1) * m_maxBytesPerChar);
    // Byte counts are 32-bit: a larger room is used up to the last whole code
    // unit below 2^31, so that the limit below never wraps.
    const int64_t maxCapacity = std::numeric_limits<int32_t>::max();
    // For a width of 2 the cap is 2147483646, for 4 it is 2147483644.
    capacity = std::min<int64_t>(capacity, maxCapacity - maxCapacity % width);
    // Less than one unit of room, such as 1 byte for UTF-16: the buffer is left untouched, without
    // a terminator.
    if (capacity < width)
    {
        truncated = true;
        return 0;
    }
    char* bytes = static_cast<char*>(target);
    if (source.IsNull())
    {
        std::memset(bytes, 0, static_cast<size_t>(width));
        truncated = false;
        return 0;
    }

    // One unit is held back for the terminator. A limit of 0 is valid: any text is then cut and
    // the terminator stands alone.
    const int32_t limit = static_cast<int32_t>(capacity - width);
    const UChar* text = source.GetConstBuffer();
    const int32_t units = static_cast<int32_t>(sourceUnits);
    int32_t written = 0;
    bool cut = false;
    if (ENC_UTF16_LE == m_encoding)
    {
        // The system's own form: a copy that keeps surrogate pairs whole.
        int32_t copied = std::min(units, limit / 2);
        // The first two tests also keep both indexes inside the text. With one letter and a
        // surrogate pair (3 units) and a limit of 4 bytes, 2 units would fit, but the second is a
        // lead, so only the letter is copied.
        if ((copied < units) && (0 < copied) && U16_IS_LEAD(text[copied - 1]) && U16_IS_TRAIL(text[copied]))
        {
            --copied;
        }
        std::memcpy(bytes, text, static_cast<size_t>(copied) * 2);
        written = copied * 2;
        cut = copied < units;
    }
    else
    {
        CriticalSectionLock lock(m_lock);
        written = IcuStringConverter::WriteWholeCharacters(m_converter, text, units, bytes, limit, cut);
    }
    if (cut)
    {
        // Nothing of a character that did not fit stays behind the terminator.
        std::memset(bytes + written, 0, static_cast<size_t>(limit - written));
    }
    // Follows the text directly; text that fills the limit is ended in the unit held back above.
    std::memset(bytes + written, 0, static_cast<size_t>(width));
    truncated = cut;
    return lengthInBytes ? written : static_cast<int32_t>(written / width);
}

int32_t DriverManagerStringConverter::GetLength(const orvel_wstring& source, bool inBytes)
{
    if (source.IsNull())
    {
        return 0;
    }
    const int32_t units = source.GetLength();
    if (ENC_UTF16_LE == m_encoding)
    {
        // Only the byte count can outgrow 32 bits, so the unit count is returned unchecked.
        return inBytes ? CheckedLength(static_cast<int64_t>(units) * 2,
                                       "DriverManagerStringConverter::GetLength", __LINE__)
                       : units;
    }
    if (0 == units)
    {
        return 0;
    }
    int32_t length = 0;
    {
        CriticalSectionLock lock(m_lock);
        UErrorCode status = U_ZERO_ERROR;
        // ucnv_fromUChars resets the converter and flushes: the closing
        // sequence of a stateful encoding is counted.
        length = ucnv_fromUChars(m_converter, nullptr, 0, source.GetConstBuffer(), units, &status);
        // Comes before the status check, so that a throw does not leave state behind for the next
        // call.
        ucnv_resetFromUnicode(m_converter);
        // With no target, ICU still returns the full length but reports an overflow, which is the
        // expected outcome here.
        if (U_FAILURE(status) && (U_BUFFER_OVERFLOW_ERROR != status))
        {
            Raise(u"ICUConvErrNotRecog");
        }
    }
    if (0 != length % m_codeUnitWidth)
    {
        Raise(u"StrByteAlignErr");
    }
    return inBytes ? length : length / m_codeUnitWidth;
}

void DriverManagerStringConverter::ToWString(const void* data, int32_t length, bool lengthInBytes,
                                             orvel_wstring& out)
{
    // Decided before the length is looked at, so null data with an invalid length raises nothing.
    if (nullptr == data)
    {
        out.Clear();
        return;
    }
    int32_t bytes = 0;
    // The marker must be recognised before the length is scaled by the unit width, which would
    // change it.
    if (orvel_wstring::NUL_TERMINATED == length)
    {
        bytes = m_stringConverter.GetNulTerminatedLength(data, m_encoding);
    }
    else
    {
        // Ten units of width 2 become 20 bytes; a negative length or an overflowing product
        // raises.
        bytes = CheckedLength(lengthInBytes ? static_cast<int64_t>(length)
                                            : static_cast<int64_t>(length) * m_codeUnitWidth,
                              "DriverManagerStringConverter::ToWString", __LINE__);
    }
    if (0 == bytes)
    {
        out = orvel_wstring(u"");
        return;
    }
    m_stringConverter.ToWString(data, bytes, m_encoding, out);
}

// Decodes with the process's ANSI encoding, not m_encoding. The unnamed flag has no effect, as the
// length is taken in bytes either way.
void DriverManagerStringConverter::AnsiToWString(const char* data, int32_t byteLength, bool,
                                                 orvel_wstring& out)
{
    if (nullptr == data)
    {
        out.Clear();
        return;
    }
    int32_t bytes = 0;
    if (orvel_wstring::NUL_TERMINATED == byteLength)
    {
        bytes = CheckedLength(static_cast<int64_t>(std::strlen(data)),
                              "DriverManagerStringConverter::AnsiToWString", __LINE__);
    }
    else
    {
        bytes = CheckedLength(byteLength, "DriverManagerStringConverter::AnsiToWString", __LINE__);
    }
    if (0 == bytes)
    {
        out = orvel_wstring(u"");
        return;
    }
    m_stringConverter.ToWString(data, bytes, orvel_wstring::GetAnsiEncoding(), out);
}

// Gives an upper bound without converting: each input byte is taken as one character of the
// largest size. For 10 bytes with the terminator, at up to 4 bytes per character, the result is
// 44.
int32_t DriverManagerStringConverter::GetRequiredLength(const char* data, int32_t length, bool inBytes,
                                                        bool withNul)
{
    // Unlike the conversions to orvel_wstring, null data is an error here.
    if (nullptr == data)
    {
        Raise(u"InvalidNullParam");
    }
    int64_t characters = 0;
    if (orvel_wstring::NUL_TERMINATED == length)
    {
        characters = static_cast<int64_t>(std::strlen(data));
    }
    else
    {
        characters = CheckedLength(length, "DriverManagerStringConverter::GetRequiredLength", __LINE__);
    }
    if (withNul)
    {
        ++characters;
    }
    // The product is 64-bit, so 600000000 characters at 4 bytes raise instead of wrapping.
    return CheckedLength(characters * (inBytes ? m_maxBytesPerChar : m_maxCodeUnitsPerChar),
                         "DriverManagerStringConverter::GetRequiredLength", __LINE__);
}

} // namespace Support
} // namespace Orvel
