#pragma once

#include <cstdint>
#include <string>

namespace Orvel {
namespace CassandraODBC {

// Column kinds of a column record.
constexpr int32_t COLUMN_KIND_ORDINARY = 0;
// The element, map-key or map-value column of a virtual table.
constexpr int32_t COLUMN_KIND_ELEMENT = 2;
// The index column of a list's virtual table.
constexpr int32_t COLUMN_KIND_LIST_INDEX = 3;

// One column of a table or of a virtual table, as the driver knows it.
// Copied by value.
class CassandraColumnRecord
{
public:
    CassandraColumnRecord() = default;
    // The name in both name fields, zeros elsewhere.
    explicit CassandraColumnRecord(const std::string& name) : m_name(name), m_cqlName(name) {}

    // List and set: the element's value type. Map: the key's value type in the
    // low 16 bits, the value's in the high 16 bits.
    int32_t GetFirstElementType() const noexcept { return m_elementTypes & 0xFFFF; }
    int32_t GetSecondElementType() const noexcept { return (m_elementTypes >> 16) & 0xFFFF; }
    bool IsKey() const noexcept { return 0 != m_keyFlag; }

    // The name the SQL side sees; the key of the column within its table (UTF-8).
    std::string m_name;
    // The Cassandra column that holds the data; differs from the name only for
    // the element columns of virtual tables (UTF-8).
    std::string m_cqlName;
    // ODBC SQL type code.
    int32_t m_sqlType = 0;
    // The client library's value-type code (of the element for the element
    // columns of a virtual table).
    int32_t m_valueType = 0;
    int32_t m_elementTypes = 0;
    int32_t m_kind = COLUMN_KIND_ORDINARY;
    // 1 for partition-key and clustering columns.
    int32_t m_keyFlag = 0;
    // Not shown as a column of its table.
    bool m_isHidden = false;
};

} // namespace CassandraODBC
} // namespace Orvel
