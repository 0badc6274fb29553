#include "ODBC/AnsiText.h"

#include <algorithm>
#include <cstring>

#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "ODBC/HandleDiagnostics.h"
#include "Support/DriverManagerStringConverter.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/IcuStringConverter.h"
#include "Support/Platform.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The first scratch of a repeatable operation holds at most this many code
// units.
constexpr int64_t INITIAL_SCRATCH_UNITS = 4096;

[[noreturn]] void RaiseConversionError()
{
    throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InputStringToUnicodeConvErr"));
}

// Code units before the first zero unit, looking at no more than capacity.
int64_t MeasureUnits(const void* scratch, int64_t capacityUnits, int32_t width)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(scratch);
    for (int64_t unit = 0; unit < capacityUnits; ++unit)
    {
        const uint8_t* at = bytes + unit * width;
        if (std::all_of(at, at + width, [](uint8_t byte) { return 0 == byte; }))
        {
            return unit;
        }
    }
    return capacityUnits;
}

// UTF-8 text decoded straight into UTF-16 text with a zero unit after it, when
// those are the ANSI and the driver manager's encodings and the text is valid:
// the text is then its own wide form, with no second copy. False otherwise.
bool DecodeUtf8ToTerminatedUtf16(const char* text, int32_t length, orvel_wstring& out)
{
    if ((ENC_UTF8 != orvel_wstring::GetAnsiEncoding()) ||
        (ENC_UTF16_LE != orvel_wstring::GetDriverManagerEncoding()) ||
        (std::string::npos != StringUtilities::FindInvalidUtf8(text, static_cast<size_t>(length))))
    {
        return false;
    }
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(nullptr, 0, &units, text, length, &status);
    if ((U_FAILURE(status) && (U_BUFFER_OVERFLOW_ERROR != status)) || (units >= INT32_MAX / 2))
    {
        return false;
    }
    char16_t* buffer = out.GetBuffer((units + 1) * 2);
    status = U_ZERO_ERROR;
    u_strFromUTF8(buffer, units + 1, nullptr, text, length, &status);
    out.ReleaseBuffer(units);
    return U_SUCCESS(status) && (U_STRING_NOT_TERMINATED_WARNING != status);
}

} // namespace

DriverManagerStringConverter& AnsiText::GetConverter()
{
    Platform* platform = Platform::GetInstance();
    if (nullptr == platform)
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"));
    }
    return *platform->GetDriverManagerConverter();
}

int32_t AnsiText::GetWideUnitWidth()
{
    return EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding());
}

int32_t AnsiText::GetMaxUnitsPerCharacter()
{
    return EncodingRegistry::GetMaxCodeUnitsPerChar(orvel_wstring::GetDriverManagerEncoding());
}

size_t AnsiText::FitWholeCharacters(const orvel_wstring& text, const std::string& ansi, size_t room)
{
    if (ansi.size() <= room)
    {
        return ansi.size();
    }
    if (ENC_UTF8 == orvel_wstring::GetAnsiEncoding())
    {
        size_t end = room;
        while ((0 < end) && (0x80 == (static_cast<uint8_t>(ansi[end]) & 0xC0)))
        {
            --end;
        }
        return end;
    }
    // Any other encoding: the longest prefix of whole characters whose ANSI
    // form fits, found by halving over the character count.
    const icu::UnicodeString* wide = text.GetIcuString();
    if (nullptr == wide)
    {
        return 0;
    }
    int32_t low = 0;
    int32_t high = std::min<int32_t>(wide->countChar32(), static_cast<int32_t>(std::min<size_t>(room, INT32_MAX)));
    size_t best = 0;
    while (low < high)
    {
        const int32_t middle = low + (high - low + 1) / 2;
        const int32_t units = wide->moveIndex32(0, middle);
        const size_t bytes = text.Substr(0, units).ToAnsiString().size();
        if (bytes <= room)
        {
            low = middle;
            best = bytes;
        }
        else
        {
            high = middle - 1;
        }
    }
    return best;
}

int64_t AnsiText::WideStringToAnsiBuffer(const orvel_wstring& text, char* buffer, int64_t bufferLength,
                                         bool& truncated)
{
    const std::string ansi = text.ToAnsiString();
    const int64_t length = static_cast<int64_t>(ansi.size());
    truncated = false;
    if (nullptr == buffer || bufferLength < 0)
    {
        return length;
    }
    if (length + 1 <= bufferLength)
    {
        std::memcpy(buffer, ansi.data(), ansi.size());
        buffer[ansi.size()] = '\0';
        return length;
    }
    truncated = true;
    if (0 < bufferLength)
    {
        const size_t kept = FitWholeCharacters(text, ansi, static_cast<size_t>(bufferLength - 1));
        std::memcpy(buffer, ansi.data(), kept);
        buffer[kept] = '\0';
    }
    return length;
}

