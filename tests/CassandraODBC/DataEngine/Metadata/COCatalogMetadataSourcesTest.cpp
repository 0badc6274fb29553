// The driver's catalog sources over a schema cache made from column entries
// as the schema tables give them, through the whole catalog road.

#include <gtest/gtest.h>

#include <cctype>

#include "CassandraODBC/DataEngine/CassandraSchemaReader.h"
#include "DSI/DSIException.h"
#include "tests/CassandraODBC/DataEngine/Metadata/CatalogTestFixture.h"
#include "tests/DSI/DSITestSupport.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;
using Rows = std::vector<std::string>;

namespace {

const char16_t* const NUL = nullptr;

CassandraSchemaReader::ColumnEntry Entry(const char* name, int32_t position, const char* type)
{
    CassandraSchemaReader::ColumnEntry entry;
    entry.m_name = name;
    entry.m_position = position;
    entry.m_typeText = type;
    return entry;
}

} // namespace

class COCatalogMetadataSourcesTest : public CatalogTestFixture
{
protected:
    void SetUp() override
    {
        CatalogTestFixture::SetUp();
        // ks.t keyed by (a, b) and c, with a list, a map and a set; ks.plain
        // without collections.
        CassandraSchemaReader reader(m_settings, {5, 0, 4});
        CassandraTableMap& tables = m_engine->m_schemaCache;
        reader.AddEntry("ks.t", CassandraSchemaReader::LIST_PARTITION_KEY, Entry("a", 0, "text"), tables);
        reader.AddEntry("ks.t", CassandraSchemaReader::LIST_PARTITION_KEY, Entry("b", 1, "int"), tables);
        reader.AddEntry("ks.t", CassandraSchemaReader::LIST_CLUSTERING, Entry("c", 0, "timeuuid"), tables);
        reader.AddEntry("ks.t", CassandraSchemaReader::LIST_OTHER, Entry("l", -1, "list<int>"), tables);
        reader.AddEntry("ks.t", CassandraSchemaReader::LIST_OTHER, Entry("m", -1, "map<text, int>"), tables);
        reader.AddEntry("ks.t", CassandraSchemaReader::LIST_OTHER, Entry("s", -1, "set<text>"), tables);
        reader.AddEntry("ks.t", CassandraSchemaReader::LIST_OTHER, Entry("v", -1, "int"), tables);
        reader.AddEntry("ks.plain", CassandraSchemaReader::LIST_PARTITION_KEY, Entry("k", 0, "bigint"),
                        tables);
        reader.AddEntry("ks.plain", CassandraSchemaReader::LIST_OTHER, Entry("w", -1, "text"), tables);
        reader.Finish(tables);
        m_engine->m_keyspaces = {orvel_wstring(u"ks"), orvel_wstring(u"system")};
    }
};

TEST_F(COCatalogMetadataSourcesTest, TheCatalogIsCassandraAndKeyspacesAreSchemas)
{
    EXPECT_EQ((Rows{"Cassandra|NULL|NULL|NULL"}),
              Catalog(DSI::METADATA_CATALOGS_ONLY, {u"%", u"", u"", NUL}, {0, 1, 2, 4}));
    EXPECT_EQ((Rows{"NULL|ks|NULL", "NULL|system|NULL"}),
              Catalog(DSI::METADATA_SCHEMAS_ONLY, {u"", u"%", u"", NUL}, {0, 1, 2}));
    // A name list can be walked again after closing.
    COCatalogsMetadataSource catalogs({}, {orvel_wstring(u"Cassandra")});
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_TRUE(catalogs.Move(DSI::DIRECTION_NEXT, 0));
        EXPECT_FALSE(catalogs.Move(DSI::DIRECTION_NEXT, 0));
        catalogs.CloseCursor();
    }
}

TEST_F(COCatalogMetadataSourcesTest, TablesAndColumnsComeFromTheSchemaCache)
{
    EXPECT_EQ((Rows{"Cassandra|ks|plain|TABLE", "Cassandra|ks|t|TABLE", "Cassandra|ks|t_vt_l|TABLE",
                    "Cassandra|ks|t_vt_m|TABLE", "Cassandra|ks|t_vt_s|TABLE"}),
              Catalog(DSI::METADATA_TABLES, {NUL, NUL, NUL, NUL}, {0, 1, 2, 3}));
    EXPECT_EQ((Rows{"t_vt_l"}), Catalog(DSI::METADATA_TABLES, {NUL, NUL, u"t\\_vt\\_l", NUL}, {2}));
    // The collections are hidden in their table and shown as virtual tables.
    EXPECT_EQ((Rows{"a|1", "b|2", "c|3", "v|4"}),
              Catalog(DSI::METADATA_COLUMNS, {NUL, u"ks", u"t", NUL}, {3, 16}));
    EXPECT_EQ((Rows{"a", "b", "c", "l_index", "l_value"}),
              Catalog(DSI::METADATA_COLUMNS, {NUL, u"ks", u"t\\_vt\\_l", NUL}, {3}));
}

