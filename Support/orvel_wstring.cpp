#include "Support/orvel_wstring.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include <sqltypes.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <dlfcn.h>

#include "Support/BlockCache.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/IcuStringConverter.h"
#include "Support/InvalidArgumentException.h"
#include "Support/Platform.h"
#include "Support/StringUtilities.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

static_assert(sizeof(SQLWCHAR) == 2, "SQLWCHAR must be a 2-byte UTF-16 unit");
static_assert(std::is_same<SQLWCHAR, OdbcWideChar>::value, "OdbcWideChar must be unixODBC's SQLWCHAR");
static_assert(sizeof(char16_t) == sizeof(UChar), "char16_t must be ICU's UChar");
// The NULL string costs no allocation; transfer and Swap move one pointer.
static_assert(sizeof(orvel_wstring) == sizeof(void*), "orvel_wstring is a single pointer");
// UTF-16LE bytes are copied straight into and out of the UTF-16 text.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "UTF-16LE copies assume a little-endian host");

namespace {

// Constant-initialised: valid from the first static initialiser on. Written
// during start-up only, read by every conversion.
std::atomic<EncodingType> s_ansiEncoding{ENC_UTF8};
std::atomic<EncodingType> s_driverManagerEncoding{ENC_UTF8};
std::atomic<IStringConverter*> s_platformConverter{nullptr};

// The shared empty text: empty strings made from code units or copied from
// another empty string point to it instead of each allocating a text of their
// own (parse trees and column metadata hold many). It is never written: every
// change takes a text of the string's own first (OwnText), and it is never
// deleted (DeleteText), so it also outlives static destruction.
//
// Its address is also kept in s_emptyText, constant-initialised to null, so
// that the frequent "is it the shared one" test needs no initialisation check:
// a string can hold the text only after SharedEmptyText made and stored it.
std::atomic<icu::UnicodeString*> s_emptyText{nullptr};

icu::UnicodeString* SharedEmptyText()
{
    static icu::UnicodeString* const s_empty = [] {
        icu::UnicodeString* empty = new icu::UnicodeString();
        s_emptyText.store(empty, std::memory_order_release);
        return empty;
    }();
    return s_empty;
}

bool IsSharedEmpty(const icu::UnicodeString* text) noexcept
{
    return (nullptr != text) && (s_emptyText.load(std::memory_order_relaxed) == text);
}

// Texts live in blocks of the per-thread block cache, and copies of a string
// share its text: statements copy and drop hundreds of short texts. A block
// holds the count of strings sharing the text, then the text. A shared text is
// never written: every change takes a text of the string's own first
// (OwnText). Only const ICU operations reach a text that may be shared, and
// those are safe from several threads at once.
constexpr size_t TEXT_OFFSET = 16;
constexpr size_t TEXT_BLOCK_SIZE = TEXT_OFFSET + sizeof(icu::UnicodeString);
static_assert(sizeof(std::atomic<int32_t>) <= TEXT_OFFSET, "the share count fits before the text");
static_assert(alignof(icu::UnicodeString) <= TEXT_OFFSET, "the text keeps its alignment");

std::atomic<int32_t>* ShareCount(icu::UnicodeString* text) noexcept
{
    return reinterpret_cast<std::atomic<int32_t>*>(reinterpret_cast<char*>(text) - TEXT_OFFSET);
}

template <typename... Args> icu::UnicodeString* NewText(Args&&... args)
{
    char* block = static_cast<char*>(BlockCache::Allocate(TEXT_BLOCK_SIZE));
    icu::UnicodeString* text = nullptr;
    try
    {
        text = new (block + TEXT_OFFSET) icu::UnicodeString(std::forward<Args>(args)...);
    }
    catch (...)
    {
        BlockCache::Free(block, TEXT_BLOCK_SIZE);
        throw;
    }
    new (block) std::atomic<int32_t>(1);
    return text;
}

// The last reference to text is gone.
__attribute__((noinline)) void DestroyText(icu::UnicodeString* text) noexcept
{
    std::atomic<int32_t>* count = ShareCount(text);
    text->~UnicodeString();
    count->~atomic();
    BlockCache::Free(count, TEXT_BLOCK_SIZE);
}

// Inline in every string's destructor and change: NULL, the shared empty text
// and a text still shared end here without a call.
inline __attribute__((always_inline)) void DeleteText(icu::UnicodeString* text) noexcept
{
    if ((nullptr == text) || IsSharedEmpty(text))
    {
        return;
    }
    if (1 == ShareCount(text)->fetch_sub(1, std::memory_order_acq_rel))
    {
        DestroyText(text);
    }
}

// Another reference to text (NULL and the shared empty text stand as they are).
icu::UnicodeString* ShareText(icu::UnicodeString* text) noexcept
{
    if ((nullptr != text) && !IsSharedEmpty(text))
    {
        ShareCount(text)->fetch_add(1, std::memory_order_relaxed);
    }
    return text;
}

// Puts text (from NewText, or the shared empty text) in the slot and deletes
// the slot's previous text.
void ReplaceText(icu::UnicodeString*& slot, icu::UnicodeString* text) noexcept
{
    if (text != slot)
    {
        DeleteText(slot);
        slot = text;
    }
}

// The text itself, made this string's own first when it is the shared empty
// text or shared with other strings. The string is the caller's alone, so a
// count of one cannot rise meanwhile.
icu::UnicodeString* OwnText(icu::UnicodeString*& text)
{
    if (IsSharedEmpty(text))
    {
        text = NewText();
    }
    else if (1 != ShareCount(text)->load(std::memory_order_acquire))
    {
        icu::UnicodeString* own = NewText(*text);
        DeleteText(text);
        text = own;
    }
    return text;
}

struct TextDeleter
{
    void operator()(icu::UnicodeString* text) const noexcept { DeleteText(text); }
};

typedef std::unique_ptr<icu::UnicodeString, TextDeleter> TextPtr;

const char* const SOURCE_UNIT = "orvel_wstring.cpp";

// A negative length other than NUL_TERMINATED is never taken as a size.
[[noreturn]] void ThrowInvalidLength(const char* method, int line)
{
    RaiseInvalidArgument(method, SOURCE_UNIT, line);
}

constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// Texts up to this many code units are copied through a buffer on the stack;
// ICU keeps texts this short inside the text object itself.
constexpr int32_t SHORT_TEXT_UNITS = 27;

const char* GetIcuNameOrThrow(EncodingType encoding)
{
    const char* name = EncodingRegistry::GetIcuName(encoding);
    if (nullptr == name)
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"EncodingNotRecog"));
    }
    return name;
}

