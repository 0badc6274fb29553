// Schema reading, value reading and collection virtual tables against the
// plain test node: a table of every type, a user-defined type, collections,
// mixed-case quoted names and indexes.

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"
#include "tests/CassandraODBC/DataEngine/SchemaTestSupport.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;

namespace {

// Builds one keyspace that holds a table of many column types, a counter table and a table of
// collections, then follows it through the driver's layers. ReadSchema turns the server's metadata
// into table records, among them a virtual table for each collection column. CassandraTypeMapping
// makes result columns from records or results, and CassandraValueConverter turns cells into SQL
// data. CollectionVirtualTables::FetchNextRow has to be called before a cell is read, since it
// moves the position kept in the CQLQueryContext. The tests share these tables across processes
// and runs, so they write fixed keys or truncate first.
const char* const KEYSPACE = "orvel_cqlvalues_schema";

// A text holder of 4000 UTF-8 bytes.
struct TextHolder
{
    TextHolder()
    {
        // The metadata must be complete before MakeNewSqlData is called, because the data object
        // is made from it. The encoding is set to UTF-8 since Text() reads the buffer as single
        // bytes.
        m_metadata =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_WVARCHAR, false, 0);
        m_metadata->m_encoding = Support::ENC_UTF8;
        m_metadata->SetLengthOrIntervalPrecision(4000);
        m_data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get());
    }
    // A null cell reads as the word NULL, which lets expected values be written as plain strings.
    // Otherwise the length comes from the data object, so the buffer needs no terminator.
    std::string Text() const
    {
        return m_data->IsNull()
                   ? "NULL"
                   : std::string(static_cast<const char*>(m_data->GetBuffer()), m_data->GetLength());
    }
    // Declared before m_data, which is made from it, so it is destroyed after it.
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
};

} // namespace

// Holds one open connection per test to a keyspace that stays in place between runs. The page size
// of four is part of the contract: the paging test counts on ten rows spreading over pages of 4, 4
// and 2.
class LiveSchemaTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        m_connection = Connect(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"), {{"RowsPerPage", "4"}}));
        m_client = m_connection->GetClient();
        ASSERT_NE(nullptr, m_client);
        const std::string ks = KEYSPACE;
        // The statements run in order of dependence: the keyspace first, the Address type before
        // the table with a column of that type, and each index after its table. IF NOT EXISTS lets
        // parallel and repeated runs go through the same list.
        for (const std::string& cql : {
                 "CREATE KEYSPACE IF NOT EXISTS " + ks +
                     " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}",
                 "CREATE TYPE IF NOT EXISTS " + ks + ".\"Address\" (street text, zip int, \"Note\" text)",
                 "CREATE TABLE IF NOT EXISTS " + ks +
                     ".\"AllTypes\" (\"Id\" int, \"Seq\" timeuuid, a ascii, b bigint, bl blob, bo boolean, "
                     "de decimal, do double, f float, i int, t text, ts timestamp, u uuid, vc varchar, vi "
                     "varint, "
                     "ine inet, da date, ti time, si smallint, tin tinyint, du duration, vec vector<float, "
                     "3>, "
                     "l list<text>, m map<int, frozen<list<int>>>, s set<uuid>, addr frozen<\"Address\">, "
                     "tu frozen<tuple<int, text>>, \"MixedCase\" int, PRIMARY KEY ((\"Id\"), \"Seq\"))",
                 "CREATE INDEX IF NOT EXISTS all_i ON " + ks + ".\"AllTypes\" (i)",
                 "CREATE INDEX IF NOT EXISTS all_m_keys ON " + ks + ".\"AllTypes\" (KEYS(m))",
                 "CREATE INDEX IF NOT EXISTS all_mixed ON " + ks + ".\"AllTypes\" (\"MixedCase\")",
                 "CREATE TABLE IF NOT EXISTS " + ks + ".counts (k int PRIMARY KEY, n counter)",
                 "CREATE TABLE IF NOT EXISTS " + ks +
                     ".lists (k int PRIMARY KEY, tags list<text>, prefs map<text, int>)",
             })
        {
            ASSERT_EQ("", Run(m_client, cql)) << cql;
        }
        // The tests run as separate processes at once: a table another one
        // created may not have reached this session's schema yet, while a
        // new session starts from the schema as it stands now.
        m_connection = Connect(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"), {{"RowsPerPage", "4"}}));
        // The old pointer came from the connection just replaced, so the client has to be fetched
        // again before any use.
        m_client = m_connection->GetClient();
        ASSERT_NE(nullptr, m_client);
    }

    void TearDown() override
    {
        // Closes the session before the base fixture is torn down. m_client is not cleared and
        // must not be used after this.
        m_connection.Reset();
        LiveFixture::TearDown();
    }

    // Owns the connection that m_client comes from.
    Support::AutoPtr<COConnection> m_connection;
    // Borrowed from m_connection; it has to be fetched again whenever that is assigned anew.
    CassandraClient* m_client = nullptr;
};