int64_t AnsiText::CopyWideStringToBuffer(const SQLWCHAR* text, int64_t length, std::vector<uint8_t>& storage)
{
    const int32_t width = GetWideUnitWidth();
    if (SQL_NTS == length)
    {
        length = IcuStringConverter::MeasureNulTerminated(text, orvel_wstring::GetDriverManagerEncoding()) / width;
    }
    if (length < 0)
    {
        return -1;
    }
    // One zero unit more, so that the copy also reads as NUL-terminated.
    storage.assign(static_cast<size_t>((length + 1) * width), 0);
    std::memcpy(storage.data(), text, static_cast<size_t>(length * width));
    return length;
}

void AnsiText::PostTruncation(HandleDiagnostics& diagnostics)
{
    diagnostics.PostWarning(DIAG_01004, COMPONENT_ID_ODBC, orvel_wstring(u"StrRightTruncWarn"), UNKNOWN_ROW_NUMBER,
                            UNKNOWN_COLUMN_NUMBER);
}

int64_t AnsiText::AnsiToWideString(const char* text, int64_t length, bool lengthsInBytes, int64_t maxLength,
                                   std::vector<uint64_t>& scratch)
{
    if (SQL_NTS == length)
    {
        length = static_cast<int64_t>(std::strlen(text));
    }
    if ((length < 0) || (INT32_MAX < length))
    {
        throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidStringLength"));
    }
    const orvel_wstring wide(text, static_cast<int32_t>(length));
    DriverManagerStringConverter& converter = GetConverter();
    const int64_t width = GetWideUnitWidth();
    const int64_t units = converter.GetLength(wide, false);
    const int64_t written = lengthsInBytes ? units * width : units;
    if (maxLength < written)
    {
        RaiseConversionError();
    }
    scratch.assign(static_cast<size_t>(((units + 1) * width + 7) / 8), 0);
    bool truncated = false;
    converter.ToBuffer(wide, scratch.data(), static_cast<int32_t>(units + 1), false, truncated);
    if (truncated)
    {
        RaiseConversionError();
    }
    return written;
}

AnsiInputText::AnsiInputText(const char* text, int64_t length, bool lengthsInBytes, int64_t maxLength)
    : m_length(length), m_units(nullptr)
{
    if (nullptr == text)
    {
        return;
    }
    const int64_t bytes = (SQL_NTS == length) ? static_cast<int64_t>(std::strlen(text)) : length;
    if ((0 <= bytes) && (bytes <= INT32_MAX) &&
        DecodeUtf8ToTerminatedUtf16(text, static_cast<int32_t>(bytes), m_converted))
    {
        const int64_t units = m_converted.GetLength();
        m_length = lengthsInBytes ? units * 2 : units;
        if (maxLength < m_length)
        {
            RaiseConversionError();
        }
        // Lent as the operation's input: never written through.
        m_units = const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(m_converted.GetConstBuffer()));
        return;
    }
    m_converted.Clear();
    m_length = AnsiText::AnsiToWideString(text, length, lengthsInBytes, maxLength, m_scratch);
    m_units = reinterpret_cast<SQLWCHAR*>(m_scratch.data());
}

namespace {

// The input text this thread's operation may free once it has a copy.
thread_local AnsiInputText* t_releasable = nullptr;

} // namespace

AnsiInputText::~AnsiInputText()
{
    if (this == t_releasable)
    {
        t_releasable = nullptr;
    }
}

void AnsiInputText::AllowRelease()
{
    t_releasable = this;
}

void AnsiInputText::ReleaseCopied(const SQLWCHAR* text)
{
    if ((nullptr != t_releasable) && (nullptr != text) && (t_releasable->Get() == text))
    {
        std::vector<uint64_t>().swap(t_releasable->m_scratch);
        t_releasable->m_converted.Clear();
        t_releasable->m_units = nullptr;
        t_releasable = nullptr;
    }
}

bool AnsiInputText::TakeConverted(const SQLWCHAR* text, orvel_wstring& out)
{
    if ((nullptr == t_releasable) || (nullptr == text) || (t_releasable->Get() != text) ||
        t_releasable->m_converted.IsNull())
    {
        return false;
    }
    out = std::move(t_releasable->m_converted);
    t_releasable->m_converted.Clear();
    t_releasable->m_units = nullptr;
    t_releasable = nullptr;
    return true;
}