// Byte length of NUL-terminated text: the bytes before the first code unit
// (aligned to the encoding's width) that is all zero.
int32_t GetNulTerminatedByteLength(const void* data, EncodingType encoding)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    int32_t length = 0;
    for (;;)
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
            return length;
        }
        length += width;
    }
}

// Owns an ICU converter for one conversion.
class ConverterHandle
{
public:
    explicit ConverterHandle(EncodingType encoding) : m_converter(nullptr)
    {
        const char* name = GetIcuNameOrThrow(encoding);
        UErrorCode status = U_ZERO_ERROR;
        m_converter = ucnv_open(name, &status);
        // Only U_FAILURE is a failure: an ambiguous alias is a warning.
        if (U_FAILURE(status) || (nullptr == m_converter))
        {
            if (nullptr != m_converter)
            {
                ucnv_close(m_converter);
            }
            throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICUCreateUConverterErr"),
                                 std::vector<orvel_wstring>{orvel_wstring(icu::UnicodeString(name, ""))});
        }
    }

    ~ConverterHandle() { ucnv_close(m_converter); }

    ConverterHandle(const ConverterHandle&) = delete;
    ConverterHandle& operator=(const ConverterHandle&) = delete;

    UConverter* Get() const { return m_converter; }

private:
    UConverter* m_converter;
};

// Decodes bytes of an encoding into new text: through the platform's
// converter when one is registered, otherwise directly through ICU, where
// characters ICU cannot convert are substituted.
TextPtr Decode(const void* data, int32_t byteLength, EncodingType encoding)
{
    if (nullptr == data)
    {
        return TextPtr();
    }
    IStringConverter* platformConverter = s_platformConverter.load(std::memory_order_acquire);
    if (nullptr != platformConverter)
    {
        orvel_wstring text;
        platformConverter->ToWString(data, byteLength, encoding, text);
        if (text.IsNull())
        {
            return TextPtr();
        }
        if (text.IsEmpty())
        {
            return TextPtr(SharedEmptyText());
        }
        // The local string's text is handed over as it is (shared if the
        // converter shared it).
        return TextPtr(ShareText(const_cast<icu::UnicodeString*>(text.GetIcuString())));
    }

    GetIcuNameOrThrow(encoding);
    if (orvel_wstring::NUL_TERMINATED == byteLength)
    {
        byteLength = GetNulTerminatedByteLength(data, encoding);
    }
    else if (byteLength < 0)
    {
        ThrowInvalidLength("orvel_wstring::orvel_wstring", __LINE__);
    }

    if (0 == byteLength)
    {
        return TextPtr(SharedEmptyText());
    }
    if (ENC_UTF8 == encoding)
    {
        // Short ASCII text (names, keywords, numbers) is widened here: ICU's
        // conversion costs several times more.
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        char16_t units[SHORT_TEXT_UNITS];
        if (byteLength <= SHORT_TEXT_UNITS)
        {
            int32_t i = 0;
            while ((i < byteLength) && (bytes[i] < 0x80))
            {
                units[i] = static_cast<char16_t>(bytes[i]);
                ++i;
            }
            if (i == byteLength)
            {
                return TextPtr(NewText(static_cast<const char16_t*>(units), byteLength));
            }
        }
        return TextPtr(NewText(
            icu::UnicodeString::fromUTF8(icu::StringPiece(static_cast<const char*>(data), byteLength))));
    }
    if (ENC_UTF16_LE == encoding)
    {
        // An odd last byte is not counted.
        const int32_t units = byteLength / 2;
        TextPtr text(NewText());
        char16_t* buffer = text->getBuffer(units);
        if (nullptr == buffer)
        {
            throw SupportException(SupportError::OutOfMemoryError);
        }
        std::memcpy(buffer, data, static_cast<size_t>(units) * 2);
        text->releaseBuffer(units);
        return text;
    }

    ConverterHandle converter(encoding);
    UErrorCode status = U_ZERO_ERROR;
    TextPtr text(NewText(static_cast<const char*>(data), byteLength, converter.Get(), status));
    if (U_FAILURE(status) || text->isBogus())
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICUConvErr"));
    }
    return text;
}

