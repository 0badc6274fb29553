#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "CassandraODBC/DriverConstants.h"
#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

// Reads Cassandra's schema into table records: one column entry per column
// from the server's schema tables (or the client library's schema snapshot
// from 3.0 on), then the merge that orders and types the columns.
class CassandraSchemaReader
{
public:
    // One column as the schema tables give it.
    struct ColumnEntry
    {
        std::string m_name;
        int32_t m_position = 0;
        std::string m_typeText;
    };

    // The three column lists of one table key.
    struct TableColumns
    {
        std::vector<ColumnEntry> m_partitionKeys;
        std::vector<ColumnEntry> m_clusteringKeys;
        std::vector<ColumnEntry> m_others;
    };

    CassandraSchemaReader(const ConnectionSettings& settings, const ServerVersion& serverVersion);

    // The schema-metadata reader: every keyspace and table of the snapshot;
    // custom-typed columns are skipped, so a table of only such columns is
    // not inserted. With keyspaces, only the tables of those keyspaces.
    void ReadSnapshot(const CassSchemaMeta* schema, CassandraTableMap& tables,
                      const std::set<std::string>* keyspaces = nullptr);
    // The column-table readers of older servers read their rows into these.
    void AddEntry(const std::string& tableKey, int32_t list, const ColumnEntry& entry,
                  CassandraTableMap& tables);
    // Names, key flags, types and order of every Cassandra table whose lists
    // were read; unless QueryMode is 1, then the virtual tables.
    void Finish(CassandraTableMap& tables);

    static constexpr int32_t LIST_PARTITION_KEY = 0;
    static constexpr int32_t LIST_CLUSTERING = 1;
    static constexpr int32_t LIST_OTHER = 2;

    // The value type and up to two element types of a type text: a marshal
    // class name for servers below 3.0, CQL type text from 3.0 on.
    void ParseColumnType(const std::string& typeText, int32_t& valueType, int32_t& firstElementType,
                         int32_t& secondElementType) const;
    static void SplitMarshalType(const std::string& text, std::string slots[3]);
    static void SplitCqlType(const std::string& text, std::string slots[3]);
    static int32_t ClassifyTypeName(const std::string& name);

    // Sorts the entries by position, ties by name bytes, and adds them.
    void AddSchemaColumns(std::vector<ColumnEntry>& entries, bool isKey, CassandraTableRecord& table) const;
    void MergeSchemaColumns(CassandraTableMap& tables);

private:
    void ReadKeyspace(const CassKeyspaceMeta* keyspace, CassandraTableMap& tables);

    const ConnectionSettings& m_settings;
    bool m_isMarshalTypes;
    std::map<std::string, TableColumns> m_columns;
};

} // namespace CassandraODBC
} // namespace Orvel
