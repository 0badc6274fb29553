/*
 * Keeps a table's columns in a vector for their order and in a name map for lookup; AddColumn
 * updates both together, so a position found by name stays valid. The signature is built from the
 * column records alone, without the table's own names.
 */
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"

namespace Orvel {
namespace CassandraODBC {

void CassandraTableRecord::AddColumn(const CassandraColumnRecord& column)
{
    const auto found = m_columnIndex.find(column.m_name);
    if (m_columnIndex.end() != found)
    {
        // Overwriting in place keeps the position, so the index needs no change.
        m_columns[found->second] = column;
        return;
    }
    m_columns.push_back(column);
    m_columnIndex[column.m_name] = m_columns.size() - 1;
}

CassandraColumnRecord CassandraTableRecord::GetColumn(size_t position) const
{
    return (position < m_columns.size()) ? m_columns[position] : CassandraColumnRecord();
}

int64_t CassandraTableRecord::FindColumn(const std::string& name) const
{
    const auto found = m_columnIndex.find(name);
    return (m_columnIndex.end() == found) ? -1 : static_cast<int64_t>(found->second);
}

void CassandraTableRecord::SetTableName(const std::string& name)
{
    m_displayName = name;
    m_baseTableName = name;
}

std::string CassandraTableRecord::GetSignature() const
{
    std::string signature;
    for (const CassandraColumnRecord& column : m_columns)
    {
        // Each name ends in a zero byte, so the pair ab, c gives another signature than a, bc.
        signature += column.m_name + '\0' + column.m_cqlName + '\0';
        for (const int32_t field : {column.m_sqlType, column.m_valueType, column.m_elementTypes, column.m_kind,
                                    column.m_keyFlag, static_cast<int32_t>(column.m_isHidden)})
        {
            signature += std::to_string(field) + ',';
        }
    }
    return signature;
}

} // namespace CassandraODBC
} // namespace Orvel
