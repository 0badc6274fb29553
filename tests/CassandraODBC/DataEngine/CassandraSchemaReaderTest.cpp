// Type texts, column order and the virtual tables of collection columns,
// from column entries as the schema tables give them.

#include <sqlext.h>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CassandraSchemaReader.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "cassandra.h"
#include "tests/CassandraODBC/DataEngine/SchemaTestSupport.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

// The server version decides how type texts are read: with 5.0 as CQL names such as "map<text,
// int>", with 2.1 as marshal class names such as "org.apache.cassandra.db.marshal.LongType".
const ServerVersion VERSION_5 = {5, 0, 4};
const ServerVersion VERSION_2 = {2, 1, 9};

typedef CassandraSchemaReader Reader;

// Builds a column entry as a schema row would give it. The tests pass position -1 for a column
// that is not part of the key.
Reader::ColumnEntry Entry(const char* name, int32_t position, const char* type)
{
    Reader::ColumnEntry entry;
    entry.m_name = name;
    entry.m_position = position;
    entry.m_typeText = type;
    return entry;
}

// A table ks.t keyed by (a, b) and c, with the given other columns.
void ReadTable(Reader& reader, CassandraTableMap& tables, std::vector<Reader::ColumnEntry> others)
{
    // b arrives before a, so the order a, b that the tests expect cannot come from the order of
    // arrival.
    reader.AddEntry("ks.t", Reader::LIST_PARTITION_KEY, Entry("b", 1, "int"), tables);
    reader.AddEntry("ks.t", Reader::LIST_PARTITION_KEY, Entry("a", 0, "text"), tables);
    reader.AddEntry("ks.t", Reader::LIST_CLUSTERING, Entry("c", 0, "timeuuid"), tables);
    for (const Reader::ColumnEntry& entry : others)
    {
        reader.AddEntry("ks.t", Reader::LIST_OTHER, entry, tables);
    }
    // Finish closes the read and must follow the last entry; the tests look at the map only after
    // it.
    reader.Finish(tables);
}

} // namespace

// Covers the fallbacks as well as the plain names. Outer blanks are ignored and frozen<> is looked
// through, but names are case-sensitive, so "Int" is read as text, like an empty text. A user type
// is text when named in CQL and a UDT when given as the class UserType.
TEST(CassandraSchemaReaderTest, TypeTextsClassifyAsTheirValueTypes)
{
    struct Row
    {
        const ServerVersion* m_version;
        const char* m_text;
        int32_t m_valueType;
        // The element type of a list or set, or the key type of a map; 0 for anything else, tuples
        // included.
        int32_t m_first;
        // The value type of a map, otherwise 0.
        int32_t m_second;
    };
    // The keys are ints and the values text, so the expected pair is INT, then VARCHAR.
    const char* const mapOfInts =
        "org.apache.cassandra.db.marshal.MapType(org.apache.cassandra.db.marshal.Int32Type,"
        "org.apache.cassandra.db.marshal.UTF8Type)";
    // Only one level of nesting is reported: "map<text, frozen<list<int>>>" gives MAP, VARCHAR and
    // LIST, and the int inside the list is lost. For 2.1, ReversedType is unwrapped to the type it
    // holds, and DateType means a timestamp, not a date.
    const Row rows[] = {
        {&VERSION_5, "int", CASS_VALUE_TYPE_INT, 0, 0},
        {&VERSION_5, "text", CASS_VALUE_TYPE_VARCHAR, 0, 0},
        {&VERSION_5, "varchar", CASS_VALUE_TYPE_VARCHAR, 0, 0},
        {&VERSION_5, "  bigint ", CASS_VALUE_TYPE_BIGINT, 0, 0},
        {&VERSION_5, "date", CASS_VALUE_TYPE_DATE, 0, 0},
        {&VERSION_5, "time", CASS_VALUE_TYPE_TIME, 0, 0},
        {&VERSION_5, "smallint", CASS_VALUE_TYPE_SMALL_INT, 0, 0},
        {&VERSION_5, "tinyint", CASS_VALUE_TYPE_TINY_INT, 0, 0},
        {&VERSION_5, "map<text, int>", CASS_VALUE_TYPE_MAP, CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_INT},
        {&VERSION_5, "frozen<list<int>>", CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_INT, 0},
        {&VERSION_5, "set<frozen<tuple<int, text>>>", CASS_VALUE_TYPE_SET, CASS_VALUE_TYPE_TUPLE, 0},
        {&VERSION_5, "map<text, frozen<list<int>>>", CASS_VALUE_TYPE_MAP, CASS_VALUE_TYPE_VARCHAR,
         CASS_VALUE_TYPE_LIST},
        {&VERSION_5, "frozen<address>", CASS_VALUE_TYPE_VARCHAR, 0, 0},
        {&VERSION_5, "frozen<tuple<int, text>>", CASS_VALUE_TYPE_TUPLE, 0, 0},
        {&VERSION_5, "", CASS_VALUE_TYPE_VARCHAR, 0, 0},
        {&VERSION_5, "Int", CASS_VALUE_TYPE_VARCHAR, 0, 0},
        {&VERSION_2, mapOfInts, CASS_VALUE_TYPE_MAP, CASS_VALUE_TYPE_INT, CASS_VALUE_TYPE_VARCHAR},
        {&VERSION_2,
         "org.apache.cassandra.db.marshal.ReversedType(org.apache.cassandra.db.marshal.TimeUUIDType)",
         CASS_VALUE_TYPE_TIMEUUID, 0, 0},
        {&VERSION_2, "org.apache.cassandra.db.marshal.SimpleDateType", CASS_VALUE_TYPE_VARCHAR, 0, 0},
        {&VERSION_2, "org.apache.cassandra.db.marshal.DateType", CASS_VALUE_TYPE_TIMESTAMP, 0, 0},
        {&VERSION_2, "org.apache.cassandra.db.marshal.UserType(ks,61646472657373)", CASS_VALUE_TYPE_UDT, 0,
         0},
        {&VERSION_2,
         "org.apache.cassandra.db.marshal.ListType(org.apache.cassandra.db.marshal.MapType(org.apache."
         "cassandra."
         "db.marshal.Int32Type,org.apache.cassandra.db.marshal.LongType))",
         CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_MAP, 0},
        {&VERSION_2, "org.apache.cassandra.db.marshal.SetType(org.apache.cassandra.db.marshal.LongType)",
         CASS_VALUE_TYPE_SET, CASS_VALUE_TYPE_BIGINT, 0},
        {&VERSION_2, "", CASS_VALUE_TYPE_VARCHAR, 0, 0},
    };
    const ConnectionSettings settings;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        const Reader reader(settings, *row.m_version);
        // Starting from -1 shows an output that was never set, since 0 is a valid expected value.
        int32_t valueType = -1;
        int32_t first = -1;
        int32_t second = -1;
        reader.ParseColumnType(row.m_text, valueType, first, second);
        EXPECT_EQ(row.m_valueType, valueType);
        EXPECT_EQ(row.m_first, first);
        EXPECT_EQ(row.m_second, second);
    }
}

