/*
 * Computes the SQL string functions for one row at a time. A retrieval first calls FetchArguments;
 * if that returns true, the call ends with false and the result stays as it was left. Otherwise
 * the arguments are viewed as narrow bytes or UTF-16 units, the text operation runs, and the part
 * of the value selected by the request's offset and maximum size is written. A true return tells
 * the caller that more of the value follows. Each call fetches and computes afresh, so a value
 * delivered in parts does not depend on state from the part before.
 */
#include "SQLEngine/Executor/ETree/Value/ETStringFn.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/Executor/ETree/Value/ETStringFnOperations.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;
using DSI::DSITypeUtilities;
using Ops = ETStringFnOperations;

namespace {

// A character argument as the text a form computes on: the narrow form
// views the holder's bytes (valid until the argument is fetched again), the
// wide form converts them to UTF-16 once and keeps the result here.
template <typename S> class TextArgument;

template <> class TextArgument<std::string>
{
public:
    explicit TextArgument(const SqlData* data)
        : m_view(static_cast<const char*>(data->GetBuffer()), data->GetLength())
    {}
    std::string_view View() const { return m_view; }

private:
    std::string_view m_view;
};

template <> class TextArgument<orvel_wstring>
{
public:
    explicit TextArgument(const SqlData* data) : m_text(orvel_wstring::FromCharData(*data)) {}
    // The view points into m_text, so it is good only while this object lives. Callers therefore
    // create the object and use its view within one full expression.
    std::u16string_view View() const
    {
        const char16_t* units = m_text.GetConstBuffer();
        // A text without a buffer becomes an empty view, so the operations need no null test of
        // their own.
        return (nullptr == units) ? std::u16string_view() : std::u16string_view(units, m_text.GetLength());
    }

private:
    orvel_wstring m_text;
};

// Narrow results are bytes of the result's encoding already; wide results
// are converted into it.
bool WriteText(std::string_view text, ETDataRequest& request)
{
    // Null bytes would mark the result NULL, and an empty view may have none.
    static const char s_empty = 0;
    return DSITypeUtilities::OutputBinaryData(text.empty() ? &s_empty : text.data(),
                                              static_cast<uint32_t>(text.size()), request.GetData(),
                                              request.GetOffset(), request.GetMaxSize());
}

bool WriteText(std::u16string_view text, ETDataRequest& request)
{
    static const char16_t s_empty = 0;
    // The view counts UTF-16 units while the output call takes bytes, hence the factor of two:
    // three units are passed as 6 bytes.
    return DSITypeUtilities::OutputWCharData(text.empty() ? &s_empty : text.data(),
                                             static_cast<uint32_t>(text.size() * 2), ENC_UTF16_LE,
                                             request.GetData(), request.GetOffset(), request.GetMaxSize());
}

// An INTEGER result; positions and lengths of texts beyond 2^31 units do
// not fit it.
void SetInteger(ETDataRequest& request, int64_t value, const char16_t* function)
{
    // 2147483647 is still stored; 2147483648 is reported as a length one above the permitted
    // maximum, so that the length check raises its error under the function's name.
    if (value > INT32_MAX)
    {
        Ops::CheckResultLength(Ops::MAX_RESULT_BYTES + 1, function);
    }
    const int32_t result = static_cast<int32_t>(value);
    // The four bytes go into the result's existing buffer; no length is set here.
    std::memcpy(request.GetData()->GetBuffer(), &result, sizeof(result));
}

// The window [offset, offset + maximum) of a value of total bytes: its
// length, and whether the value goes on beyond it.
uint64_t WindowLength(uint64_t total, const ETDataRequest& request, bool& truncated)
{
    const uint64_t offset = static_cast<uint64_t>(std::max<int64_t>(request.GetOffset(), 0));
    truncated = false;
    // An offset at the end is a finished value, not a truncated one. The test also covers an empty
    // value and keeps the subtraction below from wrapping around.
    if (offset >= total)
    {
        return 0;
    }
    uint64_t length = total - offset;
    // A negative maximum means no limit. For a total of 10 and an offset of 4, 6 bytes remain: a
    // maximum of 3 gives length 3 and truncated, while a maximum of 6 gives all 6 and leaves
    // truncated false.
    if ((request.GetMaxSize() >= 0) && (static_cast<uint64_t>(request.GetMaxSize()) < length))
    {
        length = static_cast<uint64_t>(request.GetMaxSize());
        truncated = true;
    }
    return length;
}

orvel_wstring Name(const char16_t* name)
{
    return orvel_wstring(name);
}

} // namespace

