#pragma once

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// A column reference as written: catalog, schema, table and column name, each
// possibly NULL or empty (an empty qualifier matches any).
struct AEQColumnName
{
    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;
    Support::orvel_wstring m_columnName;
};

} // namespace SQLEngine
} // namespace Orvel
