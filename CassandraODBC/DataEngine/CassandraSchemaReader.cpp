/*
 * Turns the client library's schema metadata into table records with typed columns, in two phases.
 * ReadSnapshot walks keyspaces, tables and columns and files each column's name, position and type
 * text in m_columns under its table key and key role; it also creates the table in the caller's
 * map. Finish then sorts these lists, parses the type texts and adds the columns to the records,
 * after which the virtual tables for collections are built unless the query mode is 1. Several
 * snapshots may be read before one Finish, since m_columns gathers them until the merge empties
 * it.
 */
#include "CassandraODBC/DataEngine/CassandraSchemaReader.h"

#include <algorithm>
#include <cstring>

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/ClientObjectHolder.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const MARSHAL_PREFIX = "org.apache.cassandra.db.marshal.";
// Ends with the marshal prefix of the wrapped class, so the text right after a match is the inner
// type's name and the reversed order of a clustering column leaves no trace in its type.
const char* const REVERSED_PREFIX =
    "org.apache.cassandra.db.marshal.ReversedType(org.apache.cassandra.db.marshal.";

// One type under its two spellings: the marshal class name without package, and the CQL name. A
// null spelling is skipped by ClassifyTypeName, so such an entry matches in one form only: "date"
// is a DATE, while the class DateType is a TIMESTAMP.
struct TypeNameEntry
{
    const char* m_marshalName;
    const char* m_cqlName;
    int32_t m_valueType;
};

// Compared exactly and in this order; the first match wins. "text" is
// varchar, as the client library reports text columns.
const TypeNameEntry TYPE_NAMES[] = {
    {"AsciiType", "ascii", CASS_VALUE_TYPE_ASCII},
    {"LongType", "bigint", CASS_VALUE_TYPE_BIGINT},
    {"BytesType", "blob", CASS_VALUE_TYPE_BLOB},
    {"BooleanType", "boolean", CASS_VALUE_TYPE_BOOLEAN},
    {"CounterColumnType", "counter", CASS_VALUE_TYPE_COUNTER},
    {"??Type", nullptr, CASS_VALUE_TYPE_CUSTOM},
    {"DecimalType", "decimal", CASS_VALUE_TYPE_DECIMAL},
    {nullptr, "date", CASS_VALUE_TYPE_DATE},
    {"DoubleType", "double", CASS_VALUE_TYPE_DOUBLE},
    {"FloatType", "float", CASS_VALUE_TYPE_FLOAT},
    {"InetAddressType", "inet", CASS_VALUE_TYPE_INET},
    {"Int32Type", "int", CASS_VALUE_TYPE_INT},
    {nullptr, "smallint", CASS_VALUE_TYPE_SMALL_INT},
    {nullptr, "time", CASS_VALUE_TYPE_TIME},
    {"TimestampType", "timestamp", CASS_VALUE_TYPE_TIMESTAMP},
    {"TimeUUIDType", "timeuuid", CASS_VALUE_TYPE_TIMEUUID},
    {nullptr, "tinyint", CASS_VALUE_TYPE_TINY_INT},
    {"UUIDType", "uuid", CASS_VALUE_TYPE_UUID},
    {"UTF8Type", "text", CASS_VALUE_TYPE_VARCHAR},
    {"IntegerType", "varint", CASS_VALUE_TYPE_VARINT},
    {"ListType", "list", CASS_VALUE_TYPE_LIST},
    {"SetType", "set", CASS_VALUE_TYPE_SET},
    {"MapType", "map", CASS_VALUE_TYPE_MAP},
    {"DateType", nullptr, CASS_VALUE_TYPE_TIMESTAMP},
    {"FrozenType", "frozen", CASS_VALUE_TYPE_UDT},
    {"TupleType", "tuple", CASS_VALUE_TYPE_TUPLE},
};

// Reads a text field of the column's schema row. A missing field, a null or a value that is not
// text all give an empty string, so callers cannot tell these apart. The library's text is not
// zero-terminated, hence the copy by length.
std::string FieldText(const CassColumnMeta* column, const char* field)
{
    const CassValue* value = cass_column_meta_field_by_name(column, field);
    const char* text = nullptr;
    size_t length = 0;
    if ((nullptr == value) || (CASS_OK != cass_value_get_string(value, &text, &length)))
    {
        return std::string();
    }
    return std::string(text, length);
}

