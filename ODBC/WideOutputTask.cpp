/*
 * Runs SQLDescribeColW and SQLColAttributeW as tasks whose text goes first into a buffer the task
 * owns and then into the buffer of the call that polls for the result. Each constructor redirects
 * the text pointer before Call runs, Call fills the task's members, and CollectResult checks the
 * function id before CopyResultsToCaller hands the values out. CopyText and AfterCut then settle
 * how much text fits and whether the poll must report a truncation of its own. An empty m_text
 * means that no text was redirected, so there is none to copy.
 */
#include "ODBC/WideOutputTask.h"

#include <algorithm>
#include <cstring>

#include <sqlext.h>

#include "ODBC/AnsiText.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/Statement.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Units of a prefix that ends on a character boundary of the driver
// manager's encoding (a surrogate pair or a UTF-8 sequence stays whole).
int64_t WholeCharacterUnits(const uint8_t* data, int64_t units, int32_t width)
{
    // Only two encodings need care: 16-bit units, where a cut may split a surrogate pair, and
    // UTF-8 bytes. With any other width or encoding the count comes back unchanged.
    const EncodingType encoding = orvel_wstring::GetDriverManagerEncoding();
    if ((0 < units) && (2 == width))
    {
        // Byte offset of the last unit kept: with 3 units it is 4, so bytes 4 and 5 are joined in
        // the encoding's byte order.
        const size_t at = static_cast<size_t>(units - 1) * 2;
        const uint16_t unit = (ENC_UTF16_BE == encoding) ? static_cast<uint16_t>((data[at] << 8) | data[at + 1])
                                                         : static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
        // A high surrogate in last place has lost its low half to the cut, so it is dropped too. A
        // low surrogate there ends a complete pair and stays.
        if ((0xD800 <= unit) && (unit <= 0xDBFF))
        {
            return units - 1;
        }
    }
    else if ((1 == width) && (ENC_UTF8 == encoding))
    {
        // Back to the lead byte of the sequence the cut falls in, unless the
        // sequence before the cut is complete.
        int64_t start = units;
        // Continuation bytes have the form 10xxxxxx. Stepping over them leaves start just past the
        // lead byte, or at 0 when there is no lead byte, and then the count is kept as it is.
        while ((0 < start) && (0x80 == (data[start - 1] & 0xC0)))
        {
            --start;
        }
        if (0 < start)
        {
            const uint8_t lead = data[start - 1];
            // The lead byte gives the sequence length, with the largest values tested first. For
            // the bytes 61 C3 A9 cut at 2 units, the lead is C3 at index 1 with length 2; 1 + 2
            // exceeds 2, so 1 unit is kept. Cut at 3 units, the sequence is complete and all 3
            // stay.
            const int64_t length = (lead < 0x80) ? 1 : (lead >= 0xF0) ? 4 : (lead >= 0xE0) ? 3 : 2;
            if ((start - 1 + length) > units)
            {
                return start - 1;
            }
        }
    }
    return units;
}

} // namespace

WideOutputTask::WideOutputTask(Statement& statement, uint64_t functionId, const char* className)
    : AsyncApiTask(statement.GetDiagnostics(), functionId, className, EventHandlerHelper::EVENT_STATEMENT,
                   statement.GetDataStoreStatement()),
      m_statement(statement)
{}

// Decides, once in the constructor of SQLColAttributeTask, whether the value pointer is
// redirected. A field missing from this list is treated as numeric, and its outputs go straight to
// the first call's pointers.
bool WideOutputTask::IsCharacterAttribute(SQLUSMALLINT field)
{
    switch (field)
    {
    case SQL_DESC_NAME:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME:
        return true;
    default:
        return false;
    }
}

void* WideOutputTask::RedirectText(void* target, int64_t bytes)
{
    // Without a buffer or any room the pointer passes through unchanged and m_text stays empty,
    // which the copy step later takes as "no text asked for".
    if ((nullptr == target) || (bytes <= 0))
    {
        return target;
    }
    // The zero fill makes the buffer read as an empty string if the call writes nothing. The
    // returned pointer aims into m_text, so the vector must not be resized while the task can
    // still use it.
    m_text.assign(static_cast<size_t>(bytes), 0);
    return m_text.data();
}

