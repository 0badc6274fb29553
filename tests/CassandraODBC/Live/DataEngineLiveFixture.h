#pragma once

#include <string>
#include <vector>

#include <sqlext.h>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DataEngine/COTable.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDataEngine.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;

// The keyspace of the data-engine tests on the plain node.
constexpr const char* KEYSPACE = "orvel_cassandra1_engine";

// A data engine on a connection to the plain node, below the ODBC layer.
class DataEngineLiveFixture : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        // The Driver Manager's side sets the client kind before statements exist.
        m_environment->SetProperty(DSI::DSI_ENV_CLIENT_KIND,
                                   Support::AttributeData::MakeNewInt32AttributeData(0));
        Open({});
    }

    // Connects (again) with the node's keys and the extra ones, and makes a
    // statement and its data engine on the connection.
    void Open(const LiveKeys& extraKeys)
    {
        m_engine.Reset();
        m_statement.Reset();
        m_connection.Reset();
        LiveKeys keys = NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN");
        keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
        m_connection = Connect(keys);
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

// Every row of the table, the needed columns' cells read as text ("NULL").
inline std::vector<std::string> ScanText(SQLEngine::DSIExtResultSet& table, const std::vector<uint16_t>& columns)
{
    std::vector<std::string> rows;
    while (table.Move(DSI::DIRECTION_NEXT, 0))
    {
        std::string row;
        for (uint16_t column : columns)
        {
            Support::AutoPtr<Support::SqlData> data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
                table.GetSelectColumns()->GetColumn(column)->GetMetadata());
            table.RetrieveData(column, data.Get(), 0, -1);
            std::string cell = "NULL";
            if (!data->IsNull())
            {
                switch (data->GetMetadata()->GetSqlType())
                {
                case SQL_INTEGER:
                    cell = std::to_string(*static_cast<const int32_t*>(data->GetBuffer()));
                    break;
                case SQL_BIGINT:
                    cell = std::to_string(*static_cast<const int64_t*>(data->GetBuffer()));
                    break;
                default:
                    cell = orvel_wstring::FromCharData(*data).ToUtf8String();
                }
            }
            row += (row.empty() ? "" : "|") + cell;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
