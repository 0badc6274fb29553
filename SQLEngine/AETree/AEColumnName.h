#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// A column reference as written: catalog, schema, table and column name, each
// possibly NULL or empty (an empty qualifier matches any).
struct AEColumnName
{
    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;
    Support::orvel_wstring m_columnName;
    // The column part was written in quotes.
    bool m_isColumnQuoted = false;
};

// Names compare exactly with case sensitivity, else by ICU case folding; a
// NULL name never equals a non-NULL one.
inline bool AENamesEqual(const Support::orvel_wstring& left, const Support::orvel_wstring& right,
                         bool caseSensitive)
{
    if (left.IsNull() || right.IsNull())
    {
        return left.IsNull() && right.IsNull();
    }
    return left.IsEqual(right, caseSensitive);
}

// The column a reference names among a table's columns. A quoted reference,
// or any with case sensitivity, names the column of exactly its name; an
// unquoted one names the column of its lower-case form, else the only column
// equal to it ignoring case (columns that differ only in case are distinct).
class AEColumnNameMatcher
{
public:
    AEColumnNameMatcher(const AEColumnName& reference, bool caseSensitive);

    // 2 for the name the reference names before any other, 1 for a name equal
    // to it ignoring case, 0 for any other name.
    int32_t Grade(const Support::orvel_wstring& columnName) const;
    // Offers the table's columns in order.
    void Offer(const Support::orvel_wstring& columnName, uint16_t columnNumber);
    // After the offers: true with the column named, the first one of grade 2,
    // else the only one of grade 1; two of grade 1 and none of grade 2 raise
    // "NonUniqueColRef" (parameter: the qualified reference).
    bool GetFound(uint16_t& columnNumber) const;

private:
    const AEColumnName& m_reference;
    Support::orvel_wstring m_preferredName;
    bool m_isExact;
    bool m_isPreferredFound = false;
    uint16_t m_foundNumber = 0;
    uint16_t m_equalCount = 0;
};

} // namespace SQLEngine
} // namespace Orvel
