#include "Support/IcuStringConverter.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "Support/CriticalSectionLock.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/InvalidArgumentException.h"
#include "Support/ProductException.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

namespace {

// Named in the parameters of an "InvalidArgument" error.
const char* const SOURCE_UNIT = "IcuStringConverter.cpp";

// ASCII text is its own UTF-8: names, keys and most values need no converter.
bool IsAscii(const UChar* buffer, int32_t codeUnits)
{
    for (int32_t i = 0; i < codeUnits; ++i)
    {
        if (buffer[i] >= 0x80)
        {
            return false;
        }
    }
    return true;
}

// Enough for the bytes of one code point in any encoding, shifts included.
constexpr int32_t CHARACTER_SCRATCH_SIZE = 64;

[[noreturn]] void Raise(const char16_t* key)
{
    throw ProductException(orvel_wstring(key));
}

// Whole code point at position: 2 units for a surrogate pair, else 1.
int32_t CodePointUnits(const UChar* source, int32_t position, int32_t codeUnits)
{
    if (U16_IS_LEAD(source[position]) && (position + 1 < codeUnits) && U16_IS_TRAIL(source[position + 1]))
    {
        return 2;
    }
    return 1;
}

} // namespace

IcuStringConverter::IcuStringConverter() = default;

IcuStringConverter::~IcuStringConverter()
{
    for (ConverterPool& pool : m_pools)
    {
        for (UConverter* converter : pool.m_idle)
        {
            ucnv_close(converter);
        }
        pool.m_idle.clear();
    }
}