// ---- ASCII -------------------------------------------------------------------

template <typename S> orvel_wstring ETAsciiFn<S>::GetLogString() const
{
    return Name(u"ETAsciiFn");
}

template <typename S> bool ETAsciiFn<S>::RetrieveData(ETDataRequest& request)
{
    int32_t code = 0;
    if (FetchArguments(request))
    {
        return false;
    }
    // A false return means the text has no code to give, and the result becomes NULL.
    if (!Ops::Ascii(TextArgument<S>(GetArgumentData(0)).View(), code))
    {
        request.GetData()->SetNull(true);
        return false;
    }
    SetResult(request, code);
    return false;
}

// ---- CHAR --------------------------------------------------------------------

orvel_wstring ETCharFn::GetLogString() const
{
    return Name(u"ETCharFn");
}

bool ETCharFn::RetrieveData(ETDataRequest& request)
{
    if (FetchArguments(request))
    {
        return false;
    }
    const int n = *m_value1;
    // Codes outside one byte give NULL and not an error: -1 and 256 are NULL, 65 is the letter A.
    if ((n < 0) || (n > 255))
    {
        request.GetData()->SetNull(true);
        return false;
    }
    // The code is a Latin-1 code point: U+00nn in whatever the result's
    // encoding is.
    const char16_t unit = static_cast<char16_t>(n);
    // The 2 is the size in bytes of the single UTF-16 unit.
    return DSITypeUtilities::OutputWCharData(&unit, 2, ENC_UTF16_LE, request.GetData(), request.GetOffset(),
                                             request.GetMaxSize());
}

// ---- CONCAT ------------------------------------------------------------------

orvel_wstring ETConcatFn::GetLogString() const
{
    return Name(u"ETConcatFn");
}

bool ETConcatFn::RetrieveData(ETDataRequest& request)
{
    if (FetchArguments(request))
    {
        return false;
    }
    const SqlData* a = GetArgumentData(0);
    const SqlData* b = GetArgumentData(1);
    // Lengths are in bytes and the arguments are joined as they stand, so both must already be in
    // the result's encoding. The sum is taken in 64 bits and the whole length is checked before
    // the window is cut, so the limit applies to the value and not to the part asked for.
    const uint64_t lengthA = a->GetLength();
    const uint64_t total = lengthA + b->GetLength();
    Ops::CheckResultLength(total, u"CONCAT");
    bool truncated = false;
    const uint64_t length = WindowLength(total, request, truncated);
    SqlData* result = request.GetData();
    result->SetLength(static_cast<uint32_t>(length));
    // Two empty arguments or an offset at the end also come here, with truncated false.
    if (0 == length)
    {
        return truncated; // no room, with the value still ahead
    }
    // The buffer is asked for only after SetLength, so the pointer belongs to the buffer at its
    // new length.
    unsigned char* out = static_cast<unsigned char*>(result->GetBuffer());
    const uint64_t offset = static_cast<uint64_t>(request.GetOffset());
    const unsigned char* bytesA = static_cast<const unsigned char*>(a->GetBuffer());
    const unsigned char* bytesB = static_cast<const unsigned char*>(b->GetBuffer());
    // The window may lie in the first argument, in the second or across both. With 5 and 4 bytes,
    // offset 3 and a maximum of 4, fromA is 2: bytes 3 and 4 of the first are copied, then 2 bytes
    // of the second from its position 0.
    const uint64_t fromA = (offset < lengthA) ? std::min(lengthA - offset, length) : 0;
    if (0 != fromA)
    {
        std::memcpy(out, bytesA + offset, fromA);
    }
    if (length > fromA)
    {
        // When the window starts beyond the first argument, fromA is 0 and the source position is
        // offset - lengthA: offset 7 after 5 bytes starts at byte 2 of the second.
        std::memcpy(out + fromA, bytesB + (offset + fromA - lengthA), length - fromA);
    }
    return truncated;
}

// ---- INSERT ------------------------------------------------------------------

template <typename S> orvel_wstring ETInsertFn<S>::GetLogString() const
{
    return Name(u"ETInsertFn");
}

