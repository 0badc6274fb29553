/*
 * Takes the data source's maximum lengths and counts from the connection and raises an engine
 * error when a parsed statement goes beyond one. ReadLimits has to run first, since it fills the
 * keyword list that LoadReservedWords splits and the maxima that the checks compare with. The
 * counters add up from call to call until ResetCounters sets them back. Most class methods first
 * decide from the skip flag and a limit of 0 whether a check applies; the free Check functions
 * then compare and raise without asking either.
 */
#include "SQLEngine/Parser/PSParserLimits.h"

#include <string>

#include "DSI/IConnection.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

// Connection properties (their ODBC information types).
constexpr int32_t PROP_KEYWORDS = 62;
constexpr int32_t PROP_MAX_CATALOG_NAME_LEN = 66;
constexpr int32_t PROP_MAX_CHAR_LITERAL_LEN = 67;
constexpr int32_t PROP_MAX_COLUMN_NAME_LEN = 68;
constexpr int32_t PROP_MAX_COLUMNS_IN_GROUP_BY = 69;
constexpr int32_t PROP_MAX_COLUMNS_IN_ORDER_BY = 71;
constexpr int32_t PROP_MAX_COLUMNS_IN_SELECT = 72;
constexpr int32_t PROP_MAX_IDENTIFIER_LEN = 76;
constexpr int32_t PROP_MAX_PROCEDURE_NAME_LEN = 78;
constexpr int32_t PROP_MAX_SCHEMA_NAME_LEN = 81;
constexpr int32_t PROP_MAX_STATEMENT_LEN = 82;
constexpr int32_t PROP_MAX_TABLE_NAME_LEN = 83;
constexpr int32_t PROP_MAX_TABLES_IN_SELECT = 84;

orvel_wstring Number(uint64_t value)
{
    return orvel_wstring::FromAscii(std::to_string(value).c_str());
}

// Never returns, so code after a check runs only when the check passed. The parameters keep the
// order given: the offending text first, where there is one, then the limit.
[[noreturn]] void Raise(SESqlError code, const std::vector<orvel_wstring>& parameters)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(code), parameters);
}

// A property that comes back as a null pointer reads as 0, which the guarded checks take as no
// limit. The AutoPtr deletes the attribute data on return, so the number is taken out first.
uint16_t ReadUInt16(DSI::IConnection* connection, int32_t id)
{
    const Support::AutoPtr<Support::AttributeData> value = connection->GetProperty(id);
    return value.IsNull() ? 0 : value->GetUInt16Value();
}

uint32_t ReadUInt32(DSI::IConnection* connection, int32_t id)
{
    const Support::AutoPtr<Support::AttributeData> value = connection->GetProperty(id);
    return value.IsNull() ? 0 : value->GetUInt32Value();
}

} // namespace

// The limit itself is still allowed: with a limit of 30, a name of 30 units passes and one of 31
// raises. A limit of 0 has no special meaning here and would refuse any non-empty name, so callers
// that read 0 as no limit must test for it beforehand, as CheckName does.
void CheckNameLength(const orvel_wstring& name, uint16_t limit, SESqlError code)
{
    if (static_cast<uint32_t>(name.GetLength()) > limit)
    {
        Raise(code, {name, Number(limit)});
    }
}

void CheckCharLiteralLength(const orvel_wstring& literalToken, uint32_t limit)
{
    if (static_cast<uint32_t>(literalToken.GetLength()) > limit)
    {
        Raise(MaxCharLiteralLenExceeded, {literalToken, Number(limit)});
    }
}

// The count already includes the item being added, so equality passes.
void CheckCount(uint16_t count, uint16_t limit, SESqlError code)
{
    if (count > limit)
    {
        Raise(code, {Number(limit)});
    }
}

void CheckStatementLength(uint32_t length, uint32_t limit)
{
    if (length > limit)
    {
        Raise(MaxStatementLenExceeded, {Number(limit)});
    }
}

