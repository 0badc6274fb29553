// Writing rows and reading collections against the plain test node: a
// prepared INSERT bound from SQL data with a column mask, and list, set and
// map cells read into SQL data.

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "tests/CassandraODBC/DataEngine/CassandraValueTestSupport.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;

namespace {

// Both tests share this keyspace. Their rows stay apart because each fixture instance names its
// table after the running test.
const char* const KEYSPACE = "orvel_cassandra1_write";

// One column of the written table: its name, CQL type, SQL holder and the
// text it is written from ("NULL" for SQL NULL).
struct WrittenColumn
{
    const char* m_name;
    const char* m_cqlType;
    // SQL type the holder is created with, and the type the cell is later read back as.
    int16_t m_sqlType;
    // Custom type code put on the holder's metadata before it is filled, where -1 means none is
    // set.
    int16_t m_customType;
    std::string m_input;
    // Expected rendering after the round trip. It differs from the input where reading normalises
    // the text, so 1.5 comes back as 1.500000 and a lower case timeuuid as upper case.
    std::string m_readBack;
};

} // namespace

// Gives each test a connection to the plain node, the keyspace and a table name of its own. The
// table itself is created by the test, because the columns differ.
class LiveWriteTest : public LiveFixture
{
protected:
    // The base SetUp runs first, then the connection, then the client taken from it. A failed
    // ASSERT here is a fatal failure in SetUp, so gtest does not go on to run the test body with a
    // null client or without the keyspace.
    void SetUp() override
    {
        LiveFixture::SetUp();
        m_table = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_connection = Connect(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"));
        m_client = m_connection->GetClient();
        ASSERT_NE(nullptr, m_client);
        ASSERT_EQ("", Run(m_client,
                          std::string("CREATE KEYSPACE IF NOT EXISTS ") + KEYSPACE +
                              " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"));
    }

    // The quotes keep the mixed case of the test name, since CQL folds unquoted identifiers to
    // lower case. PrepareInsert and PrepareDelete are given the bare m_table instead of this form.
    std::string Table() const { return std::string(KEYSPACE) + ".\"" + m_table + "\""; }

    // Runs the query and stands on its first row; false when there is none.
    bool SelectFirstRow(const std::string& cql, CQLQueryContext& context)
    {
        m_client->ExecuteText(cql, context);
        // The iterator walks the result held in the same context, so the caller must keep the
        // context alive for as long as it uses the row or its cells. Calling this again with that
        // context replaces both.
        context.m_rowIterator.Reset(cass_iterator_from_result(context.m_result.Get()));
        return cass_iterator_next(context.m_rowIterator.Get());
    }

    Support::AutoPtr<COConnection> m_connection;
    // Borrowed from m_connection and never freed here, so it must not be used once the connection
    // is gone.
    CassandraClient* m_client = nullptr;
    std::string m_table;
};

// Builds an 18-column table from one list, writes two rows through a single prepared INSERT and
// batch, reads them back cell by cell, then deletes the second row with a prepared DELETE. The
// same holders feed every bind, so changing them between binds changes what is written next.
TEST_F(LiveWriteTest, BindRowWritesTheMaskedColumnsOfAPreparedInsert)
{
    // Seventy-one digits need 236 bits, so the varint and its sign cannot pass through a native
    // 64-bit integer.
    const std::string nines(71, '9');
    // The order matters: k and c must stay first because later loops start at index 2 to leave out
    // the key, and the second row addresses c as index 1 and d as index 3. The timestamp lies one
    // millisecond before the epoch, which covers a negative stored value.
    const std::vector<WrittenColumn> columns = {
        {"k", "int", SQL_INTEGER, -1, "1", "1"},
        {"c", "text", SQL_VARCHAR, CUSTOM_TYPE_TEXT, "caf\xC3\xA9", "caf\xC3\xA9"},
        {"n", "varint", SQL_NUMERIC, -1, "-" + nines, "-" + nines},
        {"d", "decimal", SQL_DECIMAL, -1, "12.50", "12.50"},
        {"day", "date", SQL_TYPE_DATE, -1, "-0001-12-31", "-0001-12-31"},
        {"t", "time", SQL_TYPE_TIME, -1, "10:30:00.123456789", "10:30:00.123456789"},
        {"ts", "timestamp", SQL_TYPE_TIMESTAMP, -1, "1969-12-31 23:59:59.999",
         "1969-12-31 23:59:59.999000000"},
        {"u", "uuid", SQL_GUID, CUSTOM_TYPE_UUID, "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
         "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"},
        {"tu", "timeuuid", SQL_VARCHAR, CUSTOM_TYPE_TIMEUUID, "0f1e2d3c-4b5a-1978-8796-a5b4c3d2e1f0",
         "0F1E2D3C-4B5A-1978-8796-A5B4C3D2E1F0"},
        {"ip", "inet", SQL_VARCHAR, CUSTOM_TYPE_INET, "2001:db8::1", "2001:db8::1"},
        {"b", "blob", SQL_VARBINARY, -1, "DEADBEEF", "DEADBEEF"},
        {"big", "bigint", SQL_BIGINT, CUSTOM_TYPE_BIGINT, "-9223372036854775808", "-9223372036854775808"},
        {"small", "smallint", SQL_SMALLINT, -1, "-32768", "-32768"},
        {"tiny", "tinyint", SQL_TINYINT, -1, "127", "127"},
        {"r", "float", SQL_REAL, -1, "1.5", "1.500000"},
        {"dbl", "double", SQL_DOUBLE, -1, "-2.5", "-2.500000"},
        {"flag", "boolean", SQL_BIT, -1, "1", "1"},
        {"skipped", "int", SQL_INTEGER, -1, "5", "NULL"},
    };
    std::string definition;
    std::vector<std::string> names;
    std::vector<Holder> holders;
    // Reserving up front keeps emplace_back from reallocating, so the holders stay in place while
    // row collects raw pointers to their data.
    holders.reserve(columns.size());
    std::vector<Support::SqlData*> row;
    std::vector<bool> mask;
    for (const WrittenColumn& column : columns)
    {
        // Each column leaves a trailing comma and space, which lets the PRIMARY KEY clause be
        // appended directly.
        definition += std::string(column.m_name) + " " + column.m_cqlType + ", ";
        names.push_back(column.m_name);
        holders.emplace_back(column.m_sqlType);
        if (-1 != column.m_customType)
        {
            holders.back().m_metadata->SetCustomTypeCode(column.m_customType);
        }
        Fill(*holders.back().m_data, column.m_input);
        row.push_back(holders.back().m_data.Get());
        // False for the column named skipped alone. Its holder contains 5, yet the cell must read
        // back as NULL, which proves that the mask decides what is written.
        mask.push_back(0 != std::string("skipped").compare(column.m_name));
    }
    // With k as partition key and c as clustering column, both rows live in partition k = 1 and
    // differ in c alone.
    ASSERT_EQ("", Run(m_client,
                      "CREATE TABLE IF NOT EXISTS " + Table() + " (" + definition + "PRIMARY KEY (k, c))"));
    // The table may remain from an earlier run, whose rows would otherwise satisfy the reads
    // below.
    ASSERT_EQ("", Run(m_client, "TRUNCATE " + Table()));

    CQLQueryContext write(m_client->GetSession());
    m_client->PrepareInsert(KEYSPACE, m_table, mask, names, write);
    m_client->ResetBatch(write);
    // The row is bound and added to the batch before the holders are changed for the second row.
    // The first row must still read back with its original values, so the batched statement may
    // not depend on the holders afterwards.
    CassandraClient::BindRow(mask, row, write);
    m_client->AddToBatch(write);
    // A second row: its values NULL, or absent (no value at all).
    holders[1].m_data->SetLength(0);
    // Starts after the key columns, as Cassandra accepts no NULL in a primary key. k stays 1 and c
    // is now the empty text.
    for (size_t i = 2; i < row.size(); ++i)
    {
        holders[i].m_data->SetNull(true);
    }
    // Covers three ways of having no value: n, day and t are SQL NULL, d is a null pointer, and
    // the columns from ts onward lie past the end of the six-entry row. All of them must read as
    // NULL.
    std::vector<Support::SqlData*> shortRow(row.begin(), row.begin() + 6);
    shortRow[3] = nullptr;
    CassandraClient::BindRow(mask, shortRow, write);
    m_client->AddToBatch(write);
    m_client->ExecuteBatch(write);
    write.DropBatch();

    std::string selectList;
    for (size_t i = 2; i < columns.size(); ++i)
    {
        selectList += std::string((2 == i) ? "" : ", ") + columns[i].m_name;
    }
    CQLQueryContext read(m_client->GetSession());
    ASSERT_TRUE(SelectFirstRow(
        "SELECT " + selectList + " FROM " + Table() + " WHERE k = 1 AND c = 'caf\xC3\xA9'", read));
    const CassRow* first = cass_iterator_get_row(read.m_rowIterator.Get());
    for (size_t i = 2; i < columns.size(); ++i)
    {
        SCOPED_TRACE(columns[i].m_name);
        const int16_t readType = columns[i].m_sqlType;
        Holder output(readType);
        // The select list begins with columns[2], so cell 0 belongs to n and column i is found at
        // i - 2.
        const CassValue* cell = cass_row_get_column(first, i - 2);
        // The output holder gets no custom type code, so uuid, timeuuid and inet cells are
        // converted from the cell's own type and the plain SQL type.
        CassandraValueConverter::ReadValue(cass_value_type(cell), cell, readType, output.m_data.Get(), 0, -1);
        EXPECT_EQ(columns[i].m_readBack, Render(*output.m_data));
    }

    // The second row exists with its empty key text and nothing else.
    CQLQueryContext second(m_client->GetSession());
    ASSERT_TRUE(
        SelectFirstRow("SELECT " + selectList + " FROM " + Table() + " WHERE k = 1 AND c = ''", second));
    const CassRow* nulls = cass_iterator_get_row(second.m_rowIterator.Get());
    for (size_t i = 2; i < columns.size(); ++i)
    {
        EXPECT_TRUE(cass_value_is_null(cass_row_get_column(nulls, i - 2))) << columns[i].m_name;
    }

    // The prepared DELETE binds its key columns the same way.
    CQLQueryContext remove(m_client->GetSession());
    std::vector<bool> keys(columns.size(), false);
    keys[0] = keys[1] = true;
    m_client->PrepareDelete(KEYSPACE, m_table, keys, names, remove);
    // row still points at the holders changed above, so the key bound here is k = 1 with empty c,
    // which selects the second row. The other entries are masked out.
    CassandraClient::BindRow(keys, row, remove);
    m_client->ExecuteStatement(remove);
    CQLQueryContext after(m_client->GetSession());
    EXPECT_FALSE(SelectFirstRow("SELECT k FROM " + Table() + " WHERE k = 1 AND c = ''", after));

    // Binding without a prepared statement, and past the statement's markers.
    CQLQueryContext unprepared(m_client->GetSession());
    EXPECT_EQ("COBindFailed", RaisedKey([&]() { CassandraClient::BindRow(mask, row, unprepared); }));
    std::vector<bool> tooMany(keys);
    // The mask now has three set flags, at 0, 1 and 18, while the DELETE has two markers, so the
    // third bind has nowhere to go.
    tooMany.push_back(true);
    EXPECT_EQ("COBindFailed", RaisedKey([&]() { CassandraClient::BindRow(tooMany, row, remove); }));
}

// Row 1 has filled collections, row 2 unset ones, row 3 empty ones, and row 4 is written through
// BindValue. ReadCollection is then checked on each, with its result telling whether the cell was
// NULL.
TEST_F(LiveWriteTest, ReadCollectionReadsListsSetsAndMapsIntoSqlData)
{
    ASSERT_EQ("", Run(m_client, "CREATE TABLE IF NOT EXISTS " + Table() +
                                    " (k int PRIMARY KEY, l list<int>, s set<text>, m map<int, text>,"
                                    " nested list<frozen<list<int>>>, ips set<inet>)"));
    ASSERT_EQ("", Run(m_client, "TRUNCATE " + Table()));
    ASSERT_EQ(
        "", Run(m_client, "INSERT INTO " + Table() +
                              " (k, l, s, m, nested) VALUES (1, [3, 1, 2], {'b', 'a'}, {2: 'two', 1: 'one'},"
                              " [[1, 2], [3]])"));
    ASSERT_EQ("", Run(m_client, "INSERT INTO " + Table() + " (k) VALUES (2)"));
    ASSERT_EQ("", Run(m_client, "INSERT INTO " + Table() + " (k, l, s, m) VALUES (3, [], {}, {})"));

    // A collection written element by element through BindValue.
    {
        CQLQueryContext write(m_client->GetSession());
        m_client->PrepareText("INSERT INTO " + Table() + " (k, m, ips) VALUES (4, ?, ?)", write);
        // The key is a literal in the statement, so marker 0 is the map m and marker 1 is the set
        // ips.
        write.m_statement.Reset(cass_prepared_bind(write.m_prepared.Get()));
        CassCollection* map = cass_collection_new(CASS_COLLECTION_TYPE_MAP, 2);
        CassCollection* ips = cass_collection_new(CASS_COLLECTION_TYPE_SET, 2);
        Holder key(SQL_INTEGER);
        Holder value(SQL_VARCHAR);
        Holder ip(SQL_VARCHAR);
        // Without this code the holder is plain text, whereas the elements of ips must be bound as
        // inet.
        ip.m_metadata->SetCustomTypeCode(CUSTOM_TYPE_INET);
        Fill(*key.m_data, "7");
        Fill(*value.m_data, "sept");
        // A null statement with a collection as target appends to that collection. The driver
        // pairs consecutive items of a map, so the key must be appended before its value.
        CassandraValueConverter::BindValue(key.m_data.Get(), nullptr, 0, map);
        CassandraValueConverter::BindValue(value.m_data.Get(), nullptr, 0, map);
        for (const char* address : {"10.0.0.2", "::1"})
        {
            Fill(*ip.m_data, address);
            CassandraValueConverter::BindValue(ip.m_data.Get(), nullptr, 0, ips);
        }
        EXPECT_EQ(CASS_OK, cass_statement_bind_collection(write.m_statement.Get(), 0, map));
        EXPECT_EQ(CASS_OK, cass_statement_bind_collection(write.m_statement.Get(), 1, ips));
        // The caller still owns the collections after binding them and may free them before the
        // statement is executed.
        cass_collection_free(map);
        cass_collection_free(ips);
        m_client->ExecuteStatement(write);
    }

    Holder integer(SQL_INTEGER);
    Holder text(SQL_VARCHAR);
    auto render = [](const Support::AutoVector<Support::SqlData>& values) {
        std::vector<std::string> texts;
        for (const Support::SqlData* value : values)
        {
            texts.push_back(Render(*value));
        }
        return texts;
    };
    typedef std::vector<std::string> Texts;
    // Fixes the column indexes passed to ReadCollection below: l is 0, s is 1, m is 2, nested is 3
    // and ips is 4.
    const std::string select = "SELECT l, s, m, nested, ips FROM " + Table() + " WHERE k = ";

    CQLQueryContext first(m_client->GetSession());
    ASSERT_TRUE(SelectFirstRow(select + "1", first));
    Support::AutoVector<Support::SqlData> keys;
    Support::AutoVector<Support::SqlData> values;
    EXPECT_FALSE(
        CassandraClient::ReadCollection(false, integer.m_metadata.Get(), keys, nullptr, values, first, 0));
    // A list keeps its insertion order, while the set and the map below come back sorted by
    // element and by key, although they were inserted in the opposite order.
    EXPECT_EQ((Texts{"3", "1", "2"}), render(keys));
    EXPECT_TRUE(values.empty());
    // Elements are added to the vector passed in, so it is emptied before the next read to leave
    // just that read's elements for comparison.
    keys.DeleteClear();
    EXPECT_FALSE(
        CassandraClient::ReadCollection(false, text.m_metadata.Get(), keys, nullptr, values, first, 1));
    EXPECT_EQ((Texts{"a", "b"}), render(keys));
    keys.DeleteClear();
    EXPECT_FALSE(CassandraClient::ReadCollection(true, integer.m_metadata.Get(), keys, text.m_metadata.Get(),
                                                 values, first, 2));
    EXPECT_EQ((Texts{"1", "2"}), render(keys));
    EXPECT_EQ((Texts{"one", "two"}), render(values));
    // One list for keys and values holds them alternately, as the collection writer keeps them.
    Support::AutoVector<Support::SqlData> entries;
    EXPECT_FALSE(CassandraClient::ReadCollection(true, integer.m_metadata.Get(), entries,
                                                 text.m_metadata.Get(), entries, first, 2));
    EXPECT_EQ((Texts{"1", "one", "2", "two"}), render(entries));
    // Elements that are collections themselves are text.
    keys.DeleteClear();
    EXPECT_FALSE(
        CassandraClient::ReadCollection(false, text.m_metadata.Get(), keys, nullptr, values, first, 3));
    EXPECT_EQ((Texts{"[1, 2]", "[3]"}), render(keys));
    // The map flag must agree with the cell.
    EXPECT_EQ("CORetrieveFailed", RaisedKey([&]() {
                  CassandraClient::ReadCollection(true, integer.m_metadata.Get(), keys,
                                                  integer.m_metadata.Get(), values, first, 0);
              }));
    EXPECT_EQ("CORetrieveFailed", RaisedKey([&]() {
                  CassandraClient::ReadCollection(false, integer.m_metadata.Get(), keys, nullptr, values,
                                                  first, 2);
              }));

    // NULL and empty collections (Cassandra keeps an empty one as NULL) read nothing.
    for (const char* key : {"2", "3"})
    {
        SCOPED_TRACE(key);
        CQLQueryContext context(m_client->GetSession());
        ASSERT_TRUE(SelectFirstRow(select + key, context));
        for (size_t column = 0; column < 3; ++column)
        {
            Support::AutoVector<Support::SqlData> none;
            // True marks a NULL cell. The flag is set for column 2 alone, to match the map.
            // Integer metadata can serve even for the text set, because no element is converted.
            EXPECT_TRUE(CassandraClient::ReadCollection(2 == column, integer.m_metadata.Get(), none,
                                                        text.m_metadata.Get(), none, context, column));
            EXPECT_TRUE(none.empty());
        }
    }

    CQLQueryContext fourth(m_client->GetSession());
    ASSERT_TRUE(SelectFirstRow(select + "4", fourth));
    entries.DeleteClear();
    EXPECT_FALSE(CassandraClient::ReadCollection(true, integer.m_metadata.Get(), entries,
                                                 text.m_metadata.Get(), entries, fourth, 2));
    EXPECT_EQ((Texts{"7", "sept"}), render(entries));
    Holder address(SQL_VARCHAR);
    keys.DeleteClear();
    EXPECT_FALSE(
        CassandraClient::ReadCollection(false, address.m_metadata.Get(), keys, nullptr, values, fourth, 4));
    // In Cassandra's order of the addresses' bytes.
    EXPECT_EQ((Texts{"::1", "10.0.0.2"}), render(keys));
    // Before the first row, and without rows, there is no row to read from.
    fourth.m_rowIterator.Reset(cass_iterator_from_result(fourth.m_result.Get()));
    EXPECT_EQ("CORetrieveFailed", RaisedKey([&]() {
                  CassandraClient::ReadCollection(false, integer.m_metadata.Get(), keys, nullptr, values,
                                                  fourth, 0);
              }));
    // Now the context has no iterator at all, and the same error key is expected.
    fourth.m_rowIterator.Reset();
    EXPECT_EQ("CORetrieveFailed", RaisedKey([&]() {
                  CassandraClient::ReadCollection(false, integer.m_metadata.Get(), keys, nullptr, values,
                                                  fourth, 0);
              }));
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