UConverter* IcuStringConverter::OpenConverter(EncodingType encoding)
{
    const char* name = EncodingRegistry::GetIcuName(encoding);
    if (nullptr == name)
    {
        Raise(u"EncodingNotRecog");
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    // A warning (an ambiguous alias among them) is success.
    if (U_FAILURE(status) || (nullptr == converter))
    {
        if (nullptr != converter)
        {
            ucnv_close(converter);
        }
        std::vector<orvel_wstring> parameters;
        parameters.push_back(orvel_wstring::FromAscii(name));
        throw ProductException(orvel_wstring(u"ICUCreateUConverterErr"), parameters);
    }
    return converter;
}

UConverter* IcuStringConverter::Borrow(EncodingType encoding)
{
    if (!EncodingRegistry::IsValid(encoding))
    {
        Raise(u"EncodingNotRecog");
    }
    ConverterPool& pool = m_pools[encoding];
    {
        CriticalSectionLock lock(pool.m_lock);
        if (!pool.m_idle.empty())
        {
            UConverter* converter = pool.m_idle.back();
            pool.m_idle.pop_back();
            return converter;
        }
    }
    // Opened outside the lock: opening is slow and needs no pool state.
    return OpenConverter(encoding);
}

void IcuStringConverter::GiveBack(EncodingType encoding, UConverter* converter) noexcept
{
    ucnv_reset(converter);
    ConverterPool& pool = m_pools[encoding];
    try
    {
        CriticalSectionLock lock(pool.m_lock);
        pool.m_idle.push_back(converter);
        return;
    }
    catch (...)
    {}
    // The pool could not grow: the converter is not kept.
    ucnv_close(converter);
}

size_t IcuStringConverter::GetIdleConverterCount(EncodingType encoding)
{
    if (!EncodingRegistry::IsValid(encoding))
    {
        return 0;
    }
    ConverterPool& pool = m_pools[encoding];
    CriticalSectionLock lock(pool.m_lock);
    return pool.m_idle.size();
}

IcuStringConverter::ConverterLease::ConverterLease(IcuStringConverter& owner, EncodingType encoding)
    : m_owner(owner), m_encoding(encoding), m_converter(owner.Borrow(encoding))
{}

IcuStringConverter::ConverterLease::~ConverterLease()
{
    m_owner.GiveBack(m_encoding, m_converter);
}

void IcuStringConverter::ToWString(const void* data, int32_t byteLength, EncodingType encoding,
                                   orvel_wstring& out)
{
    if (nullptr == data)
    {
        out.Clear();
        return;
    }
    if (orvel_wstring::NUL_TERMINATED == byteLength)
    {
        byteLength = MeasureNulTerminated(data, encoding);
    }
    else if (byteLength < 0)
    {
        RaiseInvalidArgument("IcuStringConverter::%s", SOURCE_UNIT, __LINE__);
    }
    if (0 == byteLength)
    {
        out = orvel_wstring(u"");
        return;
    }
    if (ENC_UTF16_LE == encoding)
    {
        // The system's own form: copied as it is; an odd last byte is not counted.
        const int32_t units = byteLength / 2;
        char16_t* buffer = out.GetBuffer(units * 2);
        std::memcpy(buffer, data, static_cast<size_t>(units) * 2);
        out.ReleaseBuffer(units);
        return;
    }
    if ((ENC_UTF8 == encoding) && (std::string::npos == StringUtilities::FindInvalidUtf8(
                                       static_cast<const char*>(data), static_cast<size_t>(byteLength))))
    {
        // Valid UTF-8 converts to exactly as many units as a first pass
        // counts: a long text holds no slack (the converter's estimate holds
        // a quarter more).
        int32_t units = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(nullptr, 0, &units, static_cast<const char*>(data), byteLength, &status);
        if ((U_FAILURE(status) && (U_BUFFER_OVERFLOW_ERROR != status)) ||
            (units > std::numeric_limits<int32_t>::max() / 2))
        {
            Raise(u"ICUConvErr");
        }
        char16_t* buffer = out.GetBuffer(units * 2);
        status = U_ZERO_ERROR;
        u_strFromUTF8(buffer, units, nullptr, static_cast<const char*>(data), byteLength, &status);
        out.ReleaseBuffer(units);
        if (U_FAILURE(status))
        {
            Raise(u"ICUConvErr");
        }
        return;
    }

    ConverterLease lease(*this, encoding);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::UnicodeString> text(
        new icu::UnicodeString(static_cast<const char*>(data), byteLength, lease.Get(), status));
    if (U_FAILURE(status) || text->isBogus())
    {
        Raise(u"ICUConvErr");
    }
    out.AdoptText(text.release());
}

int32_t IcuStringConverter::GetByteLength(const UChar* buffer, int32_t codeUnits, EncodingType encoding)
{
    if (nullptr == buffer)
    {
        return 0;
    }
    if (orvel_wstring::NUL_TERMINATED == codeUnits)
    {
        codeUnits = u_strlen(buffer);
    }
    else if (codeUnits < 0)
    {
        RaiseInvalidArgument("IcuStringConverter::%s", SOURCE_UNIT, __LINE__);
    }
    if (ENC_UTF16_LE == encoding)
    {
        if (codeUnits > std::numeric_limits<int32_t>::max() / 2)
        {
            Raise(u"ICUConvErrNotRecog");
        }
        return codeUnits * 2;
    }
    if (0 == codeUnits)
    {
        return 0;
    }
    if ((ENC_UTF8 == encoding) && IsAscii(buffer, codeUnits))
    {
        return codeUnits;
    }

    ConverterLease lease(*this, encoding);
    UErrorCode status = U_ZERO_ERROR;
    // Pre-flight: ucnv_fromUChars resets the converter and flushes, so the
    // closing sequence of a stateful encoding is counted.
    const int32_t length = ucnv_fromUChars(lease.Get(), nullptr, 0, buffer, codeUnits, &status);
    if (U_FAILURE(status) && (U_BUFFER_OVERFLOW_ERROR != status))
    {
        Raise(u"ICUConvErrNotRecog");
    }
    return length;
}

int32_t IcuStringConverter::GetByteLength(const orvel_wstring& text, EncodingType encoding)
{
    if (text.IsNull())
    {
        return 0;
    }
    return GetByteLength(text.GetConstBuffer(), text.GetLength(), encoding);
}

int32_t IcuStringConverter::WriteWholeCharacters(UConverter* converter, const UChar* source,
                                                 int32_t codeUnits, char* target, int32_t limit,
                                                 bool& truncated)
{
    truncated = false;
    if (limit < 0)
    {
        limit = 0;
    }
    ucnv_resetFromUnicode(converter);
    char* position = target;
    const UChar* read = source;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &position, target + limit, &read, source + codeUnits, nullptr, true, &status);
    if (U_SUCCESS(status))
    {
        ucnv_resetFromUnicode(converter);
        return static_cast<int32_t>(position - target);
    }
    if (U_BUFFER_OVERFLOW_ERROR != status)
    {
        ucnv_resetFromUnicode(converter);
        Raise(u"ICUConvErrNotRecog");
    }

    // It does not fit. Find how many whole code points fit by converting one
    // at a time into a scratch area.
    truncated = true;
    std::vector<int32_t> boundaries; // code-unit positions that end a fitting code point
    boundaries.push_back(0);
    ucnv_resetFromUnicode(converter);
    int64_t used = 0;
    for (int32_t i = 0; i < codeUnits;)
    {
        const int32_t units = CodePointUnits(source, i, codeUnits);
        char scratch[CHARACTER_SCRATCH_SIZE];
        char* scratchPosition = scratch;
        const UChar* characterRead = source + i;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &scratchPosition, scratch + CHARACTER_SCRATCH_SIZE, &characterRead,
                         source + i + units, nullptr, false, &status);
        if (U_FAILURE(status))
        {
            ucnv_resetFromUnicode(converter);
            Raise(u"ICUConvErrNotRecog");
        }
        used += scratchPosition - scratch;
        if (used > limit)
        {
            break;
        }
        i += units;
        boundaries.push_back(i);
    }

    // Write the fitting prefix again in one flushing call, so that the output
    // ends in the initial state. When the closing sequence of a stateful
    // encoding (ISO-2022 "ESC ( B", HZ "~}", SI) or a character held back for
    // a possible multi-character mapping does not fit after it, give up one
    // more code point.
    position = target;
    while (1 < boundaries.size())
    {
        ucnv_resetFromUnicode(converter);
        position = target;
        read = source;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &position, target + limit, &read, source + boundaries.back(), nullptr,
                         true, &status);
        if (U_SUCCESS(status))
        {
            break;
        }
        if (U_BUFFER_OVERFLOW_ERROR != status)
        {
            ucnv_resetFromUnicode(converter);
            Raise(u"ICUConvErrNotRecog");
        }
        boundaries.pop_back();
        position = target; // no whole character fits: nothing is written
    }
    ucnv_resetFromUnicode(converter);
    return static_cast<int32_t>(position - target);
}