TEST(CassandraSchemaReaderTest, ColumnsComeInKeyOrderThenByPositionAndName)
{
    const ConnectionSettings settings;
    Reader reader(settings, VERSION_5);
    CassandraTableMap tables;
    // The four named columns arrive unsorted and the fifth has an empty name, which the reader
    // must leave out.
    ReadTable(reader, tables,
              {Entry("z", -1, "int"), Entry("y", -1, "int"), Entry("a2", -1, "int"), Entry("B", -1, "int"),
               Entry("", -1, "int")});
    // Plain int columns create no virtual tables, so ks.t stands alone.
    ASSERT_EQ(1u, tables.size());
    const CassandraTableRecord& table = tables["ks.t"];
    EXPECT_EQ("ks", table.GetKeyspace());
    EXPECT_EQ("t", table.GetDisplayName());
    EXPECT_EQ("t", table.GetBaseTableName());
    // Stars mark key columns: the partition key by position, then the clustering column. The rest
    // is sorted by name with capitals first, so B comes before a2.
    EXPECT_EQ("a*,b*,c*,B,a2,y,z", ColumnNames(table));
    EXPECT_EQ(SQL_VARCHAR, table.GetColumn(0).m_sqlType);
    EXPECT_EQ(SQL_GUID, table.GetColumn(2).m_sqlType);
    // FindColumn returns the index in the final order, here 2 behind a and b, and -1 for an
    // unknown name.
    EXPECT_EQ(2, table.FindColumn("c"));
    EXPECT_EQ(-1, table.FindColumn("x"));
    // The table has 7 columns; an index past the end yields a record with an empty name instead of
    // an error.
    EXPECT_EQ("", table.GetColumn(99).m_name);
}

// Two readers fill the same map one after the other, as when a schema is read again. The second
// read adds to what is there and does not start afresh.
TEST(CassandraSchemaReaderTest, ReadingAgainMergesColumnsAndKeepsVirtualTables)
{
    const ConnectionSettings settings;
    CassandraTableMap tables;
    {
        Reader reader(settings, VERSION_5);
        ReadTable(reader, tables,
                  {Entry("v", -1, "int"), Entry("gone", -1, "int"), Entry("tags", -1, "list<text>")});
    }
    ASSERT_EQ(2u, tables.size());
    // The changed display name is a mark: it would be lost if the second read built the virtual
    // table anew.
    tables["ks.t_vt_tags"].SetDisplayName("kept");
    {
        Reader reader(settings, VERSION_5);
        // Compared with the first read, "gone" is missing, v has become a bigint and the elements
        // of tags have become ints.
        ReadTable(reader, tables, {Entry("v", -1, "bigint"), Entry("tags", -1, "list<int>")});
    }
    ASSERT_EQ(2u, tables.size());
    const CassandraTableRecord& table = tables["ks.t"];
    // The dropped column stays; the changed one has its new type.
    EXPECT_EQ("a*,b*,c*,gone,tags(hidden),v", ColumnNames(table));
    // The column is looked up by name because its index depends on which other columns the merge
    // keeps.
    EXPECT_EQ(CASS_VALUE_TYPE_BIGINT, table.GetColumn(table.FindColumn("v")).m_valueType);
    EXPECT_EQ("kept", tables["ks.t_vt_tags"].GetDisplayName());
}