template <typename S> bool ETInsertFn<S>::RetrieveData(ETDataRequest& request)
{
    if (this->FetchArguments(request))
    {
        return false;
    }
    // Arguments 0 and 3 are the texts, and the two integers between them come from m_value2 and
    // m_value3. The result is built in the member m_buffer, which is filled anew on every call
    // before it is written.
    Ops::Insert(TextArgument<S>(this->GetArgumentData(0)).View(), *this->m_value2, *this->m_value3,
                TextArgument<S>(this->GetArgumentData(3)).View(), m_buffer);
    return WriteText(m_buffer, request);
}

// ---- LCASE, UCASE ------------------------------------------------------------

namespace {

// Narrow text is mapped as UTF-16 too, not byte by byte. The whole text is mapped before the
// window is applied, because the offset counts in the mapped result, whose encoded length can
// differ from the argument's.
bool WriteMappedCase(const SqlData& data, bool toUpper, ETDataRequest& request)
{
    orvel_wstring text = orvel_wstring::FromCharData(data);
    if (toUpper)
    {
        text.ToUpper();
    }
    else
    {
        text.ToLower();
    }
    return DSITypeUtilities::OutputWStringData(text, request.GetData(), request.GetOffset(),
                                               request.GetMaxSize());
}

} // namespace

template <typename S> orvel_wstring ETLCaseFn<S>::GetLogString() const
{
    return Name(u"ETLCaseFn");
}

template <typename S> bool ETLCaseFn<S>::RetrieveData(ETDataRequest& request)
{
    // The && matters: when FetchArguments returns true, the right side is skipped, no text is
    // computed and the call returns false.
    return !FetchArguments(request) && WriteMappedCase(*GetArgumentData(0), false, request);
}

template <typename S> orvel_wstring ETUCaseFn<S>::GetLogString() const
{
    return Name(u"ETUCaseFn");
}

template <typename S> bool ETUCaseFn<S>::RetrieveData(ETDataRequest& request)
{
    return !FetchArguments(request) && WriteMappedCase(*GetArgumentData(0), true, request);
}

// ---- LEFT, RIGHT -------------------------------------------------------------

template <typename S> orvel_wstring ETLeftFn<S>::GetLogString() const
{
    return Name(u"ETLeftFn");
}

template <typename S> bool ETLeftFn<S>::RetrieveData(ETDataRequest& request)
{
    // The temporary TextArgument lives until the end of the full expression, so text that points
    // into it is still valid while WriteText copies it. Splitting this into separate statements
    // would leave a wide view without its storage.
    return !this->FetchArguments(request) &&
           WriteText(Ops::Left(TextArgument<S>(this->GetArgumentData(0)).View(), *this->m_value2), request);
}

template <typename S> orvel_wstring ETRightFn<S>::GetLogString() const
{
    return Name(u"ETRightFn");
}

template <typename S> bool ETRightFn<S>::RetrieveData(ETDataRequest& request)
{
    return !this->FetchArguments(request) &&
           WriteText(Ops::Right(TextArgument<S>(this->GetArgumentData(0)).View(), *this->m_value2), request);
}

// ---- LENGTH ------------------------------------------------------------------

template <typename S> orvel_wstring ETLengthFn<S>::GetLogString() const
{
    return Name(u"ETLengthFn");
}

template <typename S> bool ETLengthFn<S>::RetrieveData(ETDataRequest& request)
{
    if (!FetchArguments(request))
    {
        // The length comes back wider than the INTEGER result, so it passes through the range
        // check of SetInteger. An integer is delivered whole, hence the constant false below.
        SetInteger(request, Ops::Length(TextArgument<S>(GetArgumentData(0)).View()), u"LENGTH");
    }
    return false;
}

// ---- LOCATE ------------------------------------------------------------------

template <typename S> orvel_wstring ETLocate2Fn<S>::GetLogString() const
{
    return Name(u"ETLocate2Fn");
}

template <typename S> bool ETLocate2Fn<S>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        // The form without a start is a search from position 1 and gives the same answer as the
        // three-argument form called with 1.
        SetInteger(request,
                   Ops::Locate(TextArgument<S>(this->GetArgumentData(0)).View(),
                               TextArgument<S>(this->GetArgumentData(1)).View(), 1),
                   u"LOCATE");
    }
    return false;
}