TEST_F(COCatalogMetadataSourcesTest, PrimaryKeysOfTablesAndVirtualTables)
{
    const struct
    {
        std::vector<const char16_t*> m_arguments; // catalog, schema, table
        bool m_metadataId;
        Rows m_rows; // TABLE_NAME|COLUMN_NAME|KEY_SEQ|PK_NAME
    } cases[] = {
        {{NUL, u"ks", u"t"}, false, {"t|a|1|NULL", "t|b|2|NULL", "t|c|3|NULL"}},
        {{NUL, u"ks", u"t_vt_l"},
         false,
         {"t_vt_l|a|1|NULL", "t_vt_l|b|2|NULL", "t_vt_l|c|3|NULL", "t_vt_l|l_index|4|NULL"}},
        {{NUL, u"ks", u"t_vt_s"},
         false,
         {"t_vt_s|a|1|NULL", "t_vt_s|b|2|NULL", "t_vt_s|c|3|NULL", "t_vt_s|s_value|4|NULL"}},
        {{NUL, u"ks", u"t_vt_m"},
         false,
         {"t_vt_m|a|1|NULL", "t_vt_m|b|2|NULL", "t_vt_m|c|3|NULL", "t_vt_m|m_key|4|NULL"}},
        // Identifiers find a table whatever their case; ordinary arguments
        // match exactly.
        {{NUL, u"KS", u"PLAIN"}, true, {"plain|k|1|NULL"}},
        {{NUL, u"KS", u"PLAIN"}, false, {}},
        {{u"other", u"ks", u"t"}, false, {}},
        {{NUL, u"ks", u"nothing"}, false, {}},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.m_rows,
                  Catalog(DSI::METADATA_PRIMARY_KEYS, row.m_arguments, {2, 3, 4, 5}, row.m_metadataId))
            << &row - cases;
    }
    // The catalog and schema columns carry the names the table really has.
    EXPECT_EQ((Rows{"Cassandra|ks|plain"}),
              Catalog(DSI::METADATA_PRIMARY_KEYS, {NUL, u"Ks", u"Plain"}, {0, 1, 2}, true));
    // Without a table name there are no rows.
    m_engine->m_openCount = 0;
    COPrimaryKeysMetadataSource noTable({}, m_engine.Get(), m_engine->m_schemaCache);
    EXPECT_FALSE(noTable.Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_EQ(0, m_engine->m_openCount);
    EXPECT_THROW(noTable.Move(1, 0), DSI::DSIException);
    DSI::Test::Holder holder(12);
    EXPECT_THROW(noTable.GetMetadata(DSI::TAG_PK_COLUMN_NAME, holder.m_data.Get(), 0, -1),
                 DSI::BadColumnException);
    EXPECT_THROW(noTable.GetMetadata(DSI::TAG_TABLE_TYPE, holder.m_data.Get(), 0, -1),
                 DSI::BadColumnException);
}

TEST_F(COCatalogMetadataSourcesTest, ForeignKeysLinkVirtualTablesToTheirBaseTable)
{
    const Rows baseRows = {"t|a|t_vt_l|a|1", "t|b|t_vt_l|b|2", "t|c|t_vt_l|c|3",
                           "t|a|t_vt_m|a|1", "t|b|t_vt_m|b|2", "t|c|t_vt_m|c|3",
                           "t|a|t_vt_s|a|1", "t|b|t_vt_s|b|2", "t|c|t_vt_s|c|3"};
    const struct
    {
        std::vector<const char16_t*> m_arguments; // PK catalog, schema, table, FK catalog, schema, table
        bool m_metadataId;
        Rows m_rows; // PKTABLE_NAME|PKCOLUMN_NAME|FKTABLE_NAME|FKCOLUMN_NAME|KEY_SEQ
    } cases[] = {
        {{NUL, u"ks", u"t", NUL, NUL, NUL}, false, baseRows},
        // Found by identifiers in other letter case, reported by their names.
        {{NUL, u"KS", u"T", NUL, NUL, NUL}, true, baseRows},
        {{NUL, NUL, NUL, NUL, u"ks", u"t_vt_l"},
         false,
         {"t|a|t_vt_l|a|1", "t|b|t_vt_l|b|2", "t|c|t_vt_l|c|3"}},
        {{NUL, u"ks", u"t", NUL, u"ks", u"T_VT_S"},
         true,
         {"t|a|t_vt_s|a|1", "t|b|t_vt_s|b|2", "t|c|t_vt_s|c|3"}},
        {{NUL, u"ks", u"t", NUL, u"other", u"t_vt_s"}, false, {}},
        {{NUL, u"ks", u"plain", NUL, NUL, NUL}, false, {}},
        {{NUL, NUL, NUL, NUL, u"ks", u"t"}, false, {}},
        {{u"other", u"ks", u"t", NUL, NUL, NUL}, false, {}},
        {{NUL, u"ks", u"t", u"other", NUL, NUL}, false, {}},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.m_rows,
                  Catalog(DSI::METADATA_FOREIGN_KEYS, row.m_arguments, {2, 3, 6, 7, 8}, row.m_metadataId))
            << &row - cases;
    }
    // PKTABLE_CAT, PKTABLE_SCHEM, FKTABLE_CAT, FKTABLE_SCHEM, UPDATE_RULE,
    // DELETE_RULE, FK_NAME, PK_NAME, DEFERRABILITY.
    EXPECT_EQ(Rows(3, "Cassandra|ks|Cassandra|ks|0|0|NULL|NULL|6"),
              Catalog(DSI::METADATA_FOREIGN_KEYS, {NUL, u"ks", u"t", NUL, NUL, u"t_vt_l"},
                      {0, 1, 4, 5, 9, 10, 11, 12, 13}));
}