// Reads UTF-16 code units from a buffer of any 2-byte unit type.
TextPtr CopyUnits(const void* units, int32_t length, const char* method)
{
    if (nullptr == units)
    {
        return TextPtr();
    }
    if (orvel_wstring::NUL_TERMINATED == length)
    {
        // Units up to the first zero unit, read bytewise: units may be unaligned.
        const unsigned char* bytes = static_cast<const unsigned char*>(units);
        length = 0;
        while ((0 != bytes[2 * length]) || (0 != bytes[2 * length + 1]))
        {
            ++length;
        }
    }
    else if (length < 0)
    {
        ThrowInvalidLength(method, __LINE__);
    }
    if (0 == length)
    {
        return TextPtr(SharedEmptyText());
    }
    if (length <= SHORT_TEXT_UNITS)
    {
        // Through an aligned copy: the caller's units may be unaligned.
        char16_t copy[SHORT_TEXT_UNITS];
        std::memcpy(copy, units, static_cast<size_t>(length) * 2);
        return TextPtr(NewText(static_cast<const char16_t*>(copy), length));
    }
    TextPtr text(NewText());
    {
        char16_t* buffer = text->getBuffer(length);
        if (nullptr == buffer)
        {
            throw SupportException(SupportError::OutOfMemoryError);
        }
        std::memcpy(buffer, units, static_cast<size_t>(length) * 2);
        text->releaseBuffer(length);
    }
    return text;
}

// A narrow C string ends at its first zero byte, also when the ANSI encoding
// is a wide one: an aligned scan for a zero unit would read past it.
int32_t NarrowLength(const char* ansi)
{
    if (nullptr == ansi)
    {
        return orvel_wstring::NUL_TERMINATED;
    }
    return orvel_wstring::CheckedLength(std::strlen(ansi), "orvel_wstring::orvel_wstring");
}

TextPtr CopyText(const icu::UnicodeString* text)
{
    if ((nullptr == text) || text->isEmpty())
    {
        return TextPtr((nullptr == text) ? nullptr : SharedEmptyText());
    }
    return TextPtr(ShareText(const_cast<icu::UnicodeString*>(text)));
}

bool IsBlankOrTab(char16_t c)
{
    return (u' ' == c) || (u'\t' == c);
}

int32_t Sign(int32_t value)
{
    return (value < 0) ? -1 : ((0 < value) ? 1 : 0);
}

} // namespace

// Construction ---------------------------------------------------------------

orvel_wstring::orvel_wstring(const orvel_wstring& other) : m_text(CopyText(other.m_text).release()) {}

orvel_wstring::orvel_wstring(const char* ansi)
    : m_text(Decode(ansi, NarrowLength(ansi), s_ansiEncoding.load(std::memory_order_relaxed)).release())
{}

orvel_wstring::orvel_wstring(const char* ansi, int32_t byteLength)
    : m_text(Decode(ansi, byteLength, s_ansiEncoding.load(std::memory_order_relaxed)).release())
{}

orvel_wstring::orvel_wstring(const std::string& ansi)
    : m_text(Decode(ansi.data(), CheckedLength(ansi.size(), "orvel_wstring::orvel_wstring"),
                    s_ansiEncoding.load(std::memory_order_relaxed))
                 .release())
{}

// u"" (many defaults are) goes straight to the shared empty text.
orvel_wstring::orvel_wstring(const char16_t* text)
    : m_text(((nullptr != text) && (0 == text[0]))
                 ? SharedEmptyText()
                 : CopyUnits(text, NUL_TERMINATED, "orvel_wstring::orvel_wstring").release())
{}

orvel_wstring::orvel_wstring(const char16_t* text, int32_t length)
    : m_text(CopyUnits(text, length, "orvel_wstring::orvel_wstring").release())
{}

orvel_wstring::orvel_wstring(const std::u16string& text)
    : m_text(CopyUnits(text.data(), CheckedLength(text.size(), "orvel_wstring::orvel_wstring"),
                       "orvel_wstring::orvel_wstring")
                 .release())
{}

orvel_wstring::orvel_wstring(const OdbcWideChar* text)
    : m_text(CopyUnits(text, NUL_TERMINATED, "orvel_wstring::orvel_wstring").release())
{}

orvel_wstring::orvel_wstring(const OdbcWideChar* text, int32_t length)
    : m_text(CopyUnits(text, length, "orvel_wstring::orvel_wstring").release())
{}

orvel_wstring::orvel_wstring(const void* data, int32_t byteLength, EncodingType encoding)
    : m_text(Decode(data, byteLength, encoding).release())
{}

orvel_wstring::orvel_wstring(const icu::UnicodeString& text) : m_text(NewText(text)) {}

orvel_wstring orvel_wstring::FromUtf8(const std::string& utf8)
{
    return orvel_wstring(utf8.data(), CheckedLength(utf8.size(), "orvel_wstring::FromUtf8"), ENC_UTF8);
}

int32_t orvel_wstring::CheckedLength(size_t length, const char* method)
{
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        ThrowInvalidLength(method, __LINE__);
    }
    return static_cast<int32_t>(length);
}

orvel_wstring orvel_wstring::FromAscii(const char* ascii)
{
    return (nullptr == ascii) ? orvel_wstring() : FromAscii(ascii, std::strlen(ascii));
}

