/*
 * Converts GUIDs to and from character text, for SQL values and for application buffers. Text of
 * either width meets in TextToGuid, which has it narrowed, lets ParseGuidText strip blanks and the
 * escape, and fills the target only after a successful parse. SQL and C text differ just in where
 * the bytes, the length and the encoding come from. The other way, both sides build a TDWGuid and
 * end in WriteGuidText, where the C path alone asks for a terminator. Failures are posted to the
 * listener.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlGuidConverters.h"

#include <cstring>

#include "Support/AutoByteArray.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

constexpr char ESCAPE_PREFIX[] = "{guid '";
// sizeof counts the literal's terminating zero, hence the 1 taken off: 7 characters here and 2 for
// the suffix.
constexpr size_t ESCAPE_PREFIX_LENGTH = sizeof(ESCAPE_PREFIX) - 1;
constexpr char ESCAPE_SUFFIX[] = "'}";
constexpr size_t ESCAPE_SUFFIX_LENGTH = sizeof(ESCAPE_SUFFIX) - 1;
// Longer text in braces can only be the escape form: "{", 36 characters and
// "}" take 38, with blanks inside the braces a few more.
constexpr size_t LONGEST_BRACED_GUID = 44;

// True when the text is a GUID, which then is in guid.
bool ParseGuidText(const char* text, uint64_t count, TDWGuid& guid)
{
    const char* begin = text;
    const char* end = text + count;
    while ((begin < end) && (' ' == *begin))
    {
        ++begin;
    }
    while ((begin < end) && (' ' == end[-1]))
    {
        --end;
    }
    // Empty or all-blank text is no GUID, and leaving here keeps the test of the first character
    // below within the text.
    if (begin == end)
    {
        return false;
    }
    size_t length = static_cast<size_t>(end - begin);
    // The shortest escape around 36 characters has 7 + 36 + 2 = 45, so it passes this limit, and
    // both comparisons have enough characters to read.
    if (('{' == *begin) && (length > LONGEST_BRACED_GUID))
    {
        // The escape's keyword and quotes are matched exactly, letter case too.
        if ((0 != std::memcmp(begin, ESCAPE_PREFIX, ESCAPE_PREFIX_LENGTH)) ||
            (0 != std::memcmp(end - ESCAPE_SUFFIX_LENGTH, ESCAPE_SUFFIX, ESCAPE_SUFFIX_LENGTH)))
        {
            return false;
        }
        begin += ESCAPE_PREFIX_LENGTH;
        // From here length alone bounds the text, as end still points behind the suffix: 45 - 9
        // leaves 36.
        length -= ESCAPE_PREFIX_LENGTH + ESCAPE_SUFFIX_LENGTH;
    }
    guid.Parse(begin, length, false);
    return guid.IsValid;
}

// The record is written only for a GUID; the data length in any case.
void TextToGuid(const void* bytes, int64_t length, bool wide, EncodingType encoding,
                SqlData& target, IConversionListener& listener)
{
    // Set before anything can fail, so that refused text still reports the record's size.
    target.SetTag(sizeof(TDWGuid));
    AutoByteArray storage;
    const char* text = nullptr;
    uint64_t count = 0;
    if (!ConversionUtilities::GetNarrowText(bytes, length, wide, encoding, storage, text, count, listener))
    {
        return;
    }
    TDWGuid guid;
    if (!ParseGuidText(text, count, guid))
    {
        // Text that is not a GUID is an invalid character value, wherever it
        // comes from.
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    std::memcpy(target.GetBuffer(), &guid, sizeof(guid));
}

void TextToGuidFromC(CDataWrapper& source, bool wide, SqlData& target, IConversionListener& listener)
{
    const void* bytes = nullptr;
    int64_t length = 0;
    if (ConversionUtilities::GetCSourceText(source, bytes, length, listener))
    {
        // An application's wide text has no column metadata to name its encoding, so the driver
        // manager's is taken.
        TextToGuid(bytes, length, wide, orvel_wstring::GetDriverManagerEncoding(), target, listener);
    }
}

void WriteGuidText(const TDWGuid& guid, SqlData& target, bool wide, bool terminate,
                   IConversionListener& listener)
{
    char text[TDWGuid::TEXT_LENGTH + 1];
    guid.ToCharArray(text, true);
    const bool refused =
        wide ? ConversionUtilities::AsciiTextToSqlWChar(text, TDWGuid::TEXT_LENGTH, target, terminate)
             : ConversionUtilities::AsciiTextToSqlChar(text, TDWGuid::TEXT_LENGTH, target, terminate);
    // The helpers return true when the target did not take the text.
    if (refused)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
    }
}

} // namespace

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_GUID>::Convert(SqlData& source, SqlData& target,
                                                       IConversionListener& listener)
{
    TextToGuid(source.GetBuffer(), source.GetLength(), false, ENC_UTF8, target, listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_GUID>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                            IConversionListener& listener)
{
    TextToGuidFromC(source, false, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_GUID>::Convert(SqlData& source, SqlData& target,
                                                        IConversionListener& listener)
{
    // Wide SQL text is decoded by the encoding in its own metadata, not by the driver manager's.
    TextToGuid(source.GetBuffer(), source.GetLength(), true, source.GetMetadata()->m_encoding, target,
               listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_GUID>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                             IConversionListener& listener)
{
    TextToGuidFromC(source, true, target, listener);
}

template <bool WIDE>
void GuidToTextBody<WIDE>::Convert(SqlData& source, SqlData& target, IConversionListener& listener)
{
    TDWGuid guid;
    std::memcpy(&guid, source.GetBuffer(), sizeof(guid));
    WriteGuidText(guid, target, WIDE, false, listener);
}

template <bool WIDE>
void GuidToTextBody<WIDE>::ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener)
{
    const void* address = GetCSourceAddress(source);
    if (nullptr == address)
    {
        listener.PostResult(ConversionResult::GetConvInvalidData());
        return;
    }
    CGuidStruct value;
    std::memcpy(&value, address, sizeof(value));
    TDWGuid guid;
    // The application's struct is a type of its own, so the fields are copied one by one and
    // IsValid is set by hand.
    guid.Data1 = value.Data1;
    guid.Data2 = value.Data2;
    guid.Data3 = value.Data3;
    std::memcpy(guid.Data4, value.Data4, sizeof(guid.Data4));
    guid.IsValid = true;
    WriteGuidText(guid, target, WIDE, true, listener);
}

// The members are defined in this source file, so both widths must be instantiated here for the
// header's specializations to link.
template struct GuidToTextBody<false>;
template struct GuidToTextBody<true>;

} // namespace Support
} // namespace Orvel