TEST_F(LiveSchemaTest, ReadSchemaOrdersAndTypesEveryColumnAndAddsVirtualTables)
{
    CassandraTableMap tables;
    // Two empty names mean no filter, so the whole schema is read.
    m_client->ReadSchema(tables, orvel_wstring(), orvel_wstring());
    const std::string ks = KEYSPACE;
    // Keys of the map are keyspace.table with the table's capitals kept and no quotes. The count
    // is asserted first because operator[] would quietly insert an empty record for a missing key.
    ASSERT_EQ(1u, tables.count(ks + ".AllTypes"));
    const CassandraTableRecord& table = tables[ks + ".AllTypes"];
    EXPECT_EQ(ks, table.GetKeyspace());
    EXPECT_EQ("AllTypes", table.GetDisplayName());
    // Keys first; then by name bytes; the duration and vector columns, which
    // the protocol carries as custom types, are not read.
    EXPECT_EQ(
        "Id*,Seq*,MixedCase,a,addr,b,bl,bo,da,de,do,f,i,ine,l(hidden),m(hidden),s(hidden),si,t,ti,tin,ts,tu,"
        "u,vc,vi",
        ColumnNames(table));
    // Each column is paired with the protocol type its values arrive in and the SQL type shown to
    // the application. The user-defined type addr counts as VARCHAR on both sides, while the tuple
    // keeps its own value type and is only shown as VARCHAR. The columns i, l, s, vc and MixedCase
    // have no entry here.
    const std::map<std::string, std::pair<int32_t, int32_t>> types = {
        {"Id", {CASS_VALUE_TYPE_INT, SQL_INTEGER}},
        {"Seq", {CASS_VALUE_TYPE_TIMEUUID, SQL_GUID}},
        {"a", {CASS_VALUE_TYPE_ASCII, SQL_VARCHAR}},
        {"addr", {CASS_VALUE_TYPE_VARCHAR, SQL_VARCHAR}},
        {"b", {CASS_VALUE_TYPE_BIGINT, SQL_BIGINT}},
        {"bl", {CASS_VALUE_TYPE_BLOB, SQL_VARBINARY}},
        {"bo", {CASS_VALUE_TYPE_BOOLEAN, SQL_BIT}},
        {"da", {CASS_VALUE_TYPE_DATE, SQL_TYPE_DATE}},
        {"de", {CASS_VALUE_TYPE_DECIMAL, SQL_DECIMAL}},
        {"do", {CASS_VALUE_TYPE_DOUBLE, SQL_DOUBLE}},
        {"f", {CASS_VALUE_TYPE_FLOAT, SQL_REAL}},
        {"ine", {CASS_VALUE_TYPE_INET, SQL_VARCHAR}},
        {"m", {CASS_VALUE_TYPE_MAP, SQL_INTEGER}},
        {"si", {CASS_VALUE_TYPE_SMALL_INT, SQL_SMALLINT}},
        {"t", {CASS_VALUE_TYPE_VARCHAR, SQL_VARCHAR}},
        {"ti", {CASS_VALUE_TYPE_TIME, SQL_TYPE_TIME}},
        {"tin", {CASS_VALUE_TYPE_TINY_INT, SQL_TINYINT}},
        {"ts", {CASS_VALUE_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP}},
        {"tu", {CASS_VALUE_TYPE_TUPLE, SQL_VARCHAR}},
        {"u", {CASS_VALUE_TYPE_UUID, SQL_GUID}},
        {"vi", {CASS_VALUE_TYPE_VARINT, SQL_NUMERIC}},
    };
    for (const auto& expected : types)
    {
        SCOPED_TRACE(expected.first);
        const CassandraColumnRecord column =
            table.GetColumn(static_cast<size_t>(table.FindColumn(expected.first)));
        EXPECT_EQ(expected.second.first, column.m_valueType);
        EXPECT_EQ(expected.second.second, column.m_sqlType);
    }
    // Both element types of a map share one integer: the key type in the low 16 bits, the value
    // type above them. For map<int, list<int>> that is 9 + 65536 * 32 = 2097161. The element type
    // of the inner list is not part of it.
    EXPECT_EQ(CASS_VALUE_TYPE_INT + 65536 * CASS_VALUE_TYPE_LIST,
              table.GetColumn(table.FindColumn("m")).m_elementTypes);

    // A virtual table is named after its base table, then _vt_, then the collection column.
    ASSERT_EQ(1u, tables.count(ks + ".AllTypes_vt_m"));
    const CassandraTableRecord& map = tables[ks + ".AllTypes_vt_m"];
    EXPECT_EQ("AllTypes", map.GetBaseTableName());
    // The base table's keys come first, then the hidden collection column, then the element's own
    // columns: key and value for a map, index and value for a list, the value alone for a set.
    EXPECT_EQ("Id*,Seq*,m(hidden),m_key,m_value", ColumnNames(map));
    // Column 4 is m_value. Its values are lists themselves, and a nested collection is presented
    // as text and not expanded further.
    EXPECT_EQ(SQL_VARCHAR, map.GetColumn(4).m_sqlType);
    EXPECT_EQ("Id*,Seq*,l(hidden),l_index,l_value", ColumnNames(tables[ks + ".AllTypes_vt_l"]));
    EXPECT_EQ("Id*,Seq*,s(hidden),s_value", ColumnNames(tables[ks + ".AllTypes_vt_s"]));
    const CassandraTableRecord& counts = tables[ks + ".counts"];
    EXPECT_EQ(CASS_VALUE_TYPE_COUNTER, counts.GetColumn(counts.FindColumn("n")).m_valueType);

    // A second read merges: the same tables, no duplicates.
    const size_t count = tables.size();
    // This time the read is limited to the test's keyspace and goes into the map that is already
    // filled, so the count would grow if a table were stored under a second key.
    m_client->ReadSchema(tables, orvel_wstring::FromUtf8(ks), orvel_wstring());
    EXPECT_EQ(count, tables.size());
    EXPECT_EQ(ColumnNames(table), ColumnNames(tables[ks + ".AllTypes"]));

    DSI::DSIResultSetColumns columns;
    CassandraTypeMapping::BuildTableColumns(map, *m_client->GetSettings(), columns);
    // The record has five columns; the hidden m gets no result column, which leaves Id, Seq, m_key
    // and m_value.
    EXPECT_EQ(4, columns.GetColumnCount());
}