// As FieldText, for an int field: missing, null or of another type gives 0. Columns without a
// position therefore tie at 0 and are ordered by name in AddSchemaColumns.
int32_t FieldInt32(const CassColumnMeta* column, const char* field)
{
    const CassValue* value = cass_column_meta_field_by_name(column, field);
    cass_int32_t number = 0;
    if ((nullptr == value) || (CASS_OK != cass_value_get_int32(value, &number)))
    {
        return 0;
    }
    return number;
}

} // namespace

// The server version decides once how type texts are read: below 3.0 as marshal class names,
// otherwise as CQL type names.
CassandraSchemaReader::CassandraSchemaReader(const ConnectionSettings& settings,
                                             const ServerVersion& serverVersion)
    : m_settings(settings),
      m_isMarshalTypes(CassandraClient::IsVersionBelow(serverVersion, ServerVersion3_0()))
{}

// A null keyspace set means all keyspaces, while an empty set reads none. A listed keyspace that
// the schema lacks comes back as null and is passed over by ReadKeyspace. Reading the same
// keyspace twice before Finish would collect its columns twice, because entries are appended
// without a check.
void CassandraSchemaReader::ReadSnapshot(const CassSchemaMeta* schema, CassandraTableMap& tables,
                                         const std::set<std::string>* keyspaces)
{
    if (nullptr == schema)
    {
        return;
    }
    if (nullptr != keyspaces)
    {
        for (const std::string& name : *keyspaces)
        {
            ReadKeyspace(cass_schema_meta_keyspace_by_name(schema, name.c_str()), tables);
        }
        return;
    }
    IteratorHolder all(cass_iterator_keyspaces_from_schema_meta(schema));
    while (!all.IsNull() && cass_iterator_next(all.Get()))
    {
        ReadKeyspace(cass_iterator_get_keyspace_meta(all.Get()), tables);
    }
}

void CassandraSchemaReader::ReadKeyspace(const CassKeyspaceMeta* keyspace, CassandraTableMap& tables)
{
    if (nullptr == keyspace)
    {
        return;
    }
    IteratorHolder keyspaceTables(cass_iterator_tables_from_keyspace_meta(keyspace));
    while (!keyspaceTables.IsNull() && cass_iterator_next(keyspaceTables.Get()))
    {
        IteratorHolder columns(
            cass_iterator_columns_from_table_meta(cass_iterator_get_table_meta(keyspaceTables.Get())));
        while (!columns.IsNull() && cass_iterator_next(columns.Get()))
        {
            const CassColumnMeta* column = cass_iterator_get_column_meta(columns.Get());
            // Columns of a custom type are dropped before AddEntry, so a table made up only of
            // such columns is not entered in the map here.
            if (CASS_VALUE_TYPE_CUSTOM == cass_data_type_type(cass_column_meta_data_type(column)))
            {
                continue;
            }
            ColumnEntry entry;
            const char* name = nullptr;
            size_t nameLength = 0;
            cass_column_meta_name(column, &name, &nameLength);
            if (nullptr != name)
            {
                entry.m_name.assign(name, nameLength);
            }
            entry.m_position = FieldInt32(column, "position");
            entry.m_typeText = FieldText(column, "type");
            const std::string kind = FieldText(column, "kind");
            // Any other kind, a static or regular column as well as an empty text, goes to the
            // list of non-key columns.
            const int32_t list = ("partition_key" == kind) ? LIST_PARTITION_KEY
                                 : ("clustering" == kind)  ? LIST_CLUSTERING
                                                           : LIST_OTHER;
            AddEntry(MakeTableKey(FieldText(column, "keyspace_name"), FieldText(column, "table_name")),
                     list, entry, tables);
        }
    }
}

void CassandraSchemaReader::AddEntry(const std::string& tableKey, int32_t list, const ColumnEntry& entry,
                                     CassandraTableMap& tables)
{
    TableColumns& columns = m_columns[tableKey];
    switch (list)
    {
    case LIST_PARTITION_KEY:
        columns.m_partitionKeys.push_back(entry);
        break;
    case LIST_CLUSTERING:
        columns.m_clusteringKeys.push_back(entry);
        break;
    default:
        columns.m_others.push_back(entry);
        break;
    }
    // Indexing creates an empty record when the key is new and leaves an existing one as it is.
    // MergeSchemaColumns walks this map, so without the entry the collected columns would never
    // reach a record.
    tables[tableKey];
}

