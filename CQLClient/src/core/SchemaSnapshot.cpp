/*
 * Builds one linked picture of keyspaces, tables and columns from the flat rows of separate schema
 * results. Tables are attached to keyspaces already stored, and columns to tables already stored,
 * so the order of the passes matters and a row whose parent is not found is skipped. Key columns
 * are linked and sorted last, once the column lists are complete.
 */
#include "CQLClient/src/core/SchemaSnapshot.h"

#include <algorithm>

#include "CQLClient/src/protocol/ValueCodec.h"

namespace Orvel::CQLClient {

namespace {

// Gives -1 when the result has no metadata or no such column; text turns that into an empty
// string, so a missing column does not stop the build.
int columnIndex(const ResultData& rows, const char* name) {
  if (!rows.metadata) return -1;
  const auto& columns = rows.metadata->columns;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return static_cast<int>(i);
  return -1;
}

// Cells lie row after row in one array: with 6 columns, column 3 of row 2 is cell 2 * 6 + 3 = 15.
std::string text(const ResultData& rows, size_t row, int column) {
  if (column < 0) return {};
  const Value& value = rows.cells[row * rows.columnCount + static_cast<size_t>(column)];
  return std::string(value.bytes());
}

} // namespace

// A null covered marks the snapshot as holding all keyspaces; otherwise the set is copied into it.
// tables and columns may be null too. Without columns, tables are kept with empty column and key
// lists, because those without columns are removed only when column rows were given.
std::shared_ptr<SchemaSnapshot> SchemaSnapshot::build(const ResultData& keyspaces, const ResultData* tables,
                                                     std::shared_ptr<const ResultData> columns,
                                                     const std::set<std::string>* covered) {
  auto snapshot = std::make_shared<SchemaSnapshot>();
  snapshot->ofAllKeyspaces = covered == nullptr;
  if (covered) snapshot->keyspacesRead = *covered;
  int ksName = columnIndex(keyspaces, "keyspace_name");
  int ksReplication = columnIndex(keyspaces, "replication");
  for (size_t row = 0; row < keyspaces.rowCount; ++row) {
    KeyspaceMeta keyspace;
    keyspace.name = text(keyspaces, row, ksName);
    if (ksReplication >= 0) {
      std::vector<Value> entries;
      const Value& map = keyspaces.cells[row * keyspaces.columnCount + static_cast<size_t>(ksReplication)];
      if (ValueCodec::splitCollection(map, entries)) {
        // Entries alternate between key and value: entry 0 names the value in entry 1. A last key
        // without a value is left out.
        for (size_t i = 0; i + 1 < entries.size(); i += 2)
          keyspace.replication[std::string(entries[i].bytes())] = std::string(entries[i + 1].bytes());
      }
    }
    // Copied first, because keyspace is moved from in the same call that needs its name as the map
    // key.
    std::string name = keyspace.name;
    snapshot->keyspaces.emplace(name, std::move(keyspace));
  }
  const ResultData noTables;
  const ResultData& tableRows = tables ? *tables : noTables;
  int tKs = columnIndex(tableRows, "keyspace_name");
  int tName = columnIndex(tableRows, "table_name");
  for (size_t row = 0; row < tableRows.rowCount; ++row) {
    auto keyspace = snapshot->keyspaces.find(text(tableRows, row, tKs));
    if (keyspace == snapshot->keyspaces.end()) continue;
    TableMeta table;
    table.name = text(tableRows, row, tName);
    std::string name = table.name;
    keyspace->second.tables.emplace(name, std::move(table));
  }
  if (columns) {
    const ResultData& rows = *columns;
    int cKs = columnIndex(rows, "keyspace_name");
    int cTable = columnIndex(rows, "table_name");
    int cName = columnIndex(rows, "column_name");
    int cKind = columnIndex(rows, "kind");
    int cPosition = columnIndex(rows, "position");
    int cType = columnIndex(rows, "type");
    for (size_t row = 0; row < rows.rowCount; ++row) {
      auto keyspace = snapshot->keyspaces.find(text(rows, row, cKs));
      if (keyspace == snapshot->keyspaces.end()) continue;
      auto table = keyspace->second.tables.find(text(rows, row, cTable));
      if (table == keyspace->second.tables.end()) continue;
      ColumnMeta column;
      column.name = text(rows, row, cName);
      column.kind = text(rows, row, cKind);
      if (cPosition >= 0) {
        int32_t position = -1;
        ValueCodec::getInt32(rows.cells[row * rows.columnCount + static_cast<size_t>(cPosition)], position);
        column.position = position;
      }
      column.type = DataType::fromCqlText(text(rows, row, cType));
      // Keeps every cell of the row under its column name, including those not read into a member
      // above.
      for (size_t c = 0; c < rows.columnCount; ++c)
        column.fields.emplace_back(rows.metadata->columns[c].name, rows.cells[row * rows.columnCount + c]);
      table->second.columns.push_back(std::move(column));
    }
    snapshot->columnRows = std::move(columns);
    // Tables and columns are read by separate queries: a table created
    // between them has no columns yet and waits for the next read.
    for (auto& [keyspaceName, keyspace] : snapshot->keyspaces)
      for (auto table = keyspace.tables.begin(); table != keyspace.tables.end();)
        table = table->second.columns.empty() ? keyspace.tables.erase(table) : std::next(table);
  }
  // The key lists point into table.columns, so they are filled only after the last column was
  // added and the empty tables were removed. Adding a column later could leave these pointers
  // dangling.
  for (auto& [keyspaceName, keyspace] : snapshot->keyspaces) {
    for (auto& [tableName, table] : keyspace.tables) {
      for (const ColumnMeta& column : table.columns) {
        if (column.kind == "partition_key") table.partitionKeys.push_back(&column);
        if (column.kind == "clustering") table.clusteringKeys.push_back(&column);
      }
      auto byPosition = [](const ColumnMeta* a, const ColumnMeta* b) { return a->position < b->position; };
      // Rows need not arrive in key order: positions 1, 0 become 0, 1. Columns with equal
      // positions keep their row order.
      std::stable_sort(table.partitionKeys.begin(), table.partitionKeys.end(), byPosition);
      std::stable_sort(table.clusteringKeys.begin(), table.clusteringKeys.end(), byPosition);
    }
  }
  return snapshot;
}

} // namespace Orvel::CQLClient