int32_t IcuStringConverter::ToBuffer(const UChar* buffer, int32_t codeUnits, void* target,
                                     int32_t targetBytes, EncodingType encoding, bool& truncated)
{
    truncated = false;
    if (nullptr == buffer)
    {
        return 0;
    }
    if (orvel_wstring::NUL_TERMINATED == codeUnits)
    {
        codeUnits = u_strlen(buffer);
    }
    else if (codeUnits < 0)
    {
        RaiseInvalidArgument("IcuStringConverter::%s", SOURCE_UNIT, __LINE__);
    }
    if ((nullptr == target) || (targetBytes < 0))
    {
        targetBytes = 0;
    }

    if (ENC_UTF16_LE == encoding)
    {
        const int64_t needed = static_cast<int64_t>(codeUnits) * 2;
        int32_t units = static_cast<int32_t>(std::min<int64_t>(targetBytes, needed) / 2);
        // A surrogate pair stays whole.
        if ((units < codeUnits) && (0 < units) && U16_IS_LEAD(buffer[units - 1]) &&
            U16_IS_TRAIL(buffer[units]))
        {
            --units;
        }
        if (0 < units)
        {
            std::memcpy(target, buffer, static_cast<size_t>(units) * 2);
        }
        truncated = units < codeUnits;
        return units * 2;
    }
    if ((ENC_UTF8 == encoding) && IsAscii(buffer, codeUnits))
    {
        // One byte per unit, as ICU writes it: the prefix that fits, a
        // terminator when there is room, the full length returned.
        char* bytes = static_cast<char*>(target);
        const int32_t written = std::min(codeUnits, targetBytes);
        for (int32_t i = 0; i < written; ++i)
        {
            bytes[i] = static_cast<char>(buffer[i]);
        }
        if (written < targetBytes)
        {
            bytes[written] = '\0';
        }
        truncated = written < codeUnits;
        return codeUnits;
    }

    ConverterLease lease(*this, encoding);
    UErrorCode status = U_ZERO_ERROR;
    // Converts with flush, NUL-terminates when there is room, and on overflow
    // goes on counting: the result is the full length.
    const int32_t length =
        ucnv_fromUChars(lease.Get(), static_cast<char*>(target), targetBytes, buffer, codeUnits, &status);
    if (U_SUCCESS(status))
    {
        // Also U_STRING_NOT_TERMINATED_WARNING: the text filled the buffer exactly.
        return length;
    }
    if (U_BUFFER_OVERFLOW_ERROR != status)
    {
        Raise(u"ICUConvErrNotRecog");
    }
    // ICU may have cut the last character: write whole characters only.
    char* bytes = static_cast<char*>(target);
    bool cut = false;
    const int32_t written = WriteWholeCharacters(lease.Get(), buffer, codeUnits, bytes, targetBytes, cut);
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    if (written + width <= targetBytes)
    {
        std::memset(bytes + written, 0, static_cast<size_t>(targetBytes - written));
    }
    truncated = true;
    return length;
}

