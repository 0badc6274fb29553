// The data engine and the pass-through executor against the plain test node,
// below the ODBC layer: what an application cannot reach through it.

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CQLQueryExecutor.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDataEngine.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "DSI/IStatement.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;

namespace {

const char* const KEYSPACE = "orvel_cassandra1_engine";

} // namespace

class DataEngineLiveTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        // The Driver Manager's side sets the client kind before statements exist.
        m_environment->SetProperty(DSI::DSI_ENV_CLIENT_KIND, Support::AttributeData::MakeNewInt32AttributeData(0));
        m_connection = Connect(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"));
        ASSERT_NE(nullptr, m_connection->GetClient());
        ASSERT_EQ("", Run(m_connection->GetClient(),
                          std::string("CREATE KEYSPACE IF NOT EXISTS ") + KEYSPACE +
                              " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"));
        m_statement = m_connection->CreateStatement();
        m_engine = m_statement->CreateDataEngine();
    }

    void TearDown() override
    {
        m_engine.Reset();
        m_statement.Reset();
        m_connection.Reset();
        LiveFixture::TearDown();
    }

    DSI::IResult* CurrentResult(DSI::IQueryExecutor& executor)
    {
        return executor.GetResults()->GetCurrentResult();
    }

    Support::AutoPtr<COConnection> m_connection;
    Support::AutoPtr<DSI::IStatement> m_statement;
    Support::AutoPtr<DSI::IDataEngine> m_engine;
};

TEST_F(DataEngineLiveTest, AClosedResultAnswersNoRowAndTheNextExecutionReadsAgain)
{
    Support::AutoPtr<DSI::IQueryExecutor> executor =
        m_engine->Prepare(orvel_wstring(u"SELECT keyspace_name FROM system_schema.keyspaces"));
    executor->Execute(nullptr, nullptr, nullptr, nullptr);
    DSI::IResult* result = CurrentResult(*executor);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(DSI::RESULT_TYPE_RESULT_SET, result->GetResultType());
    ASSERT_TRUE(result->Move(DSI::DIRECTION_NEXT, 0));
    result->CloseCursor();
    // The rows are gone with the cursor: no row, nothing read from freed memory.
    EXPECT_FALSE(result->Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_FALSE(result->Move(DSI::DIRECTION_NEXT, 0));

    executor->Execute(nullptr, nullptr, nullptr, nullptr);
    result = CurrentResult(*executor);
    ASSERT_NE(nullptr, result);
    int rows = 0;
    while (result->Move(DSI::DIRECTION_NEXT, 0))
    {
        ++rows;
    }
    EXPECT_GT(rows, 3);
}

TEST_F(DataEngineLiveTest, DirectExecutionMarksOnlyTheNextPreparation)
{
    CassandraClient* client = m_connection->GetClient();
    ASSERT_EQ("", Run(client, std::string("CREATE TABLE IF NOT EXISTS ") + KEYSPACE +
                                  ".counted (k int PRIMARY KEY, n counter)"));
    ASSERT_EQ("", Run(client, std::string("TRUNCATE ") + KEYSPACE + ".counted"));
    m_engine->SetDirectExecution();
    Support::AutoPtr<DSI::IQueryExecutor> direct =
        m_engine->Prepare(orvel_wstring(u"SELECT release_version FROM system.local"));
    // A preparation after the direct one only prepares: the update runs at
    // its executions, not before.
    Support::AutoPtr<DSI::IQueryExecutor> prepared = m_engine->Prepare(
        orvel_wstring::FromUtf8(std::string("UPDATE ") + KEYSPACE + ".counted SET n = n + 1 WHERE k = 1"));
    const std::string count = std::string("SELECT n FROM ") + KEYSPACE + ".counted WHERE k = 1";
    CQLQueryContext context(client->GetSession());
    client->ExecuteText(count, context);
    EXPECT_EQ(0u, cass_result_row_count(context.m_result.Get()));
    prepared->Execute(nullptr, nullptr, nullptr, nullptr);
    prepared->Execute(nullptr, nullptr, nullptr, nullptr);
    client->ExecuteText(count, context);
    IteratorHolder rows(cass_iterator_from_result(context.m_result.Get()));
    ASSERT_TRUE(cass_iterator_next(rows.Get()));
    cass_int64_t n = 0;
    cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(rows.Get()), 0), &n);
    EXPECT_EQ(2, n);
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