orvel_wstring orvel_wstring::FromAscii(const std::string& ascii)
{
    return FromAscii(ascii.data(), ascii.size());
}

orvel_wstring orvel_wstring::FromAsciiOrAnsi(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (0x80 <= static_cast<unsigned char>(text[i]))
        {
            return orvel_wstring(text, CheckedLength(length, "orvel_wstring::FromAsciiOrAnsi"));
        }
    }
    return FromAscii(text, length);
}

orvel_wstring orvel_wstring::FromAscii(const char* ascii, size_t length)
{
    if (nullptr == ascii)
    {
        return orvel_wstring();
    }
    const int32_t units = CheckedLength(length, "orvel_wstring::FromAscii");
    orvel_wstring result(u"");
    if (0 < units)
    {
        ReplaceText(result.m_text, NewText());
        char16_t* buffer = result.m_text->getBuffer(units);
        if (nullptr == buffer)
        {
            throw SupportException(SupportError::OutOfMemoryError);
        }
        for (int32_t i = 0; i < units; ++i)
        {
            const unsigned char byte = static_cast<unsigned char>(ascii[i]);
            buffer[i] = (byte < 0x80) ? static_cast<char16_t>(byte) : REPLACEMENT_CHARACTER;
        }
        result.m_text->releaseBuffer(units);
    }
    return result;
}

orvel_wstring orvel_wstring::FromCharData(const SqlData& data)
{
    if (data.IsNull())
    {
        return orvel_wstring();
    }
    const SqlTypeMetadata* metadata = data.GetMetadata();
    if (nullptr == metadata)
    {
        ThrowInvalidLength("orvel_wstring::FromCharData", __LINE__);
    }
    const int32_t byteLength = CheckedLength(data.GetLength(), "orvel_wstring::FromCharData");
    const void* bytes = data.GetBuffer();
    if ((nullptr == bytes) && (0 < byteLength))
    {
        ThrowInvalidLength("orvel_wstring::FromCharData", __LINE__);
    }
    // An empty value may have no buffer yet: it is the empty text, not NULL.
    return orvel_wstring((nullptr == bytes) ? "" : bytes, byteLength, metadata->m_encoding);
}

orvel_wstring::~orvel_wstring()
{
    DeleteText(m_text);
}

// Assignment -----------------------------------------------------------------

orvel_wstring& orvel_wstring::operator=(const orvel_wstring& other)
{
    if (this == &other)
    {
        return *this;
    }
    if (nullptr == other.m_text)
    {
        Clear();
    }
    else if (other.m_text->isEmpty())
    {
        ReplaceText(m_text, SharedEmptyText());
    }
    else if (m_text != other.m_text)
    {
        icu::UnicodeString* shared = ShareText(other.m_text);
        DeleteText(m_text);
        m_text = shared;
    }
    return *this;
}

orvel_wstring& orvel_wstring::operator=(orvel_wstring&& other) noexcept
{
    if (this != &other)
    {
        DeleteText(m_text);
        m_text = other.m_text;
        other.m_text = nullptr;
    }
    return *this;
}

// The new text is built before the old one goes, so a failed conversion
// leaves this string as it was.
orvel_wstring& orvel_wstring::operator=(const char* ansi)
{
    ReplaceText(m_text,
                Decode(ansi, NarrowLength(ansi), s_ansiEncoding.load(std::memory_order_relaxed)).release());
    return *this;
}

orvel_wstring& orvel_wstring::operator=(const std::string& ansi)
{
    ReplaceText(m_text, Decode(ansi.data(), CheckedLength(ansi.size(), "orvel_wstring::operator="),
                               s_ansiEncoding.load(std::memory_order_relaxed))
                            .release());
    return *this;
}

orvel_wstring& orvel_wstring::operator=(const char16_t* text)
{
    ReplaceText(m_text, CopyUnits(text, NUL_TERMINATED, "orvel_wstring::operator=").release());
    return *this;
}

orvel_wstring& orvel_wstring::operator=(const std::u16string& text)
{
    ReplaceText(m_text, CopyUnits(text.data(), CheckedLength(text.size(), "orvel_wstring::operator="),
                                  "orvel_wstring::operator=")
                            .release());
    return *this;
}

void orvel_wstring::Swap(orvel_wstring& other) noexcept
{
    icu::UnicodeString* text = m_text;
    m_text = other.m_text;
    other.m_text = text;
}

void orvel_wstring::Clear() noexcept
{
    DeleteText(m_text);
    m_text = nullptr;
}

void orvel_wstring::AdoptText(icu::UnicodeString* text)
{
    // The given text came from plain new: its content moves into a text of
    // this string's own kind.
    std::unique_ptr<icu::UnicodeString> given(text);
    ReplaceText(m_text, (nullptr == text) ? nullptr : NewText(std::move(*text)));
}

// Concatenation --------------------------------------------------------------

orvel_wstring operator+(const orvel_wstring& left, const orvel_wstring& right)
{
    if (nullptr == left.m_text)
    {
        return right;
    }
    orvel_wstring result(left);
    result += right;
    return result;
}

orvel_wstring& orvel_wstring::operator+=(const orvel_wstring& other)
{
    if (nullptr == other.m_text)
    {
        return *this;
    }
    if (nullptr == m_text)
    {
        m_text = CopyText(other.m_text).release();
    }
    else if (!other.m_text->isEmpty())
    {
        OwnText(m_text)->append(*other.m_text);
    }
    return *this;
}