// The session reads a keyspace's tables only once a statement needs them: a
// table's read takes in its keyspace (as named and lower-cased) and no other,
// with the same columns as a read of the whole schema; the key columns of a
// table no read has taken in yet are read when asked for.
TEST_F(LiveSchemaTest, ATablesReadTakesInOnlyItsKeyspace)
{
    const std::string ks = KEYSPACE;
    // Looks only at what the session has loaded so far. Each call takes a new snapshot of the
    // schema, since an earlier one would not show later reads. The keyspace and table metadata
    // belong to the snapshot, so the answer is worked out before it is freed.
    auto tableInSession = [&](const char* keyspace, const char* table) {
        const CassSchemaMeta* schema = cass_session_get_schema_meta(m_client->GetSession());
        const CassKeyspaceMeta* meta = cass_schema_meta_keyspace_by_name(schema, keyspace);
        const bool found = (nullptr != meta) && (nullptr != cass_keyspace_meta_table_by_name(meta, table));
        cass_schema_meta_free(schema);
        return found;
    };
    // The starting point for the checks below: SetUp created the table, but the session it opened
    // last has not taken it in.
    EXPECT_FALSE(tableInSession(ks.c_str(), "counts"));

    std::vector<orvel_wstring> partitionKeys;
    std::vector<orvel_wstring> clusteringKeys;
    // Asking for the keys of AllTypes loads its whole keyspace, which is why counts turns up in
    // the session afterwards although nobody asked for it.
    m_client->GetKeyColumns(orvel_wstring::FromUtf8(ks), orvel_wstring(u"AllTypes"), partitionKeys, clusteringKeys);
    EXPECT_EQ(std::vector<orvel_wstring>{orvel_wstring(u"Id")}, partitionKeys);
    EXPECT_EQ(std::vector<orvel_wstring>{orvel_wstring(u"Seq")}, clusteringKeys);
    EXPECT_TRUE(tableInSession(ks.c_str(), "counts"));
    EXPECT_FALSE(tableInSession("system_schema", "tables"));

    // No keyspace has the upper-case name, so the read can succeed only through the lower-cased
    // one. The records still carry the real name, as the keys looked up next show.
    std::string upper = ks;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    CassandraTableMap tables;
    // The keyspace is the last argument here, with an empty one before it, while the filtered
    // ReadSchema call in the test above passes it directly after the map.
    m_client->ReadSchemaForTable(tables, orvel_wstring(), orvel_wstring::FromUtf8(upper));
    ASSERT_EQ(1u, tables.count(ks + ".AllTypes"));
    EXPECT_EQ(1u, tables.count(ks + ".counts"));
    for (const auto& table : tables)
    {
        EXPECT_EQ(ks, table.second.GetKeyspace()) << table.first;
    }
    EXPECT_FALSE(tableInSession("system_schema", "tables"));

    CassandraTableMap all;
    // An unfiltered read does load the other keyspaces, and it shows in both places: the records
    // returned and the session's own schema.
    m_client->ReadSchema(all, orvel_wstring(), orvel_wstring());
    EXPECT_EQ(1u, all.count("system_schema.tables"));
    EXPECT_TRUE(tableInSession("system_schema", "tables"));
    EXPECT_EQ(ColumnNames(all[ks + ".AllTypes"]), ColumnNames(tables[ks + ".AllTypes"]));
}

