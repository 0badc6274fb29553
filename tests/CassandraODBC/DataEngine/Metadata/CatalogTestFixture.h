#pragma once

#include <string>
#include <vector>

#include "DSI/DSIEnvironment.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "tests/CassandraODBC/CassandraTestFixture.h"
#include "tests/CassandraODBC/DataEngine/Metadata/CatalogTestDataEngine.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// The Cassandra driver started, an unconnected connection, a statement and a
// CatalogTestDataEngine over the settings of the test.
class CatalogTestFixture : public CassandraTestFixture
{
protected:
    void SetUp() override
    {
        CassandraTestFixture::SetUp();
        m_connection = MakeConnection();
        MakeEngine(3);
    }
    void TearDown() override
    {
        m_engine.Reset();
        m_statement.Reset();
        m_connection.Reset();
        CassandraTestFixture::TearDown();
    }

    // A new engine for an application of the ODBC version.
    void MakeEngine(int32_t odbcVersion)
    {
        m_engine.Reset();
        m_statement.Reset();
        m_environment->SetProperty(DSI::DSI_ENV_CLIENT_KIND,
                                   Support::AttributeData::MakeNewInt32AttributeData(0));
        m_environment->SetProperty(DSI::DSI_ENV_ODBC_VERSION,
                                   Support::AttributeData::MakeNewInt32AttributeData(odbcVersion));
        m_statement.Reset(new CatalogTestStatement(m_connection.Get()));
        m_engine.Reset(new CatalogTestDataEngine(m_statement.Get(), m_settings));
    }

    // The rows of a catalog call through the whole catalog road (escape "\",
    // quote "\""); null stands for a NULL argument; cells joined by "|".
    std::vector<std::string> Catalog(int32_t tableId, const std::vector<const char16_t*>& texts,
                                     const std::vector<uint16_t>& columns, bool metadataId = false)
    {
        std::vector<Support::Variant> arguments;
        for (const char16_t* text : texts)
        {
            arguments.emplace_back(text);
        }
        Support::AutoPtr<DSI::IResult> result = m_engine->MakeNewMetadataResult(
            tableId, arguments, Support::orvel_wstring(u"\\"), Support::orvel_wstring(u"\""), metadataId);
        return DSI::Test::FetchRows(*result, columns);
    }

    ConnectionSettings m_settings;
    Support::AutoPtr<COConnection> m_connection;
    Support::AutoPtr<DSI::IStatement> m_statement;
    Support::AutoPtr<CatalogTestDataEngine> m_engine;
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
