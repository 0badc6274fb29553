#pragma once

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

} // namespace SQLEngine
} // namespace Orvel