template <typename S> orvel_wstring ETLocate3Fn<S>::GetLogString() const
{
    return Name(u"ETLocate3Fn");
}

template <typename S> bool ETLocate3Fn<S>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        // The start position is passed on as given; its range is left to Locate.
        SetInteger(request,
                   Ops::Locate(TextArgument<S>(this->GetArgumentData(0)).View(),
                               TextArgument<S>(this->GetArgumentData(1)).View(), *this->m_value3),
                   u"LOCATE");
    }
    return false;
}

// ---- LTRIM, RTRIM ------------------------------------------------------------

template <typename S> orvel_wstring ETLTrimFn<S>::GetLogString() const
{
    return Name(u"ETLTrimFn");
}

template <typename S> bool ETLTrimFn<S>::RetrieveData(ETDataRequest& request)
{
    // Trimming works on the whole argument before the window is cut, so the request's offset
    // counts from the first character kept.
    return !FetchArguments(request) &&
           WriteText(Ops::LTrim(TextArgument<S>(GetArgumentData(0)).View()), request);
}

template <typename S> orvel_wstring ETRTrimFn<S>::GetLogString() const
{
    return Name(u"ETRTrimFn");
}

template <typename S> bool ETRTrimFn<S>::RetrieveData(ETDataRequest& request)
{
    return !FetchArguments(request) &&
           WriteText(Ops::RTrim(TextArgument<S>(GetArgumentData(0)).View()), request);
}

// ---- REPEAT ------------------------------------------------------------------

orvel_wstring ETRepeatFn::GetLogString() const
{
    return Name(u"ETRepeatFn");
}

bool ETRepeatFn::RetrieveData(ETDataRequest& request)
{
    if (FetchArguments(request))
    {
        return false;
    }
    // A negative count gives NULL, whereas a count of 0 goes on to the length computation.
    if (*m_value2 < 0)
    {
        request.GetData()->SetNull(true);
        return false;
    }
    const SqlData* text = GetArgumentData(0);
    // The repeated value is not built in a buffer of its own; only the requested window is
    // written. Text "ab" repeated 3 times has a total of 6, and offset 3 with a maximum of 2
    // yields "ba" and true, since one byte is left.
    const uint64_t total = Ops::RepeatLength(text->GetLength(), *m_value2);
    bool truncated = false;
    const uint64_t length = WindowLength(total, request, truncated);
    SqlData* result = request.GetData();
    // The length is set even when it is 0, which leaves an empty value; only the copy is skipped.
    result->SetLength(static_cast<uint32_t>(length));
    if (0 != length)
    {
        Ops::CopyRepeated(static_cast<const unsigned char*>(text->GetBuffer()), text->GetLength(),
                          static_cast<uint64_t>(request.GetOffset()), length,
                          static_cast<unsigned char*>(result->GetBuffer()));
    }
    return truncated;
}

// ---- REPLACE -----------------------------------------------------------------

template <typename S> orvel_wstring ETReplaceFn<S>::GetLogString() const
{
    return Name(u"ETReplaceFn");
}

template <typename S> bool ETReplaceFn<S>::RetrieveData(ETDataRequest& request)
{
    // All three texts are viewed in the same character width, and whatever Replace returns lives
    // until WriteText has copied it.
    return !this->FetchArguments(request) &&
           WriteText(Ops::Replace(TextArgument<S>(this->GetArgumentData(0)).View(),
                                  TextArgument<S>(this->GetArgumentData(1)).View(),
                                  TextArgument<S>(this->GetArgumentData(2)).View()),
                     request);
}

// ---- SOUNDEX -----------------------------------------------------------------

namespace {

// The unnamed pointer is only a tag whose type selects the overload; it is null and not read. The
// returned view points into the holder's buffer, not into the temporary TextArgument, so it
// outlasts this call.
std::string_view SoundexBytes(const SqlData& data, const std::string*)
{
    return TextArgument<std::string>(&data).View();
}

// Wide text is turned into UTF-8 so that Soundex works on bytes in both forms. The string is
// returned by value because no holder keeps the converted text.
std::string SoundexBytes(const SqlData& data, const orvel_wstring*)
{
    return orvel_wstring::FromCharData(data).ToUtf8String();
}

} // namespace

template <typename S> orvel_wstring ETSoundExFn<S>::GetLogString() const
{
    return Name(u"ETSoundExFn");
}