AnsiOutputText::AnsiOutputText(char* buffer, int64_t bufferLength, bool lengthsInBytes, int64_t maxLength,
                               bool repeatable, bool lengthWanted)
    : m_buffer(buffer), m_bufferLength(bufferLength), m_lengthsInBytes(lengthsInBytes), m_maxUnits(0),
      m_repeatable(repeatable), m_hasRetried(false), m_width(AnsiText::GetWideUnitWidth()),
      m_scratchPointer(nullptr), m_scratchLength(bufferLength), m_scratchUnits(0)
{
    m_maxUnits = lengthsInBytes ? maxLength / m_width : maxLength;
    if ((nullptr != buffer) && (bufferLength < 0))
    {
        // Passed on as the application gave it, for the operation to refuse;
        // the scratch behind it is never read.
        Allocate(1);
        m_scratchUnits = 0;
        m_scratchLength = bufferLength;
        return;
    }
    if ((nullptr == buffer) && !lengthWanted)
    {
        return;
    }
    int64_t units = 0;
    if (!repeatable)
    {
        units = m_maxUnits;
    }
    else if (nullptr != buffer)
    {
        // Sized by what the text is likely to need, not by the application's
        // length: a text longer than this is read again at its own length.
        units = std::min<int64_t>(std::min<int64_t>(bufferLength * AnsiText::GetMaxUnitsPerCharacter(), m_maxUnits),
                                  INITIAL_SCRATCH_UNITS);
    }
    if (0 == units && nullptr == buffer)
    {
        // Only the length: the operation first reports it, then the retry reads the text.
        m_scratchLength = 0;
        return;
    }
    Allocate(units);
}

void AnsiOutputText::Allocate(int64_t units)
{
    m_scratch.assign(static_cast<size_t>(((units + 1) * m_width + 7) / 8), 0);
    m_scratchPointer = m_scratch.data();
    m_scratchUnits = units;
    m_scratchLength = m_lengthsInBytes ? units * m_width : units;
}

int64_t AnsiOutputText::ToUnits(int64_t wideLength) const
{
    if (wideLength < 0)
    {
        return -1;
    }
    return m_lengthsInBytes ? wideLength / m_width : wideLength;
}

bool AnsiOutputText::PrepareRetry(SQLRETURN, int64_t wideLength)
{
    const int64_t units = ToUnits(wideLength);
    if (!m_repeatable || m_hasRetried || (units < 0) || (units < m_scratchUnits) || (m_scratchLength < 0))
    {
        return false;
    }
    if ((nullptr == m_buffer) && (nullptr == m_scratchPointer) && (0 == units))
    {
        return false;
    }
    m_hasRetried = true;
    // Room for the whole text and its NUL, within what the length type carries.
    Allocate(std::min<int64_t>(units + 1, m_maxUnits));
    return true;
}

bool AnsiOutputText::Finish(int64_t wideLength, int64_t& ansiLength)
{
    const int64_t reportedUnits = ToUnits(wideLength);
    ansiLength = -1;
    if ((nullptr == m_scratchPointer) || (m_scratchLength < 0))
    {
        // Nothing was read into a scratch: the operation's length is all there is.
        ansiLength = reportedUnits;
        return (nullptr != m_buffer) && (0 == m_bufferLength);
    }
    const int64_t units = MeasureUnits(m_scratchPointer, m_scratchUnits, m_width);
    orvel_wstring text;
    AnsiText::GetConverter().ToWString(m_scratchPointer, static_cast<int32_t>(units), false, text);
    if (text.IsNull())
    {
        text = orvel_wstring(u"");
    }
    const bool isWhole = (reportedUnits < 0) || (reportedUnits <= units);
    bool isCut = false;
    const int64_t length = AnsiText::WideStringToAnsiBuffer(text, m_buffer, m_bufferLength, isCut);
    if (!isWhole && (nullptr != m_buffer) && (0 < m_bufferLength) && !isCut)
    {
        // The operation itself cut the text: the application got all there was.
        isCut = true;
    }
    if ((nullptr == m_buffer) || (m_bufferLength < 0))
    {
        isCut = false;
    }
    ansiLength = isWhole ? length : std::max(length, reportedUnits);
    return isCut;
}

} // namespace ODBC
} // namespace Orvel