int32_t IcuStringConverter::ToBuffer(const orvel_wstring& text, void* target, int32_t targetBytes,
                                     EncodingType encoding, bool& truncated)
{
    if (text.IsNull())
    {
        truncated = false;
        return 0;
    }
    return ToBuffer(text.GetConstBuffer(), text.GetLength(), target, targetBytes, encoding, truncated);
}

int32_t IcuStringConverter::MeasureNulTerminated(const void* data, EncodingType encoding)
{
    if (nullptr == data)
    {
        return 0;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    size_t length = 0;
    if (1 == width)
    {
        length = std::strlen(static_cast<const char*>(data));
    }
    else
    {
        // A zero unit must be aligned: the zero high byte of 'A' followed by
        // the zero low byte of U+0100 is not a terminator.
        while (true)
        {
            bool zero = true;
            for (int32_t i = 0; i < width; ++i)
            {
                if (0 != bytes[length + i])
                {
                    zero = false;
                    break;
                }
            }
            if (zero)
            {
                break;
            }
            length += width;
        }
    }
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        Raise(u"EncodingNotRecog");
    }
    return static_cast<int32_t>(length);
}

int32_t IcuStringConverter::GetNulTerminatedLength(const void* data, EncodingType encoding)
{
    return MeasureNulTerminated(data, encoding);
}

bool IcuStringConverter::WidenAscii(const char* source, int32_t sourceLength, void* target,
                                    int32_t targetBytes, EncodingType encoding, bool addNul)
{
    if (sourceLength < 0)
    {
        return true;
    }
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    const int64_t needed = static_cast<int64_t>(sourceLength) * width + (addNul ? width : 0);
    if ((targetBytes < needed) || ((nullptr == target) && (0 < needed)) ||
        ((nullptr == source) && (0 < sourceLength)))
    {
        return false;
    }
    if (0 == needed)
    {
        return true;
    }
    unsigned char* bytes = static_cast<unsigned char*>(target);
    std::memset(bytes, 0, static_cast<size_t>(needed));
    const bool bigEndian = (ENC_UTF16_BE == encoding) || (ENC_UTF32_BE == encoding);
    const int64_t offset = bigEndian ? width - 1 : 0;
    for (int32_t i = 0; i < sourceLength; ++i)
    {
        bytes[i * width + offset] = static_cast<unsigned char>(source[i]);
    }
    return true;
}

bool IcuStringConverter::NarrowToAscii(const void* source, int32_t sourceBytes, EncodingType encoding,
                                       char* target, int32_t targetLength)
{
    if (sourceBytes < 0)
    {
        return true;
    }
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    const int32_t units = sourceBytes / width;
    if ((nullptr == target) || (targetLength < static_cast<int64_t>(units) + 1) ||
        ((nullptr == source) && (0 < units)))
    {
        return false;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(source);
    const bool bigEndian = (ENC_UTF16_BE == encoding) || (ENC_UTF32_BE == encoding);
    const int32_t low = bigEndian ? width - 1 : 0;
    bool narrow = true;
    for (int32_t i = 0; i < units; ++i)
    {
        const unsigned char* unit = bytes + static_cast<size_t>(i) * width;
        target[i] = static_cast<char>(unit[low]);
        for (int32_t b = 0; b < width; ++b)
        {
            if ((b != low) && (0 != unit[b]))
            {
                narrow = false;
            }
        }
    }
    target[units] = '\0';
    return narrow;
}

} // namespace Support
} // namespace Orvel