// The merge has to come first: it gives the records the collection columns and their element
// types. In query mode 1 the collection columns stay visible in their own table and no virtual
// tables are built; in other modes AddSchemaColumns hides them.
void CassandraSchemaReader::Finish(CassandraTableMap& tables)
{
    MergeSchemaColumns(tables);
    if (1 != m_settings.m_queryMode)
    {
        CollectionVirtualTables::BuildVirtualTables(tables, m_settings);
    }
}

void CassandraSchemaReader::MergeSchemaColumns(CassandraTableMap& tables)
{
    for (auto& table : tables)
    {
        // Virtual tables already in the map keep their names and columns; only real tables are
        // filled from the schema.
        if (table.second.IsVirtual())
        {
            continue;
        }
        // Splits at the first dot: "ks.users" gives keyspace "ks" and table "users". Without a dot
        // the whole key becomes the keyspace and the table name stays empty.
        const size_t dot = table.first.find('.');
        table.second.SetKeyspace(table.first.substr(0, dot));
        table.second.SetTableName((std::string::npos == dot) ? std::string() : table.first.substr(dot + 1));
        const auto found = m_columns.find(table.first);
        if (m_columns.end() == found)
        {
            continue;
        }
        // This order fixes the column order of the record: partition key, clustering columns, then
        // the rest.
        AddSchemaColumns(found->second.m_partitionKeys, true, table.second);
        AddSchemaColumns(found->second.m_clusteringKeys, true, table.second);
        AddSchemaColumns(found->second.m_others, false, table.second);
    }
    // Drops the collected entries, so a later merge does not add them to the records again.
    m_columns.clear();
}

// Sorts the entries in place by position, with the name deciding between equal positions, so the
// result does not depend on the order in which the library listed them. Entries without a name are
// skipped.
void CassandraSchemaReader::AddSchemaColumns(std::vector<ColumnEntry>& entries, bool isKey,
                                             CassandraTableRecord& table) const
{
    std::sort(entries.begin(), entries.end(), [](const ColumnEntry& left, const ColumnEntry& right) {
        return (left.m_position != right.m_position) ? (left.m_position < right.m_position)
                                                     : (left.m_name < right.m_name);
    });
    for (const ColumnEntry& entry : entries)
    {
        if (entry.m_name.empty())
        {
            continue;
        }
        CassandraColumnRecord record(entry.m_name);
        record.m_keyFlag = isKey ? 1 : 0;
        int32_t firstElementType = 0;
        int32_t secondElementType = 0;
        ParseColumnType(entry.m_typeText, record.m_valueType, firstElementType, secondElementType);
        int16_t sqlType = 0;
        // Without a mapping for the value type the record keeps SQL type 0. The local is needed
        // because the mapping writes 16 bits and the record's field has 32.
        if (CassandraTypeMapping::GetTableColumnSqlType(record.m_valueType, m_settings, sqlType))
        {
            record.m_sqlType = sqlType;
        }
        if (CASS_VALUE_TYPE_CUSTOM == record.m_valueType)
        {
            record.m_isHidden = true;
        }
        else if (CassandraTypeMapping::IsCollectionType(record.m_valueType))
        {
            // Packs both map types into one number, as GetFirstElementType and
            // GetSecondElementType unpack it. For map<text, int> the key is varchar (13) and the
            // value int (9): 13 + 65536 * 9 = 589837.
            record.m_elementTypes = (CASS_VALUE_TYPE_MAP == record.m_valueType)
                                        ? (firstElementType + 65536 * secondElementType)
                                        : firstElementType;
            record.m_isHidden = (1 != m_settings.m_queryMode);
        }
        table.AddColumn(record);
    }
}