TEST_F(COCatalogMetadataSourcesTest, StatisticsListTheKeyColumns)
{
    // TABLE_NAME|NON_UNIQUE|INDEX_NAME|TYPE|ORDINAL_POSITION|COLUMN_NAME|ASC_OR_DESC
    EXPECT_EQ((Rows{"t|0|NULL|3|1|a|NULL", "t|0|NULL|3|2|b|NULL", "t|0|NULL|3|3|c|NULL"}),
              Catalog(DSI::METADATA_STATISTICS, {NUL, u"ks", u"t", u"1", u"0"}, {2, 3, 5, 6, 7, 8, 9}));
    // A table that fails to open has no statistics and raises nothing.
    m_engine->m_failingTable = orvel_wstring(u"t");
    EXPECT_TRUE(Catalog(DSI::METADATA_STATISTICS, {NUL, u"ks", u"t", u"1", u"0"}, {2}).empty());

    COStatisticsMetadataSource none({}, m_engine.Get(), m_engine->m_schemaCache, nullptr);
    EXPECT_FALSE(none.Move(DSI::DIRECTION_NEXT, 0));
    DSI::Test::Holder holder(12);
    for (const auto& call : {std::function<void()>([&] { none.Move(0, 0); }), std::function<void()>([&] {
                                 none.GetMetadata(DSI::TAG_REMARKS, holder.m_data.Get(), 0, -1);
                             })})
    {
        try
        {
            call();
            ADD_FAILURE();
        }
        catch (const Support::ErrorException& error)
        {
            EXPECT_EQ(COMPONENT_ID_CASSANDRA, error.GetComponentId());
        }
    }
}

