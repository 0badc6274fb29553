#pragma once

#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "tests/DSI/DSITestSettings.h"

namespace Orvel {
namespace DSI {
namespace Test {

// The data-store layer started on the test data store, with one
// environment, connection and statement.
class DSITestStatement : public DSITestSettings
{
protected:
    void SetUp() override
    {
        DSITestSettings::SetUp();
        DSIDriverSingleton::Initialize(false);
        m_environment = GetTestDriver()->CreateEnvironment();
        m_connection = m_environment->CreateConnection();
        m_statement = m_connection->CreateStatement();
    }
    void TearDown() override
    {
        m_statement.Reset();
        m_connection.Reset();
        m_environment.Reset();
        DSITestSettings::TearDown();
    }

    Support::AutoPtr<IEnvironment> m_environment;
    Support::AutoPtr<IConnection> m_connection;
    Support::AutoPtr<IStatement> m_statement;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
