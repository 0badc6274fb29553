// The client's query side against the plain test node: text and prepared
// statements, paging, batches, the prepared writes and the system queries.

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "tests/CassandraODBC/Live/LiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;

namespace {

// Exercises CassandraClient over real sessions: SetUp builds the keyspace, a table and an index
// through a connection of its own, and a test then opens another one with the settings it checks.
// Data travels in a CQLQueryContext, which carries the prepared statement, the bound statement,
// the batch and the current result from one client call to the next. InsertRows fills the table,
// and the paging and delete tests judge their reads by counting rows. The keyspace is shared and
// stays after the run, so a test can rely only on its own table, which SetUp empties.
const char* const KEYSPACE = "orvel_cassandra1_query";

// Counts the rows of the result now held by the context, which under paging is one page and not
// the whole answer. The iterator is made here, so counting moves no position kept in the context.
int32_t CountRows(const CQLQueryContext& context)
{
    IteratorHolder rows(cass_iterator_from_result(context.m_result.Get()));
    int32_t count = 0;
    while (cass_iterator_next(rows.Get()))
    {
        ++count;
    }
    return count;
}

} // namespace

class LiveQueryTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        // Each test has a table of its own: ctest runs the tests at once.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test IndexesAndKeyColumns, for example, gets the table RowsIndexesAndKeyColumns and
        // the index v_indexesandkeycolumns.
        m_table = "Rows" + name;
        m_index = "v_";
        for (char c : name)
        {
            // The index name goes into the CQL unquoted, and Cassandra folds such names to lower
            // case. Folding it here too lets a test compare m_index with the name the server
            // reports.
            m_index += static_cast<char>(('A' <= c && c <= 'Z') ? c - 'A' + 'a' : c);
        }
        Support::AutoPtr<COConnection> setup = Connect(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"));
        CassandraClient* client = setup->GetClient();
        // Connect reports a failure without stopping, so this assertion is what ends SetUp before
        // a null client is used. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_NE(nullptr, client);
        // The order matters: the table needs the keyspace, and the index needs the table. The
        // single replica is also what BoundExecutionCarriesTheConfiguredConsistency depends on,
        // since a level of three replicas must stay out of reach.
        ASSERT_EQ(
            "", Run(client, std::string("CREATE KEYSPACE IF NOT EXISTS ") + KEYSPACE +
                                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"));
        ASSERT_EQ(
            "",
            Run(client, std::string("CREATE TABLE IF NOT EXISTS ") + KEYSPACE +
                            ".\"" + m_table + "\" (\"Part\" int, \"Seq\" int, v int, PRIMARY KEY (\"Part\", \"Seq\"))"));
        ASSERT_EQ("", Run(client,
                          std::string("CREATE INDEX IF NOT EXISTS ") + m_index + " ON " + KEYSPACE + ".\"" + m_table +
                              "\" (v)"));
        // IF NOT EXISTS keeps a table from an earlier run along with its rows, which would upset
        // the exact row counts.
        ASSERT_EQ("", Run(client, std::string("TRUNCATE ") + KEYSPACE + ".\"" + m_table + "\""));
    }

    Support::AutoPtr<COConnection> ConnectPlain(const LiveKeys& more)
    {
        return Connect(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"), more));
    }

    // Writes rows (1, 0..count-1) through the prepared INSERT in one batch.
    void InsertRows(CassandraClient* client, int32_t count)
    {
        // The flags run parallel to the column names and select the columns that take part, so
        // three true flags give three parameters. The assertion on that count returns from this
        // helper only; the calling test goes on.
        CQLQueryContext context(client->GetSession());
        client->PrepareInsert(KEYSPACE, m_table, {true, true, true}, {"Part", "Seq", "v"}, context);
        ASSERT_EQ(3, context.m_parameterCount);
        client->ResetBatch(context);
        for (int32_t i = 0; i < count; ++i)
        {
            // AddToBatch takes the statement out of the context, so each row needs a newly bound
            // one. Parameters follow the order of the names given to PrepareInsert: i = 2 writes
            // Part 1, Seq 2, v 20.
            context.m_statement.Reset(cass_prepared_bind(context.m_prepared.Get()));
            cass_statement_bind_int32(context.m_statement.Get(), 0, 1);
            cass_statement_bind_int32(context.m_statement.Get(), 1, i);
            cass_statement_bind_int32(context.m_statement.Get(), 2, i * 10);
            client->AddToBatch(context);
        }
        EXPECT_EQ(static_cast<size_t>(count), context.m_batchedStatements.size());
        EXPECT_TRUE(context.m_statement.IsNull());
        client->ExecuteBatch(context);
        context.DropBatch();
    }

    // There is no WHERE or LIMIT, so the read covers the whole table. The quotes keep the
    // capitals, without which the server would look for lower-case names.
    std::string SelectRows() const { return std::string("SELECT \"Seq\" FROM ") + KEYSPACE + ".\"" + m_table + "\""; }

    // The bare name without CQL quotes, as the metadata calls take it.
    orvel_wstring TableName() const { return orvel_wstring::FromUtf8(m_table); }

    std::string m_table;
    std::string m_index;
};

TEST_F(LiveQueryTest, BatchesOfPreparedInsertsAndPagedReads)
{
    Support::AutoPtr<COConnection> connection = ConnectPlain({{"RowsPerPage", "10"}});
    CassandraClient* client = connection->GetClient();
    InsertRows(client, 25);

    CQLQueryContext context(client->GetSession());
    client->ExecuteText(SelectRows(), context);
    // ExecuteText already leaves the first page in the context, so it is counted before the first
    // fetch. FetchNextPage then puts the next page in its place and returns false when none is
    // left: 25 rows at 10 a page give 10, 10 and 5.
    std::vector<int32_t> pageSizes = {CountRows(context)};
    while (client->FetchNextPage(context))
    {
        pageSizes.push_back(CountRows(context));
    }
    EXPECT_EQ((std::vector<int32_t>{10, 10, 5}), pageSizes);

    // Without paging no page size is set: one result holds every row.
    Support::AutoPtr<COConnection> unpaged = ConnectPlain({{"RowsPerPage", "10"}, {"EnablePaging", "0"}});
    // RowsPerPage is still given here, which shows that switching paging off overrides it.
    CQLQueryContext whole(unpaged->GetClient()->GetSession());
    unpaged->GetClient()->ExecuteText(SelectRows(), whole);
    EXPECT_EQ(25, CountRows(whole));
    EXPECT_FALSE(unpaged->GetClient()->FetchNextPage(whole));
}

TEST_F(LiveQueryTest, PreparedDeleteAndBoundExecution)
{
    Support::AutoPtr<COConnection> connection = ConnectPlain({});
    CassandraClient* client = connection->GetClient();
    InsertRows(client, 3);

    CQLQueryContext remove(client->GetSession());
    // The false flag leaves v out of the condition, so only the two key columns take a parameter.
    // Binding Part 1 and Seq 1 removes the middle one of the rows 0, 1 and 2.
    client->PrepareDelete(KEYSPACE, m_table, {true, true, false}, {"Part", "Seq", "v"}, remove);
    EXPECT_EQ(2, remove.m_parameterCount);
    remove.m_statement.Reset(cass_prepared_bind(remove.m_prepared.Get()));
    cass_statement_bind_int32(remove.m_statement.Get(), 0, 1);
    cass_statement_bind_int32(remove.m_statement.Get(), 1, 1);
    client->ExecuteStatement(remove);

    CQLQueryContext select(client->GetSession());
    // The SELECT has no parameters, so ExecuteBound follows PrepareText with no values bound in
    // between.
    client->PrepareText(SelectRows(), select);
    client->ExecuteBound(select, true);
    EXPECT_EQ(2, CountRows(select));
}

TEST_F(LiveQueryTest, BoundExecutionCarriesTheConfiguredConsistency)
{
    // One replica cannot answer at THREE: the server refuses a statement that
    // carries the level, so a bound execution that succeeded would have run
    // at the client's default level instead.
    // (The connection's own system queries run at the level too, so it is
    // raised once connected.)
    Support::AutoPtr<COConnection> connection = ConnectPlain({});
    connection->GetSettings().m_tunableConsistency = 3;
    CassandraClient* client = connection->GetClient();
    CQLQueryContext select(client->GetSession());
    // Preparing stands outside the expected exceptions: it must succeed at the raised level,
    // because the consistency level governs execution and not preparation.
    client->PrepareText(SelectRows(), select);
    EXPECT_THROW(client->ExecuteBound(select, true), Support::ErrorException);
    EXPECT_THROW(client->ExecuteText(SelectRows(), select), Support::ErrorException);
}

TEST_F(LiveQueryTest, LowerCasedNamesWithoutCaseSensitivity)
{
    Support::AutoPtr<COConnection> connection = ConnectPlain({{"EnableCaseSensitive", "0"}});
    CassandraClient* client = connection->GetClient();
    EXPECT_EQ("\"rows\"", client->QuoteIdentifier(orvel_wstring(u"Rows")));
    CQLQueryContext context(client->GetSession());
    // The table's name has capitals: the lower-cased name does not find it.
    EXPECT_EQ("COPrepareRefused", RaisedKey([&]() {
                  client->PrepareInsert(KEYSPACE, m_table, {true}, {"Part"}, context);
              }));
}

TEST_F(LiveQueryTest, KeyspaceListReadsEveryPage)
{
    // Other test processes make and drop keyspaces meanwhile: the lists are
    // compared on the keyspaces that stay (the system ones and this test's).
    const auto lasting = [](const std::vector<orvel_wstring>& keyspaces) {
        std::set<std::string> kept;
        for (const orvel_wstring& keyspace : keyspaces)
        {
            const std::string name = keyspace.ToUtf8String();
            // A name shorter than six characters simply compares unequal. KEYSPACE is a character
            // pointer, but the comparison with a std::string goes by content.
            if ((0 == name.compare(0, 6, "system")) || (KEYSPACE == name))
            {
                kept.insert(name);
            }
        }
        return kept;
    };
    // With one row a page each keyspace is a page of its own, so a read that stopped after the
    // first page would return a single name.
    Support::AutoPtr<COConnection> connection = ConnectPlain({{"RowsPerPage", "1"}});
    CassandraClient* client = connection->GetClient();
    const std::vector<orvel_wstring> before = client->GetKeyspaces();
    client->MarkKeyspacesStale();
    client->RefreshKeyspaces();
    const std::vector<orvel_wstring> paged = client->GetKeyspaces();
    EXPECT_EQ(lasting(before), lasting(paged));
    // Two lists cut short in the same way would still be equal; more than three names show that
    // several pages were read.
    EXPECT_GT(lasting(paged).size(), 3u);
    EXPECT_NE(paged.end(), std::find(paged.begin(), paged.end(), orvel_wstring::FromUtf8(KEYSPACE)));
    // Sorted without regard to case.
    for (size_t i = 1; i < paged.size(); ++i)
    {
        std::string left = paged[i - 1].ToUtf8String();
        std::string right = paged[i].ToUtf8String();
        std::transform(left.begin(), left.end(), left.begin(), ::tolower);
        std::transform(right.begin(), right.end(), right.begin(), ::tolower);
        // Names that differ only in case become equal once lowered, hence less-or-equal.
        EXPECT_LE(left, right);
    }
    EXPECT_EQ(lasting(paged), lasting(client->ListKeyspaces()));
}

TEST_F(LiveQueryTest, IndexesAndKeyColumns)
{
    Support::AutoPtr<COConnection> connection = ConnectPlain({});
    CassandraClient* client = connection->GetClient();
    std::map<orvel_wstring, orvel_wstring> indexes;
    client->GetIndexedColumns(orvel_wstring::FromUtf8(KEYSPACE), TableName(), indexes);
    // This must be fatal, as the next checks dereference begin(). The map goes from column name to
    // index name.
    ASSERT_EQ(1u, indexes.size());
    EXPECT_EQ(u"v", indexes.begin()->first.ToStdWString());
    EXPECT_EQ(orvel_wstring::FromUtf8(m_index).ToStdWString(), indexes.begin()->second.ToStdWString());
    // A quote in the names stays inside the literal.
    std::map<orvel_wstring, orvel_wstring> none;
    client->GetIndexedColumns(orvel_wstring(u"it's"), orvel_wstring(u"x' or '1'='1"), none);
    EXPECT_TRUE(none.empty());

    std::vector<orvel_wstring> partitionKeys;
    std::vector<orvel_wstring> clusteringKeys;
    client->GetKeyColumns(orvel_wstring::FromUtf8(KEYSPACE), TableName(), partitionKeys,
                          clusteringKeys);
    EXPECT_EQ((std::vector<orvel_wstring>{orvel_wstring(u"Part")}), partitionKeys);
    EXPECT_EQ((std::vector<orvel_wstring>{orvel_wstring(u"Seq")}), clusteringKeys);
    std::vector<orvel_wstring> missing;
    // One vector serves as both outputs, so a key column of either kind would make it non-empty.
    // An absent table gives empty lists and not an error.
    client->GetKeyColumns(orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring(u"absent"), missing, missing);
    EXPECT_TRUE(missing.empty());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