TEST_F(LiveSchemaTest, IndexedColumnsComeFromTheIndexTargets)
{
    std::map<orvel_wstring, orvel_wstring> indexes;
    // The result is keyed by the bare column. The index on KEYS(m) is filed under m without the
    // function around it, and MixedCase appears without its quotes.
    m_client->GetIndexedColumns(orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring(u"AllTypes"), indexes);
    std::map<std::string, std::string> found;
    for (const auto& index : indexes)
    {
        found[index.first.ToUtf8String()] = index.second.ToUtf8String();
    }
    EXPECT_EQ(
        (std::map<std::string, std::string>{{"MixedCase", "all_mixed"}, {"i", "all_i"}, {"m", "all_m_keys"}}),
        found);
}

TEST_F(LiveSchemaTest, ValuesOfEveryTypeReadFromARealResult)
{
    const std::string table = std::string(KEYSPACE) + ".\"AllTypes\"";
    // Id and Seq are fixed, so a repeated run overwrites the same row and the SELECT still finds
    // just one. Several values sit at a limit: the lowest bigint and smallint, the highest
    // tinyint, and a timestamp one millisecond before the epoch, which is negative as a number.
    // The column vc is left out and reads as null, as does the Note field of the address.
    ASSERT_EQ(
        "", Run(m_client, "INSERT INTO " + table +
                              " (\"Id\", \"Seq\", a, b, bl, bo, de, do, f, i, t, ts, u, vi, ine, da, ti, si, "
                              "tin, du, l, m, s, addr, tu, \"MixedCase\") VALUES (1, "
                              "0f1e2d3c-4b5a-1978-8796-a5b4c3d2e1f0, 'asc', -9223372036854775808, 0xcafe, "
                              "true, 12.50, 2.5, 1.5, -7, 'h\xC3\xA9', '1969-12-31 23:59:59.999+0000', "
                              "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0, -123456789012345678901234567890, '::1', "
                              "'2000-02-29', '10:30:00.123456789', -32768, 127, 1y2mo3d4h, ['x', 'y'], "
                              "{1: [2, 3]}, {0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}, "
                              "{street: 'Main', zip: 7}, (1, 'one'), 42)"));
    CQLQueryContext context(m_client->GetSession());
    // The column order has to match the expected array below, entry by entry. The duration is left
    // out here because BuildResultColumns refuses it.
    m_client->ExecuteText(
        "SELECT \"Seq\", a, b, bl, bo, de, do, f, i, t, ts, u, vi, ine, da, ti, si, tin, l, m, s, "
        "addr, tu, vc, \"MixedCase\" FROM " +
            table + " WHERE \"Id\" = 1",
        context);
    // Puts the context's iterator on the first row. The row taken from it stays valid only until
    // the iterator moves, so nothing may be fetched while the cells are being read.
    ASSERT_TRUE(CollectionVirtualTables::FetchNextRow(context, true));
    const CassRow* row = cass_iterator_get_row(context.m_rowIterator.Get());
    // The expected text fixes the format: UUIDs and blobs in upper-case hex with no 0x, decimals
    // with their scale kept (12.50), and timestamps with nine fraction digits though the server
    // stores milliseconds. Text inside a collection is quoted, and the unset Note field shows its
    // name with nothing after it.
    const char* const expected[] = {"0F1E2D3C-4B5A-1978-8796-A5B4C3D2E1F0",
                                    "asc",
                                    "-9223372036854775808",
                                    "CAFE",
                                    "true",
                                    "12.50",
                                    "2.5",
                                    "1.5",
                                    "-7",
                                    "h\xC3\xA9",
                                    "1969-12-31 23:59:59.999000000",
                                    "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
                                    "-123456789012345678901234567890",
                                    "::1",
                                    "2000-02-29",
                                    "10:30:00.123456789",
                                    "-32768",
                                    "127",
                                    "['x', 'y']",
                                    "{1 : [2, 3]}",
                                    "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}",
                                    "{street: 'Main', zip: 7, Note: }",
                                    "(1, 'one')",
                                    "NULL",
                                    "42"};
    const size_t count = cass_result_column_count(context.m_result.Get());
    // The loops index the expected array by column, so a different count must stop the test here.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(expected[i]);
        const CassValue* cell = cass_row_get_column(row, i);
        // A new holder for each cell, so no null flag or length is left from the one before.
        TextHolder text;
        // RaisedKey turns an exception into its key, so one column that fails is reported and the
        // others are still read.
        EXPECT_EQ("", RaisedKey([&]() {
                      CassandraValueConverter::ReadValue(cass_result_column_type(context.m_result.Get(), i),
                                                         cell, SQL_WVARCHAR, text.m_data.Get(), 0, -1);
                  }));
        EXPECT_EQ(expected[i], text.Text());
    }
    // The same cells in their own SQL types.
    DSI::DSIResultSetColumns columns;
    CassandraTypeMapping::BuildResultColumns(context.m_result.Get(), orvel_wstring::FromUtf8(KEYSPACE),
                                             orvel_wstring(u"AllTypes"), *m_client->GetSettings(), columns);
    ASSERT_EQ(count, columns.GetColumnCount());
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(expected[i]);
        // The data object is made from the column's own metadata, so its buffer suits the SQL type
        // passed to ReadValue.
        Support::AutoPtr<Support::SqlData> data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
            columns.GetColumn(static_cast<uint16_t>(i))->GetMetadata());
        EXPECT_EQ("", RaisedKey([&]() {
                      CassandraValueConverter::ReadValue(
                          cass_result_column_type(context.m_result.Get(), i), cass_row_get_column(row, i),
                          columns.GetColumn(static_cast<uint16_t>(i))->GetMetadata()->GetSqlType(),
                          data.Get(), 0, -1);
                  }));
        // This pass compares nothing but nullness; the values were compared as text above. The
        // marker NULL stands in the array once, for vc.
        EXPECT_EQ(0 == strcmp("NULL", expected[i]), data->IsNull());
    }

    // A duration is a custom type in this protocol: no result column for it.
    CQLQueryContext durations(m_client->GetSession());
    m_client->ExecuteText("SELECT du FROM " + table + " WHERE \"Id\" = 1", durations);
    DSI::DSIResultSetColumns none;
    // Only the building of result columns refuses the type. The converter can still read the cell
    // when told that it is custom, as the end of this test shows.
    EXPECT_EQ("COUnsupportedType", RaisedKey([&]() {
                  CassandraTypeMapping::BuildResultColumns(durations.m_result.Get(), orvel_wstring(),
                                                           orvel_wstring(), *m_client->GetSettings(), none);
              }));
    ASSERT_TRUE(CollectionVirtualTables::FetchNextRow(durations, true));
    TextHolder text;
    CassandraValueConverter::ReadValue(
        CASS_VALUE_TYPE_CUSTOM, cass_row_get_column(cass_iterator_get_row(durations.m_rowIterator.Get()), 0),
        SQL_WVARCHAR, text.m_data.Get(), 0, -1);
    EXPECT_EQ("1y2mo3d4h", text.Text());
}