// Conversion out -------------------------------------------------------------

std::string orvel_wstring::ToString(EncodingType encoding) const
{
    GetIcuNameOrThrow(encoding);
    if ((nullptr == m_text) || m_text->isEmpty())
    {
        return std::string();
    }
    IStringConverter* platformConverter = s_platformConverter.load(std::memory_order_acquire);
    if (nullptr != platformConverter)
    {
        const int32_t byteLength = platformConverter->GetByteLength(*this, encoding);
        std::string result(static_cast<size_t>(byteLength), '\0');
        bool truncated = false;
        platformConverter->ToBuffer(*this, &result[0], byteLength, encoding, truncated);
        return result;
    }
    if (ENC_UTF8 == encoding)
    {
        std::string result;
        m_text->toUTF8String(result);
        return result;
    }
    if (ENC_UTF16_LE == encoding)
    {
        return std::string(reinterpret_cast<const char*>(m_text->getBuffer()),
                           static_cast<size_t>(m_text->length()) * 2);
    }

    ConverterHandle converter(encoding);
    UErrorCode status = U_ZERO_ERROR;
    // Pre-flight; U_BUFFER_OVERFLOW_ERROR is the expected answer.
    const int32_t byteLength =
        ucnv_fromUChars(converter.Get(), nullptr, 0, m_text->getBuffer(), m_text->length(), &status);
    if (U_FAILURE(status) && (U_BUFFER_OVERFLOW_ERROR != status))
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICUConvErrNotRecog"));
    }
    std::string result(static_cast<size_t>(byteLength), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.Get(), &result[0], byteLength, m_text->getBuffer(), m_text->length(), &status);
    // Filling the string exactly leaves it unterminated by ICU, which is wanted.
    if (U_FAILURE(status))
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICUConvErrNotRecog"));
    }
    return result;
}

std::string orvel_wstring::ToUtf8String() const
{
    return ToString(ENC_UTF8);
}

std::string orvel_wstring::ToAnsiString() const
{
    return ToString(s_ansiEncoding.load(std::memory_order_relaxed));
}

std::u16string orvel_wstring::ToStdWString() const
{
    if (nullptr == m_text)
    {
        return std::u16string();
    }
    return std::u16string(m_text->getBuffer(), static_cast<size_t>(m_text->length()));
}

bool orvel_wstring::ToAscii(std::string& ascii) const
{
    ascii.clear();
    const int32_t length = GetLength();
    if (0 == length)
    {
        return true;
    }
    const char16_t* units = m_text->getBuffer();
    std::string result(static_cast<size_t>(length), '\0');
    for (int32_t i = 0; i < length; ++i)
    {
        if (0x80 <= units[i])
        {
            return false;
        }
        result[static_cast<size_t>(i)] = static_cast<char>(units[i]);
    }
    ascii.swap(result);
    return true;
}

std::string orvel_wstring::ToAsciiString() const
{
    const int32_t length = GetLength();
    std::string result(static_cast<size_t>(length), '\0');
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = m_text->charAt(i);
        result[static_cast<size_t>(i)] = (unit < 0x80) ? static_cast<char>(unit) : '\x1A';
    }
    return result;
}

char16_t* orvel_wstring::GetBuffer(int32_t byteLength)
{
    const int32_t capacity =
        (byteLength < 0) ? 0 : static_cast<int32_t>((static_cast<int64_t>(byteLength) + 1) / 2);
    if ((nullptr == m_text) || IsSharedEmpty(m_text))
    {
        m_text = NewText(capacity, 0, 0);
    }
    char16_t* buffer = OwnText(m_text)->getBuffer(capacity);
    if (nullptr == buffer)
    {
        throw SupportException(SupportError::OutOfMemoryError);
    }
    return buffer;
}

void orvel_wstring::ReleaseBuffer(int32_t length)
{
    if ((nullptr != m_text) && !IsSharedEmpty(m_text))
    {
        m_text->releaseBuffer(length);
    }
}

const char16_t* orvel_wstring::GetConstBuffer() const
{
    return (nullptr == m_text) ? nullptr : m_text->getBuffer();
}

char16_t orvel_wstring::CodeUnitAt(int32_t position) const
{
    return (nullptr == m_text) ? char16_t(0xFFFF) : m_text->charAt(position);
}

int32_t orvel_wstring::CodePointAt(int32_t position) const
{
    return (nullptr == m_text) ? 0xFFFF : m_text->char32At(position);
}

int32_t orvel_wstring::CountCodePoints() const
{
    return (nullptr == m_text) ? 0 : m_text->countChar32();
}

// Comparison -----------------------------------------------------------------

bool operator==(const orvel_wstring& left, const orvel_wstring& right)
{
    if ((nullptr == left.m_text) || (nullptr == right.m_text))
    {
        return left.m_text == right.m_text;
    }
    return 0 == left.m_text->compare(*right.m_text);
}

bool operator<(const orvel_wstring& left, const orvel_wstring& right)
{
    if (nullptr == right.m_text)
    {
        return false;
    }
    if (nullptr == left.m_text)
    {
        return true;
    }
    return left.m_text->compare(*right.m_text) < 0;
}

