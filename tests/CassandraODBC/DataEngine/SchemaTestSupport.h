#pragma once

#include <string>

#include "CassandraODBC/DataEngine/CassandraTableRecord.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// The column names of a table in order: key columns marked "*", hidden
// ones "(hidden)".
inline std::string ColumnNames(const CassandraTableRecord& table)
{
    std::string names;
    for (const CassandraColumnRecord& column : table.GetColumns())
    {
        names += (names.empty() ? "" : ",") + column.m_name + (column.IsKey() ? "*" : "") +
                 (column.m_isHidden ? "(hidden)" : "");
    }
    return names;
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