TEST_F(LiveSchemaTest, CollectionVirtualTablesAreFetchedAcrossPages)
{
    const std::string table = std::string(KEYSPACE) + ".lists";
    // The counts below are exact, so rows from an earlier run have to go.
    ASSERT_EQ("", Run(m_client, "TRUNCATE " + table));
    // Rows 0..9: row k holds k % 4 elements (none: a null list), and a map of k % 3 entries.
    int32_t elements = 0;
    int32_t entries = 0;
    for (int32_t k = 0; k < 10; ++k)
    {
        std::string list;
        // Row 7, for example, gets the list '7.0', '7.1', '7.2', as 7 % 4 is 3, and the map {'k0':
        // 7}, as 7 % 3 is 1. Each element thus names the row and the position it must be read back
        // with.
        for (int32_t e = 0; e < k % 4; ++e)
        {
            list += (list.empty() ? "" : ", ") + std::string("'") + std::to_string(k) + "." +
                    std::to_string(e) + "'";
        }
        std::string map;
        for (int32_t e = 0; e < k % 3; ++e)
        {
            map +=
                (map.empty() ? "" : ", ") + std::string("'k") + std::to_string(e) + "': " + std::to_string(k);
        }
        elements += k % 4;
        entries += k % 3;
        // Over the ten rows this adds up to 13 list elements and 9 map entries.
        ASSERT_EQ("", Run(m_client, "INSERT INTO " + table + " (k, tags, prefs) VALUES (" +
                                        std::to_string(k) + ", [" + list + "], {" + map + "})"));
    }
    CassandraTableMap tables;
    m_client->ReadSchema(tables, orvel_wstring(), orvel_wstring());
    const CassandraTableRecord& listTable = tables[std::string(KEYSPACE) + ".lists_vt_tags"];
    ASSERT_EQ("k*,tags(hidden),tags_index,tags_value", ColumnNames(listTable));
    // Takes the columns an application would see: k, tags_index and tags_value. Column 1, the
    // hidden tags, is skipped, so positions in this list differ from those in the table record.
    std::vector<CassandraColumnRecord> records = {listTable.GetColumn(0), listTable.GetColumn(2),
                                                  listTable.GetColumn(3)};
    // The context is given the address of this vector, whose pointers lead into records, so both
    // must outlive the fetching.
    std::vector<CassandraColumnRecord*> pointers = {&records[0], &records[1], &records[2]};

    CQLQueryContext context(m_client->GetSession());
    m_client->ExecuteText("SELECT k, tags FROM " + table, context);
    // This makes FetchNextRow step through elements instead of rows. It is set after ExecuteText
    // and before the first fetch, together with the fields that follow.
    context.m_isCollection = true;
    // Counts the columns of the SELECT, k and tags, not the three columns read from them.
    context.m_cqlColumnCount = 2;
    context.m_tableRecord = const_cast<CassandraTableRecord*>(&listTable);
    context.m_columnRecords = &pointers;
    int32_t rows = 0;
    int32_t crossings = 0;
    Support::AutoPtr<Support::SqlTypeMetadata> intType =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0);
    Support::AutoPtr<Support::SqlData> key =
        Support::SqlDataFactory::GetInstance()->MakeNewSqlData(intType.Get());
    Support::AutoPtr<Support::SqlData> index =
        Support::SqlDataFactory::GetInstance()->MakeNewSqlData(intType.Get());
    // Each step yields one element. Rows without elements are passed over and further pages are
    // fetched on the way, so the loop ends only after the last row of the last page.
    while (CollectionVirtualTables::FetchNextRow(context, true))
    {
        ++rows;
        crossings += context.m_hasCrossedRow ? 1 : 0;
        TextHolder value;
        CassandraValueConverter::ReadCell(0, 0, key.Get(), 0, -1, context);
        // The first argument is the column in the SELECT and the second the one in the record
        // list. Index and value both come from tags at position 1; the record decides which part
        // of the element is read.
        CassandraValueConverter::ReadCell(1, 1, index.Get(), 0, -1, context);
        CassandraValueConverter::ReadCell(1, 2, value.m_data.Get(), 0, -1, context);
        int32_t k = 0;
        int32_t i = 0;
        std::memcpy(&k, key->GetBuffer(), sizeof(k));
        std::memcpy(&i, index->GetBuffer(), sizeof(i));
        // Holds only if key, index and value come from the same row and element, and if the index
        // starts at zero: 7.2 is row 7, index 2.
        EXPECT_EQ(std::to_string(k) + "." + std::to_string(i), value.Text());
    }
    EXPECT_EQ(elements, rows);
    // Seven rows have elements: six steps leave one row's list for the next.
    EXPECT_EQ(6, crossings);

    const CassandraTableRecord& mapTable = tables[std::string(KEYSPACE) + ".lists_vt_prefs"];
    ASSERT_EQ("k*,prefs(hidden),prefs_key,prefs_value", ColumnNames(mapTable));
    records = {mapTable.GetColumn(0), mapTable.GetColumn(2), mapTable.GetColumn(3)};
    CQLQueryContext maps(m_client->GetSession());
    // The map pass needs a new context because the first one has been read to its end. The integer
    // holders key and index are used again, index now for the map's value.
    m_client->ExecuteText("SELECT k, prefs FROM " + table, maps);
    maps.m_isCollection = true;
    maps.m_cqlColumnCount = 2;
    maps.m_tableRecord = const_cast<CassandraTableRecord*>(&mapTable);
    maps.m_columnRecords = &pointers;
    rows = 0;
    while (CollectionVirtualTables::FetchNextRow(maps, true))
    {
        ++rows;
        TextHolder mapKey;
        CassandraValueConverter::ReadCell(1, 1, mapKey.m_data.Get(), 0, -1, maps);
        CassandraValueConverter::ReadCell(1, 2, index.Get(), 0, -1, maps);
        CassandraValueConverter::ReadCell(0, 0, key.Get(), 0, -1, maps);
        // Cassandra keeps map entries sorted by key, so k0 is element 0 and k1 is element 1.
        EXPECT_EQ("k" + std::to_string(maps.m_elementIndex), mapKey.Text());
        // A map value was written as the row's k, so both integer buffers must hold the same four
        // bytes.
        EXPECT_EQ(0, std::memcmp(key->GetBuffer(), index->GetBuffer(), sizeof(int32_t)));
    }
    EXPECT_EQ(entries, rows);

    // Ordinary rows go across the pages of four too.
    CQLQueryContext plain(m_client->GetSession());
    // The collection flag is not set on this context, so a step is a whole row.
    m_client->ExecuteText("SELECT k FROM " + table, plain);
    rows = 0;
    while (CollectionVirtualTables::FetchNextRow(plain, true))
    {
        ++rows;
    }
    EXPECT_EQ(10, rows);
    CQLQueryContext firstPage(m_client->GetSession());
    m_client->ExecuteText("SELECT k FROM " + table, firstPage);
    rows = 0;
    // With false the fetch stays within the page already held and stops after its four rows,
    // leaving the other six unread.
    while (CollectionVirtualTables::FetchNextRow(firstPage, false))
    {
        ++rows;
    }
    EXPECT_EQ(4, rows);
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