namespace {

// Orders two texts under case folding as far as ASCII decides it. ASCII (most
// names) folds by ASCII case alone, one unit to one unit: over an ASCII
// prefix the texts are compared here, and ICU's full case folding (under
// which lengths may change) is needed only for the rest. decided is false
// when the rest must go to ICU; otherwise the result is ICU's order (code
// unit order of the folded texts): negative, 0 or positive.
int32_t CompareFoldedAscii(const icu::UnicodeString& leftText, const icu::UnicodeString& rightText,
                           bool& decided)
{
    decided = false;
    const char16_t* mine = leftText.getBuffer();
    const char16_t* theirs = rightText.getBuffer();
    if ((nullptr == mine) || (nullptr == theirs))
    {
        return 0;
    }
    const int32_t myLength = leftText.length();
    const int32_t theirLength = rightText.length();
    const int32_t common = (myLength < theirLength) ? myLength : theirLength;
    for (int32_t i = 0; i < common; ++i)
    {
        char16_t left = mine[i];
        char16_t right = theirs[i];
        if ((left >= 0x80) || (right >= 0x80))
        {
            return 0;
        }
        left = StringUtilities::ToAsciiLower(left);
        right = StringUtilities::ToAsciiLower(right);
        if (left != right)
        {
            decided = true;
            return static_cast<int32_t>(left) - static_cast<int32_t>(right);
        }
    }
    // One text is a prefix of the other: equal only when as long, else the
    // shorter comes first, unless the longer one's rest could fold to
    // nothing, which ASCII never does.
    const char16_t* rest = (myLength > theirLength) ? mine : theirs;
    const int32_t restLength = (myLength > theirLength) ? myLength : theirLength;
    for (int32_t k = common; k < restLength; ++k)
    {
        if (rest[k] >= 0x80)
        {
            return 0;
        }
    }
    decided = true;
    return myLength - theirLength;
}

} // namespace

bool orvel_wstring::IsEqual(const orvel_wstring& other, bool caseSensitive) const
{
    if ((nullptr == m_text) || (nullptr == other.m_text))
    {
        return m_text == other.m_text;
    }
    if (caseSensitive)
    {
        return 0 == m_text->compare(*other.m_text);
    }
    bool decided = false;
    const int32_t order = CompareFoldedAscii(*m_text, *other.m_text, decided);
    if (decided)
    {
        return 0 == order;
    }
    return 0 == m_text->caseCompare(*other.m_text, U_FOLD_CASE_DEFAULT);
}

int32_t orvel_wstring::CompareN(const orvel_wstring& other, int32_t n, bool caseSensitive) const
{
    if (nullptr == m_text)
    {
        return (nullptr == other.m_text) ? 0 : -1;
    }
    if (nullptr == other.m_text)
    {
        return 1;
    }
    if (n < 0)
    {
        n = 0;
    }
    if (caseSensitive)
    {
        return Sign(m_text->compare(0, n, *other.m_text, 0, n));
    }
    return Sign(m_text->caseCompare(0, n, *other.m_text, 0, n, U_FOLD_CASE_DEFAULT));
}

int32_t orvel_wstring::IndexOf(const orvel_wstring& other, int32_t start) const
{
    if ((nullptr == m_text) || (nullptr == other.m_text))
    {
        return -1;
    }
    return m_text->indexOf(*other.m_text, start);
}

int32_t orvel_wstring::LastIndexOf(const orvel_wstring& other) const
{
    if ((nullptr == m_text) || (nullptr == other.m_text))
    {
        return -1;
    }
    return m_text->lastIndexOf(*other.m_text);
}

// Derived strings ------------------------------------------------------------

orvel_wstring orvel_wstring::Substr(int32_t start, int32_t length) const
{
    orvel_wstring result;
    if (nullptr != m_text)
    {
        result.m_text = NewText(*m_text, start, length);
    }
    return result;
}

orvel_wstring orvel_wstring::Substr(int32_t start) const
{
    orvel_wstring result;
    if (nullptr != m_text)
    {
        result.m_text = NewText(*m_text, start);
    }
    return result;
}

orvel_wstring orvel_wstring::Repeat(int32_t count) const
{
    orvel_wstring result;
    if (nullptr == m_text)
    {
        return result;
    }
    const int32_t length = m_text->length();
    if ((count <= 0) || (0 == length))
    {
        result.m_text = NewText();
        return result;
    }
    const int64_t total = static_cast<int64_t>(count) * length;
    if (total > std::numeric_limits<int32_t>::max())
    {
        throw SupportException(SupportError::OutOfMemoryError);
    }
    // Sized in code units: from 2^30 units on, the byte count of GetBuffer
    // no longer fits its 32-bit argument.
    result.m_text = NewText();
    char16_t* buffer = result.m_text->getBuffer(static_cast<int32_t>(total));
    if (nullptr == buffer)
    {
        throw SupportException(SupportError::OutOfMemoryError);
    }
    const char16_t* source = m_text->getBuffer();
    for (int32_t i = 0; i < count; ++i)
    {
        std::memcpy(buffer + static_cast<int64_t>(i) * length, source, static_cast<size_t>(length) * 2);
    }
    result.ReleaseBuffer(static_cast<int32_t>(total));
    return result;
}

