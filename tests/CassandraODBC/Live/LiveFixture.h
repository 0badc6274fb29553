#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CassandraODBC/COConnection.h"
#include "CassandraODBC/CassandraError.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/CassandraODBC/CassandraTestFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

typedef std::vector<std::pair<std::string, std::string>> LiveKeys;

// Connections to the test nodes named by the ORVEL_TEST_* variables. A test
// fails, never skips, when a variable is unset or its node does not answer.
class LiveFixture : public CassandraTestFixture
{
protected:
    static std::string Variable(const char* name)
    {
        const char* value = getenv(name);
        return (nullptr == value) ? std::string() : std::string(value);
    }

    // Host and Port of a node variable ("host:port").
    static LiveKeys NodeKeys(const char* variable)
    {
        const std::string endpoint = Variable(variable);
        EXPECT_FALSE(endpoint.empty()) << variable << " is not set";
        const size_t colon = endpoint.rfind(':');
        if (std::string::npos == colon)
        {
            return {{"Host", endpoint}};
        }
        return {{"Host", endpoint.substr(0, colon)}, {"Port", endpoint.substr(colon + 1)}};
    }

    static std::string Certificate(const std::string& file)
    {
        const std::string directory = Variable("ORVEL_TEST_CERTS");
        EXPECT_FALSE(directory.empty()) << "ORVEL_TEST_CERTS is not set";
        return directory + "/" + file;
    }

    static DSI::DSIConnSettingsMap ToSettings(const LiveKeys& keys)
    {
        DSI::DSIConnSettingsMap settings;
        for (const auto& key : keys)
        {
            settings[Support::orvel_wstring::FromUtf8(key.first)] =
                Support::Variant(Support::orvel_wstring::FromUtf8(key.second));
        }
        return settings;
    }

    static LiveKeys Plus(LiveKeys keys, const LiveKeys& more)
    {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    }

    static std::string FirstParameter(const Support::ErrorException& raised)
    {
        return raised.GetMessageParameters().empty() ? std::string()
                                                     : raised.GetMessageParameters()[0].ToUtf8String();
    }

    // A connection attempt with a login time-out of 20 s: the error key
    // (empty on success) and the error.
    Support::AutoPtr<COConnection> TryConnect(const LiveKeys& keys, std::string& errorKey,
                                              Support::ErrorException& raised)
    {
        Support::AutoPtr<COConnection> connection = MakeConnection();
        connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT,
                                Support::AttributeData::MakeNewUInt32AttributeData(20));
        errorKey = RaisedKey([&]() { connection->Connect(ToSettings(keys)); }, &raised);
        return connection;
    }

    Support::AutoPtr<COConnection> Connect(const LiveKeys& keys)
    {
        std::string errorKey;
        Support::ErrorException raised(Support::orvel_wstring(u""));
        Support::AutoPtr<COConnection> connection = TryConnect(keys, errorKey, raised);
        EXPECT_EQ("", errorKey) << FirstParameter(raised);
        EXPECT_NE(nullptr, connection->GetClient());
        return connection;
    }

    // The first parameter of the error of a connect that must fail, which
    // is key (of the driver's component) with the state.
    std::string ConnectFailure(const LiveKeys& keys, Support::DiagState state = Support::DIAG_HY000,
                               const char* key = "COConnectError")
    {
        std::string errorKey;
        Support::ErrorException raised(Support::orvel_wstring(u""));
        Support::AutoPtr<COConnection> connection = TryConnect(keys, errorKey, raised);
        EXPECT_EQ(key, errorKey) << FirstParameter(raised);
        EXPECT_EQ(state, raised.GetDiagState()) << FirstParameter(raised);
        EXPECT_EQ(COMPONENT_ID_CASSANDRA, raised.GetComponentId());
        EXPECT_EQ(nullptr, connection->GetClient());
        return FirstParameter(raised);
    }

    // Runs CQL on the client's session; the error key, empty on success
    // ("no client" when the connect it depends on failed).
    static std::string Run(CassandraClient* client, const std::string& cql)
    {
        if (nullptr == client)
        {
            return "no client";
        }
        CQLQueryContext context(client->GetSession());
        return RaisedKey([&]() { client->ExecuteText(cql, context); });
    }
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