TEST_F(COCatalogMetadataSourcesTest, TypeInformationNamesTheCassandraTypes)
{
    // TYPE_NAME|DATA_TYPE|COLUMN_SIZE|USER_DATA_TYPE (column 19) of the
    // Cassandra names; the engine's own names are upper case.
    const auto cassandraRows = [](const Rows& rows) {
        Rows cassandra;
        for (const std::string& row : rows)
        {
            if ((row[0] < 'A') || (row[0] > 'Z'))
            {
                cassandra.push_back(row);
            }
        }
        return cassandra;
    };
    m_settings.m_stringColumnLength = 300;
    m_settings.m_binaryColumnLength = 700;
    const Rows odbc3 = cassandraRows(Catalog(DSI::METADATA_TYPE_INFO, {u"0"}, {0, 1, 19}));
    // In DATA_TYPE order; within a type the closest mapping first. Text
    // columns are VARCHAR and blobs VARBINARY, each name listed once. A
    // collection is not made from its name alone: none is listed. In SQL
    // float names FLOAT, a double: a float column is made by REAL.
    const Rows expected3 = {"uuid|-11|6",   "timeuuid|-11|7", "boolean|-7|0", "tinyint|-6|0", "bigint|-5|4",
                            "counter|-5|5", "blob|-3|0",      "varint|2|0",   "decimal|3|0",  "int|4|0",
                            "smallint|5|0", "double|8|0",     "text|12|1",    "varchar|12|2", "ascii|12|0",
                            "inet|12|3",    "date|91|0",      "time|92|0",    "timestamp|93|0"};
    EXPECT_EQ(expected3, odbc3);
    // With SQL_WVARCHAR text the text names move there.
    m_settings.m_useSqlWVarchar = true;
    const Rows wide = Catalog(DSI::METADATA_TYPE_INFO, {u"0"}, {0, 1});
    for (const char* row : {"text|-9", "varchar|-9", "ascii|12", "inet|12"})
    {
        EXPECT_NE(wide.end(), std::find(wide.begin(), wide.end(), row)) << row;
    }
    EXPECT_EQ(wide.end(), std::find(wide.begin(), wide.end(), "text|12"));
    m_settings.m_useSqlWVarchar = false;
    EXPECT_EQ((Rows{"blob|700", "text|300", "ascii|300", "inet|300"}), [&] {
        Rows sizes;
        for (const std::string& row : cassandraRows(Catalog(DSI::METADATA_TYPE_INFO, {u"0"}, {0, 2})))
        {
            if ((0 == row.rfind("blob|", 0)) || (0 == row.rfind("ascii|", 0)) ||
                (0 == row.rfind("inet|", 0)) || (0 == row.rfind("text|", 0)))
            {
                sizes.push_back(row);
            }
        }
        return sizes;
    }());

    // An ODBC 2 application has no GUID: uuid and timeuuid come as VARCHAR.
    MakeEngine(2);
    const Rows allOdbc2 = Catalog(DSI::METADATA_TYPE_INFO, {u"0"}, {0, 1});
    const Rows odbc2 = cassandraRows(allOdbc2);
    for (const char* row : {"uuid|12", "timeuuid|12", "ascii|12", "inet|12", "date|9", "timestamp|11"})
    {
        EXPECT_NE(odbc2.end(), std::find(odbc2.begin(), odbc2.end(), row)) << row;
    }
    for (const std::string& row : allOdbc2)
    {
        EXPECT_EQ(std::string::npos, row.find("|-11")) << row;
        EXPECT_NE(0u, row.rfind("udt", 0));
        EXPECT_NE(0u, row.rfind("tuple", 0));
    }
    EXPECT_EQ(odbc3.size(), odbc2.size());

    // The SQL engine describes expressions, parameters and catalog results
    // with its own names, and its CREATE TABLE takes them: in the SQL modes
    // each type has that row too, after its Cassandra names (before varint,
    // which holds no scale). Cassandra stores no interval. A Cassandra name
    // takes no parameters.
    MakeEngine(3);
    const Rows engine = Catalog(DSI::METADATA_TYPE_INFO, {u"0"}, {0, 1, 5});
    for (const Rows& run : {Rows{"bigint|-5|NULL", "counter|-5|NULL", "BIGINT|-5|NULL"},
                            Rows{"blob|-3|NULL", "VARBINARY|-3|max length"},
                            Rows{"inet|12|NULL", "VARCHAR|12|max length"},
                            Rows{"timeuuid|-11|NULL", "GUID|-11|NULL"},
                            Rows{"WCHAR|-8|LENGTH"}, Rows{"FLOAT|6|NULL"},
                            Rows{"NUMERIC|2|precision,scale", "varint|2|NULL", "decimal|3|NULL"}})
    {
        const auto first = std::search(engine.begin(), engine.end(), run.begin(), run.end());
        EXPECT_NE(engine.end(), first) << run.back();
    }
    for (const std::string& row : engine)
    {
        EXPECT_EQ(std::string::npos, row.find("INTERVAL")) << row;
    }
    // CQL's CREATE TABLE takes Cassandra's names only.
    m_settings.m_queryMode = 1;
    for (const std::string& row : Catalog(DSI::METADATA_TYPE_INFO, {u"0"}, {0}))
    {
        EXPECT_FALSE(std::isupper(static_cast<unsigned char>(row[0]))) << row;
    }
}

TEST_F(COCatalogMetadataSourcesTest, ColumnsOdbcDefinesNotNullNeverCarryNull)
{
    const struct
    {
        int32_t m_tableId;
        std::vector<const char16_t*> m_arguments;
        std::vector<uint16_t> m_notNull;
    } calls[] = {
        {DSI::METADATA_COLUMNS, {NUL, NUL, NUL, NUL}, {2, 3, 4, 5, 10, 13, 16}},
        {DSI::METADATA_PRIMARY_KEYS, {NUL, u"ks", u"t_vt_m"}, {2, 3, 4}},
        {DSI::METADATA_FOREIGN_KEYS, {NUL, u"ks", u"t", NUL, NUL, NUL}, {2, 3, 6, 7, 8}},
        {DSI::METADATA_STATISTICS, {NUL, u"ks", u"t", u"1", u"0"}, {2, 6}},
        {DSI::METADATA_TYPE_INFO, {u"0"}, {0, 1, 6, 7, 8, 10, 15}},
    };
    for (const auto& call : calls)
    {
        const Rows rows = Catalog(call.m_tableId, call.m_arguments, call.m_notNull);
        EXPECT_FALSE(rows.empty()) << call.m_tableId;
        for (const std::string& row : rows)
        {
            EXPECT_EQ(std::string::npos, ("|" + row + "|").find("|NULL|")) << call.m_tableId << ": " << row;
        }
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