orvel_wstring orvel_wstring::GetNextToken(int32_t& position, const orvel_wstring& delimiter) const
{
    if ((nullptr == m_text) || (position < 0) || (position >= m_text->length()))
    {
        position = -1;
        return orvel_wstring();
    }

    const int32_t delimiterLength = delimiter.GetLength();
    icu::UnicodeString token;
    // A delimiter right after a backslash is part of the token: the backslash
    // is dropped and the scan goes on after the delimiter.
    for (;;)
    {
        const int32_t found = IndexOf(delimiter, position);
        if (-1 == found)
        {
            token.append(*m_text, position, m_text->length() - position);
            position = -1;
            break;
        }
        if ((found > position) && (u'\\' == m_text->charAt(found - 1)))
        {
            token.append(*m_text, position, found - 1 - position);
            token.append(*delimiter.m_text);
            position = found + delimiterLength;
            if (position >= m_text->length())
            {
                position = -1;
                break;
            }
            continue;
        }
        token.append(*m_text, position, found - position);
        position = found + delimiterLength;
        break;
    }
    return orvel_wstring(token);
}

// In-place changes -----------------------------------------------------------

void orvel_wstring::TrimLeft()
{
    if (nullptr == m_text)
    {
        return;
    }
    int32_t start = 0;
    const int32_t length = m_text->length();
    while ((start < length) && IsBlankOrTab(m_text->charAt(start)))
    {
        ++start;
    }
    if (0 < start)
    {
        OwnText(m_text)->remove(0, start);
    }
}

void orvel_wstring::TrimRight()
{
    if (nullptr == m_text)
    {
        return;
    }
    int32_t end = m_text->length();
    while ((0 < end) && IsBlankOrTab(m_text->charAt(end - 1)))
    {
        --end;
    }
    if (end < m_text->length())
    {
        OwnText(m_text)->truncate(end);
    }
}

namespace {

char16_t MapAsciiUnit(char16_t unit, bool isToLower)
{
    return isToLower ? StringUtilities::ToAsciiLower(unit) : StringUtilities::ToAsciiUpper(unit);
}

// Maps the ASCII letters of a text of ASCII units alone in place; false
// (nothing changed) when a unit is not ASCII. The
// root locale maps ASCII letters so and nothing else, so ICU's locale data
// is only loaded for text that needs it.
bool MapAsciiCase(icu::UnicodeString*& text, bool isToLower)
{
    const char16_t* units = static_cast<const icu::UnicodeString*>(text)->getBuffer();
    const int32_t length = text->length();
    if (nullptr == units)
    {
        return false;
    }
    bool changes = false;
    for (int32_t i = 0; i < length; ++i)
    {
        if (units[i] >= 0x80)
        {
            return false;
        }
        changes = changes || (MapAsciiUnit(units[i], isToLower) != units[i]);
    }
    if (changes)
    {
        icu::UnicodeString* own = OwnText(text);
        char16_t* buffer = own->getBuffer(length);
        if (nullptr == buffer)
        {
            return false;
        }
        for (int32_t i = 0; i < length; ++i)
        {
            buffer[i] = MapAsciiUnit(buffer[i], isToLower);
        }
        own->releaseBuffer(length);
    }
    return true;
}

} // namespace

void orvel_wstring::ToLower()
{
    if (!IsEmpty() && !MapAsciiCase(m_text, true))
    {
        OwnText(m_text)->toLower(icu::Locale::getRoot());
    }
}

void orvel_wstring::ToUpper()
{
    if (!IsEmpty() && !MapAsciiCase(m_text, false))
    {
        OwnText(m_text)->toUpper(icu::Locale::getRoot());
    }
}

void orvel_wstring::ReplaceAll(const orvel_wstring& from, const orvel_wstring& to)
{
    if (IsEmpty() || from.IsEmpty())
    {
        return;
    }
    const icu::UnicodeString empty;
    // The pattern and replacement are copied first: either may share this
    // string's text, which OwnText may replace.
    const icu::UnicodeString pattern(*from.m_text);
    const icu::UnicodeString replacement((nullptr == to.m_text) ? empty : *to.m_text);
    OwnText(m_text)->findAndReplace(pattern, replacement);
}

namespace {

#define ORVEL_ICU_NAME_TEXT(name) #name
// The name as ICU's headers rename it (uregex_open_72).
#define ORVEL_ICU_NAME(name) ORVEL_ICU_NAME_TEXT(name)

// ICU's regular expressions, from its i18n library, which nothing else of the
// driver needs: loaded at the first use, so that loading the driver does not
// load and relocate it.
struct IcuRegexApi
{
    decltype(&uregex_open) m_open = nullptr;
    decltype(&uregex_close) m_close = nullptr;
    decltype(&uregex_setText) m_setText = nullptr;
    decltype(&uregex_replaceAll) m_replaceAll = nullptr;
    decltype(&uregex_replaceFirst) m_replaceFirst = nullptr;
    // Empty once bound; otherwise why it could not be.
    std::string m_failure;
};

template <typename Function> bool BindIcu(void* library, const char* name, Function& function)
{
    void* symbol = dlsym(library, name);
    static_assert(sizeof(function) == sizeof(symbol), "function and data pointers differ in size");
    memcpy(&function, &symbol, sizeof(function));
    return nullptr != symbol;
}

const IcuRegexApi& GetIcuRegexApi()
{
    // Never destroyed, and the library never closed: another thread may
    // still be matching while the process exits.
    static std::once_flag once;
    static IcuRegexApi* api = nullptr;
    std::call_once(once, [] {
        api = new IcuRegexApi;
        const char* const name = "libicui18n.so." ORVEL_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (nullptr == library)
        {
            const char* reason = dlerror();
            api->m_failure = (nullptr != reason) ? reason : name;
            return;
        }
        if (!BindIcu(library, ORVEL_ICU_NAME(uregex_open), api->m_open) ||
            !BindIcu(library, ORVEL_ICU_NAME(uregex_close), api->m_close) ||
            !BindIcu(library, ORVEL_ICU_NAME(uregex_setText), api->m_setText) ||
            !BindIcu(library, ORVEL_ICU_NAME(uregex_replaceAll), api->m_replaceAll) ||
            !BindIcu(library, ORVEL_ICU_NAME(uregex_replaceFirst), api->m_replaceFirst))
        {
            const char* reason = dlerror();
            api->m_failure = (nullptr != reason) ? reason : name;
        }
    });
    return *api;
}

} // namespace