// Splits the type text into an outer name and up to two element names, then looks each up. The
// element types are 0 for anything but a list, set or map. A slot left empty is classified as
// varchar, so an empty type text yields a varchar column.
void CassandraSchemaReader::ParseColumnType(const std::string& typeText, int32_t& valueType,
                                            int32_t& firstElementType, int32_t& secondElementType) const
{
    std::string slots[3];
    if (m_isMarshalTypes)
    {
        SplitMarshalType(typeText, slots);
    }
    else if (!typeText.empty())
    {
        SplitCqlType(typeText, slots);
    }
    valueType = ClassifyTypeName(slots[0]);
    firstElementType = 0;
    secondElementType = 0;
    if ((CASS_VALUE_TYPE_LIST == valueType) || (CASS_VALUE_TYPE_SET == valueType))
    {
        firstElementType = ClassifyTypeName(slots[1]);
    }
    else if (CASS_VALUE_TYPE_MAP == valueType)
    {
        firstElementType = ClassifyTypeName(slots[1]);
        secondElementType = ClassifyTypeName(slots[2]);
    }
}

// Cuts marshal text at each package prefix, filling at most three slots. With the prefixes left
// out, MapType(UTF8Type,Int32Type) gives "MapType", "UTF8Type" and "Int32Type", and
// ReversedType(TimeUUIDType) gives just "TimeUUIDType". Text without a prefix leaves all slots
// empty.
void CassandraSchemaReader::SplitMarshalType(const std::string& text, std::string slots[3])
{
    const size_t prefixLength = std::strlen(MARSHAL_PREFIX);
    const size_t reversedLength = std::strlen(REVERSED_PREFIX);
    size_t position = 0;
    // The slot advances only after a name was cut off before a following class; the last class
    // found ends the method instead.
    for (int slot = 0; slot < 3;)
    {
        size_t start = text.find(REVERSED_PREFIX, position);
        if (std::string::npos != start)
        {
            start += reversedLength;
        }
        else
        {
            start = text.find(MARSHAL_PREFIX, position);
            if (std::string::npos == start)
            {
                return;
            }
            start += prefixLength;
        }
        const size_t next = text.find(MARSHAL_PREFIX, start);
        if (std::string::npos == next)
        {
            slots[slot] = text.substr(start);
            // The closing brackets of the enclosing types.
            while (!slots[slot].empty() && (')' == slots[slot].back()))
            {
                slots[slot].pop_back();
            }
            return;
        }
        // Up to the "(" or "," before the next class name.
        slots[slot] = text.substr(start, (next > start) ? (next - 1 - start) : 0);
        ++slot;
        position = next;
    }
}

// Each "<", "," or ">" closes a token, and the first three tokens other than "frozen" fill the
// slots. "map<text, int>" gives "map", "text", "int"; "frozen<list<int>>" gives "list", "int" and
// an empty third slot from the second ">", which a list does not use.
void CassandraSchemaReader::SplitCqlType(const std::string& text, std::string slots[3])
{
    int slot = 0;
    size_t tokenStart = 0;
    for (size_t i = 0; (i < text.size()) && (slot < 3); ++i)
    {
        const char c = text[i];
        if (('<' != c) && ('>' != c) && (',' != c))
        {
            continue;
        }
        std::string token = text.substr(tokenStart, i - tokenStart);
        tokenStart = i + 1;
        Support::StringUtilities::TrimLeft(token);
        Support::StringUtilities::TrimRight(token);
        if ("frozen" != token)
        {
            slots[slot++] = token;
        }
    }
    // A plain type such as "int" has no delimiter, so the loop never closes a token and the whole
    // trimmed text is the name.
    if (0 == slot)
    {
        std::string whole = text;
        Support::StringUtilities::TrimLeft(whole);
        Support::StringUtilities::TrimRight(whole);
        slots[0] = whole;
    }
}

int32_t CassandraSchemaReader::ClassifyTypeName(const std::string& name)
{
    for (const TypeNameEntry& entry : TYPE_NAMES)
    {
        if (((nullptr != entry.m_marshalName) && (name == entry.m_marshalName)) ||
            ((nullptr != entry.m_cqlName) && (name == entry.m_cqlName)))
        {
            return entry.m_valueType;
        }
    }
    // A user type's marshal slot still carries its opening bracket and arguments, as in
    // "UserType(ks,...", so it is searched for rather than compared. Every other unknown name, the
    // empty one included, is treated as varchar.
    return (std::string::npos != name.find("UserType")) ? CASS_VALUE_TYPE_UDT : CASS_VALUE_TYPE_VARCHAR;
}

} // namespace CassandraODBC
} // namespace Orvel
