#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "SQLEngine/AETree/SESqlError.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
class IConnection;
}
namespace SQLEngine {

// The data source's limits for one parse, read from the connection, with the
// counters the grammar keeps over the whole statement. A limit of 0 means no
// limit, except for the identifier length.
class PSParserLimits
{
public:
    PSParserLimits(DSI::IConnection* connection, bool skipLimitChecks);

    // Unless skipping, reads the keyword list and every maximum; the maximum
    // identifier length is read in every case.
    void ReadLimits(bool skipLimitChecks);
    // Splits the keyword list at commas into the upper-case reserved words.
    void LoadReservedWords();
    // "ReservedKeywordUsed" when the identifier (any case) is reserved.
    void CheckReservedWord(const Support::orvel_wstring& identifier) const;

    void ResetCounters() noexcept;
    void CountSelectItem();
    void CountSortKey();
    void CountGroupByExpression();
    void CountTable();

    // Name checks of qualified names; each applies unless skipping.
    void CheckCatalogName(const Support::orvel_wstring& name) const;
    void CheckSchemaName(const Support::orvel_wstring& name) const;
    void CheckTableName(const Support::orvel_wstring& name) const;
    void CheckColumnName(const Support::orvel_wstring& name) const;
    void CheckProcedureName(const Support::orvel_wstring& name) const;
    // Applied always, also when skipping.
    void CheckIdentifierLength(const Support::orvel_wstring& name) const;
    // The literal's token as the scanner matched it (UTF-8, quotes
    // included); decoded only to report it.
    void CheckCharLiteral(const char* utf8Token, size_t length) const;
    void CheckStatement(uint32_t utf16Length) const;

    bool IsSkippingChecks() const noexcept { return m_skipLimitChecks; }
    uint16_t GetMaxIdentifierLength() const noexcept { return m_maxIdentifierLength; }
    bool HasReservedWords() const noexcept { return !m_reservedWords.empty(); }

    // Test access to set limits without a connection.
    void SetMaxIdentifierLength(uint16_t limit) noexcept { m_maxIdentifierLength = limit; }

private:
    DSI::IConnection* m_connection;
    Support::orvel_wstring m_keywordList;
    uint32_t m_maxCharLiteralLength = 0;
    uint32_t m_maxStatementLength = 0;
    uint16_t m_maxCatalogNameLength = 0;
    uint16_t m_maxColumnNameLength = 0;
    uint16_t m_maxColumnsInGroupBy = 0;
    uint16_t m_maxColumnsInOrderBy = 0;
    uint16_t m_maxColumnsInSelect = 0;
    uint16_t m_maxIdentifierLength = 255;
    uint16_t m_maxProcedureNameLength = 0;
    uint16_t m_maxSchemaNameLength = 0;
    uint16_t m_maxTableNameLength = 0;
    uint16_t m_maxTablesInSelect = 0;
    std::set<Support::orvel_wstring> m_reservedWords;
    uint16_t m_selectItemCount = 0;
    uint16_t m_sortKeyCount = 0;
    uint16_t m_groupByCount = 0;
    uint16_t m_tableCount = 0;
    bool m_skipLimitChecks;
};

// The checks; each throws SESqlErrorException from its engine error code.
// A name fails when longer than the limit (UTF-16 code units).
void CheckNameLength(const Support::orvel_wstring& name, uint16_t limit, SESqlError code);
void CheckCharLiteralLength(const Support::orvel_wstring& literalToken, uint32_t limit);
void CheckCount(uint16_t count, uint16_t limit, SESqlError code);
void CheckStatementLength(uint32_t length, uint32_t limit);

// The UTF-16 code units of valid UTF-8 text.
uint64_t CountUtf16Units(const char* utf8Text, size_t length) noexcept;

} // namespace SQLEngine
} // namespace Orvel
