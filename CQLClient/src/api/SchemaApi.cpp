/*
 * Lets C callers browse a schema snapshot from keyspaces to tables to columns, by name or through
 * iterators that are stepped first and read afterwards. The metadata handles are plain addresses
 * inside the snapshot; callers do not free them, and they last only as long as something holds
 * that snapshot. The schema handle and the keyspace iterator each hold it, while table and column
 * iterators do not. The last functions convert UUID text and build CassInet values without
 * touching the schema.
 */
#include <cstring>

#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/core/UuidText.h"

using namespace Orvel::CQLClient;

namespace {

class KeyspaceIterator : public Iterator {
public:
  // The map position is taken from m_snapshot and not from the parameter, which has already been
  // moved from; this relies on m_snapshot being declared before m_next.
  explicit KeyspaceIterator(SchemaSnapshotPtr snapshot)
      : Iterator(Kind::Keyspaces), m_snapshot(std::move(snapshot)), m_next(m_snapshot->keyspaces.begin()) {}
  bool next() override {
    if (m_next == m_snapshot->keyspaces.end()) return false;
    // The item is remembered before the position moves on, so current() is null before the first
    // step and stays on the last keyspace after the end.
    m_current = &m_next->second;
    ++m_next;
    return true;
  }
  const KeyspaceMeta* current() const { return m_current; }

private:
  SchemaSnapshotPtr m_snapshot;
  std::map<std::string, KeyspaceMeta>::const_iterator m_next;
  const KeyspaceMeta* m_current = nullptr;
};

class TableIterator : public Iterator {
public:
  // Holds a plain pointer into the snapshot, so whatever keeps the snapshot alive must outlive
  // this iterator.
  explicit TableIterator(const KeyspaceMeta* keyspace)
      : Iterator(Kind::Tables), m_keyspace(keyspace), m_next(keyspace->tables.begin()) {}
  bool next() override {
    if (m_next == m_keyspace->tables.end()) return false;
    m_current = &m_next->second;
    ++m_next;
    return true;
  }
  const TableMeta* current() const { return m_current; }

private:
  const KeyspaceMeta* m_keyspace;
  std::map<std::string, TableMeta>::const_iterator m_next;
  const TableMeta* m_current = nullptr;
};

class ColumnIterator : public Iterator {
public:
  explicit ColumnIterator(const TableMeta* table) : Iterator(Kind::Columns), m_table(table) {}
  bool next() override {
    if (m_next >= m_table->columns.size()) return false;
    // Columns come in the order of the table's columns vector, unlike keyspaces and tables, which
    // std::map yields sorted by key.
    m_current = &m_table->columns[m_next++];
    return true;
  }
  const ColumnMeta* current() const { return m_current; }

private:
  const TableMeta* m_table;
  size_t m_next = 0;
  const ColumnMeta* m_current = nullptr;
};

// Checks the kind before the cast, so a result iterator passed to a schema getter gives null and
// is not misread.
template <typename T> const T* as(const CassIterator* iterator, Iterator::Kind kind) {
  if (!iterator) return nullptr;
  const Iterator* base = fromHandle<Iterator>(iterator);
  return base->kind == kind ? static_cast<const T*>(base) : nullptr;
}

} // namespace

