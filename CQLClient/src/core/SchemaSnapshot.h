#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CQLClient/src/protocol/ResultData.h"

namespace Orvel::CQLClient {

struct ColumnMeta {
  std::string name;
  DataTypePtr type;
  std::string kind;     // "partition_key", "clustering", "regular", "static"
  int32_t position = -1;
  // The raw system_schema.columns row, by column name.
  std::vector<std::pair<std::string, Value>> fields;
};

struct TableMeta {
  std::string name;
  std::vector<ColumnMeta> columns;               // server order
  std::vector<const ColumnMeta*> partitionKeys;  // by position
  std::vector<const ColumnMeta*> clusteringKeys; // by position
};

struct KeyspaceMeta {
  std::string name;
  std::map<std::string, std::string> replication;
  std::map<std::string, TableMeta> tables;
};

// An immutable picture of the schema, shared by every handle that reads it.
struct SchemaSnapshot {
  std::map<std::string, KeyspaceMeta> keyspaces;
  std::shared_ptr<const ResultData> columnRows; // keeps the raw column values alive
  // One more for each snapshot a session publishes, from 1 (a reconnected
  // session goes on counting); 0 when none was read.
  uint32_t version = 0;
  // The keyspaces whose tables and columns were read: all, or those named.
  bool ofAllKeyspaces = false;
  std::set<std::string> keyspacesRead;

  // Whether the tables of the keyspace (of every keyspace for nullptr) were read.
  bool holdsTablesOf(const std::string* keyspace) const {
    return ofAllKeyspaces || (keyspace && keyspacesRead.count(*keyspace) > 0);
  }

  // Builds from the rows of system_schema.keyspaces (keyspace_name,
  // replication), system_schema.tables (keyspace_name, table_name) and
  // "SELECT * FROM system_schema.columns", the last two read for the
  // keyspaces named in covered (for every keyspace when it is nullptr).
  static std::shared_ptr<SchemaSnapshot> build(const ResultData& keyspaces, const ResultData* tables,
                                               std::shared_ptr<const ResultData> columns,
                                               const std::set<std::string>* covered = nullptr);
};

using SchemaSnapshotPtr = std::shared_ptr<const SchemaSnapshot>;

} // namespace Orvel::CQLClient
