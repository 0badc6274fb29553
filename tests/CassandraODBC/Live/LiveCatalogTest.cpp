// The driver's catalog sources against the plain test node, over a schema
// the test makes: a table with quoted mixed-case names, a list column (so a
// virtual table) and a secondary index, and a plain table.

#include <algorithm>

#include <gtest/gtest.h>

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIEnvironment.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "tests/CassandraODBC/DataEngine/Metadata/CatalogTestDataEngine.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;
using Rows = std::vector<std::string>;

namespace {

// The same keyspace name twice, narrow for the CQL text and wide for the catalog arguments. The
// two must stay equal, or the tests would look up a keyspace the setup did not make.
const char* const KEYSPACE = "orvel_sqlstandins_catalog";
const char16_t* const KS = u"orvel_sqlstandins_catalog";
// A null argument, used where a call gives no value, as opposed to the empty strings of the
// schemas-only and catalogs-only calls.
const char16_t* const NUL = nullptr;

} // namespace

// Runs the catalog sources without the ODBC layer: a test statement and a test data engine sit on
// a real connection, and the tests compare the rows that Catalog fetches through them.
class LiveCatalogTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        m_connection = Connect(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"));
        CassandraClient* client = m_connection->GetClient();
        ASSERT_NE(nullptr, client);
        const std::string keyspace(KEYSPACE);
        // The order matters: the keyspace comes before its tables and the table before its index.
        // IF NOT EXISTS lets the schema stay on the node from one run to the next.
        for (const std::string& cql :
             {"CREATE KEYSPACE IF NOT EXISTS " + keyspace +
                  " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}",
              "CREATE TABLE IF NOT EXISTS " + keyspace +
                  ".\"MixedCase\" (\"Part\" int, \"Seq\" int, tags list<text>, v int, PRIMARY KEY (\"Part\", "
                  "\"Seq\"))",
              "CREATE INDEX IF NOT EXISTS mixed_v ON " + keyspace + ".\"MixedCase\" (v)",
              "CREATE TABLE IF NOT EXISTS " + keyspace + ".plain_t (k bigint PRIMARY KEY, w text)"})
        {
            ASSERT_EQ("", Run(client, cql)) << cql;
        }
        // The tests run as separate processes at once: a table another one
        // created may not have reached this session's schema yet, while a
        // new session starts from the schema as it stands now.
        m_connection = Connect(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"));
        // The pointer taken above belongs to the connection just replaced, so it is fetched again
        // before anything uses it.
        client = m_connection->GetClient();
        ASSERT_NE(nullptr, client);
        m_environment->SetProperty(DSI::DSI_ENV_CLIENT_KIND,
                                   Support::AttributeData::MakeNewInt32AttributeData(0));
        m_environment->SetProperty(DSI::DSI_ENV_ODBC_VERSION,
                                   Support::AttributeData::MakeNewInt32AttributeData(3));
        // The statement is built on a plain pointer to the connection, and the engine on one to
        // the statement, so the connection has to exist first and go last.
        m_statement.Reset(new CatalogTestStatement(m_connection.Get()));
        m_engine.Reset(new CatalogTestDataEngine(m_statement.Get(), m_connection->GetSettings()));
        m_engine->m_client = client;
        // The sources answer from this cache and from the keyspace list below, so both are filled
        // before a test asks for a result.
        client->ReadSchema(m_engine->m_schemaCache, orvel_wstring::FromAscii(KEYSPACE), orvel_wstring());
        m_engine->m_keyspaces = client->ListKeyspaces();
    }
    void TearDown() override
    {
        // Released in the reverse order of creation, the engine before the statement and
        // connection it was built on.
        m_engine.Reset();
        m_statement.Reset();
        m_connection.Reset();
        LiveFixture::TearDown();
    }

    // Turns each text into a Variant, has the engine make the result for the table id, and returns
    // one string per row with the chosen cells joined by a bar. Columns count from zero, one less
    // than in ODBC: COLUMN_NAME, the fourth column of a columns result, is 3.
    Rows Catalog(int32_t tableId, const std::vector<const char16_t*>& texts,
                 const std::vector<uint16_t>& columns)
    {
        std::vector<Support::Variant> arguments;
        for (const char16_t* text : texts)
        {
            arguments.emplace_back(text);
        }
        // A backslash is the escape character of patterns and a double quote the identifier quote.
        Support::AutoPtr<DSI::IResult> result = m_engine->MakeNewMetadataResult(
            tableId, arguments, orvel_wstring(u"\\"), orvel_wstring(u"\""), false);
        return DSI::Test::FetchRows(*result, columns);
    }

    Support::AutoPtr<COConnection> m_connection;
    Support::AutoPtr<DSI::IStatement> m_statement;
    Support::AutoPtr<CatalogTestDataEngine> m_engine;
};