uint64_t CountUtf16Units(const char* utf8Text, size_t length) noexcept
{
    // One unit per character, two for one beyond U+FFFF (a four-byte form).
    uint64_t units = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(utf8Text[i]);
        // A continuation byte (10xxxxxx) adds nothing, because the lead byte has already counted
        // for the whole character. A one-byte, a two-byte and a four-byte character in a row are 7
        // bytes and give 1 + 1 + 2 = 4 units.
        units += (0x80 != (byte & 0xC0)) ? ((0xF0 == (byte & 0xF8)) ? 2 : 1) : 0;
    }
    return units;
}

// Reads nothing from the connection. Until ReadLimits runs, the maxima are 0 and so switched off,
// apart from the identifier length, which starts at 255.
PSParserLimits::PSParserLimits(DSI::IConnection* connection, bool skipLimitChecks)
    : m_connection(connection), m_keywordList(u""), m_skipLimitChecks(skipLimitChecks)
{}

void PSParserLimits::ReadLimits(bool skipLimitChecks)
{
    // Stored ahead of the null test, so the flag takes effect without a connection too; the limits
    // then keep the values they had.
    m_skipLimitChecks = skipLimitChecks;
    if (nullptr == m_connection)
    {
        return;
    }
    if (!skipLimitChecks)
    {
        const Support::AutoPtr<Support::AttributeData> keywords = m_connection->GetProperty(PROP_KEYWORDS);
        // Both the attribute and the string inside it may be null; either way the keyword list
        // stays as it was.
        if (!keywords.IsNull() && (nullptr != keywords->GetWStringValue()))
        {
            m_keywordList = *keywords->GetWStringValue();
        }
        m_maxCharLiteralLength = ReadUInt32(m_connection, PROP_MAX_CHAR_LITERAL_LEN);
        m_maxStatementLength = ReadUInt32(m_connection, PROP_MAX_STATEMENT_LEN);
        m_maxCatalogNameLength = ReadUInt16(m_connection, PROP_MAX_CATALOG_NAME_LEN);
        m_maxColumnNameLength = ReadUInt16(m_connection, PROP_MAX_COLUMN_NAME_LEN);
        m_maxColumnsInGroupBy = ReadUInt16(m_connection, PROP_MAX_COLUMNS_IN_GROUP_BY);
        m_maxColumnsInOrderBy = ReadUInt16(m_connection, PROP_MAX_COLUMNS_IN_ORDER_BY);
        m_maxColumnsInSelect = ReadUInt16(m_connection, PROP_MAX_COLUMNS_IN_SELECT);
        m_maxProcedureNameLength = ReadUInt16(m_connection, PROP_MAX_PROCEDURE_NAME_LEN);
        m_maxSchemaNameLength = ReadUInt16(m_connection, PROP_MAX_SCHEMA_NAME_LEN);
        m_maxTableNameLength = ReadUInt16(m_connection, PROP_MAX_TABLE_NAME_LEN);
        m_maxTablesInSelect = ReadUInt16(m_connection, PROP_MAX_TABLES_IN_SELECT);
    }
    // Outside the branch because CheckIdentifierLength ignores the skip flag and needs its limit
    // in both modes.
    m_maxIdentifierLength = ReadUInt16(m_connection, PROP_MAX_IDENTIFIER_LEN);
}

void PSParserLimits::LoadReservedWords()
{
    // Cleared before the early return, so an empty keyword list leaves no words of an earlier load
    // behind.
    m_reservedWords.clear();
    if (m_keywordList.IsNull() || (0 == m_keywordList.GetLength()))
    {
        return;
    }
    const orvel_wstring comma(u",");
    int32_t position = 0;
    while (position >= 0)
    {
        // GetNextToken moves the position on; a negative position or a null word ends the loop.
        // The list "add,All" puts ADD and ALL into the set.
        orvel_wstring word = m_keywordList.GetNextToken(position, comma);
        if (word.IsNull())
        {
            break;
        }
        // CheckReservedWord looks up the upper-case form, so a word stored in another case would
        // never match.
        word.ToUpper();
        m_reservedWords.insert(word);
    }
}

void PSParserLimits::CheckReservedWord(const orvel_wstring& identifier) const
{
    // Spares the copy and case change for each identifier when nothing is reserved. The skip flag
    // is not consulted here: only the contents of the set decide.
    if (m_reservedWords.empty())
    {
        return;
    }
    // The case change works on a copy, so that the error shows the identifier as it was passed in.
    orvel_wstring upper(identifier);
    upper.ToUpper();
    if (m_reservedWords.count(upper) > 0)
    {
        Raise(ReservedKeywordUsed, {identifier});
    }
}