extern "C" {

// Frees the handle and its hold on the snapshot, so metadata pointers obtained through it must not
// be used afterwards unless a keyspace iterator still holds the snapshot.
void cass_schema_meta_free(const CassSchemaMeta* schema_meta) { delete fromHandle<SchemaHandle>(schema_meta); }

cass_uint32_t cass_schema_meta_snapshot_version(const CassSchemaMeta* schema_meta) {
  return schema_meta ? fromHandle<SchemaHandle>(schema_meta)->snapshot->version : 0;
}

const CassKeyspaceMeta* cass_schema_meta_keyspace_by_name(const CassSchemaMeta* schema_meta, const char* keyspace) {
  if (!schema_meta || !keyspace) return nullptr;
  const auto& keyspaces = fromHandle<SchemaHandle>(schema_meta)->snapshot->keyspaces;
  // The lookup is an exact, case-sensitive match on the map key, and the returned handle is the
  // address of the entry in the map.
  auto found = keyspaces.find(keyspace);
  return found == keyspaces.end() ? nullptr : toHandle<CassKeyspaceMeta>(&found->second);
}

const CassTableMeta* cass_keyspace_meta_table_by_name(const CassKeyspaceMeta* keyspace_meta, const char* table) {
  if (!keyspace_meta || !table) return nullptr;
  const auto& tables = fromHandle<KeyspaceMeta>(keyspace_meta)->tables;
  auto found = tables.find(table);
  return found == tables.end() ? nullptr : toHandle<CassTableMeta>(&found->second);
}

size_t cass_table_meta_partition_key_count(const CassTableMeta* table_meta) {
  return table_meta ? fromHandle<TableMeta>(table_meta)->partitionKeys.size() : 0;
}

const CassColumnMeta* cass_table_meta_partition_key(const CassTableMeta* table_meta, size_t index) {
  if (!table_meta) return nullptr;
  const auto& keys = fromHandle<TableMeta>(table_meta)->partitionKeys;
  // The vector holds pointers to columns, so the stored pointer itself becomes the handle; an
  // index at or past the count gives null.
  return index < keys.size() ? toHandle<CassColumnMeta>(keys[index]) : nullptr;
}

size_t cass_table_meta_clustering_key_count(const CassTableMeta* table_meta) {
  return table_meta ? fromHandle<TableMeta>(table_meta)->clusteringKeys.size() : 0;
}

const CassColumnMeta* cass_table_meta_clustering_key(const CassTableMeta* table_meta, size_t index) {
  if (!table_meta) return nullptr;
  const auto& keys = fromHandle<TableMeta>(table_meta)->clusteringKeys;
  return index < keys.size() ? toHandle<CassColumnMeta>(keys[index]) : nullptr;
}

// Either output may be null if it is not wanted, and a null column yields empty text of length 0.
void cass_column_meta_name(const CassColumnMeta* column_meta, const char** name, size_t* name_length) {
  static const char empty[] = "";
  const std::string* text = column_meta ? &fromHandle<ColumnMeta>(column_meta)->name : nullptr;
  if (name) *name = text ? text->c_str() : empty;
  if (name_length) *name_length = text ? text->size() : 0;
}

const CassDataType* cass_column_meta_data_type(const CassColumnMeta* column_meta) {
  if (!column_meta) return nullptr;
  return toHandle<CassDataType>(fromHandle<ColumnMeta>(column_meta)->type.get());
}

const CassValue* cass_column_meta_field_by_name(const CassColumnMeta* column_meta, const char* name) {
  if (!column_meta || !name) return nullptr;
  // Stops at the first field whose name matches; an absent field gives null, which
  // cass_value_is_null also reports as null.
  for (const auto& [field, value] : fromHandle<ColumnMeta>(column_meta)->fields)
    if (field == name) return toHandle<CassValue>(&value);
  return nullptr;
}

CassValueType cass_data_type_type(const CassDataType* data_type) {
  return data_type ? fromHandle<DataType>(data_type)->type : CASS_VALUE_TYPE_UNKNOWN;
}

CassIterator* cass_iterator_keyspaces_from_schema_meta(const CassSchemaMeta* schema_meta) {
  if (!schema_meta) return nullptr;
  Iterator* iterator = new KeyspaceIterator(fromHandle<SchemaHandle>(schema_meta)->snapshot);
  return toHandle<CassIterator>(iterator);
}

CassIterator* cass_iterator_tables_from_keyspace_meta(const CassKeyspaceMeta* keyspace_meta) {
  if (!keyspace_meta) return nullptr;
  Iterator* iterator = new TableIterator(fromHandle<KeyspaceMeta>(keyspace_meta));
  return toHandle<CassIterator>(iterator);
}

CassIterator* cass_iterator_columns_from_table_meta(const CassTableMeta* table_meta) {
  if (!table_meta) return nullptr;
  Iterator* iterator = new ColumnIterator(fromHandle<TableMeta>(table_meta));
  return toHandle<CassIterator>(iterator);
}

const CassKeyspaceMeta* cass_iterator_get_keyspace_meta(const CassIterator* iterator) {
  const auto* keyspaces = as<KeyspaceIterator>(iterator, Iterator::Kind::Keyspaces);
  return keyspaces ? toHandle<CassKeyspaceMeta>(keyspaces->current()) : nullptr;
}

const CassTableMeta* cass_iterator_get_table_meta(const CassIterator* iterator) {
  const auto* tables = as<TableIterator>(iterator, Iterator::Kind::Tables);
  return tables ? toHandle<CassTableMeta>(tables->current()) : nullptr;
}

const CassColumnMeta* cass_iterator_get_column_meta(const CassIterator* iterator) {
  const auto* columns = as<ColumnIterator>(iterator, Iterator::Kind::Columns);
  return columns ? toHandle<CassColumnMeta>(columns->current()) : nullptr;
}

void cass_uuid_string(CassUuid uuid, char* output) {
  if (!output) return;
  std::string text = UuidText::format(uuid);
  // The extra byte copies the terminator, so output needs room for 37 bytes when the text is the
  // usual 36 characters.
  std::memcpy(output, text.c_str(), text.size() + 1);
}

CassError cass_uuid_from_string(const char* text, CassUuid* output) {
  if (!text || !output) return CASS_ERROR_LIB_BAD_PARAMS;
  return UuidText::parse(text, *output) ? CASS_OK : CASS_ERROR_LIB_BAD_PARAMS;
}

CassInet cass_inet_init_v4(const cass_uint8_t* address) {
  // Starts zeroed, so the bytes beyond those copied are zero, and a null address gives the
  // all-zero IPv4 address with its length still set.
  CassInet inet{};
  if (address) std::memcpy(inet.address, address, CASS_INET_V4_LENGTH);
  inet.address_length = CASS_INET_V4_LENGTH;
  return inet;
}

CassInet cass_inet_init_v6(const cass_uint8_t* address) {
  CassInet inet{};
  if (address) std::memcpy(inet.address, address, CASS_INET_V6_LENGTH);
  inet.address_length = CASS_INET_V6_LENGTH;
  return inet;
}

} // extern "C"