TEST_F(LiveCatalogTest, TablesColumnsAndSchemasOfTheNode)
{
    // The list column tags adds a table of its own to the result, named from its table, the
    // separator _vt_ and the column.
    EXPECT_EQ((Rows{"Cassandra|MixedCase", "Cassandra|MixedCase_vt_tags", "Cassandra|plain_t"}),
              Catalog(DSI::METADATA_TABLES, {NUL, KS, NUL, NUL}, {0, 2}));
    // COLUMN_NAME|DATA_TYPE|NULLABLE|ORDINAL_POSITION: the list is hidden in
    // its table; keys are not nullable.
    EXPECT_EQ((Rows{"Part|4|0|1", "Seq|4|0|2", "v|4|1|3"}),
              Catalog(DSI::METADATA_COLUMNS, {NUL, KS, u"MixedCase", NUL}, {3, 4, 10, 16}));
    // An underscore in a pattern matches any one character, so both are escaped to stand for
    // themselves. The primary key calls take the name as it is.
    EXPECT_EQ((Rows{"Part", "Seq", "tags_index", "tags_value"}),
              Catalog(DSI::METADATA_COLUMNS, {NUL, KS, u"MixedCase\\_vt\\_tags", NUL}, {3}));
    // Other keyspaces exist on the node, so the test looks for its own instead of comparing the
    // whole list.
    const Rows schemas = Catalog(DSI::METADATA_SCHEMAS_ONLY, {u"", u"%", u"", NUL}, {1});
    EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), KEYSPACE));
    EXPECT_EQ((Rows{"Cassandra"}), Catalog(DSI::METADATA_CATALOGS_ONLY, {u"%", u"", u"", NUL}, {0}));
}

TEST_F(LiveCatalogTest, KeysIndexesAndForeignKeysOfTheNode)
{
    // KEY_SEQ runs on from the partition key Part to the clustering key Seq.
    EXPECT_EQ((Rows{"MixedCase|Part|1", "MixedCase|Seq|2"}),
              Catalog(DSI::METADATA_PRIMARY_KEYS, {NUL, KS, u"MixedCase"}, {2, 3, 4}));
    // A row of the virtual table is one list element, so the parent's key alone would repeat; the
    // element's index completes it.
    EXPECT_EQ((Rows{"Part|1", "Seq|2", "tags_index|3"}),
              Catalog(DSI::METADATA_PRIMARY_KEYS, {NUL, KS, u"MixedCase_vt_tags"}, {3, 4}));
    EXPECT_EQ((Rows{"k|1"}), Catalog(DSI::METADATA_PRIMARY_KEYS, {NUL, KS, u"plain_t"}, {3, 4}));
    // PKTABLE_NAME|PKCOLUMN_NAME|FKTABLE_NAME|FKCOLUMN_NAME|KEY_SEQ
    EXPECT_EQ((Rows{"MixedCase|Part|MixedCase_vt_tags|Part|1", "MixedCase|Seq|MixedCase_vt_tags|Seq|2"}),
              Catalog(DSI::METADATA_FOREIGN_KEYS, {NUL, KS, u"MixedCase", NUL, NUL, NUL}, {2, 3, 6, 7, 8}));
    // Foreign keys come from virtual tables pointing at their parent, and a table without a
    // collection has none.
    EXPECT_TRUE(Catalog(DSI::METADATA_FOREIGN_KEYS, {NUL, KS, u"plain_t", NUL, NUL, NUL}, {2}).empty());
    // NON_UNIQUE|INDEX_NAME|TYPE|ORDINAL_POSITION|COLUMN_NAME: the keys,
    // then the secondary index; a position is the place in the index. Only
    // the key is unique.
    EXPECT_EQ((Rows{"0|NULL|3|1|Part", "0|NULL|3|2|Seq", "1|mixed_v|3|1|v"}),
              Catalog(DSI::METADATA_STATISTICS, {NUL, KS, u"MixedCase", u"1", u"0"}, {3, 5, 6, 7, 8}));
    // The fourth argument is ODBC's uniqueness choice: 0 asks for unique indexes only, which drops
    // mixed_v, while 1 above asks for all.
    EXPECT_EQ((Rows{"0|NULL|3|1|Part", "0|NULL|3|2|Seq"}),
              Catalog(DSI::METADATA_STATISTICS, {NUL, KS, u"MixedCase", u"0", u"0"}, {3, 5, 6, 7, 8}));
    // An unknown table gives an empty result, not an error.
    EXPECT_TRUE(Catalog(DSI::METADATA_STATISTICS, {NUL, KS, u"NoSuchTable", u"1", u"0"}, {2}).empty());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