TEST(CassandraSchemaReaderTest, CollectionColumnsBecomeVirtualTablesInTheSqlModes)
{
    ConnectionSettings settings;
    CassandraTableMap tables;
    Reader reader(settings, VERSION_5);
    // One column of each collection kind, and d, whose type is a quoted class name and not a
    // collection.
    ReadTable(reader, tables,
              {Entry("tags", -1, "list<text>"), Entry("prefs", -1, "map<int, frozen<list<int>>>"),
               Entry("ids", -1, "set<uuid>"),
               Entry("d", -1, "'org.apache.cassandra.db.marshal.DurationType'")});
    // ks.t and one virtual table each for tags, prefs and ids; d adds none and stays a visible
    // column of ks.t.
    ASSERT_EQ(4u, tables.size());
    EXPECT_EQ("a*,b*,c*,d,ids(hidden),prefs(hidden),tags(hidden)", ColumnNames(tables["ks.t"]));

    const CassandraTableRecord& list = tables["ks.t_vt_tags"];
    EXPECT_EQ("t", list.GetBaseTableName());
    EXPECT_EQ("ks", list.GetKeyspace());
    EXPECT_EQ(CASS_VALUE_TYPE_LIST, list.GetCollectionKind());
    // A virtual table repeats the base table's key, so its rows can be traced back to their base
    // row. Then come the collection column itself, hidden, and the columns made from it: keys at 0
    // to 2, tags at 3, index at 4, value at 5.
    EXPECT_EQ("a*,b*,c*,tags(hidden),tags_index,tags_value", ColumnNames(list));
    const CassandraColumnRecord index = list.GetColumn(4);
    EXPECT_EQ(SQL_INTEGER, index.m_sqlType);
    // The index column keeps the value type LIST although it shows an integer, so code must go by
    // m_kind to tell it from the list itself.
    EXPECT_EQ(CASS_VALUE_TYPE_LIST, index.m_valueType);
    EXPECT_EQ(COLUMN_KIND_LIST_INDEX, index.m_kind);
    // The index and value columns both name the real column here, because tags_index and
    // tags_value do not exist in Cassandra.
    EXPECT_EQ("tags", index.m_cqlName);
    const CassandraColumnRecord value = list.GetColumn(5);
    EXPECT_EQ(SQL_VARCHAR, value.m_sqlType);
    EXPECT_EQ(COLUMN_KIND_ELEMENT, value.m_kind);
    EXPECT_EQ("tags", value.m_cqlName);
    EXPECT_FALSE(value.IsKey());

    const CassandraTableRecord& map = tables["ks.t_vt_prefs"];
    EXPECT_EQ("a*,b*,c*,prefs(hidden),prefs_key,prefs_value", ColumnNames(map));
    EXPECT_EQ(SQL_INTEGER, map.GetColumn(4).m_sqlType);
    EXPECT_EQ(CASS_VALUE_TYPE_LIST, map.GetColumn(5).m_valueType);
    // A nested collection reads as text, never with an integer getter.
    EXPECT_EQ(SQL_VARCHAR, map.GetColumn(5).m_sqlType);

    const CassandraTableRecord& set = tables["ks.t_vt_ids"];
    // A set has neither index nor key, so its value column follows the hidden column directly, at
    // 4.
    EXPECT_EQ("a*,b*,c*,ids(hidden),ids_value", ColumnNames(set));
    EXPECT_EQ(SQL_GUID, set.GetColumn(4).m_sqlType);
}

TEST(CassandraSchemaReaderTest, SeparatorAndQueryModeChangeTheVirtualTables)
{
    ConnectionSettings settings;
    // The separator stands between the base table's name and the column's: t, "__" and s give
    // t__s.
    settings.m_vtTableNameSeparator = "__";
    CassandraTableMap tables;
    {
        Reader reader(settings, VERSION_5);
        ReadTable(reader, tables, {Entry("s", -1, "set<int>")});
    }
    EXPECT_EQ(1u, tables.count("ks.t__s"));

    // In this mode no virtual tables are made: the collection stays a visible column of its own
    // table and is shown as text.
    settings.m_queryMode = 1;
    CassandraTableMap cqlTables;
    Reader reader(settings, VERSION_5);
    ReadTable(reader, cqlTables, {Entry("s", -1, "set<int>")});
    ASSERT_EQ(1u, cqlTables.size());
    // Index 3 is the first column behind the three key columns a, b and c.
    const CassandraColumnRecord set = cqlTables["ks.t"].GetColumn(3);
    EXPECT_FALSE(set.m_isHidden);
    EXPECT_EQ(SQL_VARCHAR, set.m_sqlType);
    // For this set<int>, m_elementTypes is simply the code of the element type.
    EXPECT_EQ(CASS_VALUE_TYPE_INT, set.m_elementTypes);
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