bool WideOutputTask::CopyText(int64_t textBytes, void* target, int64_t roomBytes)
{
    const int64_t width = AnsiText::GetWideUnitWidth();
    // Rounded down to whole units: 7 bytes of 2-byte units count as 6.
    const int64_t held = static_cast<int64_t>(m_text.size()) - static_cast<int64_t>(m_text.size()) % width;
    textBytes = std::max<int64_t>(textBytes, width);
    // Not even a NUL unit fits, so nothing is written and the text counts as cut.
    if ((nullptr == target) || (roomBytes < width))
    {
        return true;
    }
    // The whole text with its NUL fits on both sides and is copied in one piece.
    if ((textBytes <= roomBytes) && (textBytes <= held))
    {
        std::memcpy(target, m_text.data(), static_cast<size_t>(textBytes));
        return false;
    }
    // The text and a NUL unit within the poll's room and the task's own buffer.
    const int64_t limit = std::min(std::min(roomBytes, held), textBytes) - width;
    // The limit is negative when the task's buffer holds less than one unit, hence the clamp to 0.
    // Example with 2-byte units: a 12-byte text, 8 bytes of room and 20 held give a limit of 6, so
    // 3 units are copied and the NUL goes to bytes 6 and 7.
    int64_t units = WholeCharacterUnits(m_text.data(), std::max<int64_t>(limit, 0) / width, width);
    std::memcpy(target, m_text.data(), static_cast<size_t>(units * width));
    std::memset(static_cast<uint8_t*>(target) + units * width, 0, static_cast<size_t>(width));
    // Only a lack of room in the poll's buffer counts as a cut here. When the task's own buffer
    // was the short one, the call that filled it has already met that truncation.
    return textBytes > roomBytes;
}

SQLRETURN WideOutputTask::AfterCut(SQLRETURN result, bool isCut, int64_t pollBufferLength, int64_t taskBufferLength)
{
    // Both lengths must be in the same unit: characters for SQLDescribeColTask, bytes for
    // SQLColAttributeTask. A poll buffer at least as large as the first one adds no truncation of
    // its own, so a second warning is avoided.
    if (!isCut || (pollBufferLength >= taskBufferLength))
    {
        return result;
    }
    AnsiText::PostTruncation(m_statement.GetDiagnostics());
    // Only plain success is changed; SQL_NEED_DATA, for one, must still reach the caller.
    return (SQL_SUCCESS == result) ? SQL_SUCCESS_WITH_INFO : result;
}

bool WideOutputTask::CarriesOutputs(SQLRETURN result)
{
    return (SQL_SUCCESS == result) || (SQL_SUCCESS_WITH_INFO == result) || (SQL_NEED_DATA == result);
}

SQLDescribeColTask::SQLDescribeColTask(Statement& statement, const DescribeColArguments& arguments)
    : WideOutputTask(statement, SQL_API_SQLDESCRIBECOL, "SQLDescribeColTask"), m_arguments(arguments),
      m_name(nullptr), m_nameLength(0), m_dataType(0), m_columnSize(0), m_decimalDigits(0), m_nullable(0)
{
    // The name's buffer length is in characters, so it is multiplied by the unit width to get
    // bytes: 20 characters of 2 bytes take 40.
    m_name = static_cast<SQLWCHAR*>(RedirectText(
        arguments.m_name, static_cast<int64_t>(arguments.m_bufferLength) * AnsiText::GetWideUnitWidth()));
}

SQLRETURN SQLDescribeColTask::Call()
{
    return m_statement.SQLDescribeColW(m_arguments.m_column, m_name, m_arguments.m_bufferLength, &m_nameLength,
                                       &m_dataType, &m_columnSize, &m_decimalDigits, &m_nullable);
}

SQLRETURN SQLDescribeColTask::CollectResult(uint64_t pollFunctionId, const void* pollArguments)
{
    // The function id is what tells the type behind the untyped pointer, so the cast below is
    // valid only after this test. Other polls get the return code and no outputs.
    if ((SQL_API_SQLDESCRIBECOL != pollFunctionId) || (nullptr == pollArguments))
    {
        return GetResult();
    }
    return CopyResultsToCaller(*static_cast<const DescribeColArguments*>(pollArguments));
}