template <typename S> bool ETSoundExFn<S>::RetrieveData(ETDataRequest& request)
{
    return !FetchArguments(request) &&
           WriteText(Ops::Soundex(SoundexBytes(*GetArgumentData(0), static_cast<const S*>(nullptr))),
                     request);
}

// ---- SUBSTRING ---------------------------------------------------------------

template <typename S> orvel_wstring ETSubstring2Fn<S>::GetLogString() const
{
    return Name(u"ETSubstring2Fn");
}

template <typename S> bool ETSubstring2Fn<S>::RetrieveData(ETDataRequest& request)
{
    return !this->FetchArguments(request) &&
           WriteText(Ops::Substring(TextArgument<S>(this->GetArgumentData(0)).View(), *this->m_value2),
                     request);
}

template <typename S> orvel_wstring ETSubstring3Fn<S>::GetLogString() const
{
    return Name(u"ETSubstring3Fn");
}

template <typename S> bool ETSubstring3Fn<S>::RetrieveData(ETDataRequest& request)
{
    // m_value2 and m_value3 are dereferenced only behind the &&, once FetchArguments has returned
    // false for this row.
    return !this->FetchArguments(request) &&
           WriteText(Ops::Substring(TextArgument<S>(this->GetArgumentData(0)).View(), *this->m_value2,
                                    *this->m_value3),
                     request);
}

// ---- SPACE -------------------------------------------------------------------

ETSpaceFn::ETSpaceFn(const std::vector<SqlTypeMetadata*>& metadata, AutoPtr<ETValueList> arguments,
                     EncodingType resultEncoding)
    : ETUnaryFnT<int>(metadata, std::move(arguments))
{
    // One blank is encoded once to learn its width in the result's encoding, such as 1 byte in
    // UTF-8 and 2 in UTF-16.
    const std::string blank = orvel_wstring(u" ").ToString(resultEncoding);
    m_blankWidth = static_cast<uint32_t>(blank.size());
    m_blanks.reserve(255 * blank.size());
    // The 255 blanks are made once and serve every row. RetrieveData reads from them without a
    // bounds test, so the count that SpaceCount returns must stay within 255.
    for (int i = 0; i < 255; ++i)
    {
        m_blanks += blank;
    }
}

orvel_wstring ETSpaceFn::GetLogString() const
{
    return Name(u"ETSpaceFn");
}

bool ETSpaceFn::RetrieveData(ETDataRequest& request)
{
    if (FetchArguments(request))
    {
        return false;
    }
    // The count is scaled to bytes: 3 blanks of width 2 are passed as 6 bytes.
    return DSITypeUtilities::OutputBinaryData(m_blanks.data(), Ops::SpaceCount(*m_value1) * m_blankWidth,
                                              request.GetData(), request.GetOffset(), request.GetMaxSize());
}

// The narrow and the wide instances.
#define ET_STRING_FN_INSTANCES(Class)                                                                        \
    template class Class<std::string>;                                                                       \
    template class Class<orvel_wstring>;

// The member templates are defined in this source file, so other files can link only to the
// instances listed here. A new class template needs its own line; the CHAR, CONCAT, REPEAT and
// SPACE nodes are plain classes and need none.
ET_STRING_FN_INSTANCES(ETAsciiFn)
ET_STRING_FN_INSTANCES(ETInsertFn)
ET_STRING_FN_INSTANCES(ETLCaseFn)
ET_STRING_FN_INSTANCES(ETUCaseFn)
ET_STRING_FN_INSTANCES(ETLeftFn)
ET_STRING_FN_INSTANCES(ETRightFn)
ET_STRING_FN_INSTANCES(ETLengthFn)
ET_STRING_FN_INSTANCES(ETLocate2Fn)
ET_STRING_FN_INSTANCES(ETLocate3Fn)
ET_STRING_FN_INSTANCES(ETLTrimFn)
ET_STRING_FN_INSTANCES(ETRTrimFn)
ET_STRING_FN_INSTANCES(ETReplaceFn)
ET_STRING_FN_INSTANCES(ETSoundExFn)
ET_STRING_FN_INSTANCES(ETSubstring2Fn)
ET_STRING_FN_INSTANCES(ETSubstring3Fn)

} // namespace SQLEngine
} // namespace Orvel