void orvel_wstring::RegexReplace(const orvel_wstring& pattern, const orvel_wstring& replacement,
                                 int32_t flags)
{
    const std::vector<orvel_wstring> parameters{pattern};
    if (nullptr == pattern.m_text)
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICURegexError"), parameters);
    }
    if (nullptr == m_text)
    {
        return;
    }
    const IcuRegexApi& api = GetIcuRegexApi();
    if (!api.m_failure.empty())
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICURegexLoadFailed"),
                             {orvel_wstring::FromUtf8(api.m_failure)});
    }
    // Of the flag word only case-insensitive, comments, multi-line and dot-all.
    const uint32_t patternFlags = static_cast<uint32_t>(flags) & 0x2Eu;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<URegularExpression, decltype(api.m_close)> matcher(
        api.m_open(pattern.m_text->getBuffer(), pattern.m_text->length(), patternFlags, nullptr, &status),
        api.m_close);
    if (U_FAILURE(status) || (nullptr == matcher))
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICURegexError"), parameters);
    }
    // The matcher reads the text in place; it is replaced only at the end.
    const icu::UnicodeString& text = *m_text;
    api.m_setText(matcher.get(), text.getBuffer(), text.length(), &status);
    const icu::UnicodeString empty;
    const icu::UnicodeString& replacementText = (nullptr == replacement.m_text) ? empty : *replacement.m_text;
    const auto replace = (flags < 0) ? api.m_replaceFirst : api.m_replaceAll;
    // Measured first, then written.
    int32_t length = replace(matcher.get(), replacementText.getBuffer(), replacementText.length(), nullptr, 0,
                             &status);
    if (U_BUFFER_OVERFLOW_ERROR == status)
    {
        status = U_ZERO_ERROR;
    }
    icu::UnicodeString replaced;
    if (U_SUCCESS(status) && (length > 0))
    {
        UChar* buffer = replaced.getBuffer(length);
        if (nullptr == buffer)
        {
            throw SupportException(SupportError::OutOfMemoryError);
        }
        length = replace(matcher.get(), replacementText.getBuffer(), replacementText.length(), buffer, length,
                         &status);
        replaced.releaseBuffer(U_SUCCESS(status) ? length : 0);
    }
    if (U_FAILURE(status))
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"ICURegexError"), parameters);
    }
    *OwnText(m_text) = replaced;
}

// Class-wide encodings -------------------------------------------------------

void orvel_wstring::InitializeAnsiEncoding(EncodingType encoding)
{
    Platform::TraceToStdErr("orvel_wstring::InitializeAnsiEncoding()");
    if (ENC_UNSET == encoding)
    {
        encoding = EncodingRegistry::GetIcuDefaultEncoding();
    }
    s_ansiEncoding.store(encoding, std::memory_order_relaxed);
}

void orvel_wstring::SetDriverManagerEncoding(EncodingType encoding)
{
    Platform::TraceToStdErr("orvel_wstring::SetDriverManagerEncoding()");
    s_driverManagerEncoding.store(encoding, std::memory_order_relaxed);
}

EncodingType orvel_wstring::GetAnsiEncoding() noexcept
{
    return s_ansiEncoding.load(std::memory_order_relaxed);
}

EncodingType orvel_wstring::GetDriverManagerEncoding() noexcept
{
    return s_driverManagerEncoding.load(std::memory_order_relaxed);
}

void orvel_wstring::SetPlatformConverter(IStringConverter* converter) noexcept
{
    s_platformConverter.store(converter, std::memory_order_release);
}

IStringConverter* orvel_wstring::GetPlatformConverter() noexcept
{
    return s_platformConverter.load(std::memory_order_acquire);
}

bool CaseInsensitiveComparator::operator()(const orvel_wstring& left, const orvel_wstring& right) const
{
    const icu::UnicodeString* leftText = left.GetIcuString();
    const icu::UnicodeString* rightText = right.GetIcuString();
    if (nullptr == rightText)
    {
        return false;
    }
    if (nullptr == leftText)
    {
        return true;
    }
    bool decided = false;
    const int32_t order = CompareFoldedAscii(*leftText, *rightText, decided);
    if (decided)
    {
        return order < 0;
    }
    // Whole texts: a strict weak order also when case folding changes lengths.
    return leftText->caseCompare(*rightText, U_FOLD_CASE_DEFAULT) < 0;
}

} // namespace Support
} // namespace Orvel