SQLRETURN SQLDescribeColTask::CopyResultsToCaller(const DescribeColArguments& arguments)
{
    const SQLRETURN result = GetResult();
    // After a failure the caller's variables are left untouched.
    if (!CarriesOutputs(result))
    {
        return result;
    }
    auto copy = [](auto* target, auto value) {
        if (nullptr != target)
        {
            *target = value;
        }
    };
    // The length is passed on as the call gave it, even if the name is cut below, so the caller
    // can see how much room the full name needs.
    copy(arguments.m_nameLength, m_nameLength);
    copy(arguments.m_dataType, m_dataType);
    copy(arguments.m_columnSize, m_columnSize);
    copy(arguments.m_decimalDigits, m_decimalDigits);
    copy(arguments.m_nullable, m_nullable);
    if (m_text.empty())
    {
        return result;
    }
    const int64_t width = AnsiText::GetWideUnitWidth();
    const int64_t room = (nullptr == arguments.m_name) ? 0 : static_cast<int64_t>(arguments.m_bufferLength) * width;
    // The name length is in characters without the NUL, so one is added before scaling: 5
    // characters of 2 bytes make 12 bytes. A negative length counts as 0.
    const bool isCut = CopyText((std::max<int64_t>(m_nameLength, 0) + 1) * width, arguments.m_name, room);
    return AfterCut(result, isCut, arguments.m_bufferLength, m_arguments.m_bufferLength);
}

SQLColAttributeTask::SQLColAttributeTask(Statement& statement, const ColAttributeArguments& arguments)
    : WideOutputTask(statement, SQL_API_SQLCOLATTRIBUTE, "SQLColAttributeTask"), m_arguments(arguments),
      m_isCharacter(IsCharacterAttribute(arguments.m_field)), m_value(arguments.m_characterValue),
      m_stringLength(0), m_numericValue(0)
{
    if (m_isCharacter)
    {
        m_value = RedirectText(arguments.m_characterValue, arguments.m_bufferLength);
    }
}

SQLRETURN SQLColAttributeTask::Call()
{
    // For a numeric field the call writes through the first caller's own pointers, which must
    // therefore stay valid until the task has run. CopyResultsToCaller has nothing left to copy in
    // that case.
    if (!m_isCharacter)
    {
        return m_statement.SQLColAttributeW(m_arguments.m_column, m_arguments.m_field, m_value,
                                            m_arguments.m_bufferLength, m_arguments.m_stringLength,
                                            m_arguments.m_numericValue);
    }
    return m_statement.SQLColAttributeW(m_arguments.m_column, m_arguments.m_field, m_value,
                                        m_arguments.m_bufferLength, &m_stringLength, &m_numericValue);
}

SQLRETURN SQLColAttributeTask::CollectResult(uint64_t pollFunctionId, const void* pollArguments)
{
    if ((SQL_API_SQLCOLATTRIBUTE != pollFunctionId) || (nullptr == pollArguments))
    {
        return GetResult();
    }
    return CopyResultsToCaller(*static_cast<const ColAttributeArguments*>(pollArguments));
}

SQLRETURN SQLColAttributeTask::CopyResultsToCaller(const ColAttributeArguments& arguments)
{
    const SQLRETURN result = GetResult();
    if (!m_isCharacter || !CarriesOutputs(result))
    {
        return result;
    }
    if (nullptr != arguments.m_stringLength)
    {
        *arguments.m_stringLength = m_stringLength;
    }
    if (nullptr != arguments.m_numericValue)
    {
        *arguments.m_numericValue = m_numericValue;
    }
    if (m_text.empty())
    {
        return result;
    }
    const int64_t width = AnsiText::GetWideUnitWidth();
    const int64_t room = (nullptr == arguments.m_characterValue) ? 0 : arguments.m_bufferLength;
    // Here the length and the room are already in bytes, so only the NUL unit's width is added: 10
    // bytes of text with 2-byte units make 12.
    const bool isCut = CopyText(std::max<int64_t>(m_stringLength, 0) + width, arguments.m_characterValue, room);
    return AfterCut(result, isCut, arguments.m_bufferLength, m_arguments.m_bufferLength);
}

} // namespace ODBC
} // namespace Orvel