// Only the counts go back to 0; limits, reserved words and the skip flag stay.
void PSParserLimits::ResetCounters() noexcept
{
    m_selectItemCount = 0;
    m_sortKeyCount = 0;
    m_groupByCount = 0;
    m_tableCount = 0;
}

namespace {

// The counters stop at their maximum: a count past 65535 stays over any
// limit instead of wrapping to a small number.
void Count(uint16_t& counter, uint16_t limit, SESqlError code, bool skipLimitChecks)
{
    if (counter < UINT16_MAX)
    {
        ++counter;
    }
    // Counting goes on even when the check is skipped or there is no limit. With a limit of 3, the
    // first three calls pass and the fourth raises with the counter at 4.
    if (!skipLimitChecks && (0 != limit))
    {
        CheckCount(counter, limit, code);
    }
}

void CheckName(const orvel_wstring& name, uint16_t limit, SESqlError code, bool skipLimitChecks)
{
    if (!skipLimitChecks && (0 != limit))
    {
        CheckNameLength(name, limit, code);
    }
}

} // namespace

void PSParserLimits::CountSelectItem()
{
    Count(m_selectItemCount, m_maxColumnsInSelect, MaxColumnsInSelectExceeded, m_skipLimitChecks);
}

void PSParserLimits::CountSortKey()
{
    Count(m_sortKeyCount, m_maxColumnsInOrderBy, MaxColumnsInOrderByExceeded, m_skipLimitChecks);
}

void PSParserLimits::CountGroupByExpression()
{
    Count(m_groupByCount, m_maxColumnsInGroupBy, MaxColumnsInGroupByExceeded, m_skipLimitChecks);
}

void PSParserLimits::CountTable()
{
    Count(m_tableCount, m_maxTablesInSelect, MaxTablesInSelectExceeded, m_skipLimitChecks);
}

void PSParserLimits::CheckCatalogName(const orvel_wstring& name) const
{
    CheckName(name, m_maxCatalogNameLength, MaxCatalogNameLenExceeded, m_skipLimitChecks);
}

void PSParserLimits::CheckSchemaName(const orvel_wstring& name) const
{
    CheckName(name, m_maxSchemaNameLength, MaxSchemaNameLenExceeded, m_skipLimitChecks);
}

void PSParserLimits::CheckTableName(const orvel_wstring& name) const
{
    CheckName(name, m_maxTableNameLength, MaxTableNameLenExceeded, m_skipLimitChecks);
}

void PSParserLimits::CheckColumnName(const orvel_wstring& name) const
{
    CheckName(name, m_maxColumnNameLength, MaxColumnNameLenExceeded, m_skipLimitChecks);
}

void PSParserLimits::CheckProcedureName(const orvel_wstring& name) const
{
    CheckName(name, m_maxProcedureNameLength, MaxProcedureNameLenExceeded, m_skipLimitChecks);
}

void PSParserLimits::CheckIdentifierLength(const orvel_wstring& name) const
{
    CheckNameLength(name, m_maxIdentifierLength, MaxIdentifierLenExceeded);
}

void PSParserLimits::CheckCharLiteral(const char* utf8Token, size_t length) const
{
    // The units are counted on the raw bytes first, so a literal within the limit costs no
    // decoding or allocation. Only one that is too long is converted, and CheckCharLiteralLength
    // then compares again and raises with the decoded text.
    if (!m_skipLimitChecks && (0 != m_maxCharLiteralLength) &&
        (CountUtf16Units(utf8Token, length) > m_maxCharLiteralLength))
    {
        CheckCharLiteralLength(orvel_wstring::FromUtf8(std::string(utf8Token, length)),
                               m_maxCharLiteralLength);
    }
}

void PSParserLimits::CheckStatement(uint32_t utf16Length) const
{
    if (!m_skipLimitChecks && (0 != m_maxStatementLength))
    {
        CheckStatementLength(utf16Length, m_maxStatementLength);
    }
}

} // namespace SQLEngine
} // namespace Orvel
