#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CassandraODBC/DataEngine/CassandraColumnRecord.h"

namespace Orvel {
namespace CassandraODBC {

// Collection kind of a Cassandra table; virtual tables carry the client
// library's list (32), map (33) or set (34) code.
constexpr int32_t COLLECTION_KIND_NONE = 0;
constexpr int32_t COLLECTION_KIND_LIST = 32;
constexpr int32_t COLLECTION_KIND_MAP = 33;
constexpr int32_t COLLECTION_KIND_SET = 34;

// One table or virtual table: its columns in presentation order and the
// names under which it is listed and read. Invariant: no two columns share a
// name, and the column index maps each name to the position of its record.
class CassandraTableRecord
{
public:
    // Replaces the column of the same name in place, or appends.
    void AddColumn(const CassandraColumnRecord& column);

    size_t GetColumnCount() const noexcept { return m_columns.size(); }
    // A copy of the column at the position; an empty record past the end.
    CassandraColumnRecord GetColumn(size_t position) const;
    const std::vector<CassandraColumnRecord>& GetColumns() const noexcept { return m_columns; }
    // The position of the named column, -1 when there is none.
    int64_t FindColumn(const std::string& name) const;
    // The names, types and kinds of the columns in order: equal for two
    // records only when a plan made for one reads the other alike.
    std::string GetSignature() const;

    void SetKeyspace(const std::string& keyspace) { m_keyspace = keyspace; }
    // Sets both the display name and the base table name.
    void SetTableName(const std::string& name);

    const std::string& GetKeyspace() const noexcept { return m_keyspace; }
    const std::string& GetDisplayName() const noexcept { return m_displayName; }
    const std::string& GetBaseTableName() const noexcept { return m_baseTableName; }
    int32_t GetCollectionKind() const noexcept { return m_collectionKind; }
    bool IsVirtual() const noexcept { return COLLECTION_KIND_NONE != m_collectionKind; }

    // A virtual table's own name (the base table name stays).
    void SetDisplayName(const std::string& name) { m_displayName = name; }
    void SetCollectionKind(int32_t kind) noexcept { m_collectionKind = kind; }

private:
    std::vector<CassandraColumnRecord> m_columns;
    std::map<std::string, size_t> m_columnIndex;
    // All UTF-8, exactly as the server reports them.
    std::string m_displayName;
    std::string m_keyspace;
    std::string m_baseTableName;
    int32_t m_collectionKind = COLLECTION_KIND_NONE;
};

// The schema cache of a data engine: keyspace + "." + display name to the
// table record, ordered by bytes.
typedef std::map<std::string, CassandraTableRecord> CassandraTableMap;

// The map key of a table.
inline std::string MakeTableKey(const std::string& keyspace, const std::string& displayName)
{
    return keyspace + "." + displayName;
}

} // namespace CassandraODBC
} // namespace Orvel
